#pragma once
// An editor's OK over a file that another program changed since the window showed it: the
// change on disk is recorded in the history first, then the user decides whether the window's
// values replace it. Either way nothing is lost: No keeps the window open with its values.

#include "core/app/shown_file.h"
#include "gui/widgets/gui_context.h"

#include <string>

namespace cfr::gui {

// True when the save may go on: the file is as shown, or the user chose to replace it (then
// `shown` becomes the file as it stands, so that a refused check after it does not ask again).
bool Confirm_Replace_Changed(Gui_Context& context, const char* source, Shown_File& shown,
                             const std::string& path);

} // namespace cfr::gui
