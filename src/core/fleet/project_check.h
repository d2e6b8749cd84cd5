#pragma once
// The checks `cfr117-cli check` runs on a configuration: each project file with the check its
// editor runs on OK, then what the editors let pass but the gateway cannot use (an MQTT port or
// keep-alive its 16-bit field would cut to another number, a wildcard in a topic it publishes to;
// the windows keep taking them). The fleet runs the very same checks on each device's effective
// files.

#include "core/app/shared_state.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace cfr {

enum class Project_File_Id { ParGen, OPC_UA_Server, MQTT_Set_Topic };
inline constexpr int Project_File_Count = 3;
inline constexpr const char* Project_File_Names[Project_File_Count] = {"ParGen.xml", "OPC_UA_Server.xml",
                                                                       "MQTT_Set_Topic.xml"};

// The bytes of a configuration's three files, in Project_File_Names order; empty when the file
// does not exist.
using Project_Texts = std::array<std::optional<std::string>, Project_File_Count>;

enum class Check_Status { Passed, Missing, Failed };

struct File_Check {
    const char* name; // one of Project_File_Names
    Check_Status status = Check_Status::Passed;
    std::string message; // for Failed: what the editor would show
};

// Each file of the folder as its editor's OK checks it.
std::vector<File_Check> Check_Project_Folder(const std::string& folder, const Shared_State& state);

// The same for files held in memory; `folder` only names them in messages.
std::vector<File_Check> Check_Project_Texts(const Project_Texts& texts, const std::string& folder,
                                            const Shared_State& state);

// One file held in memory (empty: it does not exist).
File_Check Check_Project_Text(Project_File_Id file, const std::optional<std::string>& text,
                              const std::string& folder, const Shared_State& state);

bool Project_Passes(const std::vector<File_Check>& checks);

} // namespace cfr
