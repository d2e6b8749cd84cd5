// cfr117-cli export / import: a table of a project as a spreadsheet file (CSV) and back.

#include "cli/cli_lock_wait.h"
#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/app/shared_state.h"
#include "core/app/text_util.h"
#include "core/history/history.h"
#include "core/lang/text_table.h"
#include "core/tables/table_csv.h"
#include "core/tables/table_csv_project.h"

#include <optional>
#include <ostream>

namespace cfr::cli {
namespace {

constexpr const char* Table_Names = "opcua|publish|subscribe";

struct Table_Arguments {
    std::string project_dir;
    Csv_Table which = Csv_Table::OPC_UA;
    std::string file; // may be empty for export
};

// Checks PROJECT_DIR TABLE [FILE]; prints the usage or the reason and gives nothing when wrong.
std::optional<Table_Arguments> Parse(const Arguments& args, const char* command, bool file_required,
                                     std::ostream& err) {
    const std::string usage = std::string("Usage: cfr117-cli ") + command + " PROJECT_DIR " + Table_Names +
                              (file_required ? " FILE\n" : " [FILE]\n");
    if (args.size() < (file_required ? 3u : 2u) || args.size() > 3) {
        err << usage;
        return std::nullopt;
    }
    const std::optional<Csv_Table> which = Csv_Table_Named(args[1]);
    if (!which) {
        err << "cfr117-cli " << command << ": unknown table '" << args[1] << "' (" << Table_Names << ")\n"
            << usage;
        return std::nullopt;
    }
    if (!Directory_Exists(args[0])) {
        err << "cfr117-cli " << command << ": '" << args[0] << "' is not a folder\n";
        return std::nullopt;
    }
    return Table_Arguments{args[0], *which, args.size() == 3 ? args[2] : std::string()};
}

} // namespace

int Export_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    const std::optional<Table_Arguments> parsed = Parse(args, "export", false, err);
    if (!parsed) return 2;
    const Shared_State& state = English_Texts();
    Rule_Table table = Make_Csv_Table(parsed->which);
    const Project_Table_Load loaded = Load_Project_Table(parsed->project_dir, parsed->which, table, state);
    if (!loaded.error.empty()) {
        err << "cfr117-cli export: " << loaded.error << "\n";
        return 1;
    }
    if (!loaded.warning.empty()) err << "cfr117-cli export: " << loaded.warning << "\n";
    if (parsed->file.empty()) {
        out << Export_Table_Csv(table, parsed->which);
        return 0;
    }
    const Save_Result saved = Export_Table_Csv_File(parsed->file, table, parsed->which);
    if (!saved.ok) {
        err << "cfr117-cli export: " << state.Text(1303) << parsed->file << ": " << saved.error << "\n";
        return 1;
    }
    return 0;
}

int Import_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    const std::optional<Table_Arguments> parsed = Parse(args, "import", true, err);
    if (!parsed) return 2;
    const Shared_State& state = English_Texts();
    const Csv_Import imported = Import_Table_Csv_File(parsed->file, parsed->which, state);
    if (!imported.problems.empty()) {
        err << "cfr117-cli import: " << state.Text(1321) << parsed->file << "\n";
        for (const Csv_Problem& problem : imported.problems) err << Csv_Problem_Text(problem, state) << "\n";
        return 1;
    }
    // The file and its history entry are written under the folder's lock, so that another program
    // saving at the same time neither interleaves with this save nor gets its bytes recorded here.
    const Folder_Lock lock = Lock_For_Command("import", parsed->project_dir, err);
    if (!lock.Held()) return 1;
    // The import may be the save that starts the history: it records its change against these, read
    // under the lock so that they are the files this save replaces.
    const History_Files before = Files_Before_Save(parsed->project_dir);
    const std::string error = Save_Project_Table(parsed->project_dir, parsed->which, imported.table, state);
    if (!error.empty()) {
        err << "cfr117-cli import: " << error << "\n";
        return 1;
    }
    Record_History(parsed->project_dir, "import", {parsed->which == Csv_Table::OPC_UA ? 1 : 2}, err, &before);
    out << Project_Table_File(parsed->project_dir, parsed->which) << ": "
        << English_Count(imported.rows, "row") << " of " << Csv_Table_Name(parsed->which) << " imported from "
        << parsed->file << "\n";
    return 0;
}

} // namespace cfr::cli
