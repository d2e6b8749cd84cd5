#pragma once
// Opening a configuration that another configurator has open: the user is told who has it open
// (user, host, since when) and chooses to open it anyway, read only, or not at all, as office
// programs ask about a document someone else has open.

#include "gui/widgets/gui_context.h"

#include <string>

namespace cfr::gui {

enum class Open_Mode { Edit, Read_Only, Cancel };

// Edit when no other configurator has `dir` open; else the user's choice.
Open_Mode Ask_Open_Mode(Gui_Context& context, const std::string& dir);

// The open configuration became Active_Project_Dir in `mode` (Cancel: none is open): the marker of
// `old_dir` goes, the new one gets this program's marker unless it is read only.
void Take_Open_Configuration(Gui_Context& context, const std::string& old_dir, Open_Mode mode);

// The program ends: the open configuration's marker goes.
void Release_Open_Configuration(Gui_Context& context);

} // namespace cfr::gui
