#pragma once
// Where the windows meet the change history: one call after an editor's save, one where a change
// made outside the program may show (opening a configuration, updating the device). A history
// that cannot be recorded never stops the work: the user is told and goes on. A save and its
// entry hold the folder's lock together; while another program holds it, a dialog says who and
// offers Cancel.

#include "core/history/history.h"
#include "gui/widgets/gui_context.h"

#include <functional>

namespace cfr::gui {

// True (and the user is told why, the window stays open with what was typed) when the open
// configuration is read only.
bool Refuse_Read_Only_Save(Gui_Context& context);

// Runs `save`, which writes the project file `file` (0 ParGen.xml, 1 OPC_UA_Server.xml,
// 2 MQTT_Set_Topic.xml) of the open configuration and shows its own failure, and records it in the
// history, both under the folder's lock. False when the save failed or the wait was cancelled
// (the user is told).
bool Save_And_Record(Gui_Context& context, const char* source, int file, const std::function<bool()>& save);

// Writes the file an editor made to `path` and records it in the history of the open
// configuration. The file's own failure is returned for the window to show.
Save_Result Save_Window_File(Gui_Context& context, const char* source, const std::string& path,
                             const Saved_File& saved);

// A configuration was opened, created or is about to be compiled: records what changed outside
// the program since the last entry (and starts the history of a configuration that has none).
// Nothing is written into a configuration open read only.
void Note_Outside_Change(Gui_Context& context, const char* source);

} // namespace cfr::gui
