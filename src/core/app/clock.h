#pragma once
// Time as the waits of the configurator see it. Tests replace it with a clock that only moves when
// told, so waits of seconds run in no time and their steps can be counted.

#include <cstdint>

namespace cfr {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t Now_Us() = 0; // monotonic microseconds; only differences matter
    virtual void Sleep_Us(std::int64_t us) = 0;
    std::int64_t Now_Ms() { return Now_Us() / 1000; }
};

class Steady_Clock : public Clock {
public:
    std::int64_t Now_Us() override;
    void Sleep_Us(std::int64_t us) override;
};

} // namespace cfr
