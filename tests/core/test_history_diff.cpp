// The semantic diff of two configurations: rows matched by key, moved rows, changed fields,
// parameters with their captions, unsaved rows left out, unreadable files, and two device images.

#include "core/app/text_util.h"
#include "core/diff/change_report.h"
#include "core/diff/config_diff.h"
#include "core/diff/diff_report.h"
#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace cfr {
namespace {

using test::Temp_Dir;
using test::Write_Text;

// Tests for the configuration diff, built on small OPC UA, MQTT and ParGen XML files written into
// temporary folders and read back with Read_Configuration. Var and Rule give a row with defaults.
// Opc_Ua, Mqtt and Par_Gen render rows as XML text. Diff_Files writes each side and diffs them.
// Lines reduces the text report to its change lines. Each test compares those lines, the problems
// list, the Change records or the JSON against hand-traced expectations. The last tests compile
// device images with USaveBincc and diff their bank files, then check the change report layout and
// its JSON round trip.
struct Var {
    std::string name;
    // Aggregate initialisation fills the members in declaration order, so {"B", "4", "Float"} is
    // name B, position 4, type Float. Members left out keep these defaults: a typed Int32 row of
    // length 4.
    std::string position = "0";
    std::string type = "Int32";
    std::string length = "4";
    std::string read_write = "Read Only";
};

// Every row is enabled and has an empty Mnemonic, so cases differ only in the five Var members.
std::string Opc_Ua(const std::vector<Var>& vars, const std::string& tail = "") {
    std::string rows;
    for (const Var& var : vars)
        rows += "<row Enable=\"Y\" Type=\"" + var.type + "\" Position=\"" + var.position + "\" Length=\"" +
                var.length + "\" Name=\"" + var.name + "\" ReadWrite=\"" + var.read_write +
                "\" Mnemonic=\"\"/>";
    // tail is pasted raw after the generated rows, inside the variables element, so hand-written
    // rows follow them in file order.
    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows + tail +
           "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->";
}

// Members initialise in the order topic, position, qos, so {"a/t", "0", "1"} is topic a/t at
// position 0 with QoS 1.
struct Rule {
    std::string topic;
    std::string position = "0";
    std::string qos = "0";
};

// Retained is always N and Mnemonic always empty, so only topic, position and QoS can differ
// between rules.
std::string Rows(const std::vector<Rule>& rules) {
    std::string rows;
    for (const Rule& rule : rules)
        rows += "<row Topic=\"" + rule.topic + "\" Retained=\"N\" QoS=\"" + rule.qos + "\" Position=\"" +
                rule.position + "\" Mnemonic=\"\"/>";
    return rows;
}

// An empty subscribe list still writes an empty MQTT_Subscribe element, not a missing one.
std::string Mqtt(const std::vector<Rule>& pub, const std::vector<Rule>& sub = {}) {
    return "<MQTT_Set_Topic><MQTT_Publish>" + Rows(pub) + "</MQTT_Publish><MQTT_Subscribe>" + Rows(sub) +
           "</MQTT_Subscribe></MQTT_Set_Topic>";
}

// Par_Gen("") is a file holding no elements. That differs from passing "" to Diff_Files, which
// writes no file at all.
std::string Par_Gen(const std::string& elements) {
    return "<Par_Gen>" + elements + "</Par_Gen>";
}

// The lambda runs once, on the first call, as a function-local static; every test then shares this
// one filled text table. The report test builds its own Shared_State instead.
const Shared_State& English() {
    static const Shared_State state = [] {
        Shared_State built;
        Fill_Default_Texts(built);
        return built;
    }();
    return state;
}

// Every change as one line of the text report, section headers left out.
std::vector<std::string> Lines(const Config_Diff& diff) {
    std::vector<std::string> lines;
    const std::string text = Diff_Text(diff, English());
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // Change lines carry two leading spaces and their field lines six. Stripping two leaves
        // field lines with four, as in "    Type: Int32" in the expected lists.
        if (line.starts_with("  ")) lines.push_back(line.substr(2));
        start = end + 1;
    }
    return lines;
}

