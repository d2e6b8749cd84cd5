// The broker test against a real mosquitto that the tests start on 127.0.0.1 with a generated
// configuration and stop again. Nothing is sent to any other address: names are looked up only by
// the fake resolvers here.

#include "connect_fixture.h"
#include "core/connect/connect_texts.h"
#include "core/connect/mosquitto_client.h"
#include "core/connect/private_files.h"
#include "core/lang/text_table.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mosquitto.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace cfr {
namespace {

namespace ct = connect_text;
using Clock = std::chrono::steady_clock;

// Another client of the broker, driven by the test: the gateway that must stay connected, or a
// watcher of the will topic.
class Other_Client {
public:
    Other_Client(int port, const char* id) {
        mosquitto_lib_init();
        handle = mosquitto_new(id, true, this);
        mosquitto_username_pw_set(handle, test::Test_Broker::User, test::Test_Broker::Password);
        mosquitto_connect_callback_set(handle, [](mosquitto*, void* self, int code) {
            static_cast<Other_Client*>(self)->connected = code == 0;
        });
        mosquitto_disconnect_callback_set(handle, [](mosquitto*, void* self, int) {
            static_cast<Other_Client*>(self)->connected = false;
            ++static_cast<Other_Client*>(self)->disconnects;
        });
        mosquitto_message_callback_set(handle, [](mosquitto*, void* self, const mosquitto_message* message) {
            static_cast<Other_Client*>(self)->messages.emplace_back(
                static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
        });
        port_ = port;
    }
    ~Other_Client() {
        if (handle) mosquitto_destroy(handle);
    }
    Other_Client(const Other_Client&) = delete;
    Other_Client& operator=(const Other_Client&) = delete;

    bool Connect() {
        if (mosquitto_connect(handle, "127.0.0.1", port_, 60) != MOSQ_ERR_SUCCESS) return false;
        return Pump_Until([this] { return connected; });
    }
    bool Subscribe(const char* topic) {
        subscribed = false;
        mosquitto_subscribe_callback_set(handle, [](mosquitto*, void* self, int, int, const int*) {
            static_cast<Other_Client*>(self)->subscribed = true;
        });
        mosquitto_subscribe(handle, nullptr, topic, 1);
        return Pump_Until([this] { return subscribed; });
    }
    void Set_Will(const char* topic, const char* message) {
        mosquitto_will_set(handle, topic, static_cast<int>(std::strlen(message)), message, 1, false);
    }
    // Runs the client's network loop until `done` or `limit_ms` has passed.
    bool Pump_Until(const std::function<bool()>& done, int limit_ms = 3000) {
        const auto end = Clock::now() + std::chrono::milliseconds(limit_ms);
        while (!done() && Clock::now() < end) mosquitto_loop(handle, 20, 1);
        return done();
    }
    void Pump(int ms) {
        Pump_Until([] { return false; }, ms);
    }
    // Ends like a gateway that loses power: no DISCONNECT, so the broker sends the will.
    void Drop() {
        mosquitto_destroy(handle);
        handle = nullptr;
    }

    bool connected = false;
    bool subscribed = false;
    int disconnects = 0;
    std::vector<std::string> messages;

private:
    mosquitto* handle = nullptr;
    int port_ = 0;
};

class Broker_Connect_Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (test::Test_Broker::Installed())
            broker = std::make_unique<test::Test_Broker>(test::Tls_Fixture::Get());
    }
    static void TearDownTestSuite() { broker.reset(); }

    void SetUp() override {
        if (!test::Test_Broker::Installed())
            GTEST_SKIP()
                << "the mosquitto broker is not installed (Debian package mosquitto; make test installs it)";
        ASSERT_TRUE(broker->Running()) << broker->Error();
        Fill_Default_Texts(texts);
        values = Par_Defaults();
        Set("MQTT_Server_URL", "127.0.0.1");
        Set("MQTT_Server_Port", std::to_string(broker->plain_port));
        Set("MQTT_Client_ID", "gw-01");
        Set("MQTT_Keep_Alive", "60");
        Set("MQTT_Clean_Session", "1");
        Set("MQTT_Username", test::Test_Broker::User);
        Set("MQTT_Password", test::Test_Broker::Password);
    }
    void Set(const char* element, const std::string& value) { values[Find_Par(element)] = value; }
    void Use_Tls(int port, const char* server_ca) {
        Set("MQTT_Server_Port", std::to_string(port));
        Set("TLS_Enable", "1");
        if (server_ca) {
            Set("TLS_En_Server_Auth", "1");
            Set("TLS_Server_Auth_Certificate", tls.Pem(server_ca));
        }
    }
    void Use_Client_Certificate() {
        Set("TLS_En_Client_Auth", "1");
        Set("TLS_Client_Auth_Certificate", tls.Pem("client.pem"));
        Set("TLS_Client_Auth_Key", tls.Pem("client-encrypted.key"));
        Set("TLS_Client_Auth_Key_Password", test::Tls_Fixture::Key_Password);
    }
    Connection_Report Run(Connection_Options options = {}, Broker_Client* client = nullptr) {
        Mosquitto_Client mosquitto;
        return Test_Connection(values, options, client ? *client : mosquitto, cancel, std::time(nullptr),
                               texts);
    }
    static const Check_Step& Last(const Connection_Report& report) { return report.checks.Steps().back(); }

