#pragma once
// The broker client of the configurator: libmosquitto (MQTT 3.1.1) over OpenSSL. One connection
// per call, on the calling thread; calls on different threads do not share anything but the
// library's one-time set-up.

#include "core/connect/broker_test.h"

#include <functional>
#include <string>
#include <vector>

namespace cfr {

struct Resolve_Result {
    std::vector<std::string> addresses; // numeric, in the order the system gives them
    std::string error;                  // why there is none
};
using Host_Resolver = std::function<Resolve_Result(const std::string& host)>;

// The system's resolver (getaddrinfo).
Resolve_Result Resolve_With_System(const std::string& host);

class Mosquitto_Client : public Broker_Client {
public:
    // A name is looked up by `resolver` on a thread of its own, so that a slow DNS can be given up
    // on; addresses are never looked up.
    explicit Mosquitto_Client(Host_Resolver resolver = Resolve_With_System);
    Broker_Attempt Connect(const Broker_Request& request, const std::atomic<bool>& cancel) override;

private:
    Host_Resolver resolver;
};

} // namespace cfr
