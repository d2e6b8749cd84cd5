// The desk twin's C++ side: the JSON model of a compiled image, the command line of `cfr117-cli twin`,
// where the twin's program is found, and the JSON lines read back for the window.

#include "core/twin/twin_launch.h"
#include "core/twin/twin_model.h"
#include "image_test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

using test::Publish_Row;
using test::Subscribe_Row;

// Compiles the files and saves the banks, as Update Device does.
void Compile_Project(const test::Image_Project& project) {
    // Runs the real command line, so the model later reads the banks the compiler wrote. Because
    // this ASSERT sits in a void helper, a failed compile ends only this helper; the caller goes
    // on, and its own checks then fail too.
    const test::Run_Result compile = test::Run_Cli({"compile", project.Path()});
    ASSERT_EQ(compile.exit_code, 0) << compile.err;
}

// Checks for a substring, not parsed JSON, so the expected fragments also fix the model's key
// order and its spacing after commas and colons. On failure the whole JSON is printed beside the
// missing part.
void Expect_Has(const std::string& json, const std::string& part) {
    EXPECT_NE(json.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << json;
}

// One project sets device, OPC UA, MQTT and TLS values, three OPC UA rows, one publish topic and
// one subscribe topic. After the compile, each value must come back in the model built from the
// banks.
TEST(Twin_Model, Follows_The_Decoded_Banks) {
    const test::Image_Project project(
        {.par_gen = test::Par_Gen({{"Eth_Conn_Device_Name", "Desk-GW"},
                                   {"OPC_UA_Server_Port", "4841"},
                                   {"MQTT_Server_URL", "broker.example"},
                                   {"MQTT_Server_Port", "8883"},
                                   {"MQTT_Client_ID", "gw-1"},
                                   {"MQTT_Keep_Alive", "60"},
                                   {"MQTT_Clean_Session", "1"},
                                   {"MQTT_WillFlag", "1"},
                                   {"MQTT_Will_Topic_Name", "gw/will"},
                                   {"MQTT_Will_Message", "gone"},
                                   {"MQTT_Username", "user"},
                                   {"MQTT_Password", "pa\"ss"},
                                   {"TLS_Enable", "1"},
                                   {"TLS_En_Server_Auth", "1"},
                                   {"TLS_Server_Auth_Certificate", "-----BEGIN CERTIFICATE-----\nAA\n"}}),
         .opc_ua = test::OPC_UA_Server({{{"Enable", "Y"},
                                         {"Name", "Level"},
                                         {"Type", "Int16"},
                                         {"Position", "4"},
                                         {"Length", "2"},
                                         {"ReadWrite", "Read/Write"}},
                                        {{"Enable", "N"}, {"Name", "Off"}, {"Type", "Byte"}},
                                        {{"Enable", "Y"},
                                         {"Name", "Raw"},
                                         {"Type", "ByteString"},
                                         {"Position", "10"},
                                         {"Length", "6"},
                                         {"ReadWrite", "Read"}}}),
         .mqtt = test::MQTT_Set_Topic(
             {Publish_Row({{"Topic", "out/level"},
                           {"Retained", "Y"},
                           {"QoS", "1"},
                           {"DataType", "Float"},
                           {"Dimension", "4"},
                           {"Position", "20"},
                           {"OnChange", "N"},
                           {"OnTimer", "Y"},
                           {"Time", "250"},
                           {"Template", "{\"v\":$VALUE$}"}})},
             {Subscribe_Row(
                 {{"Topic", "in/+/level"}, {"QoS", "2"}, {"DataType", "Base64"}, {"Position", "30"}})})});
    Compile_Project(project);
    const Twin_Model_Result model = Twin_Model_Of_Folder(project.Path());
    ASSERT_TRUE(model.ok) << model.error;
    const std::string& json = model.json;
    Expect_Has(json, "\"format\": 1");
    Expect_Has(json, "\"device_name\": \"Desk-GW\"");
    // No value of this project names a data array size, yet the model reports 2000 bytes.
    Expect_Has(json, "\"data_array_bytes\": 2000");
    Expect_Has(json, "\"port\": 4841, \"variables\"");
    // Row numbers count every row of the OPC_UA_Server list from 1, disabled ones included. Level
    // is row 1 and the disabled Off is row 2, so Raw, the second variable, carries row 3.
    // Read/Write gives writable true and Int16 maps to type code 3.
    Expect_Has(json,
               "{\"name\": \"Level\", \"type_code\": 3, \"type\": \"Int16\", \"position\": 4, \"length\": 2, "
               "\"writable\": true, \"row\": 1}");
    // Raw's row 3 rather than 2 shows that disabled rows keep their place in the count; Read gives
    // writable false and ByteString is type code 14.
    Expect_Has(
        json,
        "{\"name\": \"Raw\", \"type_code\": 14, \"type\": \"ByteString\", \"position\": 10, \"length\": 6, "
        "\"writable\": false, \"row\": 3}");
    // A row with Enable N is left out altogether, not listed as switched off.
    EXPECT_EQ(json.find("\"Off\""), std::string::npos) << "a disabled row is not in bank 2";
    // Without a device name argument the model has no fleet_device key at all.
    EXPECT_EQ(json.find("fleet_device"), std::string::npos);

    // The bin folder gives the same model; a fleet's device is named; rows of a list saved after the
    // compile are left out, since they would name the wrong variables.
    EXPECT_EQ(Twin_Model_Of_Folder((project.dir / "bin").string()).json, json);
    // A trailing slash on the bin folder still finds the banks.
    Expect_Has(Twin_Model_Of_Folder((project.dir / "bin").string() + "/").json,
               "\"writable\": true, \"row\": 1}");
    // The optional second argument is written out as fleet_device.
    Expect_Has(Twin_Model_Of_Folder(project.Path(), "line-7").json, "\"fleet_device\": \"line-7\"");
    // The list is rewritten with other names after the compile, while the banks stay as they were
    // compiled.
    test::Write_Text(project.dir / "OPC_UA_Server.xml",
                     test::OPC_UA_Server({{{"Enable", "Y"}, {"Name", "Renamed"}, {"Type", "Int16"}},
                                          {{"Enable", "Y"}, {"Name", "Raw"}, {"Type", "ByteString"}}}));
    // Against the changed list each variable entry ends right after writable, and no row key is
    // left anywhere in the JSON.
    const std::string stale = Twin_Model_Of_Folder(project.Path()).json;
    Expect_Has(stale, "\"writable\": true}");
    EXPECT_EQ(stale.find("\"row\""), std::string::npos) << stale;
    // The MQTT values come back typed: port and keep-alive as numbers, and the flags given as 1 as
    // true.
    Expect_Has(json, "\"server\": \"broker.example\", \"port\": 8883");
    Expect_Has(json, "\"client_id\": \"gw-1\", \"keep_alive\": 60, \"clean_session\": true");
    Expect_Has(json, "\"will\": {\"flag\": true, \"topic\": \"gw/will\", \"message\": \"gone\"");
    // The quote inside pa"ss must come out escaped with a backslash, so the password cannot end
    // its JSON string early.
    Expect_Has(json, "\"password\": \"pa\\\"ss\"");
    // The certificate's line breaks are written as backslash-n escapes inside one JSON string.
    Expect_Has(json, "\"tls\": {\"enabled\": true, \"server_authentication\": true, \"server_certificate\": "
                     "\"-----BEGIN CERTIFICATE-----\\nAA\\n\"");
    // For the publish topic, Dimension 4 becomes length 4, and DataType Float becomes format code
    // 2 named FLOAT. The template's quotes are escaped the same way as the password's.
    Expect_Has(json,
               "\"topic\": \"out/level\", \"retained\": true, \"qos\": 1, \"position\": 20, \"length\": 4, "
               "\"format_code\": 2, \"format\": \"FLOAT\", \"on_change\": false, \"on_timer\": true, "
               "\"timer_ms\": 250, \"template\": \"{\\\"v\\\":$VALUE$}\"");
    // The subscribe row gives no Dimension and no Template, yet its entry has length 8 and
    // template $VALUE$; Base64 is format code 3.
    Expect_Has(json,
               "{\"topic\": \"in/+/level\", \"qos\": 2, \"position\": 30, \"length\": 8, \"format_code\": 3, "
               "\"format\": \"BASE64\", \"template\": \"$VALUE$\"}");
}

TEST(Twin_Model, Refuses_Missing_Or_Damaged_Banks) {
    // A project that was never compiled has no banks: the error names bank1.bin and tells the user
    // to compile.
    test::Image_Project never_compiled({.par_gen = test::Par_Gen({})});
    Twin_Model_Result model = Twin_Model_Of_Folder(never_compiled.Path());
    EXPECT_FALSE(model.ok);
    EXPECT_NE(model.error.find("bank1.bin is missing"), std::string::npos) << model.error;
    EXPECT_NE(model.error.find("compile the configuration"), std::string::npos) << model.error;

    const test::Image_Project project({.mqtt = test::MQTT_Set_Topic({Publish_Row()}, {})});
    Compile_Project(project);
    // One byte of the compiled bank 3 is overwritten in place. The model must then refuse the
    // banks with a consistency error.
    std::string bank3 = test::Read_Text(project.Bank_Path(3));
    bank3[113] = 9; // a publish count the bank cannot hold
    test::Write_Text(project.Bank_Path(3), bank3);
    model = Twin_Model_Of_Folder(project.Path());
    EXPECT_FALSE(model.ok);
    EXPECT_NE(model.error.find("not consistent"), std::string::npos) << model.error;

    // A folder that does not exist is refused as well; its error text is not checked here.
    EXPECT_FALSE(Twin_Model_Of_Folder((project.dir / "nowhere").string()).ok);
}

TEST(Twin_Model, Type_And_Format_Names) {
    // Codes 12, 13 and 15 map to an empty name, as format 4 does below. An unknown code yields the
    // empty string, while known codes on either side keep their names.
    const std::pair<std::uint32_t, const char*> types[] = {{0, "Boolean"},     {1, "SByte"}, {7, "Int64"},
                                                           {11, "String"},     {12, ""},     {13, ""},
                                                           {14, "ByteString"}, {15, ""}};
    for (const auto& [code, name] : types) EXPECT_EQ(Twin_OPC_UA_Type(code), name) << code;
    EXPECT_EQ(Twin_MQTT_Format(3), "BASE64");
    EXPECT_EQ(Twin_MQTT_Format(4), "");
}

// twin-model on the command line prints exactly the JSON that Twin_Model_Of_Folder builds, and
// exits 0.
TEST(Twin_Cli, Twin_Model_And_The_Twin_Without_Banks) {
    const test::Image_Project project;
    Compile_Project(project);
    const test::Run_Result model = test::Run_Cli({"twin-model", project.Path()});
    EXPECT_EQ(model.exit_code, 0) << model.err;
    EXPECT_EQ(model.out, Twin_Model_Of_Folder(project.Path()).json);

    const test::Image_Project fresh;
    // twin on a folder without banks exits 1 with the compile hint. Leaving out the broker choice,
    // or twin-model's folder, is instead a usage error with exit code 2.
    const test::Run_Result twin = test::Run_Cli({"twin", fresh.Path(), "--configured-broker"});
    EXPECT_EQ(twin.exit_code, 1);
    EXPECT_NE(twin.err.find("compile the configuration"), std::string::npos) << twin.err;
    EXPECT_EQ(test::Run_Cli({"twin", fresh.Path()}).exit_code, 2);
    EXPECT_EQ(test::Run_Cli({"twin-model"}).exit_code, 2);

    // A folder that is not there is a usage error, as for every other command; banks that are
    // missing are a problem found.
    const std::string nowhere = (fresh.dir / "nowhere").string();
    // For both commands a folder that is missing gives exit 2 and names the quoted path. An
    // existing folder without banks, checked below, gives 1.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"twin-model", nowhere}, {"twin", nowhere, "--configured-broker"}}) {
        const test::Run_Result run = test::Run_Cli(args);
        EXPECT_EQ(run.exit_code, 2) << args[0];
        EXPECT_NE(run.err.find("'" + nowhere + "' is not a folder"), std::string::npos) << run.err;
    }
    EXPECT_EQ(test::Run_Cli({"twin-model", fresh.Path()}).exit_code, 1);
}