    static inline std::unique_ptr<test::Test_Broker> broker;
    const test::Tls_Fixture& tls = test::Tls_Fixture::Get();
    Shared_State texts;
    Par_Values values;
    std::atomic<bool> cancel{false};
};

TEST_F(Broker_Connect_Test, Each_Outcome_Against_The_Real_Broker) {
    const struct {
        const char* name;
        std::function<void()> setup;
        bool connected;
        int text;
        const char* part; // a piece of the last sentence
    } cases[] = {
        {"plain, the right password", [] {}, true, ct::Connected, "Connected in "},
        {"the wrong password", [&] { Set("MQTT_Password", "wrong"); }, false, ct::Broker_Refused,
         "refused the connection: not authorised. Check Username and Password."},
        {"anonymous", [&] { Set("MQTT_Username", ""), Set("MQTT_Password", ""); }, false, ct::Broker_Refused,
         "not authorised"},
        {"a plain client on the TLS port", [&] { Set("MQTT_Server_Port", std::to_string(broker->tls_port)); },
         false, ct::Closed, "closed the connection without answering. TLS is off"},
        {"TLS with the broker's CA", [&] { Use_Tls(broker->tls_port, "ca.pem"); }, true, ct::Connected,
         "Connected in "},
        {"TLS with another CA", [&] { Use_Tls(broker->tls_port, "other-ca.pem"); }, false, ct::Verify_Failed,
         "The broker's certificate is not accepted: certificate verify failed ("},
        {"TLS without server authentication", [&] { Use_Tls(broker->tls_port, nullptr); }, true,
         ct::Connected, "Connected in "},
        {"a TLS client on the plain port", [&] { Use_Tls(broker->plain_port, "ca.pem"); }, false,
         ct::Tls_Failed, "this port may not expect TLS"},
        {"no client certificate where one is required",
         [&] { Use_Tls(broker->client_certificate_port, "ca.pem"); }, false, ct::Closed,
         "Client Authentication is off: the broker may require a client certificate."},
        {"a client certificate where one is required",
         [&] {
             Use_Tls(broker->client_certificate_port, "ca.pem");
             Use_Client_Certificate();
         },
         true, ct::Connected, "Connected in "},
        {"nothing listening", [&] { Set("MQTT_Server_Port", std::to_string(test::Free_Port())); }, false,
         ct::Refused, "refuses the connection: no broker listens there."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        const Connection_Report report = Run();
        EXPECT_EQ(report.connected, c.connected);
        EXPECT_EQ(Last(report).text, c.text);
        EXPECT_NE(Last(report).sentence.find(c.part), std::string::npos) << Last(report).sentence;
    }
}

TEST_F(Broker_Connect_Test, A_Socket_That_Never_Answers_Ends_At_The_Limit) {
    const test::Silent_Server silent;
    ASSERT_NE(silent.port, 0);
    Set("MQTT_Server_Port", std::to_string(silent.port));
    Connection_Options options;
    options.timeout_ms = 1000;
    const auto start = Clock::now();
    const Connection_Report report = Run(options);
    const auto took = Clock::now() - start;
    EXPECT_FALSE(report.connected);
    EXPECT_EQ(Last(report).text, ct::No_Answer_Connack);
    EXPECT_NE(Last(report).sentence.find("port " + std::to_string(silent.port) +
                                         " was made, but the broker did not answer within 1 s."),
              std::string::npos)
        << Last(report).sentence;
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(Broker_Connect_Test, A_Cancel_Ends_The_Wait) {
    const test::Silent_Server silent;
    Set("MQTT_Server_Port", std::to_string(silent.port));
    Connection_Options options;
    options.timeout_ms = 60000;
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto start = Clock::now();
    const Connection_Report report = Run(options);
    canceller.join();
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(Last(report).text, ct::Cancelled);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)); // far below the minute of the limit
}

