/*
 * Steady_Clock is the real clock: monotonic microseconds from std::chrono::steady_clock, and
 * sleeps that skip zero or negative waits.
 */
#include "core/app/clock.h"

#include <chrono>
#include <thread>

namespace cfr {

std::int64_t Steady_Clock::Now_Us() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

void Steady_Clock::Sleep_Us(std::int64_t us) {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

} // namespace cfr
