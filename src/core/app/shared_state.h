#pragma once
// The process-wide values of the configurator. main() owns the one instance and hands it to the
// windows by reference; core functions take the values they need, so tests build their own.

#include "core/app/version.h"

#include <string>
#include <vector>

namespace cfr {

using Text_List = std::vector<std::string>;

inline constexpr int Default_Text_Table_Size = 4200;

struct Shared_State {
    Text_List Text_Table;    // filled by Load_Language
    int Text_Table_Size = 0; // 4200 after the first fill

    std::string Program_Dir;
    std::string Master_Dir;
    std::string Projects_Dir;
    std::string Language_Dir;
    std::string Shipped_Language_Dir; // the languages installed with the program; empty: none

    std::string Active_Project_Name; // may hold a remembered name while none is open
    std::string Active_Project_Dir;  // not empty exactly while a configuration is open

    std::string ParGen_File;
    std::string OPC_UA_Server_File;
    std::string MQTT_Set_Topic_File;

    std::string Main_Title = Main_Title_Text;
    std::string SW_Code = SW_Code_Text;
    std::string SW_Description = SW_Description_Text;

    std::string Device_IP_Address = "192.168.2.205";
    int Update_Option_Index = 0;
    bool Update_Read_Back = true;
    std::string Language_Name = "English";

    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;
    std::string History_Signing_Key; // an SSH key file that signs every history entry ("": unsigned)

    std::vector<std::string> Row_Clipboard; // cells of the last copied rule-table row
    std::vector<bool> Check_Markers;        // per copied cell: it was a check box

    // Entry `index` of the text table; a single blank for an index outside it.
    const std::string& Text(int index) const;
};

// Sets Master_Dir, Projects_Dir and Language_Dir from Program_Dir.
void Set_Program_Folders(Shared_State& state);

// Sets the three file paths of the open configuration from Active_Project_Dir.
void Set_Files(Shared_State& state);

} // namespace cfr
