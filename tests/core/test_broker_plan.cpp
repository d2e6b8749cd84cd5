// What the broker test asks the client for and how it words what the client found, with a client
// that answers from a script and touches no network.

#include "connect_fixture.h"
#include "core/connect/broker_test.h"
#include "core/connect/connect_texts.h"
#include "core/lang/text_table.h"

#include <functional>
#include <gtest/gtest.h>

namespace cfr {
namespace {

namespace ct = connect_text;
using enum Step_Status;

class Scripted_Client : public Broker_Client {
public:
    Broker_Attempt Connect(const Broker_Request& request, const std::atomic<bool>&) override {
        requests.push_back(request);
        return answer;
    }
    Broker_Attempt answer = [] {
        Broker_Attempt attempt;
        attempt.outcome = Broker_Outcome::Connected;
        attempt.elapsed_us = 42'400;
        return attempt;
    }();
    std::vector<Broker_Request> requests;
};

struct Step_Seen {
    Step_Status status;
    int text;
    bool operator==(const Step_Seen&) const = default;
};

void PrintTo(const Step_Seen& step, std::ostream* out) {
    *out << Step_Status_Name(step.status) << ' ' << step.text;
}

class Broker_Plan_Test : public ::testing::Test {
protected:
    void SetUp() override {
        Fill_Default_Texts(texts);
        values = Par_Defaults();
        Set("MQTT_Server_URL", "broker.plant");
        Set("MQTT_Client_ID", "gw-01");
        Set("MQTT_Keep_Alive", "60");
        Set("MQTT_Clean_Session", "1");
    }
    void Set(const char* element, const std::string& value) { values[Find_Par(element)] = value; }
    Connection_Report Run(const Connection_Options& options = {}) {
        return Test_Connection(values, options, client, cancel, std::time(nullptr), texts);
    }
    static std::vector<Step_Seen> Steps(const Connection_Report& report) {
        std::vector<Step_Seen> seen;
        for (const Check_Step& step : report.checks.Steps()) seen.push_back({step.status, step.text});
        return seen;
    }
    static std::string Sentence(const Connection_Report& report, int text) {
        for (const Check_Step& step : report.checks.Steps())
            if (step.text == text) return step.sentence;
        return "(no step " + std::to_string(text) + ")";
    }

