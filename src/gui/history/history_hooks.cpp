#include "gui/history/history_hooks.h"

#include "core/history/history.h"

namespace cfr::gui {

namespace {

void Tell_Unrecorded(Gui_Context& context, const History_Result& recorded) {
    if (!recorded.ok)
        context.messages.Warning(context.state.Text(2000) + recorded.error);
    else if (!recorded.warning.empty())
        context.messages.Warning(context.state.Text(2090) + recorded.warning); // damage found, or not signed
}

// Entries are signed with the key named in the Options window.
History_Stamp Window_Stamp(const Gui_Context& context) {
    History_Stamp stamp;
    stamp.signing_key = context.state.History_Signing_Key;
    return stamp;
}

} // namespace

void Record_Window_Save(Gui_Context& context, const char* source, int file) {
    if (context.state.Active_Project_Dir.empty()) return;
    Tell_Unrecorded(context,
                    Record_Save(context.state.Active_Project_Dir, source, {file}, Window_Stamp(context)));
}

Save_Result Save_Window_File(Gui_Context& context, const char* source, const std::string& path,
                             const Saved_File& saved) {
    const History_Save done =
        Save_With_History(path, saved, context.state.Active_Project_Dir, source, Window_Stamp(context));
    if (done.save.ok) Tell_Unrecorded(context, done.history);
    return done.save;
}

void Note_Outside_Change(Gui_Context& context, const char* source) {
    if (context.state.Active_Project_Dir.empty()) return;
    Tell_Unrecorded(context,
                    Note_Outside_Changes(context.state.Active_Project_Dir, source, Window_Stamp(context)));
}

} // namespace cfr::gui
