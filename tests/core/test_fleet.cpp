// The fleet: Fleet.csv, placeholders, each device's effective configuration, the fleet checks,
// and compiling each device into fleet/<Device>/.

#include "core/fleet/fleet.h"
#include "core/fleet/fleet_compile.h"
#include "core/fleet/fleet_job.h"
#include "core/fleet/fleet_sheet.h"
#include "core/fleet/fleet_update.h"
#include "core/fleet/placeholders.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"
#include "core/twin/twin_launch.h"
#include "core/update/deployments.h"
#include "image_test_support.h"
#include "update_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared for posix_spawn below, which passes this process's environment on to the spawned
// command.
extern char** environ;

namespace cfr {
namespace {

using test::Attributes;

// A state filled with the default texts, so problem messages compare with their English wording.
Shared_State English() {
    Shared_State state;
    Fill_Default_Texts(state);
    return state;
}

// Turns fleet problems into their message texts, in the same order.
std::vector<std::string> Texts(const std::vector<Fleet_Problem>& problems) {
    const Shared_State state = English();
    std::vector<std::string> texts;
    for (const Fleet_Problem& problem : problems) texts.push_back(Fleet_Problem_Text(problem, state));
    return texts;
}

// ---------------------------------------------------------------- placeholders

TEST(Fleet_Placeholders, Are_Put_In_Escaped_For_Where_They_Stand) {
    const std::map<std::string, std::string> cells = {
        {"Line", "L1"}, {"Odd", "a&b<c>\"d'\n\te"}, {"End", "x]]>y"}};
    // Looks a name up in the cells; an unknown name gives nullopt, which leaves its placeholder as
    // written. The views point into cells, which outlives every call.
    const Placeholder_Values values = [&](std::string_view name) -> std::optional<std::string_view> {
        const auto found = cells.find(std::string(name));
        if (found == cells.end()) return std::nullopt;
        return std::string_view(found->second);
    };
    struct Case {
        const char* xml;
        const char* expected;
    } cases[] = {
        {"<a>p/{{Line}}/q</a>", "<a>p/L1/q</a>"},
        {"<a t=\"{{Line}}{{Line}}\"/>", "<a t=\"L1L1\"/>"},
        {"<a>{{Odd}}</a>", "<a>a&amp;b&lt;c&gt;\"d'\n\te</a>"},
        {"<a t='{{Odd}}'/>", "<a t='a&amp;b&lt;c&gt;&quot;d&apos;&#10;&#9;e'/>"},
        // A value no CDATA section can hold: the section becomes text, which the reader takes whole.
        {"<a><![CDATA[{{End}}]]></a>", "<a>x]]&gt;y</a>"},
        // Comments, processing instructions and unknown or malformed names keep their bytes.
        {"<!--{{Line}}--><?pi {{Line}}?><a>{{Nope}} {{Li ne}} {{}} {Line}</a>",
         "<!--{{Line}}--><?pi {{Line}}?><a>{{Nope}} {{Li ne}} {{}} {Line}</a>"},
        {"<a>{{{Line}}}</a>", "<a>{L1}</a>"},
        {"<a t=\"{{Line", "<a t=\"{{Line"},
    };
    // Text content escapes only &, < and >. A single-quoted attribute also escapes both quotes,
    // the line feed and the tab as references. In "{{{Line}}}" the first brace stays, "{{Line}}"
    // is replaced and the last brace stays, giving "{L1}". An unclosed "{{Line" is kept.
    for (const Case& c : cases) EXPECT_EQ(Substitute_Placeholders(c.xml, values), c.expected) << c.xml;

    // Each name comes once, in order of first appearance: B before A, the second B dropped. {{C}}
    // inside a comment is not counted; {{D}} inside CDATA is.
    EXPECT_EQ(Placeholders_In("<!--{{C}}--><a t=\"{{B}}\">{{A}} {{B}}</a><![CDATA[{{D}}]]>"),
              (std::vector<std::string>{"B", "A", "D"}));
    // A name of 65 characters is not taken as a placeholder.
    EXPECT_TRUE(Placeholders_In("<a>{{" + std::string(65, 'x') + "}}</a>").empty());
}

// ---------------------------------------------------------------- the table

TEST(Fleet_Sheet, Reads_As_The_File_With_The_Lines_Of_The_Sheet) {
    const Shared_State state = English();
    // The window's sheet: more columns and lines than the table uses, a blank line in between.
    const Fleet_Sheet sheet = {{"Device", "Address", "Line", "", ""},
                               {"L1", "127.0.9.1", "A \"1\", x", "", ""},
                               {"", "", "", "", ""},
                               {"L2", "127.0.9.2", "B", "", ""},
                               {"", "", "", "", ""},
                               {"", "", "", "", ""}};
    // The file text starts with the UTF-8 byte order mark and ends lines with CR LF. Empty
    // trailing columns and lines are dropped, the blank line between devices stays, and the cell
    // with quotes and a comma is quoted with its quotes doubled.
    EXPECT_EQ(Fleet_Sheet_Csv(sheet),
              "\xEF\xBB\xBF"
              "Device,Address,Line\r\nL1,127.0.9.1,\"A \"\"1\"\", x\"\r\n\r\nL2,127.0.9.2,B\r\n");
    const Fleet_Read read = Read_Fleet_Sheet(sheet, state);
    ASSERT_TRUE(read.problems.empty()) << Texts(read.problems)[0];
    EXPECT_EQ(read.table.lines, (std::vector<int>{2, 4}));
    // Turned back into a sheet, only the named columns and the device rows remain.
    EXPECT_EQ(Fleet_Table_Sheet(read.table), (Fleet_Sheet{{"Device", "Address", "Line"},
                                                          {"L1", "127.0.9.1", "A \"1\", x"},
                                                          {"L2", "127.0.9.2", "B"}}));

    // A cell beyond the named columns, and an empty sheet, are named as the file's would be.
    EXPECT_EQ(Texts(Read_Fleet_Sheet({{"Device", "Address"}, {"L1", "127.0.9.1", "x"}}, state).problems),
              (std::vector<std::string>{"Line 1, column #3: the column has no name"}));
    // A sheet whose only line is blank gives at least one problem.
    EXPECT_FALSE(Read_Fleet_Sheet({{"", ""}}, state).problems.empty());
}

TEST(Fleet_Sheet, A_File_With_Problems_Is_Shown_With_All_It_Holds) {
    // Ragged rows keep every cell: a save from the window drops nothing.
    const Fleet_File_Sheet ragged = Fleet_Csv_Sheet("Device;Address\r\nL1;127.0.9.1;extra\r\nL2\r\n", 10);
    EXPECT_TRUE(ragged.whole);
    // Rows keep the length they had in the file: three cells, then one.
    EXPECT_EQ(ragged.sheet, (Fleet_Sheet{{"Device", "Address"}, {"L1", "127.0.9.1", "extra"}, {"L2"}}));
    // More lines than the sheet holds, or text that is not CSV: not whole.
    const Fleet_File_Sheet cut = Fleet_Csv_Sheet("Device,Address\nL1,1\nL2,2\n", 2);
    // Three lines with room for two: the sheet holds the first two and is marked not whole.
    EXPECT_FALSE(cut.whole);
    EXPECT_EQ(cut.sheet.size(), 2u);
    // A quote left open to the end over bytes that are not UTF-8: not whole.
    EXPECT_FALSE(Fleet_Csv_Sheet(std::string("Device,Address\n\"L1,\xff\xfe\n", 22), 10).whole);
}

TEST(Fleet_Table, Reads_The_Table_Import_Conventions) {
    const Shared_State state = English();
    // One file with the byte order mark, semicolons, a quoted ";" inside a cell, doubled quotes, a
    // CR LF inside quotes and a blank line between devices.
    const Fleet_Read read =
        Read_Fleet_Csv("\xEF\xBB\xBF"
                       "Device;Address;MQTT_Client_ID;OPC_UA_Server_IP;Line\r\n"
                       "L1;127.0.9.1;\"gw;1\";192.168.10.21;\"A \"\"quoted\"\"\r\nline\"\r\n"
                       "\r\n"
                       "L2;127.0.9.2;gw2;192.168.10.22;B\r\n",
                       state);
    ASSERT_TRUE(read.problems.empty()) << Texts(read.problems).front();
    EXPECT_EQ(read.table.header,
              (std::vector<std::string>{"Device", "Address", "MQTT_Client_ID", "OPC_UA_Server_IP", "Line"}));
    ASSERT_EQ(read.table.rows.size(), 2u);
    EXPECT_EQ(read.table.rows[0][2], "gw;1");
    EXPECT_EQ(read.table.rows[0][4], "A \"quoted\"\r\nline");
    EXPECT_EQ(read.table.lines, (std::vector<int>{2, 5}));

    // What a save writes reads back the same.
    const Fleet_Read again = Read_Fleet_Csv(Fleet_Csv_Text(read.table), state);
    ASSERT_TRUE(again.problems.empty());
    EXPECT_EQ(again.table.rows, read.table.rows);

    using K = Fleet_Column_Kind;
    // Parameter names match only as written, case included, so the lower-case name and the
    // near-miss MQTT_ClientID are Unknown. The IP names form address groups, and a name like Line
    // is a placeholder column.
    EXPECT_EQ(Classify_Fleet_Column("MQTT_Client_ID").kind, K::Parameter);
    EXPECT_EQ(Classify_Fleet_Column("OPC_UA_Server_IP").kind, K::Address_Group);
    EXPECT_EQ(Classify_Fleet_Column("WiFi_DHCP_First_IP").kind, K::Address_Group);
    EXPECT_EQ(Classify_Fleet_Column("OPC_UA_Server_Port").kind, K::Parameter);
    EXPECT_EQ(Classify_Fleet_Column("MQTT_ClientID").kind, K::Unknown);
    EXPECT_EQ(Classify_Fleet_Column("mqtt_client_id").kind, K::Unknown);
    EXPECT_EQ(Classify_Fleet_Column("Line").kind, K::Placeholder);
}

TEST(Fleet_Table, Bad_Input_Gets_A_Message_Naming_Row_And_Column) {
    const Shared_State state = English();
    std::string many = "Device,Address\n";
    for (int i = 0; i < 10000; ++i) many += "D" + std::to_string(i) + ",127.0.9.1\n";
    struct Case {
        std::string csv;
        std::vector<std::string> problems;
    } cases[] = {
        {"", {"the fleet table lists no device"}},
        {"Device,Address\n", {"the fleet table lists no device"}},
        {"Device,Address,Line\nL1,127.0.9.1\nL2,127.0.9.2,B,extra\n",
         {"Line 2: the row has 2 cells where the first line names 3 columns",
          "Line 3: the row has 4 cells where the first line names 3 columns"}},
        {"Device,Address,MQTT_ClientID\nL1,127.0.9.1,x\n",
         {"Line 1, column MQTT_ClientID: ParGen.xml has no parameter of this name"}},
        {"Device,Line,Line,,Li ne\nL1,a,b,c,d\n",
         {"Line 1, column Line: the column appears twice", "Line 1, column #4: the column has no name",
          "Line 1, column Li ne: a placeholder name holds only letters, digits, \"_\" and \"-\"",
          "Line 1: the fleet table has no column Address"}},
        {"Device,Address\n\"L1,127.0.9.1\n",
         {"Line 2: a quoted field is not closed before the end of the file"}},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18),
         {"Line 1: the file is not UTF-8 text: save it from the spreadsheet as CSV UTF-8"}},
        {many, {"Line 1002: a fleet table holds at most 1000 devices"}},
    };
    // Each case lists every problem it gives, in order: the fifth case finds four header problems
    // in one read, and the binary case passes its length because the text holds NUL bytes.
    for (const Case& c : cases) {
        const Fleet_Read read = Read_Fleet_Csv(c.csv, state);
        // The first 60 characters of the CSV name a failing case without printing all 10000 lines.
        EXPECT_EQ(Texts(read.problems), c.problems) << c.csv.substr(0, 60);
    }
}

