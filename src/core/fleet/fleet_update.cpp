#include "core/fleet/fleet_update.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/diff/config_diff.h"
#include "core/fleet/fleet_compile.h"
#include "core/update/deployments.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iomanip>
#include <sstream>

namespace cfr {
namespace {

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
    bool Question(const std::string& text) override {
        Keep(text);
        return false;
    }
    std::string kept;

private:
    void Keep(const std::string& shown) { kept += (kept.empty() ? "" : "\n") + shown; }
};

// Tells the fleet that the updater started and how long it runs, and passes the wait on.
class Step_Observer : public Wait_Observer {
public:
    Step_Observer(Wait_Observer* next_, const std::function<void()>& started_,
                  const std::function<void(std::int64_t)>& waiting_)
        : next(next_), started(started_), waiting(waiting_) {}
    void Wait_Begins() override {
        if (started) started();
        if (next) next->Wait_Begins();
    }
    void Waiting(std::int64_t elapsed_ms) override {
        if (waiting) waiting(elapsed_ms);
        if (next) next->Waiting(elapsed_ms);
    }
    void Wait_Ends() override {
        if (next) next->Wait_Ends();
    }

private:
    Wait_Observer* next;
    const std::function<void()>& started;
    const std::function<void(std::int64_t)>& waiting;
};

} // namespace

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
            status.last_outcome = Deployment_Outcome_Text(*last);
            status.last_ok = last->state == Deployment_State::Ended && (!last->exit || last->exit->ok());
            const Project_Texts effective = Effective_Configuration(fleet, row);
            const Configuration_Bytes bytes{effective[0] ? &*effective[0] : nullptr,
                                            effective[1] ? &*effective[1] : nullptr,
                                            effective[2] ? &*effective[2] : nullptr};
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
                     const std::unique_ptr<Echo_Client> client = make_client();
                     No_Events events;
                     devices[i].answers = Send_Ping(devices[i].address, *client, clock, events).answered;
                 });
}

Device_Update Update_Fleet_Device(const Shared_State& state, const Fleet& fleet, std::size_t row,
                                  const Fleet_Update_Options& options, const Fleet_Update_Ports& ports,
                                  const std::function<void()>& started,
                                  const std::function<void(std::int64_t)>& waiting) {
    const auto start = std::chrono::steady_clock::now();
    Device_Update update;
    update.row = row;
    update.device = Fleet_Device_Name(fleet, row);
    update.address = Fleet_Device_Address(fleet, row);
    try {
        const Device_Compile compiled = Compile_Fleet_Device(fleet, row, state);
        if (!compiled.ok) {
            update.message = compiled.message;
        } else {
            // The update dialog's work on the device's own folder, with this fleet's program folder;
            // the record goes to the fleet's configuration, which the next compile does not replace.
            update.compiled = true;
            Shared_State device_state = state;
            device_state.Active_Project_Dir = compiled.folder;
            Kept_Messages messages;
            No_Events events;
            Step_Observer steps(nullptr, started, waiting);
            Update_Ports device_ports{ports.echo,         ports.clock,  events,
                                      ports.programs,     &steps,       messages,
                                      ports.updater_wait, fleet.folder, ports.stopped_state};
            const Update_Choice choice{update.address, options.option_index, options.read_back};
            update.outcome = Run_Ethernet_Update(device_state, choice, device_ports, &update.report);
            update.message = messages.kept;
        }
    } catch (const std::exception& error) {
        update.compiled = false;
        update.message = error.what();
    } catch (...) {
        update.compiled = false;
        update.message = "unknown failure";
    }
    update.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return update;
}

std::string Seconds_Text(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << seconds;
    return text.str();
}

std::string Fleet_Update_Text(const Device_Update& update, const Shared_State& state) {
    if (!update.compiled) return state.Text(2137) + update.message;
    switch (update.outcome) {
    case Update_Outcome::Updater_Ended:
        return Fill_Text(state.Text(2136), {Seconds_Text(update.seconds)});
    case Update_Outcome::Updater_Failed:
        return state.Text(2137) +
               (update.report.exit.signal != 0
                    ? Fill_Text(state.Text(2201), {std::to_string(update.report.exit.signal)})
                    : Fill_Text(state.Text(2200), {std::to_string(update.report.exit.code)}));
    case Update_Outcome::Updater_Still_Running:
        return state.Text(2137) + state.Text(2138);
    case Update_Outcome::Wait_Stopped:
        return state.Text(2137) + state.Text(2204);
    case Update_Outcome::Device_Not_Found:
        return state.Text(2137) + state.Text(2139);
    default:
        return state.Text(2137) + update.message;
    }
}

} // namespace cfr
