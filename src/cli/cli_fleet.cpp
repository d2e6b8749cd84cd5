// cfr117-cli fleet PROJECT_DIR check|compile: many gateways from one configuration and its
// Fleet.csv. Each device is checked as `check` checks a configuration, and compiled into
// PROJECT_DIR/fleet/<Device>/ as `compile` compiles one.

#include "cli/commands.h"
#include "core/app/clock.h"
#include "core/app/file_util.h"
#include "core/app/program_dir.h"
#include "core/app/report_text.h"
#include "core/app/shared_state.h"
#include "core/app/text_util.h"
#include "core/fleet/fleet.h"
#include "core/fleet/fleet_compile.h"
#include "core/fleet/fleet_job.h"
#include "core/fleet/fleet_keys.h"
#include "core/fleet/fleet_update.h"
#include "core/lang/count_texts.h"
#include "core/lang/text_table.h"
#include "core/twin/twin_model.h"
#include "core/update/icmp_echo_client.h"

#include <atomic>
#include <csignal>
#include <iomanip>
#include <iterator>
#include <sstream>

#include <algorithm>
#include <optional>
#include <ostream>

namespace cfr::cli {
namespace {

// Printed with exit code 2 when the arguments do not fit an action; the options listed for each
// action must stay in step with the tests in Fleet_Command's option loop, which decide which
// action takes which option.
constexpr const char* Fleet_Usage =
    "Usage: cfr117-cli fleet PROJECT_DIR check | compile [--devices A,B]\n"
    "       cfr117-cli fleet PROJECT_DIR twin --broker URL | --configured-broker [--devices A,B] "
    "[--opcua-port N]\n"
    "                                         [--listen ADDR] [--json] [--pki DIR]\n"
    "       cfr117-cli fleet PROJECT_DIR status [--ping] [--devices A,B]\n"
    "       cfr117-cli fleet PROJECT_DIR update [--devices A,B] [--option 0|1|2] [--read-back] [--json]\n"
    "                                           [--program-dir DIR]\n";

// Splits on commas, trims each piece and drops empty ones, keeping order: "A, ,B," gives
// {"A","B"}, and "" or ",," gives an empty list.
std::vector<std::string> Split_List(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        // find returns npos past the last comma; clamping it to the size makes the last item run
        // to the end of the text.
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (std::string item = Trim(text.substr(start, end - start)); !item.empty())
            items.push_back(std::move(item));
        // After the last item, end is the size, so start becomes size + 1 and the loop stops; a
        // trailing comma instead yields one empty piece, which is dropped.
        start = end + 1;
    }
    return items;
}

// The rows named by --devices, or every row; nothing when a name is not in the table. Names are
// compared as the fleet compares device folders, without letter case.
std::optional<std::vector<std::size_t>> Selected_Rows(const Fleet& fleet,
                                                      const std::optional<std::string>& devices,
                                                      const Shared_State& state, std::ostream& err) {
    // Rows are listed in the order of --devices, not of the table.
    std::vector<std::size_t> rows;
    // Without --devices every row is taken in table order; a --devices value holding only commas
    // or spaces selects no rows and is not an error here.
    if (!devices) {
        for (std::size_t row = 0; row < fleet.table.rows.size(); ++row) rows.push_back(row);
        return rows;
    }
    bool ok = true;
    // Each name is searched by a linear scan of the table, comparing folded names on both sides,
    // so "dev1" finds a row whose device is "DEV1".
    for (const std::string& name : Split_List(*devices)) {
        const std::string folded = Fold_Device_Name(name);
        std::size_t row = 0;
        while (row < fleet.table.rows.size() && Fold_Device_Name(Fleet_Device_Name(fleet, row)) != folded)
            ++row;
        // An unknown name is reported and the scan goes on, so one run names every unknown device
        // before the caller exits with 2.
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

// Returns the exit code of `check`: 0 only when Fleet_Check::ok() holds.
int Print_Check(const Fleet& fleet, const Fleet_Check& checked, const Shared_State& state,
                std::ostream& out) {
    for (const Fleet_Problem& problem : checked.problems) out << Fleet_Problem_Text(problem, state) << '\n';
    // Failed devices are the false entries of device_ok, counted against the whole table, since
    // `check` refuses --devices and so always covers every row.
    const auto failed =
        static_cast<std::size_t>(std::count(checked.device_ok.begin(), checked.device_ok.end(), false));
    const std::size_t count = fleet.table.rows.size();
    out << Fleet_Tally(state, 2125, count, failed) << '\n';
    return checked.ok() ? 0 : 1;
}

// Ctrl+C, a closed terminal or SSH session (SIGHUP) and `timeout` or `kill` (SIGTERM) during an
// update: the wait for the updater in hand ends, its record says that the command ended while it
// ran, and no other device starts. The handler only sets the job's stop flag (a lock-free atomic).
std::atomic<Fleet_Job*> stopping_job{nullptr};
// Has C linkage because sigaction calls it as a plain C function; when no update is running the
// pointer is null and the signal is ignored.
extern "C" void On_Stop_Signal(int) {
    if (Fleet_Job* job = stopping_job.load()) job->Request_Stop();
}

// The handlers of the update's signals for as long as it runs; the old ones come back after.
class Stop_Signals {
public:
    // Only one update at a time can own the handlers, since stopping_job is a single global
    // pointer.
    explicit Stop_Signals(Fleet_Job& job) {
        // The job is published before the handlers go in, so a signal arriving just after
        // sigaction already finds it.
        stopping_job = &job;
        struct sigaction action {};
        action.sa_handler = On_Stop_Signal;
        sigemptyset(&action.sa_mask);
        // previous[i] keeps the handler that Signals[i] had, for the destructor to put back;
        // sa_flags stays zero from the value-initialised struct.
        for (std::size_t i = 0; i < std::size(Signals); ++i) sigaction(Signals[i], &action, &previous[i]);
        // A closed session must not end the command before the record is completed.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        // Ignoring SIGPIPE makes a write to a closed terminal or pipe fail with an error rather
        // than end the process while the update runs.
        sigaction(SIGPIPE, &ignore, &previous_pipe);
    }
    // Handlers are restored before the pointer is cleared; Run_Update declares the job before this
    // object, so the job outlives it.
    ~Stop_Signals() {
        for (std::size_t i = 0; i < std::size(Signals); ++i) sigaction(Signals[i], &previous[i], nullptr);
        sigaction(SIGPIPE, &previous_pipe, nullptr);
        stopping_job = nullptr;
    }
    // Copies are deleted because a copy's destructor would restore the handlers and clear
    // stopping_job a second time.
    Stop_Signals(const Stop_Signals&) = delete;
    Stop_Signals& operator=(const Stop_Signals&) = delete;

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous[std::size(Signals)]{};
    struct sigaction previous_pipe {};
};

// Exit code 1 when a device asked does not answer: a script can tell.
int Run_Status(const Fleet& fleet, const std::vector<std::size_t>& rows, bool ping, const Shared_State& state,
               std::ostream& out) {
    // Each Device_Status starts from what the fleet records; answers is filled in only by
    // Ping_Devices.
    std::vector<Device_Status> devices = Fleet_Status(fleet, rows);
    if (ping) {
        Steady_Clock clock;
        // Ping_Devices is handed a factory making Icmp_Echo_Client objects rather than one client.
        Ping_Devices(
            devices, [] { return std::make_unique<Icmp_Echo_Client>(); }, clock);
    }
    bool silent = false;
    for (const Device_Status& device : devices) {
        // Line form: "DEVICE ADDRESS: " then the last update or text 2133 when there was none; the
        // text for an update is picked by Count_Text_Index from device.changes and filled with
        // time, user and count.
        out << device.device << ' ' << device.address << ": "
            << (device.updated
                    ? Fill_Text(state.Text(Count_Text_Index(2134, device.changes)),
                                {device.last_time, device.last_user, std::to_string(device.changes)})
                    : state.Text(2133));
        if (device.updated && !device.last_ok) out << " (" << device.last_outcome << ')';
        // answers is empty without --ping, so nothing is added and such a run always exits 0.
        if (device.answers) out << "; " << state.Text(*device.answers ? 2131 : 2132);
        if (device.answers && !*device.answers) silent = true;
        out << '\n';
    }
    return silent ? 1 : 0;
}

// Each item is quoted by Json_String and joined by commas with no spaces: {"A","B"} gives
// ["A","B"], an empty list gives [].
std::string Json_List(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + Json_String(items[i]);
    return out + "]";
}

// Exit codes: 2 when no program folder can be chosen, 0 when every selected device was updated and
// there is no failure, otherwise 1.
int Run_Update(const Fleet& fleet, const std::vector<std::size_t>& rows, const Fleet_Update_Options& options,
               bool json, const std::string& program_dir, const Shared_State& texts, std::ostream& out,
               std::ostream& err) {
    // A copy, so Program_Dir and the program folders can be set without changing the shared text
    // state.
    Shared_State state = texts;
    const Program_Dir_Choice program = Choose_Program_Dir(program_dir, Executable_Dir("cfr117-cli"));
    // Checked before any job is built, so nothing is started when no folder can be named.
    if (program.dir.empty()) {
        err << "cfr117-cli fleet: no program folder can be named (no home folder); give --program-dir DIR\n";
        return 2;
    }
    state.Program_Dir = program.dir.string();
    Set_Program_Folders(state);

    Icmp_Echo_Client echo;
    Steady_Clock clock;
    Posix_Program_Starter programs(true);
    // Real ICMP echo, steady clock and process starter; Command_Ended is the state handed to the
    // job for the case the signal comment above describes.
    const Fleet_Update_Ports ports{echo, clock, programs, Program_Wait{}, Deployment_State::Command_Ended};

    // Only two steps reach the output, one line each: the updater starting and the device
    // finished; every other Fleet_Event is dropped.
    Fleet_Job job(state, fleet, rows, [&](const Fleet_Event& event) {
        if (event.step != Fleet_Step::Updater_Started && event.step != Fleet_Step::Updated) return;
        const bool end = event.step == Fleet_Step::Updated;
        if (json) {
            out << "{\"device\":" << Json_String(event.device)
                << ",\"address\":" << Json_String(event.address)
                << ",\"step\":" << Json_String(end ? "end" : "started")
                << ",\"updated\":" << (event.ok ? "true" : "false");
            if (end) {
                // event.update is read only for the Updated step, so the job must fill it on every
                // such event.
                out << ",\"seconds\":" << Seconds_Text(event.update->seconds);
                // An exit status is reported only for the two updater outcomes; a nonzero signal
                // is written as "signal", otherwise the code as "exit_code".
                if (event.update->outcome == Update_Outcome::Updater_Ended ||
                    event.update->outcome == Update_Outcome::Updater_Failed) {
                    const Program_Exit& exit = event.update->report.exit;
                    out << (exit.signal != 0 ? ",\"signal\":" : ",\"exit_code\":")
                        << (exit.signal != 0 ? exit.signal : exit.code);
                }
            }
            out << ",\"text\":" << Json_String(event.text) << "}\n";
        } else {
            out << event.device << ' ' << event.address << ": " << event.text << '\n';
        }
        // Flushed after each event so a script reading a pipe sees each device as it happens, not
        // when the run ends.
        out.flush();
    });
    Fleet_Job_Result result;
    {
        // The handlers live only for the inner block, so they are back to their old state before
        // the summary is printed.
        const Stop_Signals signals(job);
        result = job.Update(options, ports);
    }
    // One JSON object per line: the event lines above, then this summary as the last line.
    if (json) {
        out << "{\"devices\":" << result.devices << ",\"updated\":" << result.done
            << ",\"updater_failed\":" << result.updater_failed
            << ",\"stopped\":" << (result.stopped ? "true" : "false");
        if (!result.still_running.empty()) out << ",\"still_running\":" << Json_String(result.still_running);
        if (!result.failure.empty()) out << ",\"failure\":" << Json_String(result.failure);
        out << ",\"not_updated\":" << Json_List(result.not_done)
            << ",\"text\":" << Json_String(result.lines.empty() ? std::string() : result.lines.back())
            << "}\n";
    } else {
        for (const std::string& line : result.lines) out << line << '\n';
    }
    out.flush();
    return result.not_done.empty() && result.failure.empty() ? 0 : 1;
}

} // namespace

// Options are matched to the action by the loop below; the action itself is validated only after
// it, so an unknown action with extra options gets the usage from inside the loop.
int Fleet_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) {
        err << Fleet_Usage;
        return 2;
    }
    const std::string& folder = args[0];
    const std::string& action = args[1];
    std::optional<std::string> devices;
    Arguments twin_args = {folder};
    bool ping = false, json = false;
    std::string program_dir;
    Fleet_Update_Options update_options;
    // read_back is off unless --read-back is given.
    update_options.read_back = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        // `check` accepts no --devices and always checks the whole table.
        if (args[i] == "--devices" && has_value && action != "check") {
            devices = args[++i];
        } else if (args[i] == "--ping" && action == "status") {
            ping = true;
        } else if (args[i] == "--option" && has_value && action == "update" &&
                   (args[i + 1] == "0" || args[i + 1] == "1" || args[i + 1] == "2")) {
            // Only "0", "1" or "2" reach here, so subtracting '0' gives 0 to 2; any other value
            // falls through to the usage error.
            update_options.option_index = args[++i][0] - '0';
        } else if (args[i] == "--read-back" && action == "update") {
            update_options.read_back = true;
        } else if (args[i] == "--json" && action == "update") {
            json = true;
        } else if (args[i] == "--program-dir" && has_value && action == "update") {
            program_dir = args[++i];
        } else if (action == "twin") {
            twin_args.push_back(args[i]);
        } else {
            err << Fleet_Usage;
            return 2;
        }
    }
    if (action != "check" && action != "compile" && action != "twin" && action != "status" &&
        action != "update") {
        err << Fleet_Usage;
        return 2;
    }
    // The twins of a fleet are its devices: each its own client identifier, topics and port.
    std::optional<Twin_Options> twin_options;
    if (action == "twin") {
        const Twin_Options_Result parsed = Parse_Twin_Options(twin_args);
        std::string problem = parsed.error;
        // One twin per device: --count must stay 1 and --same-client-id unset.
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
    // The folder is tested after the arguments, so a usage mistake is reported first.
    if (!Directory_Exists(folder)) {
        err << "cfr117-cli fleet: " << folder << " is not a folder\n";
        return 2;
    }
    const Shared_State& state = English_Texts();
    const Fleet_Load load = Load_Fleet(folder, state);
    if (!load.has_table) {
        err << "cfr117-cli fleet: " << Join_Path(folder, Fleet_File_Name) << " does not exist\n";
        return 2;
    }
    // Problems in Fleet.csv go to standard output with exit 1; compile adds text 2129.
    if (!load.problems.empty()) {
        for (const Fleet_Problem& problem : load.problems)
            out << Fleet_File_Name << ": " << Fleet_Problem_Text(problem, state) << '\n';
        if (action == "compile") out << state.Text(2129) << '\n';
        return 1;
    }
    const Fleet& fleet = load.fleet;
    const std::optional<std::vector<std::size_t>> rows = Selected_Rows(fleet, devices, state, err);
    // An unknown device name was already reported by Selected_Rows.
    if (!rows) return 2;

    // status and update come before Check_Fleet, so neither runs the check here.
    if (action == "status") return Run_Status(fleet, *rows, ping, state, out);
    // The update's job checks the table first and compiles each device just before it goes to the
    // updater.
    if (action == "update")
        return Run_Update(fleet, *rows, update_options, json, program_dir, state, out, err);
    // A compile that follows reports each device it cannot compile: no trial compile before it.
    const Fleet_Check checked = Check_Fleet(fleet, state, 0, action == "check");
    if (action == "check") return Print_Check(fleet, checked, state, out);
    // A failing check stops compile and twin before anything is compiled, printing the same report
    // as `check` plus text 2129.
    if (!checked.ok()) {
        Print_Check(fleet, checked, state, out);
        out << state.Text(2129) << '\n';
        return 1;
    }
    std::size_t failed = 0;
    // The callback prints each device as soon as it is compiled and counts failures; flushing lets
    // a long fleet show progress.
    const auto compiled_devices = Compile_Fleet(fleet, *rows, state, 0, [&](const Device_Compile& compiled) {
        out << compiled.device << ": " << Fleet_Compile_Text(compiled, state) << '\n' << std::flush;
        if (!compiled.ok) ++failed;
    });
    // The tally counts the selected rows, unlike Print_Check, which counts the whole table.
    out << Fleet_Tally(state, 2125, rows->size(), failed) << '\n';
    // compile ends here; twin goes on only when every selected device compiled.
    if (action == "compile" || failed != 0) return failed == 0 ? 0 : 1;

    // The twins run the banks just compiled, in the order of the table.
    std::vector<std::string> models(rows->size());
    for (const Device_Compile& compiled : compiled_devices) {
        // Each model lands at the position of its row in rows, so models follow the order of the
        // selection whatever order Compile_Fleet reports in.
        const auto at =
            static_cast<std::size_t>(std::find(rows->begin(), rows->end(), compiled.row) - rows->begin());
        const Twin_Model_Result model = Twin_Model_Of_Folder(compiled.folder, compiled.device);
        if (!model.ok) {
            err << "cfr117-cli fleet: " << compiled.device << ": " << model.error << '\n';
            return 1;
        }
        models[at] = model.json;
    }
    // twin_options is set here, since only the twin action reaches this line and it returned 2 on
    // any parse problem.
    return Exec_Twin(models, *twin_options, out, err, "fleet");
}

} // namespace cfr::cli