// ---------------------------------------------------------------- checks

// A configuration that passes `check`, with placeholders wherever a fleet would put them.
std::string Template_ParGen(const Attributes& extra = {}) {
    // The four template elements, with placeholders in the device name and the client identifier;
    // any extra elements go after them.
    Attributes elements = {{"Eth_Conn_Device_Name", "{{Device}}"},
                           {"MQTT_Client_ID", "gw-{{Line}}"},
                           {"MQTT_Server_URL", "broker.plant"},
                           {"NTP_Poll_Time", "0"}};
    elements.insert(elements.end(), extra.begin(), extra.end());
    return test::Par_Gen(elements);
}

std::string Template_MQTT() {
    // One publish and one subscribe rule with {{Line}} in their topics, and also in the publish
    // rule's mnemonic.
    return test::MQTT_Set_Topic(
        {test::Publish_Row({{"Topic", "plant/{{Line}}/count"}, {"Mnemonic", "{{Line}}"}})},
        {test::Subscribe_Row({{"Topic", "plant/{{Line}}/cmd"}})});
}

std::string Template_OPC_UA() {
    // One UInt16 variable of 2 bytes at position 0, whose name and description hold {{Line}}.
    return test::OPC_UA_Server({{{"Name", "Count_{{Line}}"},
                                 {"Description", "Counter of {{Line}}"},
                                 {"Type", "UInt16"},
                                 {"Length", "2"},
                                 {"Position", "0"},
                                 {"Access", "R"}}});
}

// A project folder with the three template files, or the ones given, plus a Fleet.csv when csv is
// not empty. With an empty csv there is no fleet table at all.
struct Fleet_Folder {
    explicit Fleet_Folder(const std::string& csv,
                          const test::Project_Files& files = {Template_ParGen(), Template_OPC_UA(),
                                                              Template_MQTT()})
        : project(files) {
        if (!csv.empty()) test::Write_Text(project.dir / Fleet_File_Name, csv);
    }
    // Loads Fleet.csv and the template configuration of the project folder, with English texts.
    Fleet_Load Load() const { return Load_Fleet(project.Path(), English()); }
    // Problems of loading are returned first; the device checks run only once the table loads.
    std::vector<std::string> Check() const {
        const Fleet_Load load = Load();
        if (!load.problems.empty()) return Texts(load.problems);
        return Texts(Check_Fleet(load.fleet, English(), 2).problems);
    }
    test::Image_Project project;
};