TEST_F(Broker_Connect_Test, The_Test_Identifier_Leaves_The_Gateway_Connected_The_Exact_One_Does_Not) {
    Other_Client gateway(broker->plain_port, "gw-01");
    ASSERT_TRUE(gateway.Connect());
    EXPECT_TRUE(Run().connected);
    gateway.Pump(300);
    EXPECT_TRUE(gateway.connected);
    EXPECT_EQ(gateway.disconnects, 0);

    Connection_Options exact;
    exact.same_client_id = true;
    const Connection_Report report = Run(exact);
    EXPECT_TRUE(report.connected);
    EXPECT_EQ(report.checks.Steps()[1].text, ct::Client_Id_Exact);
    // The broker closes the older connection of the same identifier: the gateway's.
    EXPECT_TRUE(gateway.Pump_Until([&] { return gateway.disconnects > 0; }));
}

TEST_F(Broker_Connect_Test, The_Clean_Disconnect_Sends_No_Will) {
    const char* topic = "plant/gw-01/state";
    Other_Client watcher(broker->plain_port, "watcher");
    ASSERT_TRUE(watcher.Connect());
    ASSERT_TRUE(watcher.Subscribe(topic));
    Set("MQTT_WillFlag", "1");
    Set("MQTT_Will_Topic_Name", topic);
    Set("MQTT_Will_Message", "offline");
    EXPECT_TRUE(Run().connected);
    watcher.Pump(300);
    EXPECT_TRUE(watcher.messages.empty());
    // The watcher does see a will when a client with one drops its connection.
    Other_Client dropping(broker->plain_port, "dropping");
    dropping.Set_Will(topic, "offline");
    ASSERT_TRUE(dropping.Connect());
    dropping.Drop();
    EXPECT_TRUE(watcher.Pump_Until([&] { return !watcher.messages.empty(); }));
    EXPECT_EQ(watcher.messages, std::vector<std::string>{"offline"});
}

TEST_F(Broker_Connect_Test, The_Tls_Material_Leaves_No_File_Behind) {
    const test::Temp_Dir temp;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", temp.str().c_str(), 1);
    Use_Tls(broker->client_certificate_port, "ca.pem");
    Use_Client_Certificate();
    EXPECT_TRUE(Run().connected);
    Set("TLS_Server_Auth_Certificate", tls.Pem("other-ca.pem"));
    EXPECT_FALSE(Run().connected);
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST_F(Broker_Connect_Test, Names_Go_Through_The_Resolver_Which_Can_Be_Given_Up_On) {
    Set("MQTT_Server_URL", "broker.plant");
    Mosquitto_Client unknown_name([](const std::string&) {
        return Resolve_Result{{}, "Name or service not known"};
    });
    const Connection_Report not_resolved = Run({}, &unknown_name);
    EXPECT_EQ(Last(not_resolved).text, ct::Not_Resolved);
    EXPECT_NE(Last(not_resolved).sentence.find("broker.plant cannot be resolved (Name or service not known)"),
              std::string::npos);

    // A lookup that hangs: the limit ends the wait, and so does a cancel.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    Mosquitto_Client hanging([gate](const std::string&) {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        return Resolve_Result{{}, "opened"};
    });
    Connection_Options options;
    options.timeout_ms = 300;
    const Connection_Report slow = Run(options, &hanging);
    EXPECT_EQ(Last(slow).text, ct::No_Answer_Resolving);
    options.timeout_ms = 60000;
    std::thread canceller([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    EXPECT_TRUE(Run(options, &hanging).cancelled);
    canceller.join();
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->opened.notify_all();
}

TEST(Private_Files, Only_The_User_Reads_Them_And_They_Go_With_The_Object) {
    std::filesystem::path folder;
    std::string path;
    {
        Private_Files files;
        ASSERT_TRUE(files.Ok()) << files.Error();
        folder = files.Folder();
        path = files.Write("client.key", "-----BEGIN PRIVATE KEY-----\n");
        ASSERT_FALSE(path.empty()) << files.Error();
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(test::Read_Text(path), "-----BEGIN PRIVATE KEY-----\n");
        // A name written twice fails and leaves the first file as it was.
        EXPECT_EQ(files.Write("client.key", "other"), "");
        EXPECT_NE(files.Error(), "");
        EXPECT_EQ(test::Read_Text(path), "-----BEGIN PRIVATE KEY-----\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
} // namespace cfr