// Each case lists the arguments after the command word and the exact error expected. The first
// plain argument is the project folder, so a second one such as q is refused.
TEST(Twin_Options, Command_Line) {
    struct Case {
        std::vector<std::string> args;
        std::string error; // empty: accepted
    };
    const Case cases[] = {
        {{"p", "--broker", "mqtt://127.0.0.1:1883"}, ""},
        {{"p", "--configured-broker", "--opcua-port", "4850", "--count", "3", "--json"}, ""},
        {{"p"}, "give either --broker URL or --configured-broker"},
        {{"p", "--broker", "x", "--configured-broker"}, "give either --broker URL or --configured-broker"},
        {{"--configured-broker"}, "PROJECT_DIR is missing"},
        {{"p", "--configured-broker", "--opcua-port", "0"},
         "--opcua-port needs a port number from 1 to 65535"},
        {{"p", "--configured-broker", "--opcua-port", "65535", "--count", "2"},
         "the OPC UA ports of --count twins go past 65535"},
        {{"p", "--configured-broker", "--count", "0"}, "--count needs a number from 1 to 200"},
        {{"p", "--configured-broker", "--count"}, "--count needs a number from 1 to 200"},
        {{"p", "--configured-broker", "--bogus"}, "unexpected argument '--bogus'"},
        {{"p", "--configured-broker", "--max-sessions", "0"},
         "--max-sessions needs a number from 1 to 10000"},
        {{"p", "--configured-broker", "--max-sessions", "x"},
         "--max-sessions needs a number from 1 to 10000"},
        {{"p", "--configured-broker", "--max-sessions", "10000"}, ""},
        {{"p", "q", "--configured-broker"}, "unexpected argument 'q'"},
    };
    for (const Case& c : cases) {
        const Twin_Options_Result parsed = Parse_Twin_Options(c.args);
        // Only the argument count is printed on failure, so cases with the same count are told
        // apart by their error text.
        EXPECT_EQ(parsed.error, c.error) << c.args.size();
        // A parse yields options exactly when its error is empty.
        EXPECT_EQ(parsed.options.has_value(), c.error.empty());
    }
    const Twin_Options options =
        *Parse_Twin_Options({"p", "--broker", "mqtt://h", "--opcua-port", "4850", "--same-client-id", "--pki",
                             "k", "--max-sessions", "80"})
             .options;
    EXPECT_EQ(Twin_Node_Arguments("/t", "/dev/fd/3", options),
              (std::vector<std::string>{"/t/dist/src/main.js", "--model", "/dev/fd/3", "--broker", "mqtt://h",
                                        "--opcua-port", "4850", "--listen", "127.0.0.1", "--count", "1",
                                        "--max-sessions", "80", "--same-client-id", "--pki", "k"}));
    EXPECT_TRUE(Is_Loopback_Listen("127.0.0.1"));
    EXPECT_TRUE(Is_Loopback_Listen("127.1.2.3"));
    EXPECT_FALSE(Is_Loopback_Listen("0.0.0.0"));
    EXPECT_FALSE(Is_Loopback_Listen("127.example"));
}

