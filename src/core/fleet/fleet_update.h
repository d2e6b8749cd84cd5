#pragma once
// The state and the update of a fleet's gateways. Status: each device's address, its last update
// from this configuration (the deployment records in the configuration's folder) and how many
// changes its effective configuration has since, and, when asked, whether it answers now (the
// update dialog's own check, every device at once). Update: one device after the other, as the
// update dialog does it (reachability check, job file, updater, deployment record), since the
// updater takes its one job from beside itself.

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
    int changes = 0;             // changes of the effective configuration since the last record
    std::optional<bool> answers; // filled by Ping_Devices
};

// Status of the given rows from the deployment records in the configuration's folder.
std::vector<Device_Status> Fleet_Status(const Fleet& fleet, const std::vector<std::size_t>& rows);

// Sends the update dialog's reachability check to every device at once, each with its own echo
// client (from `make_client`), and fills `answers`.
using Echo_Client_Maker = std::function<std::unique_ptr<Echo_Client>()>;
void Ping_Devices(std::vector<Device_Status>& devices, const Echo_Client_Maker& make_client, Clock& clock);

enum class Device_Update_Result {
    Updated,          // the updater ended
    Still_Running,    // the updater was left running after the wait limit
    Not_Answered,     // the reachability check got no answer
    Address_Unusable, // the check could not be sent
    Not_Compiled,     // the device's compile failed
    Job_Not_Saved,    // the job file cannot be written
    Updater_Not_Started,
};

struct Device_Update {
    std::size_t row = 0;
    std::string device;
    std::string address;
    Device_Update_Result result = Device_Update_Result::Not_Compiled;
    std::string message; // what the update dialog would have shown, if anything
    double seconds = 0;  // the whole update of this device
    std::string record;  // the deployment record's folder, when one was written
    bool ok() const { return result == Device_Update_Result::Updated; }
};

struct Fleet_Update_Options {
    int option_index = Firmware_And_Configuration;
    bool read_back = true;
};

// What the update of one device reports as it goes: "started" once the gateway answered and the
// updater was started, "end" when its update is over.
using Fleet_Update_Progress = std::function<void(const Device_Update& device, const std::string& step)>;

// Updates the rows one after the other with the program folder of `state` (job file, updater,
// firmware). A stop set while a device is updated ends the fleet after that device. The records go
// to FOLDER/deployments/.
std::vector<Device_Update> Update_Fleet(const Shared_State& state, const Fleet& fleet,
                                        const std::vector<std::size_t>& rows,
                                        const Fleet_Update_Options& options, Update_Ports& ports,
                                        const Fleet_Update_Progress& progress = {},
                                        const std::atomic<bool>* stop = nullptr);

// The line a device's update shows as it goes: "answered, updater started" for the step
// "started", else its outcome.
std::string Fleet_Update_Text(const Device_Update& update, const std::string& step,
                              const Shared_State& state);
// Seconds with one decimal, as the update lines show them.
std::string Seconds_Text(double seconds);

} // namespace cfr
