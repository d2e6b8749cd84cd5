// A fleet gives every gateway exactly its own configuration: one address or name is one gateway
// whatever its spelling, a value reaches the gateway as typed, a device name works on every disk,
// and a check that passes means the compile passes.

#include "core/fleet/fleet.h"
#include "core/fleet/fleet_compile.h"
#include "core/fleet/fleet_keys.h"
#include "core/fleet/placeholders.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"
#include "core/update/deployments.h"
#include "image_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace cfr {
namespace {

using test::Attributes;

// Tests the fleet feature: turning a table of devices into checked, per-device compiled projects.
// Par_Gen_Template and MQTT_Template build templates whose values hold {{Device}} and {{Line}}
// placeholders. Fleet_Files writes a fleet table into a fresh project, and its Check runs load
// then check in process and returns the English problem texts. Other tests drive the command line
// through test::Run_Cli and then inspect the fleet/<device> folders it writes. The rest call
// placeholder substitution, deployment records and the name and address keys directly.
Shared_State English() {
    Shared_State state;
    Fill_Default_Texts(state);
    return state;
}

// Builds a ParGen.xml whose device name is {{Device}} and whose client ID is gw-{{Line}}, so every
// table used with it needs Device and Line columns.
std::string Par_Gen_Template(const Attributes& extra = {}) {
    Attributes elements = {{"Eth_Conn_Device_Name", "{{Device}}"},
                           {"MQTT_Client_ID", "gw-{{Line}}"},
                           {"MQTT_Server_URL", "broker.plant"},
                           {"NTP_Poll_Time", "0"}};
    // Extra elements go after the four base ones, so they keep their given order at the end of the
    // file.
    elements.insert(elements.end(), extra.begin(), extra.end());
    return test::Par_Gen(elements);
}

// Builds one publish row and one subscribe row, both using {{Line}}. Any publish attributes are
// merged into the publish row by test::With, so a test can make a field depend on a column, e.g.
// QoS set to {{QoS}}.
std::string MQTT_Template(const Attributes& publish = {}) {
    return test::MQTT_Set_Topic({test::Publish_Row(test::With(
                                    {{"Topic", "plant/{{Line}}/count"}, {"Mnemonic", "{{Line}}"}}, publish))},
                                {test::Subscribe_Row({{"Topic", "plant/{{Line}}/cmd"}})});
}

// Wraps a test project whose directory also holds the fleet table under Fleet_File_Name.
struct Fleet_Files {
    // The project member is built from files before the body runs, so its directory already exists
    // when the table is written into it.
    explicit Fleet_Files(const std::string& csv, const test::Project_Files& files) : project(files) {
        test::Write_Text(project.dir / Fleet_File_Name, csv);
    }
    // The problems of loading the table, else those of its check.
    std::vector<std::string> Check() const {
        const Shared_State state = English();
        const Fleet_Load load = Load_Fleet(project.Path(), state);
        std::vector<std::string> texts;
        // Load problems take precedence: the check only runs on a table that loaded without any,
        // so a test sees one stage's messages, never both.
        const auto problems =
            load.problems.empty() ? Check_Fleet(load.fleet, state, 2).problems : load.problems;
        // Each problem is rendered with the same English state, which is what the expected strings
        // are written against.
        for (const Fleet_Problem& problem : problems) texts.push_back(Fleet_Problem_Text(problem, state));
        return texts;
    }
    test::Image_Project project;
};

// The shared message for every refused device address. Cases compare it as a prefix of the full
// text.
const std::string Not_An_Address =
    "not a device address: four numbers 0 to 255 without leading zeros, signs or blanks, not 0.x.x.x, "
    "multicast or broadcast";

// Each case a small table over the same template; `problems` are the messages expected, each found
// as the start of one message (so the compiler's own wording may follow).
TEST(Fleet_Values, Hostile_Tables_Are_Refused_With_Their_Place) {
    const std::string head = "Device,Address,Line,OPC_UA_Server_IP";
    // A clean two-device body, used where the fault lies in the template rather than in the table.
    const std::string two = "L1,127.0.9.1,A,10.1.0.21\nL2,127.0.9.2,B,10.1.0.22\n";
    // par_gen adds elements to the ParGen template, and publish adds attributes to the publish
    // row, so a case can put a placeholder where the base template has none.
    struct Case {
        std::string name;
        std::string csv;
        std::vector<std::string> problems;
        Attributes par_gen = {};
        Attributes publish = {};
    } cases[] = {
        {"one gateway, two spellings",
         head + "\nL1,127.0.0.11,A,10.1.0.21\nL2,127.0.0.011,B,10.1.0.22\n",
         {"Line 3, column Address: " + Not_An_Address}},
        {"addresses the update refuses",
         head + "\nL1,0.0.0.0,A,10.1.0.1\nL2,255.255.255.255,B,10.1.0.2\nL3,127.0.0.+13,C,10.1.0.3\n"
                "L4,127.0.0. 12,D,10.1.0.4\nL5,224.0.0.1,E,10.1.0.5\nL6,-1.0.0.1,F,10.1.0.6\n",
         {"Line 2, column Address: " + Not_An_Address, "Line 3, column Address: " + Not_An_Address,
          "Line 4, column Address: " + Not_An_Address, "Line 5, column Address: " + Not_An_Address,
          "Line 6, column Address: " + Not_An_Address, "Line 7, column Address: " + Not_An_Address}},
        {"one OPC UA server, two spellings",
         head + "\nL1,127.0.9.1,A,10.1.0.21\nL2,127.0.9.2,B,10.1.0.021\n",
         {"Device L2: the same OPC UA server address as device L1"}},
        {"the same static address is no fault when DHCP gives the address",
         "Device,Address,Line\nL1,127.0.9.1,A\nL2,127.0.9.2,B\n",
         {},
         {{"Eth_Conn_DHCP_Cable", "1"}}},
        {"names that differ in case beyond ASCII",
         head + "\nLinie-Ä,127.0.9.1,A,10.1.0.1\nLinie-ä,127.0.9.2,B,10.1.0.2\nΣΟΦΊΑ,127.0.9.3,C,10.1.0.3\n"
                "σοφία,127.0.9.4,D,10.1.0.4\nЖУК,127.0.9.5,E,10.1.0.5\nжук,127.0.9.6,F,10.1.0.6\n",
         {"Line 3, column Device: the same device name as line 2",
          "Line 5, column Device: the same device name as line 4",
          "Line 7, column Device: the same device name as line 6"}},
        {"names Windows takes for devices or shortens",
         head + "\nCON,127.0.9.1,A,10.1.0.1\nlpt9.txt,127.0.9.2,B,10.1.0.2\nLine1.,127.0.9.3,C,10.1.0.3\n"
                "COM0,127.0.9.4,D,10.1.0.4\nCONSOLE,127.0.9.5,E,10.1.0.5\n",
         {"Line 2, column Device: the name is reserved on Windows",
          "Line 3, column Device: the name is reserved on Windows",
          "Line 4, column Device: the name ends with a dot"}},
        {"a name with no room for the temporary folder",
         head + "\n" + std::string(251, 'n') + ",127.0.9.1,A,10.1.0.1\n" + std::string(250, 'm') +
             ",127.0.9.2,B,10.1.0.2\n",
         {"Line 2, column Device: the name is too long for a folder name: at most 250 bytes"}},
        {"two columns that set one octet",
         head + ",OPC_UA_Server_IP4\nL1,127.0.9.1,A,10.1.0.1,7\n",
         {"Line 1, column OPC_UA_Server_IP4: the column sets the same parameter as column OPC_UA_Server_IP"}},
        {"an octet out of range and one that is no number",
         "Device,Address,Line,OPC_UA_Server_IP4,OPC_UA_Server_IP3\nL1,127.0.9.1,A,256,x\n",
         {"Line 2, column OPC_UA_Server_IP4: out of range 0..255",
          "Line 2, column OPC_UA_Server_IP3: not a whole number",
          "Device L1: ParGen.xml: Error OPC UA Server!! IP Address 3 must be between 0 and 255"}},
        {"numbers the bank would cut",
         head + ",MQTT_Server_Port\nL1,127.0.9.1,A,10.1.0.1,70000\n",
         {"Device L1: ParGen.xml: MQTT Server Port 70000 does not fit the gateway's field (0 to 65535): the "
          "bank would hold 4464"}},
        {"a keep-alive the bank would cut",
         head + ",MQTT_Keep_Alive\nL1,127.0.9.1,A,10.1.0.1,65536\n",
         {"Device L1: ParGen.xml: MQTT Keep Alive 65536 does not fit the gateway's field (0 to 65535): the "
          "bank would hold 0"}},
        // The subscribe topic plant/#/cmd of the same row may hold a wildcard.
        {"a wildcard in a topic to publish to",
         head + "\nL1,127.0.9.1,#,10.1.0.1\nL2,127.0.9.2,+,10.1.0.2\n",
         {"Device L1: MQTT_Set_Topic.xml: publish rule 1: the topic plant/#/count holds a wildcard (# or +)",
          "Device L2: MQTT_Set_Topic.xml: publish rule 1: the topic plant/+/count holds a wildcard (# or "
          "+)"}},
        {"an empty QoS passes the editor's check but not the compile",
         head + ",QoS\nL1,127.0.9.1,A,10.1.0.1,\n",
         {"Device L1: not compiled: "},
         {},
         {{"QoS", "{{QoS}}"}}},
        {"a control character",
         head + "\nL1,127.0.9.1,A\x01,10.1.0.1\n",
         {"Line 2, column Line: a control character (U+0001) at character 2"}},
        {"an unknown placeholder in a parameter cell",
         head + ",MQTT_Username\nL1,127.0.9.1,A,10.1.0.1,u-{{Lien}}\n",
         {"Line 2, column MQTT_Username: {{Lien}} is not replaced"}},
        {"a placeholder in a placeholder cell",
         head + "\nL1,127.0.9.1,{{Device}},10.1.0.1\n",
         {"Line 2, column Line: {{Device}} is not replaced"}},
        {"braces in the template that are no placeholder",
         head + "\n" + two,
         {"{{ Line }} in ParGen.xml, line 1, is not a placeholder {{Name}}",
          "{{" + std::string(65, 'x') + "}} in ParGen.xml, line 3, is not a placeholder {{Name}}"},
         {{"MQTT_Username", "{{ Line }}"}, {"MQTT_Will_Message", "\n\n{{" + std::string(65, 'x') + "}}"}}},
        {"a placeholder without a column names its line",
         "Device,Address,OPC_UA_Server_IP\nL1,127.0.9.1,10.1.0.1\n",
         {"the placeholder {{Line}} in ParGen.xml, line 1, has no column in the fleet table",
          "the placeholder {{Line}} in MQTT_Set_Topic.xml, line 1, has no column in the fleet table"}},
    };
    // Each case gets its own project, so files and problems from one case never reach the next.
    for (const Case& c : cases) {
        // Every case shares one OPC UA server with a single read-only UInt16 variable and the MQTT
        // template, so only the table and the extras differ between cases.
        const Fleet_Files files(c.csv, {Par_Gen_Template(c.par_gen),
                                        test::OPC_UA_Server({{{"Name", "Count"},
                                                              {"Type", "UInt16"},
                                                              {"Length", "2"},
                                                              {"Position", "0"},
                                                              {"Access", "R"}}}),
                                        MQTT_Template(c.publish)});
        const std::vector<std::string> found = files.Check();
        // On a count mismatch the found list is printed and the message comparison is skipped,
        // because messages matched by index would no longer line up.
        EXPECT_EQ(found.size(), c.problems.size()) << c.name << ":\n" << testing::PrintToString(found);
        if (found.size() != c.problems.size()) continue;
        // Only the expected length is compared, so an expected "Device L1: not compiled: " matches
        // whatever compiler text follows it.
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i].substr(0, c.problems[i].size()), c.problems[i]) << c.name;
    }
}

