#pragma once
// The job file that tells the updater what to load into the gateway: Ethernet_Update.xml in the
// program folder, beside the updater, which finds it there. Built anew for every update.

#include "core/app/file_util.h"

#include <pugixml.hpp>
#include <string>

namespace cfr {

inline constexpr const char* Update_Job_File_Name = "Ethernet_Update.xml";
inline constexpr const char* Updater_File_Name = "Ethernet_Update.exe";
inline constexpr const char* Firmware_File_Name = "SimR117.sim";

// Option indices of the update dialog.
enum Update_Option : int { Firmware_And_Configuration = 0, Firmware_Only = 1, Configuration_Only = 2 };

struct Update_Job {
    std::string ip_address; // the address boxes joined with ".", as typed
    int option_index = Firmware_And_Configuration;
    bool read_back = true;
    std::string program_dir;
    std::string master_dir;
    std::string active_project_dir;
};

// Builds the job into `document` (any earlier content is dropped) and saves it atomically as
// program_dir/Ethernet_Update.xml.
Save_Result Compile_XML_Parameter_New_Boot(const Update_Job& job, pugi::xml_document& document);

} // namespace cfr
