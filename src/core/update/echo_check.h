#pragma once
// The reachability check before an update: ICMP echo requests to the gateway until it has answered
// twice or five seconds have passed. The echo client, the clock and the window's event handling come
// in as interfaces, so the check runs against a fake gateway and a fake clock in tests.

#include "core/app/clock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cfr {

// What one wait for an echo reply found.
struct Echo_Wait {
    enum class State { Pending, Reply, Failure };
    State state = State::Pending;
    std::size_t data_bytes = 0; // Reply: bytes of data the reply carried
    std::string error;          // Failure: the reason
};

// One request at a time: Send, then Receive in short waits until the reply comes or the caller
// gives up on it.
class Echo_Client {
public:
    virtual ~Echo_Client() = default;
    // Sends one echo request carrying `data` to `host`, a dotted IPv4 text that is never looked up
    // as a name. Empty on success, else the reason (an unusable address, a socket the system refuses).
    virtual std::string Send(const std::string& host, std::string_view data) = 0;
    // Waits at most `wait_us` for the reply to the request sent last.
    virtual Echo_Wait Receive(std::int64_t wait_us) = 0;
};

// Lets the window handle what is waiting (repaint, timers) while the check waits.
class Event_Pump {
public:
    virtual ~Event_Pump() = default;
    virtual void Process_Pending() = 0;
};

inline constexpr std::int64_t Ping_Timeout_Ms = 400; // per request
inline constexpr std::int64_t Ping_Step_Ms = 10;     // events are handled this often while waiting
inline constexpr std::int64_t Ping_Check_Ms = 5000;  // no new request once this much has passed
inline constexpr int Ping_Answers_Needed = 2;

struct Ping_Result {
    bool answered = false; // the last request got a reply carrying data
    // 0 no reply yet, 1 the last reply carried data, 2 the last request got no reply in time or an
    // empty one. Never reset between requests, so after a client failure it tells what came before.
    int ping_res = 0;
    int requests = 0;
    std::string error; // why the client failed; empty when it did not
};

// Pings `address` (the address text as typed, also sent as the request's data).
Ping_Result Send_Ping(const std::string& address, Echo_Client& client, Clock& clock, Event_Pump& events);

} // namespace cfr