// A template placeholder with no column fails every device, and the tally counts both. A --devices
// name typed in another case selects the table's device.
TEST(Fleet_Values, The_Tally_Counts_A_Fault_Of_Every_Device_And_Devices_Match_Without_Case) {
    const Fleet_Files files(
        "Device,Address,Line,MQTT_Username,OPC_UA_Server_IP\n"
        "L1,127.0.9.1,A,u,10.1.0.1\nL2,127.0.9.2,B,u,10.1.0.2\n",
        {Par_Gen_Template({{"MQTT_Password", "{{Secret}}"}}), std::nullopt, std::nullopt});
    const test::Run_Result checked = test::Run_Cli({"fleet", files.project.Path(), "check"});
    // Exit code 1 signals that at least one device failed the check.
    EXPECT_EQ(checked.exit_code, 1);
    EXPECT_EQ(checked.out,
              "the placeholder {{Secret}} in ParGen.xml, line 1, has no column in the fleet table\n"
              "2 devices: 0 passed, 2 failed\n");

    const Fleet_Files good("Device,Address,Line,OPC_UA_Server_IP\nLinie-Ä,127.0.9.1,A,10.1.0.1\n",
                           {Par_Gen_Template(), std::nullopt, std::nullopt});
    const test::Run_Result one =
        test::Run_Cli({"fleet", good.project.Path(), "compile", "--devices", "linie-ä"});
    EXPECT_EQ(one.exit_code, 0) << one.out << one.err;
    // The output folder keeps the spelling from the table, not the one given on the command line.
    EXPECT_TRUE(std::filesystem::exists(good.project.dir / "fleet" / "Linie-Ä" / "bin" / "bank1.bin"));
}

