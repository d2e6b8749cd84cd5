// The update-check timer: a minute to the first check, two hours between the later ones, held
// while the update dialog is open, and never left with the shortened time of a resumed hold.

#include "core/options/update_check_timer.h"
#include "update_fakes.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

// The actions a step can apply; Resume_Disabled resumes with enabled false, as when the option was
// switched off during a hold.
enum class Act { Enable, Disable, Hold, Resume, Resume_Disabled, Checked };

// One scenario step: the clock moves by after_ms, then act is applied, and active, left_ms and
// interval_ms give the state expected afterwards.
struct Step {
    const char* what;
    std::int64_t after_ms; // the clock moves this far first
    Act act;
    bool active;
    std::int64_t left_ms;
    std::int64_t interval_ms;
};

// Switching on at 0 leaves 60000 ms, and switching on again at 20 s keeps the deadline with 40000
// left. A hold at 50 s freezes 10000 ms, and a resume 100 s later gives back exactly those 10000.
// After the first check the interval is two hours, so a hold at 1800000 ms resumes with 7200000 −
// 1800000 = 5400000.
TEST(Update_Check_Timer, Holds_Resumes_Once_And_Keeps_Its_Own_Interval) {
    constexpr std::int64_t minute = 60000;
    constexpr std::int64_t hours_2 = 7200000;
    const Step steps[] = {
        {"switched on", 0, Act::Enable, true, minute, minute},
        {"options confirmed again: no postponing", 20000, Act::Enable, true, 40000, minute},
        {"update dialog opens 50 s in", 30000, Act::Hold, false, 0, minute},
        {"a long update", 100000, Act::Resume, true, 10000, minute},
        {"switched off", 1000, Act::Disable, false, 0, minute},
        {"switched on again: a whole minute, not the 10 s", 0, Act::Enable, true, minute, minute},
        {"first check", minute, Act::Checked, true, hours_2, hours_2},
        {"update dialog opens half an hour in", 1800000, Act::Hold, false, 0, hours_2},
        {"dialog closes", 5000, Act::Resume, true, 5400000, hours_2},
        {"switched off", 0, Act::Disable, false, 0, hours_2},
        {"switched on again: two whole hours", 0, Act::Enable, true, hours_2, hours_2},
        {"held", 1000, Act::Hold, false, 0, hours_2},
        {"switched off meanwhile: stays off", 0, Act::Resume_Disabled, false, 0, hours_2},
        {"resuming twice does nothing", 0, Act::Resume, false, 0, hours_2},
        {"a hold of a timer that is off keeps it off", 0, Act::Hold, false, 0, hours_2},
        {"", 0, Act::Resume, false, 0, hours_2},
    };
    test::Fake_Clock clock;
    Update_Check_Timer timer;
    // A new timer is off and starts with the one-minute interval.
    EXPECT_FALSE(timer.Active());
    EXPECT_EQ(timer.Interval_Ms(), minute);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The fake clock counts microseconds, hence the factor 1000.
        clock.now_us += step.after_ms * 1000;
        const std::int64_t now = clock.Now_Ms();
        switch (step.act) {
        case Act::Enable:
            timer.Set_Enabled(true, now);
            break;
        case Act::Disable:
            timer.Set_Enabled(false, now);
            break;
        case Act::Hold:
            timer.Hold(now);
            break;
        case Act::Resume:
            timer.Resume(true, now);
            break;
        case Act::Resume_Disabled:
            timer.Resume(false, now);
            break;
        case Act::Checked:
            timer.Checked(now);
            break;
        }
        EXPECT_EQ(timer.Active(), step.active);
        // A timer that is off or held reports 0 ms left.
        EXPECT_EQ(timer.Left_Ms(now), step.left_ms);
        EXPECT_EQ(timer.Interval_Ms(), step.interval_ms);
    }
}

TEST(Update_Check_Timer, A_Check_Due_During_A_Hold_Runs_Right_After_It) {
    test::Fake_Clock clock;
    Update_Check_Timer timer;
    timer.Set_Enabled(true, clock.Now_Ms());
    // 70 s after switching on is past the 60 s deadline, so 0 ms are left when the hold begins.
    clock.now_us += 70'000'000; // the wake-up came late: the check is due
    EXPECT_EQ(timer.Left_Ms(clock.Now_Ms()), 0);
    timer.Hold(clock.Now_Ms());
    clock.now_us += 10'000'000;
    timer.Resume(true, clock.Now_Ms());
    EXPECT_TRUE(timer.Active());
    // The frozen 0 survives the 10 s hold, so the check runs at once. The interval stays the first
    // one, since Checked was never called.
    EXPECT_EQ(timer.Left_Ms(clock.Now_Ms()), 0);
    EXPECT_EQ(timer.Interval_Ms(), First_Update_Check_Ms);
}

} // namespace
} // namespace cfr
