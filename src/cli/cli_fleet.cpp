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
#include "twin/twin_model.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace cfr::cli {
namespace {

constexpr const char* Fleet_Usage =
    "Usage: cfr117-cli fleet PROJECT_DIR check | compile [--devices A,B]\n"
    "       cfr117-cli fleet PROJECT_DIR twin --broker URL | --configured-broker [--devices A,B] "
    "[--opcua-port N]\n"
    "                                         [--listen ADDR] [--json] [--pki DIR]\n";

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
    Arguments twin_args = {folder};
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--devices" && i + 1 < args.size() && action != "check") {
            devices = args[++i];
        } else if (action == "twin") {
            twin_args.push_back(args[i]);
        } else {
            err << Fleet_Usage;
            return 2;
        }
    }
    if (action != "check" && action != "compile" && action != "twin") {
        err << Fleet_Usage;
        return 2;
    }
    // The twins of a fleet are its devices: each its own client identifier, topics and port.
    std::optional<Twin_Options> twin_options;
    if (action == "twin") {
        const Twin_Options_Result parsed = Parse_Twin_Options(twin_args);
        std::string problem = parsed.error;
        if (parsed.options && (parsed.options->count != 1 || parsed.options->same_client_id))
            problem =
                "--count and --same-client-id are for one configuration: a fleet runs one twin per device";
        else if (parsed.options && parsed.options->broker.has_value() == parsed.options->configured_broker)
            problem = "give either --broker URL or --configured-broker";
        if (!problem.empty()) {
            err << "cfr117-cli fleet: " << problem << '\n' << Fleet_Usage;
            return 2;
        }
        twin_options = parsed.options;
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
    const auto compiled_devices = Compile_Fleet(fleet, *rows, state, 0, [&](const Device_Compile& compiled) {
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
    if (action == "compile" || failed != 0) return failed == 0 ? 0 : 1;

    // The twins run the banks just compiled, in the order of the table.
    std::vector<std::string> models(rows->size());
    for (const Device_Compile& compiled : compiled_devices) {
        const auto at =
            static_cast<std::size_t>(std::find(rows->begin(), rows->end(), compiled.row) - rows->begin());
        const Twin_Model_Result model = Twin_Model_Of_Folder(compiled.folder);
        if (!model.ok) {
            err << "cfr117-cli fleet: " << compiled.device << ": " << model.error << '\n';
            return 1;
        }
        models[at] = model.json;
    }
    return Exec_Twin(models, *twin_options, out, err, "fleet");
}

} // namespace cfr::cli
