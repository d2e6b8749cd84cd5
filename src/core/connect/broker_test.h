#pragma once
// The broker connection test: first the TLS check when TLS is on, then one connection with the
// values of the MQTT and TLS panels, reported in words. It publishes and subscribes nothing and
// ends with a clean disconnect, so the will is not sent. The connection goes through a
// Broker_Client: libmosquitto in the program (mosquitto_client.h), a fake in the window tests.

#include "core/connect/check_report.h"
#include "core/connect/tls_check.h"
#include "core/params/par_gen_elements.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace cfr {

struct Mqtt_Values {
    std::string server; // Server URL box
    std::string port;   // Server Port box
    std::string client_id;
    std::string keep_alive;
    bool clean_session = false;
    bool will = false;
    std::string will_topic;
    std::string will_message;
    int will_qos = 0; // -1 when the file holds no number
    bool will_retained = false;
    std::string username;
    std::string password;
};

Mqtt_Values Mqtt_Values_Of(const Par_Values& values);

// Brokers close the older connection when a second one uses the same client identifier; the test
// adds this to the identifier so that the gateway stays connected.
inline constexpr const char* Test_Client_Id_Suffix = "-cfr117-test";
inline constexpr std::int64_t Default_Broker_Timeout_Ms = 10000;

struct Connection_Options {
    bool same_client_id = false; // connect with the configured identifier itself
    std::int64_t timeout_ms = Default_Broker_Timeout_Ms;
};

// What the client is asked to do, every value decided.
struct Broker_Request {
    std::string host; // a name, or an IPv4 or IPv6 address without brackets
    int port = 0;
    bool tls = false;
    std::string client_id; // empty: the broker assigns one (clean session only)
    bool clean_session = true;
    int keep_alive = 0; // 0 or 5..65535 seconds
    bool will = false;
    std::string will_topic;
    std::string will_message;
    int will_qos = 0;
    bool will_retained = false;
    bool send_username = false;
    std::string username;
    bool send_password = false;
    std::string password;
    Tls_Material tls_material; // empty CA: the broker's certificate is not verified
    std::int64_t timeout_ms = Default_Broker_Timeout_Ms;
};

enum class Broker_Outcome {
    Connected,      // CONNACK accepted, then a clean disconnect
    Not_Resolved,   // the name has no address
    Refused,        // nothing listens at the address and port
    Unreachable,    // no route, network down ...
    No_Answer,      // the time ran out; `stage` says where
    Tls_Failed,     // the TLS handshake failed
    Closed,         // the broker closed the connection without a CONNACK
    Broker_Refused, // CONNACK with a return code other than 0
    Client_Error,   // the test could not start (the library refused a value, no memory ...)
    Cancelled,
};

enum class Broker_Stage { Resolving, Connecting, Tls_Handshake, Waiting_For_Answer };

struct Broker_Attempt {
    Broker_Outcome outcome = Broker_Outcome::Client_Error;
    Broker_Stage stage = Broker_Stage::Resolving; // how far the connection got
    std::int64_t elapsed_us = 0;                  // from the start to the answer, or to giving up
    int connack = 0;                              // Broker_Refused: the CONNACK return code
    std::string detail;                           // the system's or the library's reason
    std::string addresses;                        // what a name resolved to, comma-separated
    bool tls_handshake_done = false;
    bool tls_server_answered = false; // the broker answered the TLS handshake at all
    std::string tls_error;            // OpenSSL's reason for a failed handshake
    std::string verify_error;         // why the broker's certificate was not accepted
    std::string alert_received;       // the alert the broker ended the handshake with
};

class Broker_Client {
public:
    virtual ~Broker_Client() = default;
    // Connects, waits for the broker's answer within request.timeout_ms, disconnects cleanly.
    // Returns within about 100 ms once `cancel` becomes true.
    virtual Broker_Attempt Connect(const Broker_Request& request, const std::atomic<bool>& cancel) = 0;
};

struct Connection_Report {
    Check_Report checks;
    bool connected = false;
    bool cancelled = false;
};

// The whole test. `now` (seconds since 1970) dates the certificates. Runs on any thread: it reads
// `texts` only.
Connection_Report Test_Connection(const Par_Values& values, const Connection_Options& options,
                                  Broker_Client& client, const std::atomic<bool>& cancel, std::int64_t now,
                                  const Shared_State& texts);

} // namespace cfr
