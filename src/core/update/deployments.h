#pragma once
// Deployment records: what went to which gateway, and when. Each update handed to the updater
// leaves DIR/deployments/<UTC time>-<address>/ with the three project files, the three banks, the
// job file and record.json (time, user, host, address, update option, read back, SHA-256 of each
// bank and of the firmware file, and what became of the updater). A record is built in a hidden
// folder and renamed into place, so a half-written record never appears. It is written when the job
// is handed over, marked so, and completed when the wait for the updater ends: a record cut short by
// a crash still says that the job went out.

#include "core/app/file_util.h"
#include "core/app/identity.h"
#include "core/diff/config_diff.h"
#include "core/update/program_start.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr const char* Deployments_Folder = "deployments";
inline constexpr const char* Deployment_Record_File = "record.json";

// What became of the updater a record's job went to.
enum class Deployment_State {
    Handed_Over,   // the updater started; the record is completed when the wait ends
    Ended,         // with the exit status in the record
    Still_Running, // the wait's limit passed
    Wait_Stopped,  // Stop (or a closed window) ended the wait
    Command_Ended, // the command was ended (a signal) while the updater ran
};
// The record's text of a state ("handed over", "ended" ...); an unknown text reads as Handed_Over.
std::string Deployment_State_Text(Deployment_State state);
Deployment_State Deployment_State_Of(std::string_view text);

struct Deployment_Input {
    std::string address;
    int option_index = 0;
    bool read_back = true;
    std::string job_file;      // the job file just written
    std::string firmware_file; // the firmware the job names
    std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
    Who who;
    // Where the deployments folder is: "" for the configuration's own. A fleet device's files come
    // from its compiled folder, its record goes to the fleet's configuration.
    std::string records_dir;
    // The configuration's history head at the time (number and SHA-256 of its last line; 0 and ""
    // without history). The caller reads it: the update never reads the history itself.
    long long history_seq = 0;
    std::string history_sha;
};

struct Deployment_Record {
    std::string folder; // the record's folder
    std::string name;   // its folder name
    std::string time;   // "2026-12-13T11:30:05Z"
    std::string user;
    std::string host;
    std::string address;
    int option_index = 0;
    bool read_back = false;
    std::array<std::string, 3> bank_sha256; // empty for a bank that was not there
    std::string firmware_sha256;            // empty when the firmware file was not there
    // Records older than the state read as Ended without an exit status.
    Deployment_State state = Deployment_State::Ended;
    std::optional<Program_Exit> exit; // Ended: how the updater ended, when known
    long long history_seq = 0;        // the history's head when the record was written
    std::string history_sha;
    bool firmware_missing = false;     // the job named a firmware file that was not there
    std::vector<std::string> problems; // files missing or unreadable, record.json not readable
};

struct Deployment_Write_Result {
    bool ok = false;
    std::string folder;
    std::string error;        // names the file that could not be copied or written
    Deployment_Record record; // as written, marked Handed_Over
};

// Writes the record of an update of `project_dir` (its project files and its bin folder's banks),
// marked as handed over.
Deployment_Write_Result Write_Deployment_Record(const std::string& project_dir,
                                                const Deployment_Input& input);
// Completes a record written by Write_Deployment_Record with what became of the updater.
Save_Result Complete_Deployment_Record(Deployment_Record record, Deployment_State state,
                                       const std::optional<Program_Exit>& exit = std::nullopt);
// "ended with exit code 3", "still running at the limit" ...: what the record says of the updater.
std::string Deployment_Outcome_Text(const Deployment_Record& record);

// Reads one record folder; what is missing or unreadable is named in `problems`.
Deployment_Record Read_Deployment_Record(const std::string& folder);
// A folder holding record.json.
bool Is_Deployment_Folder(const std::string& folder);

// Every record of a configuration, oldest first.
std::vector<Deployment_Record> Read_Deployments(const std::string& project_dir);
// The newest record for an address; none when that address was never updated from here.
std::optional<Deployment_Record> Last_Deployment(const std::string& project_dir, std::string_view address);
// The newest record of any address.
std::optional<Deployment_Record> Last_Deployment(const std::string& project_dir);

std::string Deployment_Json(const Deployment_Record& record);

// What an update of `address` would bring to the gateway: the configuration against the project
// files of its last deployment record from this configuration.
struct Update_Changes {
    bool first = true;     // no record for this address: the first update from here
    std::string last_time; // of the last record
    std::string last_user;
    std::string last_folder;
    Config_Diff diff;
};
Update_Changes Changes_Since_Last_Update(const std::string& project_dir, std::string_view address);

} // namespace cfr