// `fleet check` gives each device the verdict `fleet compile` gives it.
TEST(Fleet_Values, Check_And_Compile_Agree_On_Each_Device) {
    // L2 leaves QoS empty while the publish row takes QoS from {{QoS}}, so only L2 fails to
    // compile.
    const Fleet_Files files("Device,Address,Line,QoS,OPC_UA_Server_IP\n"
                            "L1,127.0.9.1,A,0,10.1.0.1\nL2,127.0.9.2,B,,10.1.0.2\n",
                            {Par_Gen_Template(), std::nullopt, MQTT_Template({{"QoS", "{{QoS}}"}})});
    const test::Run_Result checked = test::Run_Cli({"fleet", files.project.Path(), "check"});
    EXPECT_EQ(checked.exit_code, 1);
    // rfind with position 0 tests that the output starts with L2's failure line.
    EXPECT_EQ(checked.out.rfind("Device L2: not compiled: ", 0), 0u) << checked.out;
    EXPECT_NE(checked.out.find("\n2 devices: 1 passed, 1 failed\n"), std::string::npos) << checked.out;

    const test::Run_Result compiled = test::Run_Cli({"fleet", files.project.Path(), "compile"});
    EXPECT_EQ(compiled.exit_code, 1);
    EXPECT_NE(compiled.out.find("L2: not compiled: "), std::string::npos) << compiled.out;
    EXPECT_NE(compiled.out.find("\n2 devices: 1 passed, 1 failed\n"), std::string::npos) << compiled.out;
    // L1 compiled fully even though L2 failed in the same run.
    EXPECT_TRUE(std::filesystem::exists(files.project.dir / "fleet" / "L1" / "bin" / "bank3.bin"));
    // A device that fails the compile leaves no folder at all.
    EXPECT_FALSE(std::filesystem::exists(files.project.dir / "fleet" / "L2"));
}

