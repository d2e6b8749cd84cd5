/*
 * Builds the status of a fleet's devices and runs their updates one after another. Fleet_Status
 * compares each row's last deployment record with the configuration the row would compile to now.
 * Ping_Devices checks reachability of all devices in parallel. Update_Fleet compiles each row and
 * runs the single Ethernet update on the compiled folder. In that update, message boxes are
 * replaced by a collector, and the wait is routed through an observer that reports "started".
 * Records are then moved out of the device folder before the next compile replaces it.
 * Fleet_Update_Text turns each device's result into its progress line.
 */
#include "core/fleet/fleet_update.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/diff/config_diff.h"
#include "core/fleet/fleet_compile.h"
#include "core/update/deployments.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <sstream>

namespace cfr {
namespace {

namespace fs = std::filesystem;

// Pumps nothing: each parallel ping runs with no window to keep painting.
class No_Events : public Event_Pump {
public:
    void Process_Pending() override {}
};

// Keeps what the update would have shown in its message boxes: the device's report says it.
class Kept_Messages : public Message_Box {
public:
    void Error(const std::string& text) override { Keep(text); }
    void Warning(const std::string& text) override { Keep(text); }
    void Information(const std::string& text) override { Keep(text); }
    // Any question the update asks is kept as text and answered no, so the fleet never takes a
    // choice offered by a dialog.
    bool Question(const std::string& text) override {
        Keep(text);
        return false;
    }
    std::string kept;

private:
    // Joins the kept texts with line feeds, with no separator before the first.
    void Keep(const std::string& shown) { kept += (kept.empty() ? "" : "\n") + shown; }
};

// The updater starts once the gateway answered and the job file is written: the fleet's log says
// so, and the window that waits is told as before.
class Step_Observer : public Wait_Observer {
public:
    // `next` may be null; `started` runs before the wait is forwarded, so the fleet's log line
    // comes first.
    Step_Observer(Wait_Observer* next_, std::function<void()> started_)
        : next(next_), started(std::move(started_)) {}
    void Wait_Begins() override {
        started();
        if (next) next->Wait_Begins();
    }
    void Waiting(std::int64_t elapsed_ms) override {
        if (next) next->Waiting(elapsed_ms);
    }
    void Wait_Ends() override {
        if (next) next->Wait_Ends();
    }

private:
    Wait_Observer* next;
    std::function<void()> started;
};

// The update of a device writes its record into the device's folder, which the next compile
// replaces whole: the records move to the configuration's own deployments folder.
std::string Move_Records(const std::string& device_folder, const std::string& project_dir,
                         std::string& problem) {
    // The error_code overloads report failures instead of throwing; each successful rename clears
    // `error`, so the check after it sees only that rename.
    std::error_code error;
    const fs::path from = fs::path(device_folder) / Deployments_Folder;
    const fs::path to = fs::path(project_dir) / Deployments_Folder;
    std::string moved;
    // A device folder without a deployments folder has nothing to move and yields an empty name.
    if (!fs::is_directory(from, error)) return moved;
    fs::create_directories(to, error);
    for (const auto& entry : fs::directory_iterator(from, error)) {
        // Entries whose names start with a dot stay where they are.
        if (entry.path().filename().string().starts_with(".")) continue;
        const fs::path target = to / entry.path().filename();
        // Only the last moved target and the last failure are kept. With two records where the
        // second fails, `moved` names the first and `problem` the second.
        fs::rename(entry.path(), target, error);
        if (error)
            problem = target.string() + " (" + error.message() + ")";
        else
            moved = target.string();
    }
    return moved;
}

} // namespace

// Rows without a deployment record for their address keep `updated` false and zero changes.
std::vector<Device_Status> Fleet_Status(const Fleet& fleet, const std::vector<std::size_t>& rows) {
    std::vector<Device_Status> devices;
    for (const std::size_t row : rows) {
        Device_Status status;
        status.row = row;
        status.device = Fleet_Device_Name(fleet, row);
        status.address = Fleet_Device_Address(fleet, row);
        if (const auto last = Last_Deployment(fleet.folder, status.address)) {
            status.updated = true;
            status.last_time = last->time;
            status.last_user = last->user;
            // Texts the effective configuration lacks are handed on as null pointers.
            const Project_Texts effective = Effective_Configuration(fleet, row);
            const Configuration_Bytes bytes{effective[0] ? &*effective[0] : nullptr,
                                            effective[1] ? &*effective[1] : nullptr,
                                            effective[2] ? &*effective[2] : nullptr};
            // The change count is the number of differences between the recorded configuration and
            // the one this row would compile to now.
            const Config_Diff diff = Diff_Configurations(Read_Configuration(last->folder),
                                                         Read_Configuration_Bytes(bytes, status.device));
            status.changes = static_cast<int>(diff.changes.size());
        }
        devices.push_back(std::move(status));
    }
    return devices;
}

void Ping_Devices(std::vector<Device_Status>& devices, const Echo_Client_Maker& make_client, Clock& clock) {
    // Every device at once: a silent one takes the whole check time, so they wait together.
    // At most 256 at a time keeps the open sockets well within a process's file limit.
    Run_Parallel(devices.size(), static_cast<unsigned>(std::clamp<std::size_t>(devices.size(), 1, 256)),
                 [&](std::size_t i) {
                     // Each task makes its own echo client and writes only its own element of
                     // `devices`, so the threads share no client and no status.
                     const std::unique_ptr<Echo_Client> client = make_client();
                     No_Events events;
                     devices[i].answers = Send_Ping(devices[i].address, *client, clock, events).answered;
                 });
}

// The order of `rows` is the update order; a null `stop` means the run cannot be stopped.
std::vector<Device_Update> Update_Fleet(const Shared_State& state, const Fleet& fleet,
                                        const std::vector<std::size_t>& rows,
                                        const Fleet_Update_Options& options, Update_Ports& ports,
                                        const Fleet_Update_Progress& progress,
                                        const std::atomic<bool>* stop) {
    std::vector<Device_Update> updates;
    for (const std::size_t row : rows) {
        // The stop request is checked only between devices: a device already started runs to its
        // end, and the result holds only the devices begun.
        if (stop && stop->load()) break;
        const auto start = std::chrono::steady_clock::now();
        Device_Update update;
        update.row = row;
        update.device = Fleet_Device_Name(fleet, row);
        update.address = Fleet_Device_Address(fleet, row);
        // Each report first stamps the seconds since this device's start; an empty `progress` is
        // skipped.
        auto report = [&](const std::string& step) {
            update.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (progress) progress(update, step);
        };
        // A failed compile skips the update and the record move, keeping the compiler's message.
        const Device_Compile compiled = Compile_Fleet_Device(fleet, row, state);
        if (!compiled.ok) {
            update.result = Device_Update_Result::Not_Compiled;
            update.message = compiled.message;
        } else {
            // The update dialog's work on the device's own folder, with this fleet's program folder.
            Shared_State device_state = state;
            device_state.Active_Project_Dir = compiled.folder;
            Kept_Messages messages;
            Step_Observer steps(ports.waiting, [&] { report("started"); });
            Update_Ports device_ports{ports.echo, ports.clock, ports.events,      ports.programs,
                                      &steps,     messages,    ports.updater_wait};
            const Update_Choice choice{update.address, options.option_index, options.read_back};
            const Update_Outcome outcome = Run_Ethernet_Update(device_state, choice, device_ports);
            update.message = messages.kept;
            switch (outcome) {
            case Update_Outcome::Device_Not_Found:
                update.result = Device_Update_Result::Not_Answered;
                break;
            case Update_Outcome::Address_Unusable:
                update.result = Device_Update_Result::Address_Unusable;
                break;
            case Update_Outcome::Job_Not_Saved:
                update.result = Device_Update_Result::Job_Not_Saved;
                break;
            // Both outcomes count as an updater that did not start.
            case Update_Outcome::Stopped_No_Firmware: // the fleet does not ask
            case Update_Outcome::Updater_Not_Started:
                update.result = Device_Update_Result::Updater_Not_Started;
                break;
            case Update_Outcome::Updater_Ended:
                update.result = Device_Update_Result::Updated;
                break;
            case Update_Outcome::Updater_Still_Running:
                update.result = Device_Update_Result::Still_Running;
                break;
            }
            std::string problem;
            // Records are moved whatever the outcome, since the update may have written one before
            // failing; a move failure is appended to the message.
            update.record = Move_Records(compiled.folder, fleet.folder, problem);
            if (!problem.empty()) update.message += (update.message.empty() ? "" : "\n") + problem;
        }
        // "end" is reported for every device, compile failures included.
        report("end");
        updates.push_back(std::move(update));
    }
    return updates;
}

// One decimal, fixed notation: 12.345 gives "12.3".
std::string Seconds_Text(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << seconds;
    return text.str();
}

std::string Fleet_Update_Text(const Device_Update& update, const std::string& step,
                              const Shared_State& state) {
    // The "started" step has a fixed text; every other step is told by the device's result.
    if (step == "started") return state.Text(2135);
    switch (update.result) {
    case Device_Update_Result::Updated:
        return Fill_Text(state.Text(2136), {Seconds_Text(update.seconds)});
    case Device_Update_Result::Still_Running:
        // Still_Running and Not_Answered share the first text followed by their own; the default
        // case appends the kept message, such as a compile error. Updated with 42.06 seconds fills
        // in "42.1".
        return state.Text(2137) + state.Text(2138);
    case Device_Update_Result::Not_Answered:
        return state.Text(2137) + state.Text(2139);
    default:
        return state.Text(2137) + update.message;
    }
}

} // namespace cfr
