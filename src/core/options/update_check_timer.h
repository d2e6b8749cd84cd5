#pragma once
// The main window's update-check timer as plain data over the caller's clock: the first check a
// minute after the timer starts, then one every two hours. While the update dialog is open the
// countdown is held (the check blocks the window and must not run inside the echo check or the
// updater's wait); afterwards it goes on with the time it had left, and the timer keeps its own
// interval for every later start. The window's timer only wakes it when a check is due.

#include <cstdint>

namespace cfr {

inline constexpr std::int64_t First_Update_Check_Ms = 60000;
inline constexpr std::int64_t Later_Update_Check_Ms = 7200000;

class Update_Check_Timer {
public:
    // Runs exactly while `enabled`. A running countdown goes on (confirming the options must not
    // postpone the check); a timer that starts counts its whole interval.
    void Set_Enabled(bool enabled, std::int64_t now_ms);
    // Stops the countdown and keeps the time it had left.
    void Hold(std::int64_t now_ms);
    // Goes on with the time left at Hold, this once; stays off when `enabled` is false by now.
    void Resume(bool enabled, std::int64_t now_ms);
    // The check has run: the next one follows a whole later interval after now.
    void Checked(std::int64_t now_ms);

    bool Active() const { return active; }
    // 60 000 ms until the first check has run, 7 200 000 ms after.
    std::int64_t Interval_Ms() const { return interval_ms; }
    // Until the next check: 0 when it is due, or while the timer is off.
    std::int64_t Left_Ms(std::int64_t now_ms) const;

private:
    bool active = false;
    bool held = false;
    std::int64_t interval_ms = First_Update_Check_Ms;
    std::int64_t due_ms = 0;  // while active
    std::int64_t left_ms = 0; // while held
};

} // namespace cfr
