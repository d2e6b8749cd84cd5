#pragma once
// Where the windows meet the change history: one call after an editor's save, one where a change
// made outside the program may show (opening a configuration, updating the device). A history
// that cannot be recorded never stops the work: the user is told and goes on.

#include "core/history/history.h"
#include "gui/widgets/gui_context.h"

namespace cfr::gui {

// After an editor saved the project file `file` (0 ParGen.xml, 1 OPC_UA_Server.xml,
// 2 MQTT_Set_Topic.xml) of the open configuration.
void Record_Window_Save(Gui_Context& context, const char* source, int file);

// Writes the file an editor made to `path` and records it in the history of the open
// configuration. The file's own failure is returned for the window to show.
Save_Result Save_Window_File(Gui_Context& context, const char* source, const std::string& path,
                             const Saved_File& saved);

// A configuration was opened, created or is about to be compiled: records what changed outside
// the program since the last entry (and starts the history of a configuration that has none).
void Note_Outside_Change(Gui_Context& context, const char* source);

} // namespace cfr::gui
