#pragma once
// Export... and Import... of the table windows: the file dialogs, the messages and the problems
// box around the core's CSV export and import.

#include "core/tables/table_csv.h"
#include "gui/widgets/gui_context.h"

#include <string>

class QWidget;

namespace cfr::gui {

struct Csv_Action {
    Csv_Table which;
    int export_title; // text index: the title of the save dialog (the button's hint)
    int import_title; // text index: the title of the open dialog and of the problems box
    int question;     // text index: "Replace ... with the %d rows of the file?"
    int mqtt_byte_limit = MQTT_Byte_Area;
};

// Asks for a file and writes the rows a save would write; a failed write shows text 1303 with
// the file and the reason.
void Export_Table_Rows(Gui_Context& context, const Rule_Table& table, const Csv_Action& action);

// Asks for a file, checks all of it, and either lists every problem (nothing changes) or asks
// whether to replace the table's rows and does. True when the rows were replaced.
bool Import_Table_Rows(Gui_Context& context, QWidget* parent, Rule_Table& table, const Csv_Action& action);

} // namespace cfr::gui
