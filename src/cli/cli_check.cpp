// cfr117-cli check PROJECT_DIR: runs on every project file the check its editor runs on OK, then
// what the editors let pass but the gateway cannot use, and prints one line per file.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/app/shared_state.h"
#include "core/app/text_util.h"
#include "core/fleet/fleet.h"
#include "core/fleet/project_check.h"
#include "core/lang/text_table.h"
#include "core/map/data_map_read.h"
#include "core/map/data_map_text.h"

#include <ostream>

namespace cfr::cli {

int Run_Check(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "Usage: cfr117-cli check PROJECT_DIR\n";
        return 2;
    }
    const std::string& folder = args[0];
    if (!Directory_Exists(folder)) {
        err << "cfr117-cli check: " << folder << " is not a folder\n";
        return 2;
    }
    Note_History(folder, "check", err);
    const Shared_State& state = English_Texts();
    int result = 0;
    for (const File_Check& file : Check_Project_Folder(folder, state)) {
        out << file.name << ": ";
        switch (file.status) {
        case Check_Status::Passed:
            out << "OK\n";
            break;
        case Check_Status::Missing:
            out << "missing\n";
            break;
        case Check_Status::Failed:
            out << file.message << '\n';
            result = 1;
            break;
        }
    }
    // A template of a fleet compiled on its own would send its placeholders to the gateway.
    if (const std::string names = Template_Placeholder_Names(folder); !names.empty())
        out << Fill_Text(state.Text(2122), {names}) << '\n';
    // What the files allow but the device would not do as written: warnings, the exit code stays.
    const Data_Map map = Project_Data_Map(folder);
    for (const Map_Finding& finding : map.findings)
        if (Level_Of(finding.kind) == Finding_Level::Problem)
            out << "warning: " << Finding_Line(map, finding, state) << '\n';
    for (const Name_Finding& finding : OPC_UA_Name_Findings(map))
        out << "warning: " << Name_Finding_Line(map, finding, state) << '\n';
    return result;
}

} // namespace cfr::cli