// All file texts default to empty, so a test passes only the files it needs and every other file
// is absent on both sides.
Config_Diff Diff_Files(const std::string& old_opc, const std::string& new_opc,
                       const std::string& old_mqtt = "", const std::string& new_mqtt = "",
                       const std::string& old_par = "", const std::string& new_par = "") {
    Temp_Dir a;
    Temp_Dir b;
    const auto put = [](const Temp_Dir& dir, const char* name, const std::string& bytes) {
        // An empty text writes nothing, so that side reads as lacking the file, not holding an
        // empty one.
        if (!bytes.empty()) Write_Text(dir / name, bytes);
    };
    put(a, "OPC_UA_Server.xml", old_opc);
    put(b, "OPC_UA_Server.xml", new_opc);
    put(a, "MQTT_Set_Topic.xml", old_mqtt);
    put(b, "MQTT_Set_Topic.xml", new_mqtt);
    put(a, "ParGen.xml", old_par);
    put(b, "ParGen.xml", new_par);
    // Both Temp_Dirs live until the return, so their folders still exist while each side is read.
    return Diff_Configurations(Read_Configuration(a.str()), Read_Configuration(b.str()));
}

// what labels the case for SCOPED_TRACE. lines is the complete expected output of Lines, in order,
// and stays empty when nothing differs.
struct Table_Case {
    const char* what;
    std::vector<Var> old_vars;
    std::vector<Var> new_vars;
    std::vector<std::string> lines;
};

TEST(History_Diff, VariablesMatchedByKey) {
    // Traces: in "moved row" B leaves row 2 for row 4 while A, C and D keep their relative order,
    // so only B is reported. In the deletion case C slides from row 3 to row 2 unreported. The
    // swapped unnamed rows are told apart by type, and a single move is reported.
    const Table_Case cases[] = {
        {"same", {{"A", "0"}, {"B", "4"}}, {{"A", "0"}, {"B", "4"}}, {}},
        {"moved row",
         {{"A", "0"}, {"B", "4"}, {"C", "8"}, {"D", "12"}},
         {{"A", "0"}, {"C", "8"}, {"D", "12"}, {"B", "4"}},
         {"> B (row 2 -> 4): moved"}},
        {"deleted row moves nothing else",
         {{"A", "0"}, {"B", "4"}, {"C", "8"}},
         {{"A", "0"}, {"C", "8"}},
         {"- B (row 2)", "    Enable: Y", "    Type: Int32", "    Position: 4", "    Length: 4",
          "    Name: B", "    ReadWrite: Read Only"}},
        {"changed field",
         {{"A", "0"}, {"B", "4"}},
         {{"A", "0"}, {"B", "6"}},
         {"~ B (row 2): Position: 4 -> 6"}},
        {"renamed variable",
         {{"A", "0"}, {"B", "4"}},
         {{"A", "0"}, {"B2", "4"}},
         {"~ B2 (row 2): Name: B -> B2"}},
        {"empty names, rows swapped",
         {{"", "0"}, {"", "4", "Float"}},
         {{"", "4", "Float"}, {"", "0"}},
         {"> (no name) (row 1 -> 2): moved"}},
        {"repeated names, one changed",
         {{"X", "0"}, {"X", "4"}},
         {{"X", "0"}, {"X", "8"}},
         {"~ X (row 2): Position: 4 -> 8"}},
        // K repeats in the unchanged first row: it names no single variable below it either, so the
        // K deleted and the other K added are not one variable moved and rewritten.
        {"name repeated in the unchanged rows",
         {{"K", "0"}, {"K", "4"}, {"Z", "8"}},
         {{"K", "0"}, {"Z", "8"}, {"K", "20", "String", "8", "Read/Write"}},
         {"- K (row 2)", "    Enable: Y", "    Type: Int32", "    Position: 4", "    Length: 4",
          "    Name: K", "    ReadWrite: Read Only", "+ K (row 3)", "    Enable: Y", "    Type: String",
          "    Position: 20", "    Length: 8", "    Name: K", "    ReadWrite: Read/Write"}},
        // A row inserted above a renamed one: the renamed row pairs with the row it matches best,
        // not with whatever now stands at its place.
        {"row inserted above a renamed row",
         {{"A", "0"}, {"B", "4"}},
         {{"N", "12"}, {"A2", "0"}, {"B", "4"}},
         {"+ N (row 1)", "    Enable: Y", "    Type: Int32", "    Position: 12", "    Length: 4",
          "    Name: N", "    ReadWrite: Read Only", "~ A2 (row 1 -> 2): Name: A -> A2"}},
    };
    for (const Table_Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the OPC UA file is written, so no MQTT or ParGen change can appear.
        const Config_Diff diff = Diff_Files(Opc_Ua(c.old_vars), Opc_Ua(c.new_vars));
        EXPECT_EQ(Lines(diff), c.lines);
        // None of these inputs is malformed or over a limit, so each case must also leave problems
        // empty.
        EXPECT_TRUE(diff.problems.empty());
    }
}

