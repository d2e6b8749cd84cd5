#pragma once
// The three project files of a configuration folder, in the order the history and the deployment
// records keep them, and the parts of a configuration each one holds.

#include "history/config_diff.h"

#include <span>
#include <string_view>

namespace cfr {

inline constexpr int Project_File_Count = 3;
inline constexpr const char* Project_File_Names[Project_File_Count] = {"ParGen.xml", "OPC_UA_Server.xml",
                                                                       "MQTT_Set_Topic.xml"};

// Position in Project_File_Names of the file a name ends with, or -1.
int Project_File_Of(std::string_view name);

std::span<const Diff_Section> Project_File_Sections(int file);

} // namespace cfr
