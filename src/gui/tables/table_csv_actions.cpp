/*
 * Puts file dialogs and messages around the core CSV export and import for the table windows. Both
 * functions get a path from the context's file chooser, and an empty path ends them with nothing
 * done. Export reports a failed write as an error. Import either lists every problem found and
 * returns false, or asks the count question and only then replaces the table's rows.
 */
#include "gui/tables/table_csv_actions.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/lang/count_texts.h"
#include "gui/tables/import_problems_dialog.h"
#include "gui/widgets/file_chooser.h"

namespace cfr::gui {
namespace {

File_Chooser& Files(Gui_Context& context) {
    return Chooser_Or_Qt(context.files);
}

// The name an export suggests, in the open configuration's folder.
std::string Suggested_File(const Shared_State& state, Csv_Table which) {
    // Any table kind other than OPC_UA and Publish gets the subscribe file name.
    const char* name = which == Csv_Table::OPC_UA    ? "OPC_UA_Server.csv"
                       : which == Csv_Table::Publish ? "MQTT_Publish.csv"
                                                     : "MQTT_Subscribe.csv";
    // With no open configuration, the bare file name is suggested.
    return state.Active_Project_Dir.empty() ? name : Join_Path(state.Active_Project_Dir, name);
}

} // namespace

void Export_Table_Rows(Gui_Context& context, const Rule_Table& table, const Csv_Action& action) {
    const Shared_State& state = context.state;
    const std::string path = Files(context).Save_File_Name(
        state.Text(action.export_title), Suggested_File(state, action.which), state.Text(1322));
    if (path.empty()) return;
    const Save_Result saved = Export_Table_Csv_File(path, table, action.which);
    if (!saved.ok) context.messages.Error(state.Text(1303) + path + ": " + saved.error);
}

bool Import_Table_Rows(Gui_Context& context, QWidget* parent, Rule_Table& table, const Csv_Action& action) {
    const Shared_State& state = context.state;
    const std::string path = Files(context).Open_File_Name(state.Text(action.import_title),
                                                           state.Active_Project_Dir, state.Text(1322));
    if (path.empty()) return false;
    const Csv_Import imported = Import_Table_Csv_File(path, action.which, state, action.mqtt_byte_limit);
    if (!imported.problems.empty()) {
        QStringList lines;
        for (const Csv_Problem& problem : imported.problems)
            lines.push_back(QString::fromStdString(Csv_Problem_Text(problem, state)));
        Import_Problems_Dialog box(parent, QString::fromStdString(state.Text(action.import_title)),
                                   QString::fromStdString(state.Text(1321) + path), lines);
        box.exec();
        // A single problem is enough to stop the import, and the table is left untouched.
        return false;
    }
    // If the user declines, the table stays as it was. Only a Yes replaces its rows with the
    // imported ones.
    if (!context.messages.Question(Count_Text(state, action.question, imported.rows))) return false;
    Replace_Table_Rows(table, imported.table);
    return true;
}

} // namespace cfr::gui