TEST(Twin_Launch, Finds_The_Twin_In_The_Build_Tree_And_The_Installed_Layout) {
    const test::Temp_Dir dir;
    // A twin folder is recognised by dist/src/main.js inside it, which this lambda creates as an
    // empty file.
    const auto entry = [&](const std::filesystem::path& twin) {
        std::filesystem::create_directories(twin / "dist" / "src");
        test::Write_Text(twin / "dist" / "src" / "main.js", "");
    };
    // With no twin anywhere, the result is an empty path.
    EXPECT_TRUE(Find_Twin_Dir(dir / "usr" / "bin", nullptr).empty());
    entry(dir / "usr" / "lib" / "cfr117" / "twin");
    // Starting from usr/bin, lib/cfr117/twin under usr is found when it is the only layout
    // present.
    EXPECT_EQ(Find_Twin_Dir(dir / "usr" / "bin", nullptr), dir / "usr" / "lib" / "cfr117" / "twin");
    entry(dir / "usr" / "twin");
    // Once usr/twin exists it wins over lib/cfr117/twin, and an empty second argument acts like no
    // argument.
    EXPECT_EQ(Find_Twin_Dir(dir / "usr" / "bin", ""), dir / "usr" / "twin");
    entry(dir / "elsewhere");
    // A non-empty second argument names the twin folder directly and is taken over both layouts.
    EXPECT_EQ(Find_Twin_Dir(dir / "usr" / "bin", (dir / "elsewhere").c_str()), dir / "elsewhere");
}

