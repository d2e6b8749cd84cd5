/*
 * Works out which update controls can be used, copies the dialog's choices into the shared state,
 * and decides from that state whether the periodic update check runs.
 */
#include "core/options/soft_options.h"

namespace cfr {

Check_Box_Enabling Update_CheckBox(bool En_Con_checked, bool Update_checked) {
    Check_Box_Enabling enabling;
    enabling.CB_Update = En_Con_checked;
    // The check button needs both boxes ticked; the update box needs only the connection box.
    enabling.Btn_Check_Update = enabling.CB_Update && Update_checked;
    return enabling;
}

void Store_Options(Shared_State& state, const Soft_Options& options) {
    state.Language_Name = options.Language_In_Use;
    state.Enable_Internet = options.Enable_Internet;
    state.Enable_Update = options.Enable_Update;
    state.Enable_Jump_Field_Tables = options.Enable_Jump_Field_Tables;
    state.Double_Click_Auto_Size = options.Double_Click_Auto_Size;
}

bool Update_Timer_Enabled(const Shared_State& state) {
    return state.Enable_Internet && state.Enable_Update;
}

} // namespace cfr