// Runs the single-project check, not the fleet, and expects each line in its output.
TEST(Fleet_Values, Single_Check_Reports_What_The_Bank_Cannot_Hold) {
    struct Case {
        Attributes par_gen;
        std::optional<std::string> mqtt;
        // The bank values follow from keeping the low 16 bits: 70000 = 65536 + 4464 gives 4464, -1
        // gives 65535, and 65536 gives 0.
        std::string line; // what `check` says
    } cases[] = {
        {{{"MQTT_Server_Port", "70000"}},
         std::nullopt,
         "ParGen.xml: MQTT Server Port 70000 does not fit the gateway's field (0 to 65535): the bank would "
         "hold "
         "4464\n"},
        {{{"MQTT_Server_Port", "-1"}},
         std::nullopt,
         "ParGen.xml: MQTT Server Port -1 does not fit the gateway's field (0 to 65535): the bank would hold "
         "65535\n"},
        {{{"MQTT_WillFlag", "1"}, {"MQTT_Will_Topic_Name", "a/#"}},
         std::nullopt,
         "ParGen.xml: Will Topic: the topic a/# holds a wildcard (# or +): a broker disconnects a client "
         "that "
         "publishes there\n"},
        {{{"MQTT_WillFlag", "0"}, {"MQTT_Will_Topic_Name", "a/#"}, {"MQTT_Server_Port", "65535"}},
         test::MQTT_Set_Topic({test::Publish_Row({{"Topic", "x"}}), test::Publish_Row({{"Topic", "a/+/b"}})},
                              {test::Subscribe_Row({{"Topic", "a/#"}})}),
         "MQTT_Set_Topic.xml: publish rule 2: the topic a/+/b holds a wildcard (# or +): a broker "
         "disconnects a "
         "client that publishes there\n"},
    };
    for (const Case& c : cases) {
        // NTP_Poll_Time 0 is present in every case, and the case's own elements follow it.
        Attributes elements = {{"NTP_Poll_Time", "0"}};
        elements.insert(elements.end(), c.par_gen.begin(), c.par_gen.end());
        // No OPC UA server file, and an MQTT file only where the case gives one.
        const test::Image_Project project({test::Par_Gen(elements), std::nullopt, c.mqtt});
        const test::Run_Result result = test::Run_Cli({"check", project.Path()});
        EXPECT_EQ(result.exit_code, 1) << c.line;
        // The expected line may appear anywhere in the output, among other lines.
        EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
    }
}

