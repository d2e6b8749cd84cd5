// cfr117-cli tls and broker on project folders the tests write, against the test broker on
// 127.0.0.1.

#include "connect_fixture.h"
#include "core/params/par_gen_file.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

// Keeps a full set of default parameters and gives each test its own temporary folder. A test
// changes single elements by name, saves them as ParGen.xml and runs the tls or broker command on
// that folder.
class Cli_Connect_Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test needs the shared certificate material, so the test stops before running if
        // that material could not be made.
        ASSERT_TRUE(tls.Ok()) << tls.Error();
        values = Par_Defaults();
    }
    // Looks the element up by name. Values stay in memory until the next Save, so several Set
    // calls build up one file.
    void Set(const char* element, const std::string& value) { values[Find_Par(element)] = value; }
    void Save() { ASSERT_TRUE(Save_ParGen_File(dir / "ParGen.xml", values).ok); }
    test::Run_Result Run(std::vector<std::string> args) {
        // Puts the folder right after the command name, so Run({"broker", "--timeout", "0.5"})
        // runs broker DIR --timeout 0.5.
        args.insert(args.begin() + 1, dir.str());
        return test::Run_Cli(args);
    }

    // Declared before the other members, so it is bound when SetUp checks it. Every test shares
    // the one object returned by Get.
    const test::Tls_Fixture& tls = test::Tls_Fixture::Get();
    test::Temp_Dir dir;
    Par_Values values;
};

// An encrypted client key with no password is a problem and exits with 1, while the server
// certificate line still comes first as ok. Adding the password and a second CA in the same field
// leaves only a warning, which exits with 0. With TLS off, nothing is checked.
TEST_F(Cli_Connect_Test, Tls_Exits_1_On_A_Problem_And_0_With_Warnings_Only) {
    Set("TLS_Enable", "1");
    Set("TLS_En_Server_Auth", "1");
    Set("TLS_Server_Auth_Certificate", tls.Pem("ca.pem"));
    Set("TLS_En_Client_Auth", "1");
    Set("TLS_Client_Auth_Certificate", tls.Pem("client.pem"));
    Set("TLS_Client_Auth_Key", tls.Pem("client-encrypted.key"));
    Save();
    test::Run_Result result = Run({"tls"});
    EXPECT_EQ(result.exit_code, 1);
    // The line break on each side of the search text makes sure the problem is a whole line of its
    // own.
    EXPECT_NE(result.out.find("\nproblem: Client Key is encrypted and Client Key Password is empty.\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(result.out.starts_with("ok: Server Certificate: subject O=CFR117 Tests, CN=CFR117 Test CA;"));

    Set("TLS_Client_Auth_Key_Password", test::Tls_Fixture::Key_Password);
    Set("TLS_Server_Auth_Certificate", tls.Pem("ca.pem") + tls.Pem("other-ca.pem"));
    Save();
    result = Run({"tls"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find("warning: Server Certificate holds 2 certificates"), std::string::npos);
    EXPECT_EQ(result.out.find("problem:"), std::string::npos);

    Set("TLS_Enable", "0");
    Save();
    result = Run({"tls"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "ok: TLS is off: there is no TLS material to check.\n");
}

TEST_F(Cli_Connect_Test, Usage_And_Unreadable_Parameters_Exit_2) {
    // Each case pairs a command line with part of the error text expected on stderr, and stdout
    // must stay empty. The timeout takes a value above 0 and up to 3600: 0, 3601 and 1,5 are
    // refused, while 0.5 is accepted later. A missing value, an unknown option or an extra
    // argument gives the usage text.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"tls"}, "Usage: cfr117-cli tls PROJECT_DIR"},
        {{"tls", dir.str(), "extra"}, "Usage: cfr117-cli tls PROJECT_DIR"},
        {{"tls", (dir / "nowhere").string()}, "is not a folder"},
        {{"tls", dir.str()}, "ParGen.xml does not exist"},
        {{"broker"}, "Usage: cfr117-cli broker PROJECT_DIR"},
        {{"broker", dir.str(), "--timeout"}, "Usage: cfr117-cli broker"},
        {{"broker", dir.str(), "--timeout", "0"}, "--timeout takes seconds above 0 and up to 3600, not '0'"},
        {{"broker", dir.str(), "--timeout", "1,5"}, "not '1,5'"},
        {{"broker", dir.str(), "--timeout", "3601"}, "not '3601'"},
        {{"broker", dir.str(), "--verbose"}, "Usage: cfr117-cli broker"},
        {{"broker", dir.str(), dir.str()}, "Usage: cfr117-cli broker"},
        {{"broker", dir.str()}, "ParGen.xml does not exist"},
    };
    // The cases run before any ParGen.xml is written, which is why the last two report the file
    // absent.
    for (const auto& c : cases) {
        const test::Run_Result result = test::Run_Cli(c.args);
        EXPECT_EQ(result.exit_code, 2) << c.error;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // An element left open makes the file present but unreadable. Both commands report it with
    // exit code 2, a usage-level failure, not the 1 of a failed check.
    test::Write_Text(dir / "ParGen.xml", "<Par_Gen><TLS_Enable>1</Par_Gen>");
    for (const char* command : {"tls", "broker"}) {
        const test::Run_Result result = Run({command});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_NE(result.err.find("ParGen.xml cannot be read ("), std::string::npos) << result.err;
    }
}

TEST_F(Cli_Connect_Test, Broker_Exits_0_Connected_And_1_Not) {
    // The test is skipped when the broker program is not on the machine.
    if (!test::Test_Broker::Installed())
        GTEST_SKIP()
            << "the mosquitto broker is not installed (Debian package mosquitto; make test installs it)";
    const test::Test_Broker broker(tls);
    ASSERT_TRUE(broker.Running()) << broker.Error();
    Set("MQTT_Server_URL", "mqtt://127.0.0.1");
    Set("MQTT_Server_Port", std::to_string(broker.tls_port));
    Set("MQTT_Client_ID", "gw-01");
    Set("MQTT_Keep_Alive", "30");
    Set("MQTT_Clean_Session", "1");
    Set("MQTT_Username", test::Test_Broker::User);
    Set("MQTT_Password", test::Test_Broker::Password);
    Set("TLS_Enable", "1");
    Set("TLS_En_Server_Auth", "1");
    Set("TLS_Server_Auth_Certificate", tls.Pem("ca.pem"));
    Save();
    test::Run_Result result = Run({"broker", "--same-client-id"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find("warning: The URL starts with mqtt://, which means no TLS, but TLS is on"),
              std::string::npos);
    EXPECT_NE(result.out.find("warning: The test connects with the exact Client ID \"gw-01\""),
              std::string::npos);
    EXPECT_NE(result.out.find("\nok: Connected in "), std::string::npos) << result.out;

    // This server accepts the connection but never answers, so the wait for the broker's reply
    // runs out.
    const test::Silent_Server silent;
    Set("MQTT_Server_Port", std::to_string(silent.port));
    Set("TLS_Enable", "0");
    Save();
    // Without --same-client-id, the client ID gets the -cfr117-test suffix. The fractional timeout
    // of 0.5 s is what the problem message reports.
    result = Run({"broker", "--timeout", "0.5"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("ok: The test connects as \"gw-01-cfr117-test\""), std::string::npos);
    EXPECT_NE(result.out.find("problem: The connection to 127.0.0.1 port " + std::to_string(silent.port) +
                              " was made, but the broker did not answer within 0.5 s."),
              std::string::npos)
        << result.out;
}

} // namespace
} // namespace cfr