TEST(Fleet_Check, A_Good_Fleet_Passes) {
    // Names, addresses, Line values and OPC UA server addresses all differ, so no two devices
    // share an address or the client identifier gw-<Line>.
    const Fleet_Folder folder(
        "Device,Address,Line,OPC_UA_Server_IP\nL1,127.0.9.1,A,127.0.9.9\nL2,127.0.9.2,B,127.0.9.8\n");
    const Fleet_Load load = folder.Load();
    ASSERT_TRUE(load.problems.empty());
    // The template itself passes `check`: the device checks below find only what the rows bring.
    EXPECT_TRUE(Project_Passes(Check_Project_Folder(folder.project.Path(), English())));
    EXPECT_EQ(folder.Check(), std::vector<std::string>{});
}

TEST(Fleet_Check, Each_Fleet_Check_Names_Device_Row_And_Column) {
    const std::string ip = "OPC_UA_Server_IP";
    struct Case {
        std::string csv;
        std::vector<std::string> problems;
        // When not empty, the first value replaces the template's NTP_Poll_Time in a rebuilt
        // ParGen.
        Attributes par_gen = {};
    } cases[] = {
        {"Device,Address\nL1,127.0.9.1\n",
         {"the placeholder {{Line}} in ParGen.xml, line 1, has no column in the fleet table",
          "the placeholder {{Line}} in OPC_UA_Server.xml, line 1, has no column in the fleet table",
          "the placeholder {{Line}} in MQTT_Set_Topic.xml, line 1, has no column in the fleet table"}},
        {"Device,Address,Line," + ip + "\n,127.0.9.1,A,127.0.9.9\n../x,127.0.9.2,B,127.0.9.8\n",
         {"Line 2, column Device: the device has no name",
          "Line 3, column Device: the name cannot be a folder name: no \\ / : * ? \" < > | or control "
          "characters, "
          "not . or .., not starting with a dot"}},
        {"Device,Address,Line," + ip + "\nL1,127.0.9.1,A,127.0.9.9\nl1,127.0.9.1,B,127.0.9.8\n",
         {"Line 3, column Device: the same device name as line 2",
          "Line 3, column Address: the same address as device L1"}},
        {"Device,Address,Line," + ip + "\nL1,127.0.9.300,A,127.0.9.9\n",
         {"Line 2, column Address: not a device address: four numbers 0 to 255 without leading zeros, signs "
          "or blanks, not 0.x.x.x, multicast or broadcast"}},
        {"Device,Address,Line," + ip + "\nL1,127.0.9.1,A,127.0.9.9\nL2,127.0.9.2,A,127.0.9.8\n",
         {"Device L2: the same MQTT client identifier as device L1: two gateways with one identifier throw "
          "each "
          "other off the broker"}},
        {"Device,Address,Line\nL1,127.0.9.1,A\nL2,127.0.9.2,B\n",
         {"Device L2: the same OPC UA server address as device L1"}},
        {"Device,Address,Line," + ip +
             ",OPC_UA_Server_Port,MQTT_Clean_Session\nL1,127.0.9.1,A,127.0.9.9,10000,yes\n",
         {"Line 2, column OPC_UA_Server_Port: Error OPC UA Server!! Port must be between 0 and 65535, and "
          "different "
          "from 10000",
          "Line 2, column MQTT_Clean_Session: not 0 or 1",
          "Device L1: ParGen.xml: Error OPC UA Server!! Port must be between 0 and 65535, and different from "
          "10000"}},
        {"Device,Address,Line," + ip + "\nL1,127.0.9.1,A,10.0.0\n",
         {"Line 2, column OPC_UA_Server_IP: not an IPv4 address such as 192.168.0.10"}},
        // A placeholder that makes a value the parameter's check refuses: `check`'s own message.
        {"Device,Address,Line,Poll," + ip + "\nL1,127.0.9.1,A,-5,127.0.9.9\n",
         {"Device L1: ParGen.xml: Error NTP!! Poll Time must be between 0 and 10000000 seconds"},
         {{"NTP_Poll_Time", "{{Poll}}"}}},
    };
    // With no Line column, each file's placeholder is named. "l1" after "L1" counts as the same
    // name. Two devices with Line A both get gw-A. Without an OPC_UA_Server_IP column, both keep
    // the template's server address. Port 10000 is refused both as a cell and in the device's
    // ParGen.
    for (const Case& c : cases) {
        Attributes par_gen = c.par_gen;
        std::string text = Template_ParGen();
        // For a case with its own element, ParGen is rebuilt with the case's value as
        // NTP_Poll_Time.
        if (!par_gen.empty()) {
            text = test::Par_Gen({{"Eth_Conn_Device_Name", "{{Device}}"},
                                  {"MQTT_Client_ID", "gw-{{Line}}"},
                                  {"NTP_Poll_Time", par_gen[0].second}});
        }
        const Fleet_Folder folder(c.csv, {text, Template_OPC_UA(), Template_MQTT()});
        EXPECT_EQ(folder.Check(), c.problems) << c.csv;
    }
}

TEST(Fleet_Check, Check_Says_When_A_Configuration_Is_A_Template) {
    // No Fleet.csv, yet the placeholders still mark the configuration as a fleet template.
    const Fleet_Folder folder("");
    const test::Run_Result result = test::Run_Cli({"check", folder.project.Path()});
    EXPECT_NE(result.out.find(
                  "This configuration holds placeholders ({{Device}}, {{Line}}): it is the template of a "
                  "fleet of gateways, and Fleet.csv gives each device its values\n"),
              std::string::npos)
        << result.out;
    // A template passes check: it exits 0 and only says what it is.
    EXPECT_EQ(result.exit_code, 0);

    const test::Run_Result compiled = test::Run_Cli({"compile", folder.project.Path()});
    // compile also exits 0 and writes the same notice to standard error.
    EXPECT_EQ(compiled.exit_code, 0);
    EXPECT_NE(
        compiled.err.find("cfr117-cli compile: This configuration holds placeholders ({{Device}}, {{Line}})"),
        std::string::npos)
        << compiled.err;

    // Without a placeholder, check prints its usual three lines and no template notice; the other
    // two files are absent here.
    const Fleet_Folder plain("", {test::Par_Gen({{"NTP_Poll_Time", "0"}}), std::nullopt, std::nullopt});
    EXPECT_EQ(test::Run_Cli({"check", plain.project.Path()}).out,
              "ParGen.xml: OK\nOPC_UA_Server.xml: missing\nMQTT_Set_Topic.xml: missing\n");
}

// ---------------------------------------------------------------- compile

test::Bytes File_Bytes(const std::filesystem::path& path) {
    // Reads a file's bytes through its text.
    const std::string text = test::Read_Text(path);
    return test::Bytes(text.begin(), text.end());
}