// What a placed value does to the file: the reader must get it exactly.
TEST(Fleet_Values, A_Placed_Value_Reaches_The_Reader_Unchanged) {
    // End holds "]]>", which cannot stay inside a CDATA section. Cr holds bare and paired carriage
    // returns. Plain needs no escaping.
    const std::map<std::string, std::string> cells = {{"End", "a]]>b"}, {"Cr", "k1\r\nk2\r"}, {"Plain", "p"}};
    // Unknown names return nullopt, and such placeholders stay in the output as typed, like
    // {{Nope}} below.
    const Placeholder_Values values = [&](std::string_view name) -> std::optional<std::string_view> {
        const auto found = cells.find(std::string(name));
        if (found == cells.end()) return std::nullopt;
        // The view points into the map's string, which lives for the whole test.
        return std::string_view(found->second);
    };
    struct Case {
        const char* xml;
        const char* expected;
    } cases[] = {
        {"<a><![CDATA[{{End}}]]></a>", "<a>a]]&gt;b</a>"},
        // The section's own bytes become text as the reader would have read them.
        {"<a><![CDATA[x<&\r\n{{Cr}}{{Nope}}]]></a>", "<a>x&lt;&amp;\nk1&#13;\nk2&#13;{{Nope}}</a>"},
        {"<a><![CDATA[{{Plain}}<]]></a>", "<a><![CDATA[p<]]></a>"},
        {"<a>{{Cr}}</a>", "<a>k1&#13;\nk2&#13;</a>"},
        {"<a t=\"{{Cr}}\"/>", "<a t=\"k1&#13;&#10;k2&#13;\"/>"},
    };
    // Where a value cannot stay in CDATA, the whole section becomes escaped text: the section's CR
    // LF becomes LF as a reader would normalize it, and the value's CRs become &#13;. Inside an
    // attribute, LF is also written as &#10;, so it is not read back as a space.
    for (const Case& c : cases) EXPECT_EQ(Substitute_Placeholders(c.xml, values), c.expected) << c.xml;

    // Each case sets the text of a direct child of the root named A to "n<\r", which is written as
    // n&lt;&#13;.
    struct Set_Case {
        const char* xml;
        const char* name;
        const char* expected;
    } sets[] = {
        {"<R>\r\n  <A x='>'>old<b/>text</A>\r\n  <C>&#13;\n</C></R>", "A",
         "<R>\r\n  <A x='>'>n&lt;&#13;</A>\r\n  <C>&#13;\n</C></R>"},
        {"<R><!--<A>--><A/><A>second</A></R>", "A", "<R><!--<A>--><A>n&lt;&#13;</A><A>second</A></R>"},
        {"<R><X><A>deep</A></X></R><!--v-->", "A", "<R><X><A>deep</A></X><A>n&lt;&#13;</A></R><!--v-->"},
        {"<R/>", "A", "<R><A>n&lt;&#13;</A></R>"},
    };
    // All bytes outside the set element, including CR LF and comments after the root, must come
    // out unchanged.
    for (const Set_Case& c : sets) EXPECT_EQ(Set_Root_Child_Text(c.xml, c.name, "n<\r"), c.expected) << c.xml;
}

