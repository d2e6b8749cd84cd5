#include "history/history_hooks.h"

#include "history/history.h"

namespace cfr::gui {

void Record_Window_Save(Gui_Context& context, const char* source, int file) {
    if (context.state.Active_Project_Dir.empty()) return;
    const History_Result recorded = Record_Save(context.state.Active_Project_Dir, source, {file});
    if (!recorded.ok) context.messages.Warning(context.state.Text(2000) + recorded.error);
}

void Note_Outside_Change(Gui_Context& context, const char* source) {
    if (context.state.Active_Project_Dir.empty()) return;
    const History_Result noted = Note_Outside_Changes(context.state.Active_Project_Dir, source);
    if (!noted.ok) context.messages.Warning(context.state.Text(2000) + noted.error);
}

} // namespace cfr::gui
