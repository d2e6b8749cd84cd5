/*
 * Keeps the update check's countdown as a due time in milliseconds. Hold freezes the time left,
 * Resume restarts from it, and Checked rearms using Later_Update_Check_Ms as the interval.
 */
#include "core/options/update_check_timer.h"

#include <algorithm>

namespace cfr {

void Update_Check_Timer::Set_Enabled(bool enabled, std::int64_t now_ms) {
    if (!enabled) {
        active = held = false;
        return;
    }
    // A running or held countdown is left alone, so enabling again does not restart it.
    if (active || held) return;
    active = true;
    due_ms = now_ms + interval_ms;
}

void Update_Check_Timer::Hold(std::int64_t now_ms) {
    if (!active) return;
    left_ms = Left_Ms(now_ms);
    active = false;
    held = true;
}

void Update_Check_Timer::Resume(bool enabled, std::int64_t now_ms) {
    if (!held) return;
    held = false;
    if (!enabled) return;
    active = true;
    due_ms = now_ms + left_ms;
}

void Update_Check_Timer::Checked(std::int64_t now_ms) {
    interval_ms = Later_Update_Check_Ms;
    held = false;
    active = true;
    due_ms = now_ms + interval_ms;
}

std::int64_t Update_Check_Timer::Left_Ms(std::int64_t now_ms) const {
    if (!active) return 0;
    // A past due time reads 0, and the result never exceeds one interval.
    return std::clamp<std::int64_t>(due_ms - now_ms, 0, interval_ms);
}

} // namespace cfr
