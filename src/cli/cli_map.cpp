// cfr117-cli map PROJECT_DIR [--json] [--svg FILE]: what uses each byte of the gateway's internal
// data array, and the mapping mistakes, from the saved project files.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/lang/text_table.h"
#include "core/map/data_map_read.h"
#include "core/map/data_map_report.h"

#include <ostream>

namespace cfr::cli {

// Reads the project's data map, writes the SVG if one was asked for, then prints the map. It exits
// 2 for a usage error, a read error or an SVG write failure, and 1 when the map has a problem.
int Map_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::string dir;
    std::string svg_file;
    bool json = false;
    bool usage_error = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json" && !json)
            json = true;
        else if (arg == "--svg" && svg_file.empty() && i + 1 < args.size() && !args[i + 1].empty())
            svg_file = args[++i];
        else if (dir.empty() && !arg.empty() && !arg.starts_with("--"))
            dir = arg;
        else
            usage_error = true;
    }
    if (usage_error || dir.empty()) {
        err << "Usage: cfr117-cli map PROJECT_DIR [--json] [--svg FILE]\n";
        return 2;
    }
    if (!Directory_Exists(dir)) {
        err << "cfr117-cli map: '" << dir << "' is not a folder\n";
        return 2;
    }
    const Data_Map map = Project_Data_Map(dir);
    // Read errors stop the command before any output is written.
    if (!map.errors.empty()) {
        for (const std::string& error : map.errors) err << "cfr117-cli map: " << error << "\n";
        return 2;
    }
    const Shared_State& state = English_Texts();
    // The SVG is written before the report, so a failed write ends the command with 2 and no
    // report is printed.
    if (!svg_file.empty()) {
        const Save_Result saved = Write_File_Atomic(svg_file, Data_Map_Svg(map, state));
        if (!saved.ok) {
            err << "cfr117-cli map: " << svg_file << " cannot be written (" << saved.error << ")\n";
            return 2;
        }
    }
    out << (json ? Data_Map_Json(map, state) : Data_Map_Text(map, state));
    // Notes and links alone still exit 0; only Has_Problem gives 1.
    return map.Has_Problem() ? 1 : 0;
}

} // namespace cfr::cli