// Each device's banks must equal those of a configuration with its values typed in.
TEST(Fleet_Compile, Each_Device_Is_Byte_For_Byte_The_Configuration_Made_By_Hand) {
    // The cells bring markup characters, an empty user name, a password with a doubled quote and a
    // line break, a placeholder inside a cell value (user-{{Line}}), and values of the
    // OPC_UA_Server_IP group.
    const Fleet_Folder folder("Device,Address,Line,OPC_UA_Server_IP,MQTT_Username,MQTT_Password\n"
                              "Line1,127.0.0.11,North & <1>,10.1.0.11,user-{{Line}},\"p\"\"w\nd\"\n"
                              "Line2,127.0.0.12,South,10.1.0.12,,x\n"
                              "Line3,127.0.0.13,\"Ea'st\",10.1.0.13,u3,y\n");
    const test::Run_Result compiled = test::Run_Cli({"fleet", folder.project.Path(), "compile"});
    ASSERT_EQ(compiled.exit_code, 0) << compiled.out << compiled.err;
    EXPECT_NE(compiled.out.find("3 devices: 3 passed, 0 failed"), std::string::npos) << compiled.out;

    struct Hand {
        std::string device, line, ip4, user, password;
    } hands[] = {{"Line1", "North & <1>", "11", "user-North & <1>", "p\"w\nd"},
                 {"Line2", "South", "12", "", "x"},
                 {"Line3", "Ea'st", "13", "u3", "y"}};
    // Each device's expected values: user-{{Line}} comes out as "user-North & <1>", and the
    // OPC_UA_Server_IP cell splits into the four elements OPC_UA_Server_IP1 to IP4.
    for (const Hand& hand : hands) {
        // The same configuration with the values typed in by hand.
        const test::Compiled by_hand = test::Compile(
            {test::Par_Gen({{"Eth_Conn_Device_Name", hand.device},
                            {"MQTT_Client_ID", "gw-" + hand.line},
                            {"MQTT_Server_URL", "broker.plant"},
                            {"NTP_Poll_Time", "0"},
                            {"OPC_UA_Server_IP1", "10"},
                            {"OPC_UA_Server_IP2", "1"},
                            {"OPC_UA_Server_IP3", "0"},
                            {"OPC_UA_Server_IP4", hand.ip4},
                            {"MQTT_Username", hand.user},
                            {"MQTT_Password", hand.password}}),
             test::OPC_UA_Server({{{"Name", "Count_" + hand.line},
                                   {"Description", "Counter of " + hand.line},
                                   {"Type", "UInt16"},
                                   {"Length", "2"},
                                   {"Position", "0"},
                                   {"Access", "R"}}}),
             test::MQTT_Set_Topic(
                 {test::Publish_Row({{"Topic", "plant/" + hand.line + "/count"}, {"Mnemonic", hand.line}})},
                 {test::Subscribe_Row({{"Topic", "plant/" + hand.line + "/cmd"}})})});
        ASSERT_TRUE(by_hand.result.ok) << by_hand.result.error;
        const std::filesystem::path device = folder.project.dir / "fleet" / hand.device;
        // Bank files are named from Bank_File_Names, indexed from 0 for bank 1.
        for (int bank = 1; bank <= 3; ++bank)
            EXPECT_EQ(File_Bytes(device / "bin" / Bank_File_Names[bank - 1]), by_hand.Bank(bank))
                << hand.device << " bank " << bank;
        // The device folder is a configuration of its own: `check` passes on it.
        EXPECT_TRUE(Project_Passes(Check_Project_Folder(device.string(), English()))) << hand.device;
    }
    // Nothing but the device folders in fleet/.
    std::vector<std::string> names;
    // Anything else left in fleet/ would show up as an extra name.
    for (const auto& entry : std::filesystem::directory_iterator(folder.project.dir / "fleet"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Line1", "Line2", "Line3"}));
}

TEST(Fleet_Compile, A_Table_That_Fails_Its_Check_Compiles_Nothing) {
    // L2 has L1's address, so the table fails its check.
    const Fleet_Folder folder(
        "Device,Address,Line,OPC_UA_Server_IP\nL1,127.0.9.1,A,127.0.9.9\nL2,127.0.9.1,B,127.0.9.8\n");
    const test::Run_Result result = test::Run_Cli({"fleet", folder.project.Path(), "compile"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("Line 3, column Address: the same address as device L1"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("nothing is compiled from a fleet table that does not pass the check"),
              std::string::npos);
    // Not even the fleet folder is made.
    EXPECT_FALSE(std::filesystem::exists(folder.project.dir / "fleet"));

    // Four bytes starting with NUL, so the length is passed. The message is prefixed with the file
    // name.
    const Fleet_Folder binary(std::string("\0\xff\xfe\x01", 4));
    const test::Run_Result refused = test::Run_Cli({"fleet", binary.project.Path(), "check"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out,
              "Fleet.csv: Line 1: the file is not UTF-8 text: save it from the spreadsheet as CSV UTF-8\n");
}

// L2's compile fails while L1 and L3 compile, and an earlier L2 folder stays as it was.
TEST(Fleet_Compile, One_Failing_Device_Leaves_The_Others_And_Its_Old_Folder) {
    // L2's rule has an empty QoS: its compile ends with an error, the others go on.
    const std::string mqtt =
        test::MQTT_Set_Topic({test::Publish_Row({{"Topic", "p/{{Device}}"}, {"QoS", "{{QoS}}"}})}, {});
    // No OPC UA file; the client identifier comes from {{Device}}, so it differs per device.
    const Fleet_Folder folder(
        "Device,Address,QoS,OPC_UA_Server_IP\nL1,127.0.9.1,0,127.0.9.9\nL2,127.0.9.2,,127.0.9.8\n"
        "L3,127.0.9.3,1,127.0.9.7\n",
        {Template_ParGen({{"MQTT_Client_ID", "{{Device}}"}}), std::nullopt, mqtt});
    // An L2 folder from an earlier compile, holding a file that the failed compile must leave in
    // place.
    const std::filesystem::path old_l2 = folder.project.dir / "fleet" / "L2";
    std::filesystem::create_directories(old_l2);
    test::Write_Text(old_l2 / "keep", "previous compile");

    const Fleet_Load load = folder.Load();
    ASSERT_TRUE(load.problems.empty());
    std::vector<std::string> order;
    // Compiles the three devices, passing a count of 2, with a callback for each finished device.
    // Results are keyed by name below, so the test depends on the order of neither list.
    const auto compiled = Compile_Fleet(load.fleet, {0, 1, 2}, English(), 2,
                                        [&](const Device_Compile& d) { order.push_back(d.device); });
    ASSERT_EQ(compiled.size(), 3u);
    EXPECT_EQ(order.size(), 3u);
    std::map<std::string, Device_Compile> by_name;
    for (const auto& d : compiled) by_name[d.device] = d;
    EXPECT_TRUE(by_name["L1"].ok);
    EXPECT_TRUE(by_name["L3"].ok);
    EXPECT_FALSE(by_name["L2"].ok);
    EXPECT_NE(by_name["L2"].message.find("QoS"), std::string::npos) << by_name["L2"].message;
    // The line the command and the window log for each device.
    EXPECT_EQ(Fleet_Compile_Text(by_name["L1"], English()), "compiled into " + by_name["L1"].folder);
    EXPECT_EQ(Fleet_Compile_Text(by_name["L2"], English()), "not compiled: " + by_name["L2"].message);
    EXPECT_EQ(test::Read_Text(old_l2 / "keep"), "previous compile");
    // No ".L2.new" folder is left behind by the failed device.
    EXPECT_FALSE(std::filesystem::exists(folder.project.dir / "fleet" / ".L2.new"));
    EXPECT_TRUE(std::filesystem::exists(folder.project.dir / "fleet" / "L1" / "bin" / "bank3.bin"));

    // A compile again replaces the files it makes and leaves the rest of the folder alone.
    test::Write_Text(folder.project.dir / "fleet" / "L1" / "notes", "x");
    test::Write_Text(folder.project.dir / "fleet" / "L1" / "bin" / "bank1.bin", "stale");
    EXPECT_TRUE(Compile_Fleet_Device(load.fleet, 0, English()).ok);
    EXPECT_EQ(test::Read_Text(folder.project.dir / "fleet" / "L1" / "notes"), "x");
    EXPECT_NE(test::Read_Text(folder.project.dir / "fleet" / "L1" / "bin" / "bank1.bin"), "stale");
    EXPECT_FALSE(std::filesystem::exists(folder.project.dir / "fleet" / ".L1.new"));

    // A stop lets the started devices end and starts no other.
    std::atomic<bool> stop{true};
    // With the stop set before the call, no device starts and the result is empty.
    EXPECT_TRUE(Compile_Fleet(load.fleet, {0, 1, 2}, English(), 1, {}, &stop).empty());
}

TEST(Fleet_Cli, Usage_And_Selection) {
    const Fleet_Folder folder(
        "Device,Address,Line,OPC_UA_Server_IP\nL1,127.0.9.1,A,127.0.9.9\nL2,127.0.9.2,B,127.0.9.8\n");
    // No subcommand, or an unknown one, is a usage error.
    EXPECT_EQ(test::Run_Cli({"fleet", folder.project.Path()}).exit_code, 2);
    EXPECT_EQ(test::Run_Cli({"fleet", folder.project.Path(), "launch"}).exit_code, 2);
    const test::Run_Result unknown =
        test::Run_Cli({"fleet", folder.project.Path(), "compile", "--devices", "L9"});
    EXPECT_EQ(unknown.exit_code, 2);
    // The unknown device name is named in the message.
    EXPECT_NE(unknown.err.find("Device L9: no device of this name in the fleet table"), std::string::npos);

    const test::Run_Result checked = test::Run_Cli({"fleet", folder.project.Path(), "check"});
    EXPECT_EQ(checked.exit_code, 0);
    EXPECT_EQ(checked.out, "2 devices: 2 passed, 0 failed\n");

    const test::Run_Result one =
        test::Run_Cli({"fleet", folder.project.Path(), "compile", "--devices", "L2"});
    // Only the device named by --devices is compiled; L1's folder is not made.
    EXPECT_EQ(one.exit_code, 0) << one.out;
    EXPECT_TRUE(std::filesystem::exists(folder.project.dir / "fleet" / "L2" / "bin" / "bank1.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder.project.dir / "fleet" / "L1"));

    const Fleet_Folder none("");
    // Without Fleet.csv, fleet check is a usage error.
    EXPECT_EQ(test::Run_Cli({"fleet", none.project.Path(), "check"}).exit_code, 2);
}

TEST(Fleet_Cli, Twin_Hands_Each_Device_Its_Own_Model) {
    const Fleet_Folder folder(
        "Device,Address,Line,OPC_UA_Server_IP\nL1,127.0.9.1,A,127.0.9.9\nL2,127.0.9.2,B,127.0.9.8\n"
        "L3,127.0.9.3,C,127.0.9.7\n");
    const std::string dir = folder.project.Path();
    // Each list is refused: twin with no broker option, a broker URL together with
    // --configured-broker, and --count or --same-client-id with --configured-broker.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"fleet", dir, "twin"},
          {"fleet", dir, "twin", "--broker", "mqtt://127.0.0.1:1", "--configured-broker"},
          {"fleet", dir, "twin", "--configured-broker", "--count", "2"},
          {"fleet", dir, "twin", "--configured-broker", "--same-client-id"}}) {
        const test::Run_Result refused = test::Run_Cli(wrong);
        EXPECT_EQ(refused.exit_code, 2) << refused.err;
    }
    // A stand-in for the twin's program: prints its arguments, each model as its client identifier.
    test::Temp_Dir twin;
    std::filesystem::create_directories(twin / "dist" / "src");
    // The script prints its arguments on one line. Each --model file is replaced by the client_id
    // of its mqtt section, and --pki is dropped along with its value.
    test::Write_Text(
        twin / "dist" / "src" / "main.js",
        "const fs = require('fs'); const a = process.argv.slice(2); const out = [];\n"
        "for (let i = 0; i < a.length; ++i) {\n"
        "  if (a[i] === '--model') out.push(JSON.parse(fs.readFileSync(a[++i], 'utf8')).mqtt.client_id);\n"
        "  else if (a[i] === '--pki') ++i; else out.push(a[i]);\n"
        "}\n"
        "console.log(out.join(' '));\n");
    // CFR117_TWIN_DIR points both runs at the script; it is unset after them.
    ASSERT_EQ(::setenv("CFR117_TWIN_DIR", twin.str().c_str(), 1), 0);
    const test::Run_Result run =
        test::Run_Cli({"fleet", dir, "twin", "--devices", "L3,L1", "--broker", "mqtt://127.0.0.1:1",
                       "--opcua-port", "48400", "--pki", (twin / "pki").string()});
    // The Fleet window's Run on Desk: every device, with the window's own arguments.
    std::vector<std::string> window_args = Fleet_Twin_Window_Arguments(dir, "mqtt://127.0.0.1:1", twin.str());
    EXPECT_EQ(std::vector<std::string>(window_args.begin(), window_args.begin() + 4),
              (std::vector<std::string>{"fleet", dir, "twin", "--json"}));
    const test::Run_Result from_window = test::Run_Cli(window_args);
    ::unsetenv("CFR117_TWIN_DIR");
    EXPECT_EQ(from_window.exit_code, 0) << from_window.err;
    // Each device's model carries its client identifier gw-<Line>.
    for (const char* client : {"gw-A", "gw-B", "gw-C"})
        EXPECT_NE(from_window.out.find(client), std::string::npos) << from_window.out;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The devices follow the --devices order: L3's model comes first, L1's last.
    EXPECT_NE(run.out.find("gw-C --broker mqtt://127.0.0.1:1 --opcua-port 48400"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(" gw-A\n"), std::string::npos) << run.out;
}

// ---------------------------------------------------------------- status and update

// A gateway per address: the silent ones never answer, the others at once.
class Host_Gateway : public Echo_Client {
public:
    // silent holds the addresses that never answer.
    Host_Gateway(test::Fake_Clock& clock_, std::set<std::string> silent_)
        : clock(clock_), silent(std::move(silent_)) {}
    // Keeps the host so that Receive answers for the one last sent to.
    std::string Send(const std::string& host, std::string_view) override {
        last = host;
        hosts.push_back(host);
        return {};
    }
    // A silent host uses up the whole wait on the fake clock and returns an Echo_Wait left as
    // built. Any other host replies at once with 1016 data bytes.
    Echo_Wait Receive(std::int64_t wait_us) override {
        Echo_Wait wait;
        if (silent.count(last)) {
            clock.now_us += wait_us;
        } else {
            wait.state = Echo_Wait::State::Reply;
            wait.data_bytes = 1016;
        }
        return wait;
    }
    // Every host sent to, in order, repeats included.
    std::vector<std::string> hosts;

private:
    test::Fake_Clock& clock;
    std::set<std::string> silent;
    std::string last;
};

constexpr const char* Three_Lines =
    "Device,Address,Line,OPC_UA_Server_IP\n"
    "L1,127.0.0.11,A,127.0.9.11\nL2,127.0.0.12,B,127.0.9.12\nL3,127.0.0.13,C,127.0.9.13\n";

// A program folder and the fake update ports on one fake clock.
struct Fleet_Update_Rig {
    // updater_runs_ms is how long the fake updater runs; the tests pass -1 for one that never
    // ends.
    explicit Fleet_Update_Rig(std::set<std::string> silent = {}, std::int64_t updater_runs_ms = 10)
        : gateway(clock, std::move(silent)), updater(clock, updater_runs_ms) {
        state.Program_Dir = program.str();
        // Derives the program folders from Program_Dir; the first update test finds the update job
        // file in this folder.
        Set_Program_Folders(state);
    }
    Fleet_Update_Ports Ports() { return {gateway, clock, updater, Program_Wait{}}; }
    test::Temp_Dir program;
    Shared_State state = English();
    // Declared before gateway and updater, which take it by reference in the constructor; members
    // are built in declaration order.
    test::Fake_Clock clock;
    Host_Gateway gateway;
    test::Fake_Starter updater;
};

// Reduces the events to "<device> started" and "<device> ok" or "not ok", the steps the update
// tests compare.
std::vector<std::string> Steps(const std::vector<Fleet_Event>& events) {
    std::vector<std::string> steps;
    for (const Fleet_Event& event : events) {
        if (event.step == Fleet_Step::Updater_Started) steps.push_back(event.device + " started");
        if (event.step == Fleet_Step::Updated) steps.push_back(event.device + (event.ok ? " ok" : " not ok"));
    }
    return steps;
}

TEST(Fleet_Update, A_Silent_Gateway_Is_Reported_And_The_Next_Device_Goes_On) {
    const Fleet_Folder folder(Three_Lines);
    // L2's address never answers; the updaters of the others end after 10 ms of fake time.
    Fleet_Update_Rig rig({"127.0.0.12"});
    std::vector<Fleet_Event> events;
    Fleet_Job job(rig.state, folder.Load().fleet, {0, 1, 2},
                  [&](const Fleet_Event& e) { events.push_back(e); });
    const Fleet_Job_Result result = job.Update({Configuration_Only, true}, rig.Ports());
    // L2 does not answer, so its updater never starts and it is reported not ok; L1 and L3 go on
    // around it.
    EXPECT_EQ(Steps(events),
              (std::vector<std::string>{"L1 started", "L1 ok", "L2 not ok", "L3 started", "L3 ok"}));
    ASSERT_EQ(result.updates.size(), 3u);
    EXPECT_EQ(result.updates[1].outcome, Update_Outcome::Device_Not_Found);
    EXPECT_EQ(result.not_done, std::vector<std::string>{"L2"});
    EXPECT_EQ(result.lines.back(), "3 devices: 2 updated, 1 not updated");
    EXPECT_EQ(events.back().overall, 100);
    // The job of the last device, and a completed record in the configuration for each update.
    EXPECT_NE(test::Read_Text(rig.program / "Ethernet_Update.xml").find("127.0.0.13"), std::string::npos);
    // Only the two devices whose updater ran have records, in update order.
    const auto records = Read_Deployments(folder.project.Path());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].address, "127.0.0.11");
    EXPECT_EQ(records[1].address, "127.0.0.13");
    EXPECT_EQ(records[1].option_index, Configuration_Only);
    for (const auto& record : records) EXPECT_EQ(Deployment_Outcome_Text(record), "ended with exit code 0");
    EXPECT_EQ(result.updates[2].report.record_folder, records[1].folder);

    // The status reads the records: what changed since, per device.
    const auto status = Fleet_Status(folder.Load().fleet, {0, 1, 2});
    EXPECT_TRUE(status[0].updated);
    EXPECT_TRUE(status[0].last_ok);
    EXPECT_EQ(status[0].changes, 0);
    EXPECT_FALSE(status[1].updated);
    test::Write_Text(folder.project.dir / Fleet_File_Name,
                     "Device,Address,Line,OPC_UA_Server_IP\nL1,127.0.0.11,Z,127.0.9.11\n");
    EXPECT_GT(Fleet_Status(folder.Load().fleet, {0})[0].changes, 0);
}

TEST(Fleet_Update, An_Updater_Still_Running_At_The_Limit_Stops_The_Fleet) {
    const Fleet_Folder folder(Three_Lines);
    Fleet_Update_Rig rig({}, -1); // never ends
    std::vector<Fleet_Event> events;
    Fleet_Job job(rig.state, folder.Load().fleet, {0, 1, 2},
                  [&](const Fleet_Event& e) { events.push_back(e); });
    const Fleet_Job_Result result = job.Update({}, rig.Ports());
    // The next device's job would replace the job file of the updater that still runs.
    EXPECT_EQ(rig.updater.started.size(), 1u);
    EXPECT_EQ(rig.updater.left_running.size(), 1u);
    EXPECT_EQ(Steps(events), (std::vector<std::string>{"L1 started", "L1 not ok"}));
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.still_running, "L1");
    // L1 counts as not done too, since its updater never ended.
    EXPECT_EQ(result.not_done, (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(result.lines, (std::vector<std::string>{
                                "stopped: the updater of L1 still runs after the wait limit; no other device "
                                "starts while it runs",
                                "3 devices: 0 updated, 3 not updated"}));
    // Progress stays below 100 because the job stopped.
    EXPECT_LT(events.back().overall, 100);
    const auto records = Read_Deployments(folder.project.Path());
    ASSERT_EQ(records.size(), 1u);
    // L1's record stays marked as still running.
    EXPECT_EQ(records[0].state, Deployment_State::Still_Running);
}

TEST(Fleet_Update, An_Updater_That_Fails_Is_Not_Updated_And_Counted_Apart) {
    const Fleet_Folder folder(Three_Lines);
    // L3 does not answer, and the updaters of L1 and L2 end with exit code 3.
    Fleet_Update_Rig rig({"127.0.0.13"});
    rig.updater.exit_code = 3;
    Fleet_Job job(rig.state, folder.Load().fleet, {0, 1, 2});
    const Fleet_Job_Result result = job.Update({}, rig.Ports());
    ASSERT_EQ(result.updates.size(), 3u);
    EXPECT_EQ(result.updates[0].outcome, Update_Outcome::Updater_Failed);
    EXPECT_FALSE(result.updates[0].ok());
    EXPECT_EQ(Fleet_Update_Text(result.updates[0], rig.state),
              "not updated: the updater ended with exit code 3");
    // The two failed updaters are counted apart from L3, which did not answer.
    EXPECT_EQ(result.updater_failed, 2u);
    EXPECT_EQ(result.lines.back(), "3 devices: 0 updated, 2 updater failed, 1 not updated");
    const auto records = Read_Deployments(folder.project.Path());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Deployment_Outcome_Text(records[0]), "ended with exit code 3");
    // L1's last record ended with an error, so its status is not ok.
    EXPECT_FALSE(Fleet_Status(folder.Load().fleet, {0})[0].last_ok);
}

TEST(Fleet_Update, A_Stop_Request_Ends_The_Wait_For_The_Updater) {
    const Fleet_Folder folder(Three_Lines);
    Fleet_Update_Rig rig({}, -1);
    const std::int64_t start_us = rig.clock.now_us;
    // The pointer exists before the job does, so the callback can reach the job and ask it to stop
    // as soon as the updater starts.
    std::unique_ptr<Fleet_Job> job;
    job = std::make_unique<Fleet_Job>(rig.state, folder.Load().fleet, std::vector<std::size_t>{0, 1, 2},
                                      [&](const Fleet_Event& e) {
                                          if (e.step == Fleet_Step::Updater_Started) job->Request_Stop();
                                      });
    const Fleet_Job_Result result = job->Update({}, rig.Ports());
    // Ended at the next step of the wait, long before its limit; the updater goes on.
    EXPECT_LT(rig.clock.now_us - start_us, std::int64_t{1'000'000});
    EXPECT_EQ(rig.updater.left_running.size(), 1u);
    ASSERT_EQ(result.updates.size(), 1u);
    // Only the first device was tried; its outcome is the stopped wait.
    EXPECT_EQ(result.updates[0].outcome, Update_Outcome::Wait_Stopped);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.lines.front(), "stopped: the devices after this one are not updated");
    const auto records = Read_Deployments(folder.project.Path());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, Deployment_State::Wait_Stopped);
}

// A starter whose Start throws, as a port may.
class Throwing_Starter : public test::Fake_Starter {
public:
    using Fake_Starter::Fake_Starter;
    // Throws on every start, so each device's update fails at its updater's start.
    Started Start(const std::string&, const std::vector<std::string>&) override {
        throw std::runtime_error("the starter broke");
    }
};

TEST(Fleet_Update, An_Exception_Is_The_Failure_Of_Its_Device_Or_Of_Its_Job) {
    const Fleet_Folder folder(Three_Lines);
    {
        // In a device's update: that device's message; the others go on.
        Fleet_Update_Rig rig;
        Throwing_Starter broken(rig.clock, 10);
        Fleet_Job job(rig.state, folder.Load().fleet, {0, 1});
        // The throwing starter takes the rig's updater's place, on the same clock.
        const Fleet_Job_Result result =
            job.Update({}, Fleet_Update_Ports{rig.gateway, rig.clock, broken, Program_Wait{}});
        ASSERT_EQ(result.updates.size(), 2u);
        EXPECT_EQ(Fleet_Update_Text(result.updates[1], rig.state), "not updated: the starter broke");
        // Both devices failed, so both count as not done.
        EXPECT_EQ(result.not_done, (std::vector<std::string>{"L1", "L2"}));
    }
    {
        // Anywhere else in the job: the job's failure, every device not done named.
        Fleet_Update_Rig rig;
        Fleet_Job job(rig.state, folder.Load().fleet, {0, 1, 2}, [](const Fleet_Event& e) {
            // A throw from the callback is no device's failure: the job ends with it as the job's
            // failure.
            if (e.step == Fleet_Step::Compiled) throw std::runtime_error("the window went away");
        });
        const Fleet_Job_Result result = job.Compile(2);
        EXPECT_EQ(result.failure, "the window went away");
        EXPECT_EQ(result.lines.back(), "the job failed: the window went away");
        EXPECT_EQ(result.not_done.size(), 3u);
    }
    {
        // A deployments folder that cannot be looked into (a link to itself): a message, no crash.
        Fleet_Update_Rig rig;
        // The link target is relative, so "deployments" points at itself and cannot be opened as a
        // folder.
        std::filesystem::create_directory_symlink("deployments", folder.project.dir / "deployments");
        Fleet_Job job(rig.state, folder.Load().fleet, {0});
        const Fleet_Job_Result result = job.Update({}, rig.Ports());
        ASSERT_EQ(result.updates.size(), 1u);
        EXPECT_NE(result.updates[0].message.find("deployments"), std::string::npos)
            << result.updates[0].message;
        EXPECT_TRUE(result.updates[0].report.record_folder.empty());
        // Removes the link so the project folder holds no deployments entry afterwards.
        std::filesystem::remove(folder.project.dir / "deployments");
    }
}

TEST(Fleet_Update, A_Device_Not_In_The_Saved_Table_Gets_No_Record) {
    const Fleet_Folder folder(Three_Lines);
    Fleet_Update_Rig rig;
    // Loaded while Fleet.csv still lists three devices.
    Fleet fleet = folder.Load().fleet;
    // The sheet as typed in the window, not saved: L3 has another address.
    test::Write_Text(folder.project.dir / Fleet_File_Name,
                     "Device,Address,Line,OPC_UA_Server_IP\nL1,127.0.0.11,A,127.0.9.11\n");
    // The saved file now lists only L1. L2 is not updated and gets no record, and L1's update
    // makes the one record.
    Fleet_Job job(rig.state, fleet, {0, 1});
    const Fleet_Job_Result result = job.Update({}, rig.Ports());
    EXPECT_EQ(result.not_done, std::vector<std::string>{"L2"});
    EXPECT_EQ(Fleet_Update_Text(result.updates[1], rig.state),
              "not updated: not in the saved Fleet.csv: save the sheet, then update");
    EXPECT_EQ(Read_Deployments(folder.project.Path()).size(), 1u);
}

TEST(Fleet_Job, Compiled_Devices_Are_Told_In_Table_Order) {
    std::string csv = "Device,Address,Line,OPC_UA_Server_IP\n";
    // Eight devices, each with its own address, Line value and OPC UA server address.
    for (int i = 1; i <= 8; ++i)
        csv += "D" + std::to_string(i) + ",127.0.0." + std::to_string(20 + i) + ",L" + std::to_string(i) +
               ",127.0.9." + std::to_string(20 + i) + "\n";
    const Fleet_Folder folder(csv);
    Fleet_Update_Rig rig;
    std::vector<std::string> told;
    std::vector<int> overall;
    // The indices are given in reverse, and the devices are told in this list's order, D8 first.
    // Progress never goes down and ends at 100.
    Fleet_Job job(rig.state, folder.Load().fleet, {7, 6, 5, 4, 3, 2, 1, 0}, [&](const Fleet_Event& e) {
        if (e.step == Fleet_Step::Compiled) {
            told.push_back(e.device);
            overall.push_back(e.overall);
        }
    });
    const Fleet_Job_Result result = job.Compile(4);
    EXPECT_EQ(told, (std::vector<std::string>{"D8", "D7", "D6", "D5", "D4", "D3", "D2", "D1"}));
    EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end()));
    EXPECT_EQ(overall.back(), 100);
    EXPECT_EQ(result.lines.back(), "8 devices: 8 passed, 0 failed");
}

