/*
 * Gates a save over a file changed on disk since it was shown: the change is noted in the history
 * first, then the user's answer decides whether the save goes on.
 */
#include "gui/history/outside_edit.h"

#include "core/app/text_util.h"
#include "gui/history/history_hooks.h"

namespace cfr::gui {

bool Confirm_Replace_Changed(Gui_Context& context, const char* source, Shown_File& shown,
                             const std::string& path) {
    if (!Changed_Since_Shown(shown, path)) return true;
    Note_Outside_Change(context, source);
    if (!context.messages.Question(Fill_Text(context.state.Text(3000), {path}))) return false;
    shown = Take_Shown_File(path);
    return true;
}

} // namespace cfr::gui