TEST(Twin_Launch, Window_Arguments) {
    // The PKI is in the window's program folder, whichever folder cfr117-cli would choose by itself.
    EXPECT_EQ(Twin_Window_Arguments("/p", " ", "/portable"),
              (std::vector<std::string>{"twin", "/p", "--json", "--configured-broker", "--pki",
                                        "/portable/twin-pki"}));
    EXPECT_EQ(Twin_Window_Arguments("/p", " mqtt://127.0.0.1:1884 ", "/home/u/.local/share/CFR117"),
              (std::vector<std::string>{"twin", "/p", "--json", "--broker", "mqtt://127.0.0.1:1884", "--pki",
                                        "/home/u/.local/share/CFR117/twin-pki"}));
    // The fleet form puts fleet and the folder first, then twin and the same options.
    EXPECT_EQ(Fleet_Twin_Window_Arguments("/p", "", "/portable"),
              (std::vector<std::string>{"fleet", "/p", "twin", "--json", "--configured-broker", "--pki",
                                        "/portable/twin-pki"}));
}

TEST(Twin_Launch, Json_Lines_Become_Log_Entries) {
    const Twin_Event ready = Parse_Twin_Line(
        R"({"time":"t","event":"ready","twin":2,"text":"OPC UA \u00e9 \"x\"","endpoint":"opc.tcp://127.0.0.1:4840",)"
        R"("broker":"mqtt://127.0.0.1:1883","qos":1,"retained":false})"
        "\n");
    EXPECT_EQ(ready.event, "ready");
    EXPECT_EQ(ready.twin, 2);
    EXPECT_EQ(ready.text, "OPC UA \xC3\xA9 \"x\"");
    EXPECT_EQ(ready.endpoint, "opc.tcp://127.0.0.1:4840");
    EXPECT_EQ(ready.broker, "mqtt://127.0.0.1:1883");
    EXPECT_EQ(ready.fields.at("qos"), "1");
    EXPECT_EQ(ready.fields.at("retained"), "false");
    // The log text puts the twin number in brackets, then the event name and its text.
    EXPECT_EQ(Twin_Log_Text(ready), "[2] ready: OPC UA \xC3\xA9 \"x\"");

    const Twin_Event out = Parse_Twin_Line(R"({"event":"mqtt_out","twin":0,"text":"a/b: 1"})");
    // With twin 0 no bracketed number appears, and mqtt_out is shown as mqtt out.
    EXPECT_EQ(Twin_Log_Text(out), "mqtt out: a/b: 1");

    // Anything else (a message of node itself, a cut line, nested values) is shown as it is.
    for (const std::string line :
         {"warning: something\n", R"({"event":"x")", R"({"event":"x","a":{"b":1}})",
          R"({"event":"x"} trailing)", R"({"text":"no event"})", R"({"event":"x","a":1.2.3})"}) {
        // Each of these lines becomes an event named output. Its log text is the line itself, with
        // trailing newlines cut.
        const Twin_Event event = Parse_Twin_Line(line);
        EXPECT_EQ(event.event, "output") << line;
        EXPECT_EQ(Twin_Log_Text(event), line.substr(0, line.find_last_not_of('\n') + 1)) << line;
    }
}

} // namespace
} // namespace cfr
