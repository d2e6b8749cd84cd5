#pragma once
// Deployment records: what went to which gateway, and when. Each update handed to the updater
// leaves DIR/deployments/<UTC time>-<address>/ with the three project files, the three banks, the
// job file and record.json (time, user, host, address, update option, read back, SHA-256 of each
// bank and of the firmware file). A record is built in a hidden folder and renamed into place, so
// a half-written record never appears.

#include "core/app/identity.h"
#include "core/diff/config_diff.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr const char* Deployments_Folder = "deployments";
inline constexpr const char* Deployment_Record_File = "record.json";

struct Deployment_Input {
    std::string address;
    int option_index = 0;
    bool read_back = true;
    std::string job_file;      // the job file just written
    std::string firmware_file; // the firmware the job names
    std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
    Who who;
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
    bool firmware_missing = false;          // the job named a firmware file that was not there
    std::vector<std::string> problems;      // files missing or unreadable, record.json not readable
};

struct Deployment_Write_Result {
    bool ok = false;
    std::string folder;
    std::string error; // names the file that could not be copied or written
};

// Writes the record of an update of `project_dir` (its project files and its bin folder's banks).
Deployment_Write_Result Write_Deployment_Record(const std::string& project_dir,
                                                const Deployment_Input& input);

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