TEST(History_Diff, RowsTheEditorWouldNotSaveAreNotCompared) {
    // Below a variable without type nothing is saved, so a change there changes nothing.
    const std::string untyped = "<row Enable=\"Y\" Type=\"\" Position=\"1\" Name=\"gap\"/>";
    // The hand-written rows carry no Length or ReadWrite. Z moves from position 3 to 9 while the A
    // rows are equal, yet the diff must be empty, because Z lies below the untyped row.
    const Config_Diff diff = Diff_Files(
        Opc_Ua({{"A", "0"}}, untyped + "<row Enable=\"Y\" Type=\"Int32\" Position=\"3\" Name=\"Z\"/>"),
        Opc_Ua({{"A", "0"}}, untyped + "<row Enable=\"Y\" Type=\"Int32\" Position=\"9\" Name=\"Z\"/>"));
    EXPECT_TRUE(diff.Empty()) << Diff_Text(diff, English());
}

TEST(History_Diff, RulesMatchedByTopicAndPosition) {
    // Publish: a/v goes from row 3 to row 1, a/t gets QoS 1 and a/u only shifts. Subscribe keeps
    // cmd and adds cmd2 at row 2.
    const std::string old_mqtt = Mqtt({{"a/t", "0"}, {"a/u", "4"}, {"a/v", "8"}}, {{"cmd", "20"}});
    const std::string new_mqtt =
        Mqtt({{"a/v", "8"}, {"a/t", "0", "1"}, {"a/u", "4"}}, {{"cmd", "20"}, {"cmd2", "30"}});
    // Passing "" for both OPC UA texts leaves that file out on either side.
    const Config_Diff diff = Diff_Files("", "", old_mqtt, new_mqtt);
    const std::vector<std::string> expected = {"> a/v (row 3 -> 1): moved",
                                               "~ a/t (row 1 -> 2): QoS: 0 -> 1",
                                               "+ cmd2 (row 2)",
                                               "    Topic: cmd2",
                                               "    Retained: N",
                                               "    QoS: 0",
                                               "    Position: 30"};
    EXPECT_EQ(Lines(diff), expected);
    // Counts go by section: the move and the QoS change make two in Publish, the added cmd2 one in
    // Subscribe.
    EXPECT_EQ(diff.Count(Diff_Section::Publish), 2);
    EXPECT_EQ(diff.Count(Diff_Section::Subscribe), 1);
}

