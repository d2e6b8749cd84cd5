#pragma once
// Configurations: folders under PROJECTS beside the program, one per configuration.

#include "core/app/shared_state.h"

#include <string>
#include <vector>

namespace cfr {

// Creates the folder of a new configuration and its bin folder, and makes it the open one.
// Returns 0 on success, else the index of the message to show (105, 106 or 107).
int Create_New_Project(Shared_State& state, const std::string& name);

// Every sub-folder of the projects folder, sorted by name without regard to letter case.
std::vector<std::string> Load_Existing_Configuration(const std::string& projects_dir);
// The order of that list: letters compared without regard to case (ASCII and Latin-1), names that
// differ only in case in byte order.
bool Configuration_Name_Less(const std::string& a, const std::string& b);

// Position of the entry equal to name; when there is none, of the first entry equal to it when
// a-z are compared without regard to case; else -1.
int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name);

// Folder name of the open configuration: Active_Project_Dir after Projects_Dir and the separator.
std::string Open_Configuration_Folder_Name(const Shared_State& state);

// What the open dialog preselects at showing: the open configuration when listed, else the first
// entry, else nothing (then the chosen name keeps its previous value).
struct Open_Conf_Selection {
    int row = -1;
    std::string name;
};
Open_Conf_Selection Preselect_Open_Conf(const std::vector<std::string>& names, const Shared_State& state);

// Makes `name` the open configuration (an empty name closes it) and sets the file paths.
void Open_Project_Named(Shared_State& state, const std::string& name);

// At start: the remembered configuration is open only when its folder still exists.
void Reopen_Remembered_Project(Shared_State& state);

// True while a configuration is open and its folder still exists. When the folder has gone, the
// configuration is closed (the name stays remembered) and false is returned.
bool Check_Open_Project(Shared_State& state);

} // namespace cfr
