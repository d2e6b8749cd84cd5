/*
 * Decides how a configuration folder is opened when another configurator holds its open marker,
 * and keeps this program's own marker on the active folder only. The marker moves from the
 * previous folder to the new one and is dropped when the program ends.
 */
#include "gui/app/open_marker_question.h"

#include "core/app/open_marker.h"
#include "core/app/text_util.h"

namespace cfr::gui {

Open_Mode Ask_Open_Mode(Gui_Context& context, const std::string& dir) {
    if (dir.empty()) return Open_Mode::Edit;
    const std::optional<Folder_Holder> other = Other_Opener(dir);
    if (!other) return Open_Mode::Edit;
    const Shared_State& state = context.state;
    // Yes to the first question opens the folder for editing. No leads to a second question, where
    // Yes means read only and No means Cancel.
    if (context.messages.Question(Fill_Text(state.Text(2050), {other->user, other->host, other->since})))
        return Open_Mode::Edit;
    return context.messages.Question(state.Text(2051)) ? Open_Mode::Read_Only : Open_Mode::Cancel;
}

void Take_Open_Configuration(Gui_Context& context, const std::string& old_dir, Open_Mode mode) {
    Shared_State& state = context.state;
    if (!old_dir.empty() && old_dir != state.Active_Project_Dir) Unmark_Open(old_dir);
    // A read-only state is kept only while a folder is actually active.
    context.read_only = mode == Open_Mode::Read_Only && !state.Active_Project_Dir.empty();
    // A marker that cannot be written (a read-only medium) only means others are not asked.
    if (mode == Open_Mode::Edit && !state.Active_Project_Dir.empty()) Mark_Open(state.Active_Project_Dir);
}

void Release_Open_Configuration(Gui_Context& context) {
    if (!context.state.Active_Project_Dir.empty()) Unmark_Open(context.state.Active_Project_Dir);
}

} // namespace cfr::gui
