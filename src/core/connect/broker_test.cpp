/*
 * Runs the MQTT broker connection test from a configuration's parameter values and writes each
 * finding into a Check_Report. When TLS is enabled, Test_Connection checks the TLS files first.
 * Plan then turns the MQTT values into a Broker_Request while reporting problems and adjustments,
 * the Broker_Client makes one attempt, and Describe turns its outcome into report lines and hints.
 * A problem at an earlier stage, or a cancel before connecting, ends the test without contacting
 * the broker.
 */
#include "core/connect/broker_test.h"

#include "core/app/text_util.h"
#include "core/connect/broker_address.h"
#include "core/connect/connect_texts.h"

#include <optional>

namespace cfr {
namespace {

namespace ct = connect_text;
using enum Step_Status;

// libmosquitto refuses keep-alive intervals of 1 to 4 seconds.
constexpr int Shortest_Keep_Alive = 5;

std::string Number(long long value) {
    return std::to_string(value);
}

// Seconds with a tenth where it counts: "10", "1.5".
std::string Seconds_Text(std::int64_t ms) {
    // Rounds to the nearest tenth: 1540 ms gives 15 tenths, "1.5"; 10020 ms gives 100 tenths,
    // "10".
    const std::int64_t tenths = (ms + 50) / 100;
    return tenths % 10 == 0 ? Number(tenths / 10) : Number(tenths / 10) + "." + Number(tenths % 10);
}

// Milliseconds with a tenth below 10 ms, where a loopback broker answers: "0.4", "56".
std::string Milliseconds_Text(std::int64_t us) {
    // From 10 ms up, whole rounded milliseconds (56400 us gives "56"); below that, one decimal
    // (400 us gives "0.4").
    if (us >= 10000) return Number((us + 500) / 1000);
    const std::int64_t tenths = (us + 50) / 100;
    return Number(tenths / 10) + "." + Number(tenths % 10);
}

// The keep-alive the device uses: the compiler takes a text that is no integer as 0 and keeps the
// low 16 bits of one that is.
int Device_Keep_Alive(const std::string& text, bool& valid) {
    const std::optional<std::int32_t> number = Parse_Int(text);
    // Valid only from 0 to 65535; "70000" is reported and becomes 70000 & 0xFFFF = 4464, "-1"
    // becomes 65535, "abc" becomes 0.
    valid = number && *number >= 0 && *number <= 65535;
    if (!number) return 0;
    return static_cast<int>(static_cast<std::uint32_t>(*number) & 0xFFFFu);
}

// What the values ask for, with a step for everything the test changes or cannot do. Empty when
// a problem keeps the test from starting.
std::optional<Broker_Request> Plan(const Mqtt_Values& mqtt, bool tls, const Tls_Material& material,
                                   const Connection_Options& options, Check_Report& report) {
    Broker_Request request;
    // Blocking problems clear this flag instead of returning at once, so one run reports all of
    // them.
    bool startable = true;

    // Stays default when the server is blank or invalid; its valid flag stays false, which the
    // port and scheme checks test before reading it.
    Broker_Address address;
    if (Is_Blank(mqtt.server)) {
        report.Add(Problem, ct::Server_Empty);
        startable = false;
    } else {
        address = Parse_Broker_Address(mqtt.server);
        if (!address.valid) {
            report.Add(Problem, ct::Server_Invalid, {address.text});
            startable = false;
        } else if (address.blanks) {
            report.Add(Warning, ct::Server_Blanks, {address.text});
        }
    }
    const std::optional<std::int32_t> port = Parse_Int(mqtt.port);
    // The box's port is not trimmed, so Parse_Int refuses " 1883".
    if (!port || *port < 1 || *port > 65535) {
        report.Add(Problem, ct::Port_Invalid, {mqtt.port});
        startable = false;
    } else if (address.valid && address.port && *address.port != *port) {
        // The gateway is given the port of the box; the URL's port is only reported.
        report.Add(Warning, ct::Port_Mismatch, {Number(*address.port), Number(*port)});
    }
    // Only a scheme that names a TLS setting is compared; a bare host has no scheme_tls and draws
    // no warning.
    if (address.valid && address.scheme_tls && *address.scheme_tls != tls)
        report.Add(Warning, tls ? ct::Scheme_Tls_On : ct::Scheme_Tls_Off, {address.scheme});
    // The broker line appears only when server and port both passed; a later client-id or will
    // problem can still stop the test.
    if (startable)
        report.Add(Ok, tls ? ct::Broker_With_Tls : ct::Broker_Without_Tls, {address.host, mqtt.port});

    // An empty identifier stays empty in the request and is accepted only with a clean session.
    if (mqtt.client_id.empty()) {
        if (mqtt.clean_session) {
            report.Add(Ok, ct::Client_Id_Empty);
        } else {
            report.Add(Problem, ct::Client_Id_Empty_No_Clean);
            startable = false;
        }
    } else if (options.same_client_id) {
        request.client_id = mqtt.client_id;
        report.Add(Warning, ct::Client_Id_Exact, {request.client_id});
    } else {
        // By default the id gets Test_Client_Id_Suffix appended; same_client_id sends the device's
        // own id unchanged, with a warning.
        request.client_id = mqtt.client_id + Test_Client_Id_Suffix;
        report.Add(Ok, ct::Client_Id_Suffix, {request.client_id});
    }

    bool keep_alive_valid = false;
    request.keep_alive = Device_Keep_Alive(mqtt.keep_alive, keep_alive_valid);
    if (!keep_alive_valid)
        report.Add(Warning, ct::Keep_Alive_Invalid, {mqtt.keep_alive, Number(request.keep_alive)});
    // Zero is kept, and 1 to 4 is raised to 5: "3" gives a warning and a request keep-alive of 5.
    if (request.keep_alive > 0 && request.keep_alive < Shortest_Keep_Alive) {
        report.Add(Warning, ct::Keep_Alive_Short, {Number(request.keep_alive)});
        request.keep_alive = Shortest_Keep_Alive;
    }

    if (mqtt.will) {
        if (mqtt.will_topic.empty()) {
            report.Add(Problem, ct::Will_Topic_Empty);
            startable = false;
        } else if (mqtt.will_topic.find_first_of("+#") != std::string::npos) {
            report.Add(Problem, ct::Will_Topic_Wildcard, {mqtt.will_topic});
            startable = false;
        }
    }

    if (mqtt.username.empty() && !mqtt.password.empty()) report.Add(Warning, ct::Password_Without_User);
    // Every finding is already in the report here, so a refused plan still lists all of them.
    if (!startable) return {};

    request.host = address.host;
    request.port = *port;
    request.tls = tls;
    request.clean_session = mqtt.clean_session;
    request.will = mqtt.will;
    request.will_topic = mqtt.will_topic;
    request.will_message = mqtt.will_message;
    request.will_qos = mqtt.will_qos;
    request.will_retained = mqtt.will_retained;
    request.send_username = !mqtt.username.empty();
    request.username = mqtt.username;
    // A password is sent only together with a user name; a password alone was warned about above.
    request.send_password = request.send_username && !mqtt.password.empty();
    request.password = mqtt.password;
    // TLS material is copied only with TLS on and stays default otherwise.
    if (tls) request.tls_material = material;
    request.timeout_ms = options.timeout_ms;
    return request;
}

int Connack_Reason(int code) {
    // Codes 1 to 5 each get their own text; any other code gets Connack_Other.
    switch (code) {
    case 1:
        return ct::Connack_Protocol;
    case 2:
        return ct::Connack_Identifier;
    case 3:
        return ct::Connack_Unavailable;
    case 4:
        return ct::Connack_Credentials;
    case 5:
        return ct::Connack_Not_Authorised;
    default:
        return ct::Connack_Other;
    }
}

void Add_Certificate_Hint(Check_Report& report, const Broker_Request& request) {
    report.Add_Hint(request.tls_material.client_certificate.empty() ? ct::Hint_Client_Auth_Off
                                                                    : ct::Hint_Client_Certificate);
}

// The attempt in words.
void Describe(const Broker_Attempt& attempt, const Broker_Request& request, bool numeric,
              Connection_Report& result) {
    Check_Report& report = result.checks;
    const std::string& host = request.host;
    const std::string port = Number(request.port);
    // Resolved addresses are listed only for a host name that was looked up, since a numeric host
    // would only repeat itself.
    if (!numeric && !attempt.addresses.empty()) report.Add(Ok, ct::Resolved, {host, attempt.addresses});
    switch (attempt.outcome) {
    case Broker_Outcome::Connected:
        report.Add(Ok, ct::Connected, {Milliseconds_Text(attempt.elapsed_us)});
        result.connected = true;
        break;
    case Broker_Outcome::Not_Resolved:
        report.Add(Problem, ct::Not_Resolved, {host, attempt.detail});
        break;
    case Broker_Outcome::Refused:
        report.Add(Problem, ct::Refused, {host, port});
        break;
    case Broker_Outcome::Unreachable:
        report.Add(Problem, ct::Unreachable, {host, port, attempt.detail});
        break;
    case Broker_Outcome::No_Answer: {
        // Converted to milliseconds first: 5000000 us gives 5000 ms, shown as "5".
        const std::string seconds = Seconds_Text(attempt.elapsed_us / 1000);
        switch (attempt.stage) {
        case Broker_Stage::Resolving:
            report.Add(Problem, ct::No_Answer_Resolving, {host, seconds});
            break;
        case Broker_Stage::Connecting:
            report.Add(Problem, ct::No_Answer_Tcp, {host, port, seconds});
            break;
        case Broker_Stage::Tls_Handshake:
            report.Add(Problem, ct::No_Answer_Tls, {host, port, seconds});
            break;
        case Broker_Stage::Waiting_For_Answer:
            report.Add(Problem, ct::No_Answer_Connack, {host, port, seconds});
            if (!request.tls) report.Add_Hint(ct::Hint_Tls_Off);
            break;
        }
        break;
    }
    case Broker_Outcome::Tls_Failed:
        // A verification error comes first, joined to the TLS error when both exist as "tls
        // (verify)"; next an alert the broker sent; otherwise the TLS error, or the detail when
        // that is empty.
        if (!attempt.verify_error.empty()) {
            const std::string reason = attempt.tls_error.empty()
                                           ? attempt.verify_error
                                           : attempt.tls_error + " (" + attempt.verify_error + ")";
            report.Add(Problem, ct::Verify_Failed, {reason});
            report.Add_Hint(ct::Hint_Server_Certificate);
        } else if (!attempt.alert_received.empty()) {
            report.Add(Problem, ct::Broker_Alert, {attempt.alert_received});
            Add_Certificate_Hint(report, request);
        } else {
            report.Add(Problem, ct::Tls_Failed,
                       {attempt.tls_error.empty() ? attempt.detail : attempt.tls_error});
            // The not-a-TLS-port hint appears only when the server never answered the handshake.
            if (!attempt.tls_server_answered) report.Add_Hint(ct::Hint_Not_Tls_Port);
        }
        break;
    case Broker_Outcome::Closed:
        report.Add(Problem, ct::Closed);
        // After a close, TLS off earns the Tls_Off hint; with TLS on, the certificate hint appears
        // only if the handshake had finished.
        if (!request.tls)
            report.Add_Hint(ct::Hint_Tls_Off);
        else if (attempt.tls_handshake_done)
            Add_Certificate_Hint(report, request);
        break;
    case Broker_Outcome::Broker_Refused: {
        const int reason = Connack_Reason(attempt.connack);
        // The reason text is filled with the code itself as %1: code 4 gives the
        // Connack_Credentials text with "4".
        report.Add(Problem, ct::Broker_Refused, {report.Text(reason, {Number(attempt.connack)})});
        if (attempt.connack == 4 || attempt.connack == 5) report.Add_Hint(ct::Hint_Credentials);
        // An identifier refusal of a suffixed test id gets its own hint naming that id.
        if (attempt.connack == 2 && !request.client_id.empty() &&
            request.client_id.ends_with(Test_Client_Id_Suffix))
            report.Add_Hint(ct::Hint_Test_Identifier, {request.client_id});
        break;
    }
    case Broker_Outcome::Client_Error:
        report.Add(Problem, ct::Client_Error, {attempt.detail});
        break;
    case Broker_Outcome::Cancelled:
        report.Add(Problem, ct::Cancelled);
        result.cancelled = true;
        break;
    }
}

} // namespace

// Only copies the MQTT parameters as raw texts and flags; all checking is left to Plan.
Mqtt_Values Mqtt_Values_Of(const Par_Values& values) {
    Mqtt_Values mqtt;
    mqtt.server = Par_Text(values, Par("MQTT_Server_URL"));
    mqtt.port = Par_Text(values, Par("MQTT_Server_Port"));
    mqtt.client_id = Par_Text(values, Par("MQTT_Client_ID"));
    mqtt.keep_alive = Par_Text(values, Par("MQTT_Keep_Alive"));
    mqtt.clean_session = Par_Flag(values, Par("MQTT_Clean_Session"));
    mqtt.will = Par_Flag(values, Par("MQTT_WillFlag"));
    mqtt.will_topic = Par_Text(values, Par("MQTT_Will_Topic_Name"));
    mqtt.will_message = Par_Text(values, Par("MQTT_Will_Message"));
    mqtt.will_qos = Par_Item(values, Par("MQTT_Will_QoS"));
    mqtt.will_retained = Par_Flag(values, Par("MQTT_Will_Retained"));
    mqtt.username = Par_Text(values, Par("MQTT_Username"));
    mqtt.password = Par_Text(values, Par("MQTT_Password"));
    return mqtt;
}

Connection_Report Test_Connection(const Par_Values& values, const Connection_Options& options,
                                  Broker_Client& client, const std::atomic<bool>& cancel, std::int64_t now,
                                  const Shared_State& texts) {
    Connection_Report result{Check_Report(texts)};
    const Tls_Values tls = Tls_Values_Of(values);
    Tls_Material material;
    if (tls.enabled) {
        Tls_Check check = Check_Tls(tls, now, texts);
        result.checks.Append(check.report);
        // Material the gateway could not use would only fail the handshake with a vaguer reason.
        if (check.report.Has(Problem)) {
            result.checks.Add(Problem, ct::Not_Started_Tls);
            return result;
        }
        material = std::move(check.material);
    }
    const std::optional<Broker_Request> request =
        Plan(Mqtt_Values_Of(values), tls.enabled, material, options, result.checks);
    if (!request) return result;
    // A cancel raised while planning takes effect before any network work starts.
    if (cancel) {
        result.checks.Add(Problem, ct::Cancelled);
        result.cancelled = true;
        return result;
    }
    const Broker_Attempt attempt = client.Connect(*request, cancel);
    // The numeric flag is recomputed from the request host, which holds an IPv6 address without
    // brackets; the parse without a scheme still recognises it.
    Describe(attempt, *request, Parse_Broker_Address(request->host).numeric, result);
    return result;
}

} // namespace cfr
