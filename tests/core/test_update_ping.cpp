/*
 * Runs Send_Ping against a scripted Fake_Gateway, a Fake_Clock that moves only when the code under
 * test sleeps or pumps, and event pumps that record or block. Each script entry gives the reply
 * delay for one request, or Never or Fail, and the cases pin down the timing rules: a new request
 * goes out after each reply or every 400 ms without one, the check ends after two answers or once
 * the window of about 5 s closes, and the last request decides the outcome. ping_res is 1 when
 * answered, 2 when not, and 0 only when the client fails before any request. Further tests check
 * the text sent, how often window events are handled, and replies that arrive while the window is
 * blocking.
 */
#include "core/update/echo_check.h"
#include "update_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cfr {
namespace {

using test::Fake_Clock;
using test::Fake_Gateway;
// Script values that the fake gateway takes as "no reply" and as "client error" for that request.
constexpr int Never = Fake_Gateway::Never;
constexpr int Fail = Fake_Gateway::Fail;

// Expected results of one script; data_bytes is the payload size each fake reply carries.
struct Ping_Case {
    const char* name;
    std::vector<int> replies; // per request: reply after ms, Never or Fail
    std::size_t data_bytes;
    bool answered;
    int ping_res;
    int requests;
    std::int64_t elapsed_ms;
};

// For example, Repeat(Never, 12, {300}) gives twelve Never entries then 300, a script for 13
// requests.
std::vector<int> Repeat(int value, int times, std::vector<int> then = {}) {
    std::vector<int> script(static_cast<std::size_t>(times), value);
    script.insert(script.end(), then.begin(), then.end());
    return script;
}

TEST(Send_Ping, Gateway_Behaviours) {
    // With no answers, requests go out at 0, 400, …, 4800 and the last wait ends at 5200; with {2,
    // Never, 2}, request 1 is answered at 2 ms, request 2 (sent at 2) never, and request 3 (sent
    // at 402) at 404, giving the second answer; with {Never, Fail}, the failing second send at 400
    // ms keeps ping_res 2 from the first request.
    const Ping_Case cases[] = {
        {"answers every request: done after the second answer", {3, 5, 5, 5}, 1016, true, 1, 2, 8},
        {"never answers: about five seconds", {}, 1016, false, 2, 13, 5200},
        // Requests start every 400 ms; the 13th is the last one started before 5000 ms.
        {"answers only the last request before 5000 ms", Repeat(Never, 12, {300}), 1016, true, 1, 13, 5100},
        {"answers once, then never: the last request decides", {1}, 1016, false, 2, 14, 5201},
        {"answers need not follow each other", {2, Never, 2}, 1016, true, 1, 3, 404},
        {"replies without data do not count", Repeat(100, 60), 0, false, 2, 51, 5100},
        {"client failure at once", {Fail}, 1016, false, 0, 0, 0},
        {"client failure keeps the last result", {Never, Fail}, 1016, false, 2, 1, 400},
    };
    for (const Ping_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake_Clock clock;
        const std::int64_t start_us = clock.now_us;
        Fake_Gateway gateway(clock, c.replies, c.data_bytes);
        test::Counting_Pump pump(clock);
        const Ping_Result result = Send_Ping("127.0.0.1", gateway, clock, pump);
        EXPECT_EQ(result.answered, c.answered);
        EXPECT_EQ(result.ping_res, c.ping_res);
        EXPECT_EQ(result.requests, c.requests);
        EXPECT_EQ(gateway.requests.size(), static_cast<std::size_t>(c.requests));
        // The fake clock counts microseconds; the division truncates to whole milliseconds.
        EXPECT_EQ((clock.now_us - start_us) / 1000, c.elapsed_ms);
        // An error is reported exactly when the script holds a Fail entry.
        EXPECT_EQ(result.error.empty(),
                  std::find(c.replies.begin(), c.replies.end(), Fail) == c.replies.end());
    }
}

// The typed text goes out unchanged as both host and data, leading zeros included.
TEST(Send_Ping, Sends_The_Address_As_Typed_And_As_Data) {
    Fake_Clock clock;
    Fake_Gateway gateway(clock, {1, 1});
    test::Counting_Pump pump(clock);
    Send_Ping("192.168.002.205", gateway, clock, pump);
    ASSERT_EQ(gateway.requests.size(), 2u);
    for (const auto& request : gateway.requests) {
        EXPECT_EQ(request.host, "192.168.002.205");
        EXPECT_EQ(request.data, "192.168.002.205");
    }
}

// The gaps measured include start to first pump call and last call to return, so no stretch of
// waiting may exceed two Ping_Step_Ms.
TEST(Send_Ping, Window_Handles_Events_At_Least_Every_Two_Steps_While_Waiting) {
    Fake_Clock clock;
    Fake_Gateway gateway(clock, {});
    test::Counting_Pump pump(clock);
    const std::int64_t start_us = clock.now_us;
    Send_Ping("127.0.0.1", gateway, clock, pump);
    ASSERT_FALSE(pump.times_us.empty());
    std::int64_t previous = start_us;
    std::int64_t longest_gap = 0;
    for (const std::int64_t t : pump.times_us) {
        longest_gap = std::max(longest_gap, t - previous);
        previous = t;
    }
    longest_gap = std::max(longest_gap, clock.now_us - previous);
    EXPECT_LE(longest_gap, 2 * Ping_Step_Ms * 1000);
}

// The window's events may block for long: the version check's HTTP exchange can take 10 s.
class Blocking_Pump : public Event_Pump {
public:
    // Each Process_Pending moves the fake clock on by block_ms, as a window busy that long would.
    Blocking_Pump(Fake_Clock& clock_, std::int64_t block_ms_) : clock(clock_), block_ms(block_ms_) {}
    void Process_Pending() override { clock.now_us += block_ms * 1000; }
    Fake_Clock& clock;
    std::int64_t block_ms;
};

// With each pump call taking 10 s, the clock jumps past the whole ping window; a reply the gateway
// got during that time must still count, with no error.
TEST(Send_Ping, A_Reply_That_Came_While_The_Window_Was_Busy_Counts) {
    const struct {
        const char* name;
        std::vector<int> replies;
        bool answered;
    } cases[] = {
        {"answered 50 ms after the request, while the window was busy", {50, 50}, true},
        {"answered at once", {0, 0}, true},
        {"never answered", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fake_Clock clock;
        Fake_Gateway gateway(clock, c.replies);
        Blocking_Pump pump(clock, 10000);
        const Ping_Result result = Send_Ping("127.0.0.1", gateway, clock, pump);
        EXPECT_EQ(result.answered, c.answered);
        EXPECT_EQ(result.ping_res, c.answered ? 1 : 2);
        EXPECT_TRUE(result.error.empty());
    }
}

} // namespace
} // namespace cfr
