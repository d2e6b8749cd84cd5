#include "gui/history/history_hooks.h"

#include "core/history/history.h"

namespace cfr::gui {

namespace {

void Tell_Unrecorded(Gui_Context& context, const History_Result& recorded) {
    if (!recorded.ok) context.messages.Warning(context.state.Text(2000) + recorded.error);
}

} // namespace

void Record_Window_Save(Gui_Context& context, const char* source, int file) {
    if (context.state.Active_Project_Dir.empty()) return;
    Tell_Unrecorded(context, Record_Save(context.state.Active_Project_Dir, source, {file}));
}

Save_Result Save_Window_File(Gui_Context& context, const char* source, const std::string& path,
                             const Saved_File& saved) {
    const History_Save done = Save_With_History(path, saved, context.state.Active_Project_Dir, source);
    if (done.save.ok) Tell_Unrecorded(context, done.history);
    return done.save;
}

void Note_Outside_Change(Gui_Context& context, const char* source) {
    if (context.state.Active_Project_Dir.empty()) return;
    Tell_Unrecorded(context, Note_Outside_Changes(context.state.Active_Project_Dir, source));
}

} // namespace cfr::gui