TEST(Fleet_Update, Ctrl_C_Typed_To_The_Fleet_Does_Not_Reach_The_Updater) {
    // The fleet's updater runs in a process group of its own; the dialog's keeps the old way.
    for (const bool own : {true, false}) {
        // own asks for a process group of the updater's own; the child then leads its group, so
        // getpgid returns its own id.
        Posix_Program_Starter starter(own);
        const auto started = starter.Start("/bin/sleep", {"30"});
        ASSERT_TRUE(started.ok) << started.error;
        const auto pid = static_cast<pid_t>(started.id);
        EXPECT_EQ(::getpgid(pid) == pid, own);
        ::kill(pid, SIGKILL);
        while (!starter.Has_Ended(started.id)) ::usleep(1000);
    }
}

// A fleet update through the command line, with a fake updater script and three loopback devices.
TEST(Fleet_Cli, Update_And_Status_Of_Three_Loopback_Devices_With_A_Fake_Updater) {
    const Fleet_Folder folder(Three_Lines);
    test::Temp_Dir program;
    // The fake updater keeps each job it was given.
    test::Write_Text(
        program / "Ethernet_Update.exe",
        "#!/bin/sh\ncat \"$(dirname \"$0\")/Ethernet_Update.xml\" >> \"$(dirname \"$0\")/jobs.log\"\n");
    // The fake updater script appends each job file it is given to jobs.log beside it; it is made
    // executable here.
    ASSERT_EQ(::chmod((program / "Ethernet_Update.exe").c_str(), 0755), 0);
    const test::Run_Result updated = test::Run_Cli(
        {"fleet", folder.project.Path(), "update", "--program-dir", program.str(), "--option", "2"});
    EXPECT_EQ(updated.exit_code, 0) << updated.out << updated.err;
    for (const char* line :
         {"L1 127.0.0.11: answered, updater started\n", "L2 127.0.0.12: updated: the updater ended after ",
          "3 devices: 3 updated, 0 not updated\n"})
        EXPECT_NE(updated.out.find(line), std::string::npos) << line << "\n" << updated.out;
    const std::string jobs = test::Read_Text(program / "jobs.log");
    // Each device's address turns up in a job, so each device got a job of its own.
    for (const char* address : {"127.0.0.11", "127.0.0.12", "127.0.0.13"})
        EXPECT_NE(jobs.find(address), std::string::npos) << jobs;
    EXPECT_EQ(Read_Deployments(folder.project.Path()).size(), 3u);

    for (const auto& record : Read_Deployments(folder.project.Path()))
        EXPECT_EQ(Deployment_Outcome_Text(record), "ended with exit code 0");

    // --ping: the loopback devices answer, and nothing has changed since their update.
    const test::Run_Result status = test::Run_Cli({"fleet", folder.project.Path(), "status", "--ping"});
    EXPECT_EQ(status.exit_code, 0) << status.err;
    EXPECT_NE(status.out.find("L3 127.0.0.13: last update "), std::string::npos) << status.out;
    EXPECT_NE(status.out.find(", 0 changes since; answers\n"), std::string::npos) << status.out;

    // --option 7 is refused as a usage error.
    EXPECT_EQ(test::Run_Cli({"fleet", folder.project.Path(), "update", "--option", "7"}).exit_code, 2);
}