// A rule overwritten with a copy of the rule below it changed in its place: the rule below, still
// where it was, is neither moved nor reported.
TEST(History_Diff, RuleOverwrittenWithItsNeighbourChangedInPlace) {
    // Old rows are a/x at 4 and a/c at 8; new rows are a/c at 8 twice. Row 1 is expected as one
    // change with two fields, and row 2 as unchanged.
    const Config_Diff diff =
        Diff_Files("", "", Mqtt({{"a/x", "4"}, {"a/c", "8"}}), Mqtt({{"a/c", "8"}, {"a/c", "8"}}));
    const std::vector<std::string> expected = {"~ a/c (row 1)", "    Topic: a/x -> a/c",
                                               "    Position: 4 -> 8"};
    EXPECT_EQ(Lines(diff), expected);
}

TEST(History_Diff, ParametersCarryCaptionAndPanel) {
    // An element that one file lacks stands for its default, as the editor shows it.
    const Config_Diff diff = Diff_Files(
        "", "", "", "", Par_Gen("<MQTT_Server_Port>1883</MQTT_Server_Port><WiFi_SSID>x</WiFi_SSID>"),
        Par_Gen("<MQTT_Server_Port>8883</MQTT_Server_Port><NTP_Server_URL>pool</NTP_Server_URL>"));
    // WiFi_SSID exists only in the old file and NTP_Server_URL only in the new one, yet all three
    // changes are Changed. Within a present file, a missing element compares as its default.
    ASSERT_EQ(diff.changes.size(), 3u);
    const Change& port = diff.changes[0];
    EXPECT_EQ(port.key, "MQTT_Server_Port");
    EXPECT_EQ(port.kind, Change_Kind::Changed);
    // caption and panel are indexes into the text table; Change_Title turns them into the "MQTT /
    // Server Port" part of lines[0].
    EXPECT_EQ(port.caption, 426);
    EXPECT_EQ(port.panel, 423);
    EXPECT_EQ(diff.changes[1].key, "WiFi_SSID");
    EXPECT_EQ(diff.changes[1].kind, Change_Kind::Changed);
    EXPECT_EQ(diff.changes[2].key, "NTP_Server_URL");
    EXPECT_EQ(diff.changes[2].kind, Change_Kind::Changed);
    const std::vector<std::string> lines = Lines(diff);
    EXPECT_EQ(lines[0], "~ MQTT / Server Port (MQTT_Server_Port): value: 1883 -> 8883");
    // The new SSID is the default, which is empty, so the line ends with "-> " and nothing after
    // it.
    EXPECT_EQ(lines[1], "~ Wi-Fi / SSID (WiFi_SSID): value: x -> ");
}