// Escapes CR, &, < and > for element text and leaves LF as it is. A CR LF line end becomes
// "&#13;\n", which a reader turns back into CR LF.
std::string Escaped_Text(const std::string& value) {
    std::string out;
    for (const char c : value)
        out += c == '\r'  ? "&#13;"
               : c == '&' ? "&amp;"
               : c == '<' ? "&lt;"
               : c == '>' ? "&gt;"
                          : std::string(1, c);
    return out;
}

TEST(Fleet_Values, Banks_Equal_Those_Of_The_Same_Values_Typed_In) {
    // A certificate with CR LF line ends, written escaped in both ParGen files, must reach the
    // reader byte for byte.
    const std::string certificate = "-----BEGIN CERTIFICATE-----\r\nMIIB\r\n-----END CERTIFICATE-----\r\n";
    // Pw sits in a CDATA section and Kp in plain element text. MQTT_Username is fixed as "old" and
    // is overridden by the table's parameter column.
    const std::string par_gen =
        "<Par_Gen><Eth_Conn_Device_Name>{{Device}}</Eth_Conn_Device_Name>"
        "<MQTT_Client_ID>gw-{{Device}}</MQTT_Client_ID>"
        "<MQTT_Server_URL>broker.plant</MQTT_Server_URL><NTP_Poll_Time>0</NTP_Poll_Time>"
        "<MQTT_Username>old</MQTT_Username>"
        "<MQTT_Password><![CDATA[{{Pw}}]]></MQTT_Password>"
        "<TLS_Client_Auth_Key_Password>{{Kp}}</TLS_Client_Auth_Key_Password>"
        "<TLS_Server_Auth_Certificate>" +
        Escaped_Text(certificate) + "</TLS_Server_Auth_Certificate></Par_Gen><!--SW_VERSION = 1.001-->";
    // The quoted Kp cell holds CR LF inside it, so its value is "k\r\n1". The Pw cell "a]]>b"
    // forces its CDATA section to become text.
    const Fleet_Files files("Device,Address,Pw,Kp,MQTT_Username\n"
                            "L1,127.0.9.1,a]]>b,\"k\r\n1\",user1\n",
                            {par_gen, std::nullopt, std::nullopt});
    const test::Run_Result compiled = test::Run_Cli({"fleet", files.project.Path(), "compile"});
    ASSERT_EQ(compiled.exit_code, 0) << compiled.out << compiled.err;

    // The file as a person would type it: CDATA turned into escaped text, CR written as &#13;, and
    // the column's user1 in place of "old".
    const std::string by_hand_par_gen =
        "<Par_Gen><Eth_Conn_Device_Name>L1</Eth_Conn_Device_Name>"
        "<MQTT_Client_ID>gw-L1</MQTT_Client_ID>"
        "<MQTT_Server_URL>broker.plant</MQTT_Server_URL><NTP_Poll_Time>0</NTP_Poll_Time>"
        "<MQTT_Username>user1</MQTT_Username>"
        "<MQTT_Password>a]]&gt;b</MQTT_Password>"
        "<TLS_Client_Auth_Key_Password>k&#13;\n1</TLS_Client_Auth_Key_Password>"
        "<TLS_Server_Auth_Certificate>" +
        Escaped_Text(certificate) + "</TLS_Server_Auth_Certificate></Par_Gen><!--SW_VERSION = 1.001-->";
    const test::Compiled by_hand = test::Compile({by_hand_par_gen, std::nullopt, std::nullopt});
    ASSERT_TRUE(by_hand.result.ok) << by_hand.result.error;
    const std::filesystem::path device = files.project.dir / "fleet" / "L1";
    // Bank_File_Names is indexed from zero while banks count from 1.
    for (int bank = 1; bank <= 3; ++bank) {
        const std::string bytes = test::Read_Text(device / "bin" / Bank_File_Names[bank - 1]);
        EXPECT_EQ(test::Bytes(bytes.begin(), bytes.end()), by_hand.Bank(bank)) << "bank " << bank;
    }
    // The parameter column changed its one element; every other byte is the template's.
    EXPECT_EQ(test::Read_Text(device / "ParGen.xml"), by_hand_par_gen);
    // The values themselves as the compiler's reader sees them.
    const Par_Read_Result read = Read_ParGen_File((device / "ParGen.xml").string());
    EXPECT_EQ(Par_Text(read.values, Par("MQTT_Password")), "a]]>b");
    EXPECT_EQ(Par_Text(read.values, Par("TLS_Client_Auth_Key_Password")), "k\r\n1");
    EXPECT_EQ(Par_Text(read.values, Par("TLS_Server_Auth_Certificate")), certificate);
}