TEST(Fleet_Cli, An_Updater_That_Fails_Makes_The_Command_Fail) {
    const Fleet_Folder folder(Three_Lines);
    test::Temp_Dir program;
    test::Write_Text(program / "Ethernet_Update.exe", "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(::chmod((program / "Ethernet_Update.exe").c_str(), 0755), 0);
    const test::Run_Result updated = test::Run_Cli({"fleet", folder.project.Path(), "update", "--program-dir",
                                                    program.str(), "--devices", "L1", "--json"});
    // One failed updater makes the command exit 1.
    EXPECT_EQ(updated.exit_code, 1) << updated.out << updated.err;
    // Parts of the JSON report: the failed update, its exit code and message, and the count of
    // failed updaters.
    for (const char* part : {"\"updated\":false,\"seconds\":", "\"exit_code\":3,",
                             "\"text\":\"not updated: the updater ended with exit code 3\"",
                             "\"updater_failed\":1,\"stopped\":false,\"not_updated\":[\"L1\"]"})
        EXPECT_NE(updated.out.find(part), std::string::npos) << part << "\n" << updated.out;
    const test::Run_Result status = test::Run_Cli({"fleet", folder.project.Path(), "status"});
    // The status gives the outcome of each device's last record.
    EXPECT_NE(status.out.find("(ended with exit code 3)"), std::string::npos) << status.out;
}

TEST(Fleet_Cli, Status_Ping_Fails_When_A_Device_Does_Not_Answer) {
    // A network namespace of the test's own with its loopback down: nothing there answers, and
    // nothing leaves this machine.
    if (std::system("unshare -rn true 2>/dev/null") != 0) GTEST_SKIP() << "no network namespace here";
    const Fleet_Folder folder(Three_Lines);
    // unshare -rn runs the command in new user and network namespaces where the loopback is down,
    // so no device answers the ping.
    const test::Run_Result status = test::Run_Program(
        "/usr/bin/unshare", {"-rn", CFR117_CLI_PATH, "fleet", folder.project.Path(), "status", "--ping"});
    // A device that does not answer makes status --ping exit 1.
    EXPECT_EQ(status.exit_code, 1) << status.out << status.err;
    EXPECT_NE(status.out.find("L2 127.0.0.12: never updated from this configuration; does not answer\n"),
              std::string::npos)
        << status.out;
}

// Waits up to 20 s for `done`.
template <typename Done> bool Wait_For(Done done) {
    // Polls every 10 ms, at most 2000 times, then checks once more so the last look decides.
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// A command ended by a signal while its updater runs must still complete the device's record and
// its report.
TEST(Fleet_Cli, A_Command_Ended_While_The_Updater_Runs_Completes_Its_Record) {
    // SIGTERM and SIGHUP must each end the command the same way.
    for (const int signal : {SIGTERM, SIGHUP}) {
        const Fleet_Folder folder(Three_Lines);
        test::Temp_Dir program;
        // The updater tells its process id and runs on; the test ends it.
        test::Write_Text(program / "Ethernet_Update.exe",
                         "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/updater.pid\"\nexec sleep 60\n");
        // The script writes its own process id and then execs sleep, so that id stays the running
        // updater's.
        ASSERT_EQ(::chmod((program / "Ethernet_Update.exe").c_str(), 0755), 0);
        const std::string out_path = (program / "out").string();
        // The command is spawned directly rather than through Run_Cli, so the test has its process
        // id to signal while it runs.
        std::vector<std::string> words = {CFR117_CLI_PATH, "fleet",         folder.project.Path(),
                                          "update",        "--program-dir", program.str(),
                                          "--json"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output goes to out_path, where the JSON report is read after the command ends.
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t command = 0;
        ASSERT_EQ(posix_spawn(&command, words[0].c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // Handed over: the record is there, marked so, while the updater runs.
        const auto pid_file = program / "updater.pid";
        // Waits until the updater has started and written its id.
        ASSERT_TRUE(Wait_For([&] { return !test::Read_Text(pid_file).empty(); }));
        std::vector<Deployment_Record> records;
        ASSERT_TRUE(Wait_For([&] { return !(records = Read_Deployments(folder.project.Path())).empty(); }));
        // While the updater runs, the record is marked as handed over.
        EXPECT_EQ(records[0].state, Deployment_State::Handed_Over);

        ::kill(command, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(command, &status, 0), command);
        // The command handles the signal and exits with status 1 instead of dying from it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        records = Read_Deployments(folder.project.Path());
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(Deployment_Outcome_Text(records[0]), "the command ended while the updater ran");
        const std::string out = test::Read_Text(out_path);
        // The JSON report, written on the way out, lists all three devices as not updated.
        EXPECT_NE(out.find("\"stopped\":true,\"not_updated\":[\"L1\",\"L2\",\"L3\"]"), std::string::npos)
            << out;
        // The updater went on by itself.
        const pid_t updater = std::stoi(test::Read_Text(pid_file));
        // Signal 0 only checks that the updater process still exists; the test then kills it.
        EXPECT_EQ(::kill(updater, 0), 0);
        ::kill(updater, SIGKILL);
    }
}

} // namespace
} // namespace cfr
