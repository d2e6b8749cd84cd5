#pragma once
// The update button of the update dialog: check that the gateway answers, remember the choices,
// write the job file and run the updater. The window only collects the choice and shows the wait.

#include "core/app/ports.h"
#include "core/app/shared_state.h"
#include "core/update/deployments.h"
#include "core/update/echo_check.h"
#include "core/update/program_start.h"
#include "core/update/update_job.h"

#include <string>

namespace cfr {

struct Update_Choice {
    std::string ip_address; // E_IP1 to E_IP4 joined with ".", as typed
    int option_index = Firmware_And_Configuration;
    bool read_back = true;
    // The dialog's update: asks before a job that names a missing firmware file goes on. The
    // fleet's updates do not ask (nobody is there to answer).
    bool ask_missing_firmware = false;
};

struct Update_Ports {
    Echo_Client& echo;
    Clock& clock;
    Event_Pump& events;
    Program_Starter& programs;
    Wait_Observer* waiting; // may be null
    Message_Box& messages;
    Program_Wait updater_wait; // its stop ends the wait early; the updater goes on
    // Where the deployment record goes ("" for the configuration's own folder).
    std::string records_dir = {};
    // What the record says when the stop request ended the wait.
    Deployment_State stopped_state = Deployment_State::Wait_Stopped;
};

enum class Update_Outcome {
    Device_Not_Found,      // warning 1236
    Address_Unusable,      // error 1237
    Job_Not_Saved,         // error 27 with the file
    Updater_Not_Started,   // error 1238 with the updater's path
    Stopped_No_Firmware,   // the firmware file is missing and the user stopped
    Updater_Ended,         // with exit code 0
    Updater_Failed,        // ended with another exit code, or by a signal: the update did not succeed
    Updater_Still_Running, // the wait gave up; the updater goes on by itself
    Wait_Stopped,          // the stop request ended the wait; the updater goes on by itself
};

// What an update left besides its outcome.
struct Update_Report {
    Program_Exit exit;         // Updater_Ended, Updater_Failed: how the updater ended
    std::string record_folder; // the deployment record, when one was written
    std::string record_error;  // why it could not be written or completed (also shown as a warning)
};

std::string Updater_File(const Shared_State& state);
// The firmware file an update with `option_index` names when it is not there; empty when it is
// there or the option sends no firmware. The dialog asks before it hands such a job over.
std::string Missing_Firmware_File(const Shared_State& state, int option_index);
std::string Update_Job_File(const Shared_State& state);

// The whole update after the button was pressed. Only a gateway that answered changes the shared
// values and leads to the job file and the updater. The deployment record is written as the updater
// starts and completed with its outcome when the wait ends.
// `history_seq` and `history_sha`: the configuration's history head, which the deployment record
// keeps (0 and "": none); the caller reads it, the update never reads the history.
Update_Outcome Run_Ethernet_Update(Shared_State& state, const Update_Choice& choice, Update_Ports& ports,
                                   Update_Report* report = nullptr, long long history_seq = 0,
                                   const std::string& history_sha = {});

} // namespace cfr