// A second compile rewrites what the compile itself makes and keeps the other files in the device
// folder.
TEST(Fleet_Values, A_Recompile_Replaces_Only_What_The_Compile_Makes) {
    const Fleet_Files files("Device,Address,Line,OPC_UA_Server_IP\nL1,127.0.9.1,A,10.1.0.1\n",
                            {Par_Gen_Template(), std::nullopt, MQTT_Template()});
    ASSERT_EQ(test::Run_Cli({"fleet", files.project.Path(), "compile"}).exit_code, 0);
    const std::filesystem::path device = files.project.dir / "fleet" / "L1";
    // A user's note, a deployment record and a stale bank are placed before the second compile.
    test::Write_Text(device / "notes.txt", "cabinet 4");
    std::filesystem::create_directories(device / "deployments" / "20261213T100000Z-127.0.9.1");
    test::Write_Text(device / "deployments" / "20261213T100000Z-127.0.9.1" / "record.json", "{}");
    test::Write_Text(device / "bin" / "bank3.bin", "stale");
    // The template no longer has its MQTT file: the device's copy goes with the recompile.
    std::filesystem::remove(files.project.dir / "MQTT_Set_Topic.xml");
    const test::Run_Result again = test::Run_Cli({"fleet", files.project.Path(), "compile"});
    ASSERT_EQ(again.exit_code, 0) << again.out;
    EXPECT_EQ(test::Read_Text(device / "notes.txt"), "cabinet 4");
    EXPECT_TRUE(
        std::filesystem::exists(device / "deployments" / "20261213T100000Z-127.0.9.1" / "record.json"));
    // The stale bank must be overwritten by the recompile.
    EXPECT_NE(test::Read_Text(device / "bin" / "bank3.bin"), "stale");
    EXPECT_FALSE(std::filesystem::exists(device / "MQTT_Set_Topic.xml"));
    EXPECT_TRUE(std::filesystem::exists(device / "ParGen.xml"));
    // No folder named .L1.new may be left beside the device folder after the compile.
    EXPECT_FALSE(std::filesystem::exists(files.project.dir / "fleet" / ".L1.new"));
}