// An element missing from a ParGen.xml is the value the editor shows for it, its default; only a
// file missing altogether adds or removes the elements it holds.
TEST(History_Diff, MissingParameterComparesAsItsDefault) {
    struct Case {
        const char* what;
        std::string old_par;
        std::string new_par;
        std::vector<std::string> lines;
    };
    // Traces: 8883 dropped compares against the default 1883 and is reported, while 1883 dropped
    // is not. WiFi_Lease_Time added as 600 compares against 86400. With no old file at all, the
    // channel is reported added with "+".
    const Case cases[] = {
        {"dropped, was the default", Par_Gen("<MQTT_Server_Port>1883</MQTT_Server_Port>"), Par_Gen(""), {}},
        {"added with the default",
         Par_Gen(""),
         Par_Gen("<WiFi_Channel>1</WiFi_Channel><WiFi_SSID></WiFi_SSID>"),
         {}},
        {"dropped, was not the default",
         Par_Gen("<MQTT_Server_Port>8883</MQTT_Server_Port>"),
         Par_Gen(""),
         {"~ MQTT / Server Port (MQTT_Server_Port): value: 8883 -> 1883"}},
        {"added, not the default",
         Par_Gen("<Eth_Conn_Device_Name>gw</Eth_Conn_Device_Name>"),
         Par_Gen("<Eth_Conn_Device_Name>gw</Eth_Conn_Device_Name><WiFi_Lease_Time>600</WiFi_Lease_Time>"),
         {"~ Wi-Fi / Lease Time (seconds) (WiFi_Lease_Time): value: 86400 -> 600"}},
        {"whole file added",
         "",
         Par_Gen("<WiFi_Channel>1</WiFi_Channel>"),
         {"+ Wi-Fi / Channel (WiFi_Channel): value: 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only ParGen files are written, and a "" side in "whole file added" means no ParGen.xml
        // on that side.
        const Config_Diff diff = Diff_Files("", "", "", "", c.old_par, c.new_par);
        EXPECT_EQ(Lines(diff), c.lines);
        EXPECT_TRUE(diff.problems.empty());
    }
}

// Every element has a caption in its panel, and the titles of two elements never read the same:
// the four boxes of an address say which octet they are.
TEST(History_Diff, EveryParameterHasItsOwnTitle) {
    std::map<std::string, std::string> titles; // title without the element name -> element
    // Each entry of Par_Elements is labelled only from its key, as Label_Parameter does for a real
    // change.
    for (int i = 0; i < Par_Count; ++i) {
        Change change;
        change.key = Par_Elements[i].name;
        Label_Parameter(change);
        SCOPED_TRACE(change.key);
        EXPECT_GE(change.caption, 0);
        EXPECT_GE(change.panel, 0);
        // The guard keeps a negative caption, already reported by EXPECT_GE, from being passed to
        // Text.
        if (change.caption >= 0) {
            EXPECT_NE(Trim(English().Text(change.caption)), "");
        }
        const std::string title = Change_Title(change, English());
        const std::string suffix = " (" + change.key + ")";
        // ASSERT ends the test here, since the slicing below needs the " (key)" suffix to be
        // present.
        ASSERT_TRUE(title.ends_with(suffix)) << title;
        // emplace fails on a repeated title, and at then points at the element that took it first,
        // which the failure message names.
        const auto [at, fresh] = titles.emplace(title.substr(0, title.size() - suffix.size()), change.key);
        EXPECT_TRUE(fresh) << title << " reads as " << at->second;
    }
    // Spot checks of full titles: address octets carry "octet n", and WiFi_EN_DNS, which has no
    // octet, reads as plain DNS.
    const std::pair<const char*, const char*> expected[] = {
        {"Eth_Conn_Primary_DNS2", "Ethernet Connection / Primary DNS, octet 2 (Eth_Conn_Primary_DNS2)"},
        {"OPC_UA_Server_GAT1", "OPC UA Server / Gateway, octet 1 (OPC_UA_Server_GAT1)"},
        {"Ethernet_GAT4", "Ethernet / Gateway, octet 4 (Ethernet_GAT4)"},
        {"WiFi_GAT3", "Wi-Fi / Gateway, octet 3 (WiFi_GAT3)"},
        {"WiFi_DNS1", "Wi-Fi / DNS, octet 1 (WiFi_DNS1)"},
        {"WiFi_EN_DNS", "Wi-Fi / DNS (WiFi_EN_DNS)"},
        {"MQTT_Server_Port", "MQTT / Server Port (MQTT_Server_Port)"},
    };
    for (const auto& [key, title] : expected) {
        Change change;
        change.key = key;
        Label_Parameter(change);
        EXPECT_EQ(Change_Title(change, English()), title);
    }
}

// Rows past what an editor keeps (250 variables, 1024 rules a list) are dropped by its next save:
// the rows kept are compared and a problem names the file and how many rows were left out.
TEST(History_Diff, RowsBeyondTheEditorsLimitAreNamed) {
    const auto vars = [](int count, const std::string& last_position) {
        std::vector<Var> out;
        // Variable i sits at position 4 * i, unless the last is overridden; vars(250, "996") keeps
        // the default 996 = 4 * 249.
        for (int i = 0; i < count; ++i) out.push_back({"V" + std::to_string(i), std::to_string(4 * i)});
        out.back().position = last_position;
        return out;
    };
    const auto rules = [](int count, const std::string& first_qos) {
        std::vector<Rule> out;
        // Rule i sits at position i, with the first rule's QoS overridden.
        for (int i = 0; i < count; ++i) out.push_back({"t/" + std::to_string(i), std::to_string(i)});
        out.front().qos = first_qos;
        return out;
    };
    struct Case {
        const char* what;
        std::string old_opc, new_opc, old_mqtt, new_mqtt;
        std::vector<std::string> problems; // how the problem lines end: the new side's file and why
        std::vector<std::string> lines;
    };
    // Traces: V249 is row 250 and still compared. The extra V250 and up, at position 1, lie beyond
    // the limit, and the first 250 rows are equal, so no lines appear. For rules, t/1024 is
    // dropped while t/0's QoS change inside the limit is still reported.
    const Case cases[] = {
        {"250 variables",
         Opc_Ua(vars(250, "996")),
         Opc_Ua(vars(250, "997")),
         "",
         "",
         {},
         {"~ V249 (row 250): Position: 996 -> 997"}},
        {"the 251st variable",
         Opc_Ua(vars(250, "996")),
         Opc_Ua(vars(251, "1")),
         "",
         "",
         {"OPC_UA_Server.xml: 1 variable beyond the 250 the editor keeps, not compared"},
         {}},
        {"three variables too many",
         Opc_Ua(vars(250, "996")),
         Opc_Ua(vars(253, "1")),
         "",
         "",
         {"OPC_UA_Server.xml: 3 variables beyond the 250 the editor keeps, not compared"},
         {}},
        {"the 1025th rule",
         "",
         "",
         Mqtt(rules(1024, "0")),
         Mqtt(rules(1025, "1")),
         {"MQTT_Set_Topic.xml: MQTT_Publish: 1 rule beyond the 1024 the editor keeps, not compared"},
         {"~ t/0 (row 1): QoS: 0 -> 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Config_Diff diff = Diff_Files(c.old_opc, c.new_opc, c.old_mqtt, c.new_mqtt);
        // ASSERT returns from the whole test body, not only this case, after printing the full
        // report.
        ASSERT_EQ(diff.problems.size(), c.problems.size()) << Diff_Text(diff, English());
        for (std::size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_TRUE(diff.problems[i].ends_with(c.problems[i])) << diff.problems[i];
        EXPECT_EQ(Lines(diff), c.lines);
    }
}

TEST(History_Diff, UnreadableFileIsNamedAndTheOthersStillCompared) {
    Temp_Dir a;
    Temp_Dir b;
    Write_Text(a / "OPC_UA_Server.xml", Opc_Ua({{"A", "0"}}));
    // Truncated XML makes this side's OPC UA file unreadable, while its ParGen.xml reads normally.
    Write_Text(b / "OPC_UA_Server.xml", "<OPC_UA_Server><broken");
    Write_Text(a / "ParGen.xml", Par_Gen("<MQTT_Client_ID>one</MQTT_Client_ID>"));
    Write_Text(b / "ParGen.xml", Par_Gen("<MQTT_Client_ID>two</MQTT_Client_ID>"));
    const Config_Diff diff = Diff_Configurations(Read_Configuration(a.str()), Read_Configuration(b.str()));
    ASSERT_EQ(diff.problems.size(), 1u);
    // The problem carries the full path of the unreadable file on the new side.
    EXPECT_NE(diff.problems[0].find((b / "OPC_UA_Server.xml").string()), std::string::npos);
    // The ParGen change is still found, and the unreadable OPC UA file adds no change of its own.
    ASSERT_EQ(diff.changes.size(), 1u);
    EXPECT_EQ(diff.changes[0].key, "MQTT_Client_ID");
}

TEST(History_Diff, SingleFileComparesOnlyItsPart) {
    Temp_Dir a;
    Write_Text(a / "OPC_UA_Server.xml", Opc_Ua({{"A", "0"}}));
    Write_Text(a / "ParGen.xml", Par_Gen("<MQTT_Client_ID>one</MQTT_Client_ID>"));
    Temp_Dir b;
    Write_Text(b / "OPC_UA_Server.xml", Opc_Ua({{"A", "4"}}));
    const Config_Diff diff = Diff_Configurations(Read_Configuration(a.str()),
                                                 Read_Configuration_File((b / "OPC_UA_Server.xml").string()));
    EXPECT_EQ(Lines(diff), std::vector<std::string>{"~ A (row 1): Position: 0 -> 4"});
}

TEST(History_Diff, JsonCarriesEveryChange) {
    const Config_Diff diff = Diff_Files(Opc_Ua({{"A", "0"}}), Opc_Ua({{"A", "2"}}));
    const std::string json = Diff_Json(diff, English());
    // The JSON is searched for the count and the field entry as exact substrings, so key order and
    // spacing matter.
    EXPECT_NE(json.find("\"differences\":1"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"field\":\"Position\",\"old\":\"0\",\"new\":\"2\"}"), std::string::npos) << json;
}

TEST(History_Diff, MatchingStaysInOrderForLargeTables) {
    // 1024 rules, the first removed: every other rule only shifts up and is not reported.
    std::vector<Rule> old_rules;
    // 1024 rules, rule i at position i, which is the editor's limit for one list.
    for (int i = 0; i < 1024; ++i) old_rules.push_back({"t/" + std::to_string(i), std::to_string(i)});
    // Dropping the first shifts each remaining rule up one row. Matching must pair all 1023 in
    // order, or they would be reported as moved or changed.
    std::vector<Rule> new_rules(old_rules.begin() + 1, old_rules.end());
    const Config_Diff diff = Diff_Files("", "", Mqtt(old_rules), Mqtt(new_rules));
    ASSERT_EQ(diff.changes.size(), 1u);
    EXPECT_EQ(diff.changes[0].kind, Change_Kind::Removed);
    EXPECT_EQ(diff.changes[0].key, "t/0");
}

void Compile(const Temp_Dir& dir) {
    // A fatal ASSERT here returns only from this helper, but the calling test is still marked
    // failed.
    USaveBincc compiler;
    // Project_Image_Files gathers the project's files from dir; the saved image is written under
    // dir, where Diff_Bank_Folders later looks.
    ASSERT_TRUE(compiler.Compile_Device_Image(Project_Image_Files(dir.str())).ok);
    ASSERT_TRUE(compiler.Save_Device_Image(dir.str()).ok);
}

TEST(History_Diff, BanksComparedByDecodedRecords) {
    Temp_Dir a;
    Temp_Dir b;
    // The ids differ in length (line-1 against line-22), so texts stored after them change place
    // in the image.
    Write_Text(a / "ParGen.xml", Par_Gen("<MQTT_Client_ID>line-1</MQTT_Client_ID>"));
    Write_Text(b / "ParGen.xml", Par_Gen("<MQTT_Client_ID>line-22</MQTT_Client_ID>"));
    for (const Temp_Dir* dir : {&a, &b}) {
        Write_Text(*dir / "OPC_UA_Server.xml", Opc_Ua({{"A", "0"}}));
        Write_Text(*dir / "MQTT_Set_Topic.xml", Mqtt({{"plant/t", "0"}}));
        Compile(*dir);
    }
    const Config_Diff diff = Diff_Bank_Folders(a.str(), b.str());
    EXPECT_TRUE(diff.problems.empty());
    bool client_id = false;
    for (const Change& change : diff.changes) {
        // Moving texts changes where they lie, not what they say: only the id and its length differ.
        EXPECT_NE(change.key.find("ClientID"), std::string::npos) << change.key;
        // The test reads fields[0], so each reported change must carry at least one field.
        if (change.fields[0].new_value == "line-22") client_id = true;
    }
    EXPECT_TRUE(client_id);

    // Removing one bank from the new side must yield exactly one problem naming that bank file.
    std::filesystem::remove(b / "bin" / "bank2.bin");
    const Config_Diff missing = Diff_Bank_Folders(a.str(), b.str());
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].find("bank2.bin: missing"), std::string::npos);
    // The other banks are still compared, and the client id still differs, so the diff is not
    // empty.
    EXPECT_FALSE(missing.Empty()); // banks 1 and 3 still compared
}

// The change report's layout: what both the window's PDF and the command line's PDF paint.
TEST(History_Report, LayoutHoldsSidesChangesAndProblems) {
    Shared_State state;
    Fill_Default_Texts(state);
    Change_Report report;
    report.configuration = "Line1";
    // Each side is a triple that the layout shows as one line in its what, old and new columns.
    report.before = {"deployments/a", "2026-12-01T10:00:00Z", "anna"};
    report.after = {"Line1", "2026-12-13T11:30:05Z", "ben"};
    report.problems = {"ParGen.xml: cannot be read"};
    Change change;
    change.section = Diff_Section::Publish;
    change.key = "plant/a";
    change.old_row = change.new_row = 3;
    // The Template value holds a real line break, which the layout must show escaped as \n.
    change.fields = {{"Template", "{\n$VALUE$}", "$VALUE$"}, {"QoS", "1", "2"}};
    report.changes = {change};
    const Report_Layout layout = Change_Report_Layout(report, state);
    EXPECT_EQ(layout.title, state.Text(2033) + " - Line1");
    // The page footer is built from the page number and page count, here page 2 of 5.
    EXPECT_EQ(Page_Number_Text(layout, 2, 5), "Page 2 of 5");

    const auto has = [&](const std::string& what, const std::string& old_value,
                         const std::string& new_value) {
        return std::any_of(layout.lines.begin(), layout.lines.end(), [&](const Report_Line& line) {
            return line.what == what && line.old_value == old_value && line.new_value == new_value;
        });
    };
    EXPECT_TRUE(has("deployments/a", "2026-12-01T10:00:00Z", "anna"));
    EXPECT_TRUE(has("Line1", "2026-12-13T11:30:05Z", "ben"));
    EXPECT_TRUE(has("ParGen.xml: cannot be read", "", ""));
    EXPECT_TRUE(has("Template", "{\\n$VALUE$}", "$VALUE$")) << "a line break stays on its line, escaped";
    EXPECT_TRUE(has("QoS", "1", "2"));

    std::string error;
    // The layout is written to JSON and parsed back, and every line must survive field by field.
    const std::optional<Report_Layout> back = Report_Layout_From_Json(Report_Layout_Json(layout), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->title, layout.title);
    EXPECT_EQ(back->page_number, layout.page_number);
    ASSERT_GE(layout.heading, 0);
    // heading is an index into lines, so the line it points at must hold that heading text.
    EXPECT_EQ(layout.lines[static_cast<std::size_t>(layout.heading)].what, state.Text(2014));
    EXPECT_EQ(back->heading, layout.heading);
    ASSERT_EQ(back->lines.size(), layout.lines.size());
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back->lines[i].indent, layout.lines[i].indent);
        EXPECT_EQ(back->lines[i].bold, layout.lines[i].bold);
        EXPECT_EQ(back->lines[i].what, layout.lines[i].what);
        EXPECT_EQ(back->lines[i].old_value, layout.lines[i].old_value);
        EXPECT_EQ(back->lines[i].new_value, layout.lines[i].new_value);
    }
    // Rejected inputs: empty text, an array instead of an object, lines not an array, a non-object
    // line and a truncated array. error is cleared after each case so the next check sees only its
    // own message.
    for (const char* bad : {"", "[]", "{\"lines\":{}}", "{\"lines\":[1]}", "{\"lines\":["}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Report_Layout_From_Json(bad, error));
        EXPECT_FALSE(error.empty());
        error.clear();
    }
}

} // namespace
} // namespace cfr
