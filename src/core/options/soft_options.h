#pragma once
// The connection and table options of the software options dialog.

#include "core/app/shared_state.h"

#include <string>

namespace cfr {

// Which of the connection controls can be used. CB_Update keeps its check mark while disabled.
struct Check_Box_Enabling {
    bool CB_Update = false;
    bool Btn_Check_Update = false;
};
Check_Box_Enabling Update_CheckBox(bool En_Con_checked, bool Update_checked);

// What the dialog hands over on OK.
struct Soft_Options {
    std::string Language_In_Use;
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;
};
void Store_Options(Shared_State& state, const Soft_Options& options);

// The periodic update check runs exactly while both internet options are on.
bool Update_Timer_Enabled(const Shared_State& state);

} // namespace cfr