// A deployment written for a zero-padded address is found by every spelling of the same number.
TEST(Fleet_Values, Every_Spelling_Of_An_Address_Finds_The_Same_Records) {
    const test::Temp_Dir dir;
    const test::Temp_Dir program;
    test::Write_Text(program / "Ethernet_Update.xml", "<job/>");
    test::Write_Text(program / "SimR117.sim", "firmware");
    Deployment_Input input;
    // Written with a leading zero in the last octet, which Fleet_Address_Number refuses but
    // deployment records accept.
    input.address = "127.0.0.011";
    input.job_file = (program / "Ethernet_Update.xml").string();
    input.firmware_file = (program / "SimR117.sim").string();
    const Deployment_Write_Result written = Write_Deployment_Record(dir.str(), input);
    ASSERT_TRUE(written.ok) << written.error;
    // The first 16 characters of the folder name are the time stamp, as in the folder names used
    // above. The rest shows the address stored in canonical form.
    EXPECT_EQ(std::filesystem::path(written.folder).filename().string().substr(16), "-127.0.0.11");
    // Each spelling is read as four numbers, so leading zeros in any octet find the same record,
    // and the address comes back canonical.
    for (const char* spelling : {"127.0.0.11", "127.0.0.011", "127.000.0.11"}) {
        const auto last = Last_Deployment(dir.str(), spelling);
        ASSERT_TRUE(last) << spelling;
        EXPECT_EQ(last->address, "127.0.0.11");
    }
    // 111 and 1 are different numbers from 11, so neither finds the record.
    EXPECT_FALSE(Last_Deployment(dir.str(), "127.0.0.111"));
    EXPECT_FALSE(Last_Deployment(dir.str(), "127.0.0.1"));
}

TEST(Fleet_Values, Keys_Of_Names_And_Addresses) {
    // Letters of Latin, Greek and Cyrillic are lowered, and digits, dashes and blanks stay as they
    // are.
    EXPECT_EQ(Fold_Device_Name("Linie-ÄÖÜ ŽŸ ΆΣΩ ЁЖЯ Ӏ"), "linie-äöü žÿ άσω ёжя ӏ");
    EXPECT_EQ(Fold_Device_Name("ß İ ı"), "ß İ ı"); // no simple pair that every disk agrees on
    // 127 is 0x7F and 11 is 0x0B, so the number is 0x7F00000B.
    EXPECT_EQ(Fleet_Address_Number("127.0.0.11"), 0x7F00000Bu);
    EXPECT_EQ(Fleet_Address_Number("127.0.0.0"), 0x7F000000u);
    // Refused, in order: a padded octet, a padded first octet, a missing octet, a trailing dot, a
    // trailing blank, and a first octet of zero.
    for (const char* refused : {"127.0.0.011", "00.1.1.1", "127.0.0.", "127.0.0.1.", "127.0.0.1 ", "0.1.2.3"})
        EXPECT_FALSE(Fleet_Address_Number(refused)) << refused;
}

} // namespace
} // namespace cfr
