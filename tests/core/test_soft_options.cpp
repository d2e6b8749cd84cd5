/*
 * Tests the software options logic: which controls Update_CheckBox enables from the internet and
 * update ticks, and how Store_Options copies a language and four flags into Shared_State, which
 * Update_Timer_Enabled then reads.
 */
#include "core/options/soft_options.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

TEST(Soft_Options, Update_CheckBox_Enabling) {
    const struct {
        bool en_con, update;
        bool cb_update_enabled, check_enabled;
    } cases[] = {
        {false, false, false, false},
        {false, true, false, false}, // the tick stays, but nothing can be used
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const auto& c : cases) {
        // The update tick box follows the first flag alone; the check button needs both flags.
        const Check_Box_Enabling enabling = Update_CheckBox(c.en_con, c.update);
        EXPECT_EQ(enabling.CB_Update, c.cb_update_enabled) << c.en_con << c.update;
        EXPECT_EQ(enabling.Btn_Check_Update, c.check_enabled) << c.en_con << c.update;
    }
}

TEST(Soft_Options, Stored_Options_Decide_The_Timer) {
    Shared_State state;
    Store_Options(state, {"Deutsch", false, true, true, false});
    EXPECT_EQ(state.Language_Name, "Deutsch");
    EXPECT_FALSE(state.Enable_Internet);
    EXPECT_TRUE(state.Enable_Update);
    EXPECT_TRUE(state.Enable_Jump_Field_Tables);
    EXPECT_FALSE(state.Double_Click_Auto_Size);
    // Update on with internet off leaves the timer off; once both are on below, it runs.
    EXPECT_FALSE(Update_Timer_Enabled(state));
    Store_Options(state, {"Deutsch", true, true, false, true});
    EXPECT_TRUE(Update_Timer_Enabled(state));
    EXPECT_TRUE(state.Double_Click_Auto_Size);
}

} // namespace
} // namespace cfr