    Shared_State texts;
    Par_Values values;
    Scripted_Client client;
    std::atomic<bool> cancel{false};
};

TEST_F(Broker_Plan_Test, The_Test_Identifier_Keeps_The_Gateway_Connected) {
    const Connection_Report report = Run();
    EXPECT_TRUE(report.connected);
    EXPECT_EQ(Steps(report),
              (std::vector<Step_Seen>{
                  {Ok, ct::Broker_Without_Tls}, {Ok, ct::Client_Id_Suffix}, {Ok, ct::Connected}}));
    EXPECT_EQ(Sentence(report, ct::Broker_Without_Tls), "Broker broker.plant, port 1883, without TLS.");
    EXPECT_NE(Sentence(report, ct::Client_Id_Suffix).find("\"gw-01-cfr117-test\""), std::string::npos);
    EXPECT_EQ(Sentence(report, ct::Connected),
              "Connected in 42 ms; the test then disconnected cleanly, so the will was not sent.");
    ASSERT_EQ(client.requests.size(), 1u);
    const Broker_Request& request = client.requests[0];
    EXPECT_EQ(request.host, "broker.plant");
    EXPECT_EQ(request.port, 1883);
    EXPECT_FALSE(request.tls);
    EXPECT_EQ(request.client_id, "gw-01-cfr117-test");
    EXPECT_TRUE(request.clean_session);
    EXPECT_EQ(request.keep_alive, 60);
    EXPECT_EQ(request.timeout_ms, Default_Broker_Timeout_Ms);

    Connection_Options exact;
    exact.same_client_id = true;
    exact.timeout_ms = 1500;
    const Connection_Report same = Run(exact);
    EXPECT_EQ(Steps(same)[1], (Step_Seen{Warning, ct::Client_Id_Exact}));
    EXPECT_EQ(client.requests.back().client_id, "gw-01");
    EXPECT_EQ(client.requests.back().timeout_ms, 1500);

    // A broker close by answers within a millisecond.
    client.answer.elapsed_us = 380;
    EXPECT_EQ(Sentence(Run(), ct::Connected).substr(0, 20), "Connected in 0.4 ms;");
}

TEST_F(Broker_Plan_Test, Values_The_Test_Reports_Or_Changes) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> set;
        Step_Seen expected;
        std::function<void(const Broker_Request&)> request_check; // null: the test does not start
    } cases[] = {
        {"URL port differs: the box's port is used",
         {{"MQTT_Server_URL", "mqtt://broker.plant:8883"}},
         {Warning, ct::Port_Mismatch},
         [](const Broker_Request& r) { EXPECT_EQ(r.port, 1883); }},
        {"mqtts:// with TLS off: the switch decides",
         {{"MQTT_Server_URL", "mqtts://broker.plant"}},
         {Warning, ct::Scheme_Tls_Off},
         [](const Broker_Request& r) { EXPECT_FALSE(r.tls); }},
        {"mqtt:// with TLS on: the switch decides",
         {{"MQTT_Server_URL", "mqtt://broker.plant"}, {"TLS_Enable", "1"}},
         {Warning, ct::Scheme_Tls_On},
         [](const Broker_Request& r) { EXPECT_TRUE(r.tls); }},
        {"blanks around the address",
         {{"MQTT_Server_URL", " broker.plant "}},
         {Warning, ct::Server_Blanks},
         [](const Broker_Request& r) { EXPECT_EQ(r.host, "broker.plant"); }},
        {"no server", {{"MQTT_Server_URL", " "}}, {Problem, ct::Server_Empty}, nullptr},
        {"not an address", {{"MQTT_Server_URL", "broker plant"}}, {Problem, ct::Server_Invalid}, nullptr},
        {"port empty", {{"MQTT_Server_Port", ""}}, {Problem, ct::Port_Invalid}, nullptr},
        {"port 0", {{"MQTT_Server_Port", "0"}}, {Problem, ct::Port_Invalid}, nullptr},
        {"port too large", {{"MQTT_Server_Port", "65536"}}, {Problem, ct::Port_Invalid}, nullptr},
        {"empty identifier with clean session: the broker assigns one",
         {{"MQTT_Client_ID", ""}},
         {Ok, ct::Client_Id_Empty},
         [](const Broker_Request& r) { EXPECT_EQ(r.client_id, ""); }},
        {"empty identifier without clean session",
         {{"MQTT_Client_ID", ""}, {"MQTT_Clean_Session", "0"}},
         {Problem, ct::Client_Id_Empty_No_Clean},
         nullptr},
        {"keep alive empty: 0 as the device reads it",
         {{"MQTT_Keep_Alive", ""}},
         {Warning, ct::Keep_Alive_Invalid},
         [](const Broker_Request& r) { EXPECT_EQ(r.keep_alive, 0); }},
        {"keep alive beyond 16 bits: its low bits as the device keeps them",
         {{"MQTT_Keep_Alive", "70000"}},
         {Warning, ct::Keep_Alive_Invalid},
         [](const Broker_Request& r) { EXPECT_EQ(r.keep_alive, 70000 - 65536); }},
        {"keep alive below what the client allows",
         {{"MQTT_Keep_Alive", "3"}},
         {Warning, ct::Keep_Alive_Short},
         [](const Broker_Request& r) { EXPECT_EQ(r.keep_alive, 5); }},
        {"will without topic", {{"MQTT_WillFlag", "1"}}, {Problem, ct::Will_Topic_Empty}, nullptr},
        {"will topic with a wildcard",
         {{"MQTT_WillFlag", "1"}, {"MQTT_Will_Topic_Name", "plant/#"}},
         {Problem, ct::Will_Topic_Wildcard},
         nullptr},
        {"password without user name: neither is sent",
         {{"MQTT_Password", "secret"}},
         {Warning, ct::Password_Without_User},
         [](const Broker_Request& r) {
             EXPECT_FALSE(r.send_username);
             EXPECT_FALSE(r.send_password);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        client.requests.clear();
        for (const auto& [element, value] : c.set) Set(element, value);
        const Connection_Report report = Run();
        const std::vector<Step_Seen> steps = Steps(report);
        EXPECT_NE(std::find(steps.begin(), steps.end(), c.expected), steps.end());
        // Nothing else is wrong with the values.
        EXPECT_EQ(
            std::count_if(steps.begin(), steps.end(), [](const Step_Seen& s) { return s.status != Ok; }),
            c.expected.status == Ok ? 0 : 1);
        if (c.request_check) {
            ASSERT_EQ(client.requests.size(), 1u);
            c.request_check(client.requests[0]);
        } else {
            EXPECT_TRUE(client.requests.empty());
            EXPECT_FALSE(report.connected);
        }
    }
}

TEST_F(Broker_Plan_Test, The_Request_Carries_The_Will_The_Credentials_And_The_Tls_Material) {
    const test::Tls_Fixture& tls = test::Tls_Fixture::Get();
    ASSERT_TRUE(tls.Ok()) << tls.Error();
    Set("MQTT_Server_URL", "2001:db8::5");
    Set("MQTT_WillFlag", "1");
    Set("MQTT_Will_Topic_Name", "plant/gw-01/state");
    Set("MQTT_Will_Message", "offline");
    Set("MQTT_Will_QoS", "2");
    Set("MQTT_Will_Retained", "1");
    Set("MQTT_Username", "gateway");
    Set("TLS_Enable", "1");
    Set("TLS_En_Server_Auth", "1");
    Set("TLS_Server_Auth_Certificate", tls.Pem("ca.pem"));
    Set("TLS_En_Client_Auth", "1");
    Set("TLS_Client_Auth_Certificate", tls.Pem("client.pem"));
    Set("TLS_Client_Auth_Key", tls.Pem("client.key"));
    const Connection_Report report = Run();
    EXPECT_TRUE(report.connected);
    EXPECT_FALSE(report.checks.Has(Problem));
    ASSERT_EQ(client.requests.size(), 1u);
    const Broker_Request& r = client.requests[0];
    EXPECT_EQ(r.host, "2001:db8::5");
    EXPECT_TRUE(r.tls);
    EXPECT_TRUE(r.will);
    EXPECT_EQ(r.will_topic, "plant/gw-01/state");
    EXPECT_EQ(r.will_message, "offline");
    EXPECT_EQ(r.will_qos, 2);
    EXPECT_TRUE(r.will_retained);
    EXPECT_TRUE(r.send_username);
    EXPECT_FALSE(r.send_password); // a user name alone
    EXPECT_EQ(r.tls_material.ca_certificate, tls.Pem("ca.pem"));
    EXPECT_EQ(r.tls_material.client_certificate, tls.Pem("client.pem"));
    EXPECT_EQ(r.tls_material.client_key, tls.Pem("client.key"));
    // The TLS check comes first.
    EXPECT_EQ(report.checks.Steps().front().text, ct::Certificate_Info);
}

TEST_F(Broker_Plan_Test, What_The_Client_Found_In_Words) {
    const auto attempt = [](Broker_Outcome outcome, std::function<void(Broker_Attempt&)> more = nullptr) {
        Broker_Attempt a;
        a.outcome = outcome;
        a.elapsed_us = 1'000'000;
        if (more) more(a);
        return a;
    };
    const struct {
        const char* name;
        Broker_Attempt answer;
        bool tls;
        int text;
        const char* sentence;
    } cases[] = {
        {"not resolved",
         attempt(Broker_Outcome::Not_Resolved,
                 [](Broker_Attempt& a) { a.detail = "Name or service not known"; }),
         false, ct::Not_Resolved,
         "The name broker.plant cannot be resolved (Name or service not known): check Server URL and the "
         "DNS."},
        {"refused", attempt(Broker_Outcome::Refused), false, ct::Refused,
         "broker.plant port 1883 refuses the connection: no broker listens there."},
        {"unreachable",
         attempt(Broker_Outcome::Unreachable, [](Broker_Attempt& a) { a.detail = "No route to host"; }),
         false, ct::Unreachable, "broker.plant port 1883 cannot be reached (No route to host)."},
        {"no name within the limit", attempt(Broker_Outcome::No_Answer), false, ct::No_Answer_Resolving,
         "The name broker.plant was not resolved within 1 s."},
        {"no TCP answer",
         attempt(Broker_Outcome::No_Answer, [](Broker_Attempt& a) { a.stage = Broker_Stage::Connecting; }),
         false, ct::No_Answer_Tcp, "No answer from broker.plant port 1883 within 1 s: "},
        {"TLS handshake unfinished",
         attempt(Broker_Outcome::No_Answer,
                 [](Broker_Attempt& a) {
                     a.stage = Broker_Stage::Tls_Handshake;
                     a.elapsed_us = 10'049'000;
                 }),
         true, ct::No_Answer_Tls,
         "The TLS handshake with broker.plant port 1883 did not finish within 10 s."},
        {"no CONNACK, TLS off",
         attempt(Broker_Outcome::No_Answer,
                 [](Broker_Attempt& a) {
                     a.stage = Broker_Stage::Waiting_For_Answer;
                     a.elapsed_us = 1'460'000;
                 }),
         false, ct::No_Answer_Connack,
         "The connection to broker.plant port 1883 was made, but the broker did not answer within 1.5 s. TLS "
         "is "
         "off: if this port expects TLS, turn TLS on."},
        {"the broker's certificate",
         attempt(Broker_Outcome::Tls_Failed,
                 [](Broker_Attempt& a) {
                     a.tls_error = "certificate verify failed";
                     a.verify_error = "unable to get local issuer certificate";
                 }),
         true, ct::Verify_Failed,
         "The broker's certificate is not accepted: certificate verify failed (unable to get local issuer "
         "certificate). Server Certificate must be"},
        {"the broker's alert, no client certificate",
         attempt(Broker_Outcome::Tls_Failed,
                 [](Broker_Attempt& a) { a.alert_received = "certificate required"; }),
         true, ct::Broker_Alert,
         "The broker ended the TLS handshake with the alert \"certificate required\". Client Authentication "
         "is "
         "off: the broker may require a client certificate."},
        {"no TLS from the other side",
         attempt(Broker_Outcome::Tls_Failed, [](Broker_Attempt& a) { a.tls_error = "wrong version number"; }),
         true, ct::Tls_Failed,
         "The TLS handshake failed: wrong version number. The broker did not answer in TLS: this port may "
         "not "
         "expect TLS."},
        {"closed without TLS", attempt(Broker_Outcome::Closed), false, ct::Closed,
         "The broker closed the connection without answering. TLS is off: if this port expects TLS, turn TLS "
         "on."},
        {"closed after the handshake",
         attempt(Broker_Outcome::Closed, [](Broker_Attempt& a) { a.tls_handshake_done = true; }), true,
         ct::Closed,
         "The broker closed the connection without answering. Client Authentication is off: the broker may "
         "require a client certificate."},
        {"not authorised", attempt(Broker_Outcome::Broker_Refused, [](Broker_Attempt& a) { a.connack = 5; }),
         false, ct::Broker_Refused,
         "The broker refused the connection: not authorised. Check Username and Password."},
        {"identifier rejected",
         attempt(Broker_Outcome::Broker_Refused, [](Broker_Attempt& a) { a.connack = 2; }), false,
         ct::Broker_Refused,
         "The broker refused the connection: identifier rejected. The broker may not allow the test "
         "identifier "
         "\"gw-01-cfr117-test\": try again with the exact Client ID."},
        {"an unknown code", attempt(Broker_Outcome::Broker_Refused, [](Broker_Attempt& a) { a.connack = 9; }),
         false, ct::Broker_Refused, "The broker refused the connection: answer code 9."},
        {"the client could not start",
         attempt(Broker_Outcome::Client_Error, [](Broker_Attempt& a) { a.detail = "Out of memory."; }), false,
         ct::Client_Error, "The test could not start: Out of memory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Set("TLS_Enable", c.tls ? "1" : "0");
        client.answer = c.answer;
        const Connection_Report report = Run();
        EXPECT_FALSE(report.connected);
        const Check_Step& last = report.checks.Steps().back();
        EXPECT_EQ(last.status, Problem);
        EXPECT_EQ(last.text, c.text);
        EXPECT_EQ(last.sentence.substr(0, std::string_view(c.sentence).size()), c.sentence);
    }
}

TEST_F(Broker_Plan_Test, Tls_Material_With_A_Problem_Keeps_The_Test_From_Connecting) {
    Set("TLS_Enable", "1");
    Set("TLS_En_Server_Auth", "1");
    const Connection_Report report = Run();
    EXPECT_EQ(Steps(report),
              (std::vector<Step_Seen>{{Problem, ct::Box_Empty}, {Problem, ct::Not_Started_Tls}}));
    EXPECT_TRUE(client.requests.empty());
    EXPECT_FALSE(report.connected);
}

TEST_F(Broker_Plan_Test, A_Name_Shows_Its_Addresses_And_A_Cancel_Before_The_Start_Connects_Nothing) {
    client.answer.addresses = "192.0.2.10, 2001:db8::10";
    const Connection_Report resolved = Run();
    EXPECT_EQ(Sentence(resolved, ct::Resolved),
              "The name broker.plant resolves to 192.0.2.10, 2001:db8::10.");
    client.requests.clear();
    cancel = true;
    const Connection_Report cancelled = Run();
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(client.requests.empty());
}

} // namespace
} // namespace cfr
