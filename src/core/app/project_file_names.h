#pragma once
// The three project files of a configuration folder: the one list that the editors' paths, the
// compiler, the history and the deployment records all name them from.

#include <string_view>

namespace cfr {

inline constexpr int Project_File_Count = 3;
inline constexpr const char* Project_File_Names[Project_File_Count] = {"ParGen.xml", "OPC_UA_Server.xml",
                                                                       "MQTT_Set_Topic.xml"};
// Positions in Project_File_Names.
inline constexpr int ParGen_File_Index = 0;
inline constexpr int OPC_UA_Server_File_Index = 1;
inline constexpr int MQTT_Set_Topic_File_Index = 2;

// Position in Project_File_Names of the file a name ends with, or -1. git hands a textconv driver a
// copy named like "Xy12ab_ParGen.xml": the end of the name counts.
inline int Project_File_Of(std::string_view name) {
    for (int i = 0; i < Project_File_Count; ++i)
        if (name.ends_with(Project_File_Names[i])) return i;
    return -1;
}

} // namespace cfr
