// cfr117-cli fleet PROJECT_DIR check|compile: many gateways from one configuration and its
// Fleet.csv. Each device is checked as `check` checks a configuration, and compiled into
// PROJECT_DIR/fleet/<Device>/ as `compile` compiles one.

#include "app/file_util.h"
#include "app/shared_state.h"
#include "app/text_util.h"
#include "commands.h"
#include "fleet/fleet.h"
#include "fleet/fleet_compile.h"
#include "lang/text_table.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace cfr::cli {
namespace {

constexpr const char* Fleet_Usage = "Usage: cfr117-cli fleet PROJECT_DIR check | compile [--devices A,B]\n";

std::vector<std::string> Split_List(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (std::string item = Trim(text.substr(start, end - start)); !item.empty())
            items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
}

// The rows named by --devices, or every row; nothing when a name is not in the table.
std::optional<std::vector<std::size_t>> Selected_Rows(const Fleet& fleet,
                                                      const std::optional<std::string>& devices,
                                                      const Shared_State& state, std::ostream& err) {
    std::vector<std::size_t> rows;
    if (!devices) {
        for (std::size_t row = 0; row < fleet.table.rows.size(); ++row) rows.push_back(row);
        return rows;
    }
    bool ok = true;
    for (const std::string& name : Split_List(*devices)) {
        std::size_t row = 0;
        while (row < fleet.table.rows.size() && Fleet_Device_Name(fleet, row) != name) ++row;
        if (row == fleet.table.rows.size()) {
            err << "cfr117-cli fleet: " << Fill_Text(state.Text(2103), {name}) << state.Text(2130) << '\n';
            ok = false;
        } else if (std::find(rows.begin(), rows.end(), row) == rows.end()) {
            rows.push_back(row);
        }
    }
    if (!ok) return std::nullopt;
    return rows;
}

int Print_Check(const Fleet& fleet, const Fleet_Check& checked, const Shared_State& state,
                std::ostream& out) {
    for (const Fleet_Problem& problem : checked.problems) out << Fleet_Problem_Text(problem, state) << '\n';
    const auto failed =
        static_cast<std::size_t>(std::count(checked.device_ok.begin(), checked.device_ok.end(), false));
    const std::size_t count = fleet.table.rows.size();
    out << Fill_Text(state.Text(2125),
                     {std::to_string(count), std::to_string(count - failed), std::to_string(failed)})
        << '\n';
    return checked.ok() ? 0 : 1;
}

} // namespace

int Fleet_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) {
        err << Fleet_Usage;
        return 2;
    }
    const std::string& folder = args[0];
    const std::string& action = args[1];
    std::optional<std::string> devices;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--devices" && i + 1 < args.size() && action == "compile") {
            devices = args[++i];
        } else {
            err << Fleet_Usage;
            return 2;
        }
    }
    if (action != "check" && action != "compile") {
        err << Fleet_Usage;
        return 2;
    }
    if (!Directory_Exists(folder)) {
        err << "cfr117-cli fleet: " << folder << " is not a folder\n";
        return 2;
    }
    // The messages are the built-in English texts.
    Shared_State state;
    Fill_Default_Texts(state);
    const Fleet_Load load = Load_Fleet(folder, state);
    if (!load.has_table) {
        err << "cfr117-cli fleet: " << Join_Path(folder, Fleet_File_Name) << " does not exist\n";
        return 2;
    }
    if (!load.problems.empty()) {
        for (const Fleet_Problem& problem : load.problems)
            out << Fleet_File_Name << ": " << Fleet_Problem_Text(problem, state) << '\n';
        if (action == "compile") out << state.Text(2129) << '\n';
        return 1;
    }
    const Fleet& fleet = load.fleet;
    const std::optional<std::vector<std::size_t>> rows = Selected_Rows(fleet, devices, state, err);
    if (!rows) return 2;

    const Fleet_Check checked = Check_Fleet(fleet, state);
    if (action == "check") return Print_Check(fleet, checked, state, out);
    if (!checked.ok()) {
        Print_Check(fleet, checked, state, out);
        out << state.Text(2129) << '\n';
        return 1;
    }
    std::size_t failed = 0;
    Compile_Fleet(fleet, *rows, state, 0, [&](const Device_Compile& compiled) {
        out << compiled.device << ": "
            << (compiled.ok ? Fill_Text(state.Text(2126), {compiled.folder})
                            : state.Text(2127) + compiled.message)
            << '\n'
            << std::flush;
        if (!compiled.ok) ++failed;
    });
    out << Fill_Text(state.Text(2125), {std::to_string(rows->size()), std::to_string(rows->size() - failed),
                                        std::to_string(failed)})
        << '\n';
    return failed == 0 ? 0 : 1;
}

} // namespace cfr::cli
