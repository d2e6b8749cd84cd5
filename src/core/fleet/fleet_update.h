#pragma once
// The state and the update of a fleet's gateways. Status: each device's address, its last update
// from this configuration (the deployment records in the configuration's folder) and how many
// changes its effective configuration has since, and, when asked, whether it answers now (the
// update dialog's own check, every device at once). Update of one device: its compile, then the
// update dialog's own update (reachability check, job file, updater, deployment record). The fleet
// job (fleet_job.h) runs it for one device after the other.

#include "core/app/clock.h"
#include "core/app/shared_state.h"
#include "core/fleet/fleet.h"
#include "core/update/device_update.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cfr {

struct Device_Status {
    std::size_t row = 0;
    std::string device;
    std::string address;
    bool updated = false;  // a deployment record for this address exists
    std::string last_time; // of the last record
    std::string last_user;
    std::string last_outcome;    // what the last record says of its updater ("ended with exit code 0")
    bool last_ok = false;        // its updater ended with exit code 0
    int changes = 0;             // changes of the effective configuration since the last record
    std::optional<bool> answers; // filled by Ping_Devices
};

// Status of the given rows from the deployment records in the configuration's folder.
std::vector<Device_Status> Fleet_Status(const Fleet& fleet, const std::vector<std::size_t>& rows);

// Sends the update dialog's reachability check to every device at once, each with its own echo
// client (from `make_client`), and fills `answers`.
using Echo_Client_Maker = std::function<std::unique_ptr<Echo_Client>()>;
void Ping_Devices(std::vector<Device_Status>& devices, const Echo_Client_Maker& make_client, Clock& clock);

struct Device_Update {
    std::size_t row = 0;
    std::string device;
    std::string address;
    bool compiled = false; // false: not handed to the single update, `message` says why
    // The single update's outcome, when it ran, and what it left (exit status, record).
    Update_Outcome outcome = Update_Outcome::Updater_Not_Started;
    Update_Report report;
    std::string message; // what the update dialog would have shown, if anything
    double seconds = 0;  // the whole update of this device
    bool ok() const { return compiled && outcome == Update_Outcome::Updater_Ended; }
    // The gateway answered the reachability check.
    bool answered() const {
        return compiled && outcome != Update_Outcome::Device_Not_Found &&
               outcome != Update_Outcome::Address_Unusable;
    }
    // The updater ran and ended by itself with an error.
    bool updater_failed() const { return compiled && outcome == Update_Outcome::Updater_Failed; }
    // Its updater was still running when the wait ended.
    bool left_running() const {
        return compiled &&
               (outcome == Update_Outcome::Updater_Still_Running || outcome == Update_Outcome::Wait_Stopped);
    }
};

struct Fleet_Update_Options {
    int option_index = Firmware_And_Configuration;
    bool read_back = true;
};

// What a fleet's update reaches the outside world through: no message boxes (each device's report
// says what the update dialog would have shown) and no window to keep painting.
struct Fleet_Update_Ports {
    Echo_Client& echo;
    Clock& clock;
    Program_Starter& programs;
    Program_Wait updater_wait;
    // What a record says when the stop request ended the wait: a command ended by a signal says so.
    Deployment_State stopped_state = Deployment_State::Wait_Stopped;
};

// Compiles one device and hands it to the single update with the program folder of `state` (job
// file, updater, firmware). `started` is called once the gateway answered and the updater started,
// `waiting` with the elapsed time while the updater runs. The record goes to FOLDER/deployments/.
// A failure of any kind (an exception too) is this device's outcome, told in `message`.
Device_Update Update_Fleet_Device(const Shared_State& state, const Fleet& fleet, std::size_t row,
                                  const Fleet_Update_Options& options, const Fleet_Update_Ports& ports,
                                  const std::function<void()>& started = {},
                                  const std::function<void(std::int64_t)>& waiting = {});

// The line a device's update shows when it is over: its outcome.
std::string Fleet_Update_Text(const Device_Update& update, const Shared_State& state);
// Seconds with one decimal, as the update lines show them.
std::string Seconds_Text(double seconds);

} // namespace cfr
