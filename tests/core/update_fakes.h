#pragma once
// Fakes for the device update: a clock that moves only when slept on or told, a gateway that
// answers echo requests from a script, event handling that counts, a process starter on the fake
// clock.

#include "core/update/echo_check.h"
#include "core/update/program_start.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cfr::test {

class Fake_Clock : public Clock {
public:
    std::int64_t Now_Us() override { return now_us; }
    void Sleep_Us(std::int64_t us) override {
        now_us += us;
        sleeps.push_back(us);
    }
    std::int64_t now_us = 1'000'000'000; // an arbitrary start: only differences matter
    std::vector<std::int64_t> sleeps;
};

// Request n (from 1) is answered `replies[n-1]` ms after it was sent; Never and requests past the
// script get no answer, Fail makes Send fail.
class Fake_Gateway : public Echo_Client {
public:
    static constexpr int Never = -1;
    static constexpr int Fail = -2;

    Fake_Gateway(Fake_Clock& clock_, std::vector<int> replies_, std::size_t data_bytes_ = 1016)
        : clock(clock_), replies(std::move(replies_)), data_bytes(data_bytes_) {}

    std::string Send(const std::string& host, std::string_view data) override {
        const int script = Script(requests.size());
        if (script == Fail) return "the fake client fails";
        requests.push_back({host, std::string(data)});
        sent_us = clock.now_us;
        return {};
    }
    Echo_Wait Receive(std::int64_t wait_us) override {
        Echo_Wait wait;
        const int delay_ms = Script(requests.size() - 1);
        const std::int64_t reply_us = sent_us + std::int64_t{delay_ms} * 1000;
        if (delay_ms >= 0 && clock.now_us + wait_us >= reply_us) {
            if (reply_us > clock.now_us) clock.now_us = reply_us;
            wait.state = Echo_Wait::State::Reply;
            wait.data_bytes = data_bytes;
        } else {
            clock.now_us += wait_us;
        }
        return wait;
    }

    struct Request {
        std::string host;
        std::string data;
    };
    std::vector<Request> requests;

private:
    int Script(std::size_t index) const { return index < replies.size() ? replies[index] : Never; }

    Fake_Clock& clock;
    std::vector<int> replies;
    std::size_t data_bytes;
    std::int64_t sent_us = 0;
};

class Counting_Pump : public Event_Pump {
public:
    explicit Counting_Pump(Fake_Clock& clock_) : clock(clock_) {}
    void Process_Pending() override { times_us.push_back(clock.now_us); }
    Fake_Clock& clock;
    std::vector<std::int64_t> times_us;
};

// A program that ends `runs_ms` after its start (never when negative), or cannot be started.
class Fake_Starter : public Program_Starter {
public:
    Fake_Starter(Fake_Clock& clock_, std::int64_t runs_ms_) : clock(clock_), runs_ms(runs_ms_) {}
    Started Start(const std::string& program, const std::vector<std::string>& arguments) override {
        started.push_back({program, arguments});
        if (!start_error.empty()) return {false, 0, start_error};
        start_us = clock.now_us;
        return {true, 4242, {}};
    }
    bool Has_Ended(std::int64_t, Program_Exit* exit = nullptr) override {
        ++polls;
        const bool ended = runs_ms >= 0 && clock.now_us >= End_Us();
        if (ended && exit) *exit = {exit_code, 0};
        return ended;
    }
    void Leave_Running(std::int64_t id) override { left_running.push_back(id); }
    std::int64_t End_Us() const { return start_us + runs_ms * 1000; }

    struct Start_Call {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<Start_Call> started;
    std::vector<std::int64_t> left_running;
    std::string start_error; // not empty: Start fails with it
    int exit_code = 0;       // of a program that ends
    int polls = 0;

private:
    Fake_Clock& clock;
    std::int64_t runs_ms;
    std::int64_t start_us = 0;
};

} // namespace cfr::test
