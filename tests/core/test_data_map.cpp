// The data map: items read from the project files as the compiler reads them, or from the rows of
// a window, and the findings of each kind.

#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"
#include "core/map/data_map_read.h"
#include "core/map/data_map_text.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "image_test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

using test::Attributes;

// An enabled variable with every attribute the list writes.
Attributes Variable(const std::string& type, int position, int length, bool writable,
                    const Attributes& changes = {}) {
    // Name is built as type@position, so a tip for an Int16 at 20 names it "Int16@20". The changes
    // are passed to test::With with these defaults; tests use them to override attributes such as
    // Enable, Position or ReadWrite.
    return test::With({{"Enable", "Y"},
                       {"Type", type},
                       {"Position", std::to_string(position)},
                       {"Length", std::to_string(length)},
                       {"Name", type + "@" + std::to_string(position)},
                       {"ReadWrite", writable ? "Read/Write" : "Read Only"},
                       {"Mnemonic", ""}},
                      changes);
}

// The topic is "pub/" plus the position, so findings and tips can be traced back to the rule that
// made them.
Attributes Publish(const std::string& type, int position, int dimension, const Attributes& changes = {}) {
    return test::Publish_Row(test::With({{"Topic", "pub/" + std::to_string(position)},
                                         {"DataType", type},
                                         {"Position", std::to_string(position)},
                                         {"Dimension", std::to_string(dimension)}},
                                        changes));
}

// Built like Publish but with the topic "sub/" plus the position; a tip for a subscribe rule at 21
// names it "sub/21".
Attributes Subscribe(const std::string& type, int position, int dimension, const Attributes& changes = {}) {
    return test::Subscribe_Row(test::With({{"Topic", "sub/" + std::to_string(position)},
                                           {"DataType", type},
                                           {"Position", std::to_string(position)},
                                           {"Dimension", std::to_string(dimension)}},
                                          changes));
}

// Each side defaults to empty, so a case fills only the lists it needs and the missing file sides
// have no rows.
struct Project {
    std::vector<Attributes> opc_ua = {};
    std::vector<Attributes> publish = {};
    std::vector<Attributes> subscribe = {};
};

// The rows are written as the two project files in a temporary folder and mapped from its path.
// Every test therefore goes through the same files the compiler reads.
Data_Map Map_Of(const Project& project) {
    const test::Image_Project folder({.opc_ua = test::OPC_UA_Server(project.opc_ua),
                                      .mqtt = test::MQTT_Set_Topic(project.publish, project.subscribe)});
    return Project_Data_Map(folder.Path());
}

// A finding as the fixtures spell it: "kind opcua:1,publish:2 [start,end)".
std::string Describe(const Data_Map& map, const Map_Finding& finding) {
    // A half-open byte range is written with its end excluded. For example, an Int32 at 0 of
    // length 4 and an Int16 at 2 of length 2 share [2,4), which is described as "overlap
    // opcua:1,opcua:2 [2,4)".
    std::string text = std::string(Finding_Info(finding.kind).name) + " ";
    for (std::size_t k = 0; k < finding.items.size(); ++k) {
        // finding.items holds indices into map.items, not row numbers; the row comes from the
        // item.
        const Map_Item& item = map.items[static_cast<std::size_t>(finding.items[k])];
        text += (k ? "," : "") + std::string(Side_Name(item.side)) + ":" + std::to_string(item.row);
    }
    return text + " [" + std::to_string(finding.start) + "," + std::to_string(finding.end) + ")";
}

std::vector<std::string> Described(const Data_Map& map) {
    std::vector<std::string> all;
    for (const Map_Finding& finding : map.findings) all.push_back(Describe(map, finding));
    // Sorting makes comparisons ignore the order findings come in; the order itself is tested in
    // Findings_Problems_First_And_Bytes_Coloured_By_Use.
    std::sort(all.begin(), all.end());
    return all;
}

struct Kind_Case {
    const char* name;
    Project project;
    std::vector<std::string> expected; // every finding of the project
};

// Expected lists every finding of the project, so a finding of another kind also fails the case.
// In past_end, a variable without Length is expected as the empty range [10,10). A Position of -3
// gives [-3,-2), and both are reported as past_end like the range [1998,2002).
TEST(Data_Map, Each_Kind_From_Project_Files) {
    const Kind_Case cases[] = {
        {"past_end",
         {.opc_ua = {Variable("Int32", 1998, 4, true),
                     test::Without(Variable("String", 10, 10, true), "Length"),
                     Variable("Boolean", -3, 1, true)},
          .publish = {Publish("Int", 1498, 4)},
          .subscribe = {Subscribe("Int", 1496, 4), Subscribe("String", 20, 0)}},
         {"past_end opcua:1 [1998,2002)", "past_end opcua:2 [10,10)", "past_end opcua:3 [-3,-2)",
          "past_end publish:1 [1498,1502)", "past_end subscribe:2 [20,20)"}},
        {"overlap",
         {.opc_ua = {Variable("Int32", 0, 4, true), Variable("Int16", 2, 2, true),
                     Variable("Float", 100, 4, true), Variable("Int32", 100, 4, true)}},
         {"overlap opcua:1,opcua:2 [2,4)", "overlap opcua:3,opcua:4 [100,104)"}},
        {"duplicate",
         {.opc_ua = {Variable("Float", 0, 4, true), Variable("Float", 0, 4, true)}},
         {"duplicate opcua:1,opcua:2 [0,4)"}},
        {"two_writers",
         // A Read Only variable under a subscribe rule is not a second writer.
         {.opc_ua = {Variable("Int32", 100, 4, true), Variable("Int16", 0, 2, false)},
          .subscribe = {Subscribe("Int", 0, 4), Subscribe("Int", 2, 4), Subscribe("Int", 102, 4)}},
         {"two_writers subscribe:1,subscribe:2 [2,4)", "two_writers opcua:1,subscribe:3 [102,104)"}},
        {"never_written",
         // Written in part is written.
         {.opc_ua = {Variable("Float", 0, 4, false), Variable("Int16", 10, 2, false)},
          .subscribe = {Subscribe("Int", 11, 1)}},
         {"never_written opcua:1 [0,4)"}},
        {"nothing_writes",
         {.opc_ua = {Variable("Boolean", 11, 1, true)},
          .publish = {Publish("Int", 0, 4), Publish("Int", 10, 2), Publish("Int", 20, 2)},
          .subscribe = {Subscribe("Int", 21, 1)}},
         {"nothing_writes publish:1 [0,4)"}},
        {"type_mismatch",
         // Float and Double agree with Float, the integers with Int, the texts with String and
         // Base64; a DataType the compiler does not know is a String to the device.
         {.opc_ua = {Variable("Float", 0, 4, true), Variable("String", 10, 10, true),
                     Variable("Boolean", 30, 1, false), Variable("Double", 40, 8, true),
                     Variable("Double", 50, 8, true)},
          .publish = {Publish("Int", 0, 4), Publish("Base64", 10, 10), Publish(" float ", 40, 8),
                      Publish("double", 50, 8)},
          .subscribe = {Subscribe("Int", 30, 1)}},
         {"type_mismatch opcua:1,publish:1 [0,4)", "link opcua:1,publish:1 [0,4)",
          "link opcua:2,publish:2 [10,20)", "link opcua:3,subscribe:1 [30,31)",
          "link opcua:4,publish:3 [40,48)", "type_mismatch opcua:5,publish:4 [50,58)",
          "link opcua:5,publish:4 [50,58)"}},
        {"link",
         // One link names every item of the range; a variable the subscribe rule fills is read
         // by the publish rule.
         {.opc_ua = {Variable("Int32", 0, 4, false)},
          .publish = {Publish("Int", 0, 4)},
          .subscribe = {Subscribe("Int", 0, 4)}},
         {"link opcua:1,publish:1,subscribe:1 [0,4)"}},
        {"not_saved: an enabled variable without type",
         // The device gets it (as a Boolean) and the variables below it; the list saves neither.
         {.opc_ua = {Variable("Int16", 0, 2, true), Variable("", 10, 1, true),
                     Variable("Int16", 20, 2, true)}},
         {"not_saved opcua:2 [10,11)", "not_saved opcua:3 [20,22)"}},
        {"not_saved: rules from the first one without topic",
         {.subscribe = {Subscribe("Int", 0, 2), Subscribe("Int", 10, 2, {{"Topic", " "}}),
                        Subscribe("Int", 20, 2)}},
         {"not_saved subscribe:2 [10,12)", "not_saved subscribe:3 [20,22)"}},
    };
    for (const Kind_Case& c : cases) {
        // Each case gets its own folder through Map_Of, so rows of one case never reach another.
        const Data_Map map = Map_Of(c.project);
        std::vector<std::string> expected = c.expected;
        // The expected strings are sorted the same way Described sorts, so only content is
        // compared.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Described(map), expected) << c.name;
        // Every case is readable XML, so findings alone carry what is wrong with the project.
        EXPECT_TRUE(map.errors.empty()) << c.name;
    }
}

// A packaging line as an integrator maps it: every variable is fed or published by a rule of the
// same range and a type that agrees.
TEST(Data_Map, A_Realistic_Project_Has_Only_Links) {
    // The variable with Enable "N" is left out, which leaves 6 variables and 3 rules on each side,
    // 12 items in all. Each enabled variable meets exactly one rule of the same range and an
    // agreeing type, which gives the 6 links and nothing else.
    const Data_Map map =
        Map_Of({.opc_ua = {Variable("Float", 0, 4, false), Variable("Float", 4, 4, false),
                           Variable("Boolean", 8, 1, true), Variable("Int16", 10, 2, true),
                           Variable("String", 20, 32, true), Variable("UInt32", 60, 4, false),
                           Variable("Int32", 0, 4, true, {{"Enable", "N"}})},
                .publish = {Publish("Int", 8, 1), Publish("Int", 10, 2), Publish("String", 20, 32)},
                .subscribe = {Subscribe("Float", 0, 4), Subscribe("Float", 4, 4), Subscribe("Int", 60, 4)}});
    EXPECT_EQ(map.items.size(), 12u);
    EXPECT_FALSE(map.Has_Problem());
    EXPECT_EQ(map.Count(Finding_Level::Note), 0);
    EXPECT_EQ(map.Count(Finding_Level::Link), 6);
    // Byte 0 is read by the Float variable at 0 and written by the subscribe rule at 0, so it has
    // more than one user.
    EXPECT_EQ(map.uses[0], Byte_Use::Several);
    // The String variable at 20 with length 32 covers [20,52), so byte 52 is the first one after
    // it that no item uses.
    EXPECT_EQ(map.uses[52], Byte_Use::Unused);
    EXPECT_EQ(std::count(map.problem.begin(), map.problem.end(), true), 0);
}

// The OPC UA rows 1, 2 and 3 are dropped: Enable "N", no Enable, and "y" in lower case. This
// leaves rows 4 to 6. All four publish rules and both subscribe rules stay, giving 9 items.
TEST(Data_Map, Rows_That_Count_And_Their_Values) {
    const Data_Map map =
        Map_Of({.opc_ua = {Variable("Float", 0, 4, true, {{"Enable", "N"}}),
                           test::Without(Variable("Float", 0, 4, true), "Enable"),
                           Variable("Float", 0, 4, true, {{"Enable", "y"}}), Variable("  ", 0, 4, true),
                           Variable("Int16", 0, 2, true, {{"Position", "abc"}, {"Length", "x"}}),
                           Variable("int16", 7, 2, true, {{"ReadWrite", "read/write"}})},
                .publish = {test::Without(Publish("Int", 1, 2), "Dimension"),
                            Publish("Int", 0, 2, {{"Position", "x"}, {"Dimension", "y"}}),
                            Publish("Int", 3, 2, {{"Topic", " "}}), Publish("Int", 5, 2)},
                .subscribe = {test::Without(Subscribe("Int", 9, 2), "Topic"), Subscribe("Int", 11, 2)}});
    // Rows without Enable "Y" are left out. An enabled row without type is in the device image,
    // and so is every rule, with or without topic; from the first variable without type and the
    // first rule without topic on, the rows are marked as ones their window would not save. All
    // keep the row numbers of their window.
    ASSERT_EQ(map.items.size(), 9u);
    // The lambda compares every field of item i and tags each failure with i, so a wrong item is
    // named in the output.
    const auto expect_item = [&map](std::size_t i, Map_Side side, int row, const std::string& type, int start,
                                    int length, Map_Access access, bool window_saves) {
        const Map_Item& item = map.items[i];
        EXPECT_EQ(item.side, side) << i;
        EXPECT_EQ(item.row, row) << i;
        EXPECT_EQ(item.type, type) << i;
        EXPECT_EQ(item.start, start) << i;
        EXPECT_EQ(item.length, length) << i;
        EXPECT_EQ(item.access, access) << i;
        EXPECT_EQ(item.window_saves, window_saves) << i;
    };
    // The compiler's conversions: no type is code 0, Boolean; a Position that is not a number is 0,
    // such a Length 1; a type name in another letter case is Boolean too; "read/write" is not
    // "Read/Write".
    expect_item(0, Map_Side::OPC_UA, 4, "Boolean", 0, 4, Map_Access::Read_Write, false);
    // A Position of "abc" becomes 0 and a Length of "x" becomes 1, as the compiler converts them;
    // the type stays Int16.
    expect_item(1, Map_Side::OPC_UA, 5, "Int16", 0, 1, Map_Access::Read_Write, false);
    // The Position of 7 and Length of 2 stay as given, while the lower-case type and access text
    // fall back to Boolean and Read.
    expect_item(2, Map_Side::OPC_UA, 6, "Boolean", 7, 2, Map_Access::Read, false);
    // A missing or unusable Dimension is 4.
    expect_item(3, Map_Side::Publish, 1, "Int", 1, 4, Map_Access::Read, true);
    expect_item(4, Map_Side::Publish, 2, "Int", 0, 4, Map_Access::Read, true);
    // Row 3 has a topic of one space and is the first rule without topic, so window_saves is false
    // from here on for every rule.
    expect_item(5, Map_Side::Publish, 3, "Int", 3, 2, Map_Access::Read, false);
    expect_item(6, Map_Side::Publish, 4, "Int", 5, 2, Map_Access::Read, false);
    // The subscribe row 1 has no Topic attribute, so both subscribe rules are marked as not saved;
    // subscribe rules write the data array.
    expect_item(7, Map_Side::Subscribe, 1, "Int", 9, 2, Map_Access::Write, false);
    expect_item(8, Map_Side::Subscribe, 2, "Int", 11, 2, Map_Access::Write, false);
    // A rule's name is its topic ("sub/21" in a tip), so a missing Topic gives an empty name.
    EXPECT_EQ(map.items[7].name, "");
}

// What the map of a hand-edited file lists is what the compiler puts into banks 2 and 3, row for row.
TEST(Data_Map, The_Map_Of_A_File_Is_What_The_Compiler_Puts_In_The_Banks) {
    // The OPC UA row 3 is disabled and left out of both lists. Row 2, which has no type, is
    // compiled, and so is the publish rule with an empty topic. The map must list exactly these,
    // with the same positions and lengths.
    const test::Image_Project folder(
        {.opc_ua = test::OPC_UA_Server({Variable("Int16", 0, 2, true), Variable("", 4, 1, true),
                                        Variable("Float", 8, 4, false, {{"Enable", "N"}}),
                                        Variable("Float", 12, 4, false)}),
         .mqtt = test::MQTT_Set_Topic(
             {Publish("Int", 0, 2), Publish("Int", 20, 2, {{"Topic", ""}}), Publish("Float", 12, 4)},
             {test::Without(Subscribe("Int", 30, 2), "Mnemonic"), Subscribe("Float", 12, 4)})});
    USaveBincc compiler;
    ASSERT_TRUE(compiler.Compile_Device_Image(folder.Files()).ok);
    std::vector<std::pair<std::int64_t, std::int64_t>> compiled[3];
    for (const TOPC_UA_Var& variable : compiler.OPC_UA_Server().Variables)
        compiled[0].emplace_back(variable.Position, variable.Length);
    for (const TMQTT_Publish_Data& rule : compiler.MQTT().Publish_Data)
        compiled[1].emplace_back(rule.Position, rule.Length);
    for (const TMQTT_Subscribe_Data& rule : compiler.MQTT().Subscribe_Data)
        compiled[2].emplace_back(rule.Position, rule.Length);

    const Data_Map map = Project_Data_Map(folder.Path());
    std::vector<std::pair<std::int64_t, std::int64_t>> mapped[3];
    for (const Map_Item& item : map.items)
        mapped[static_cast<std::size_t>(item.side)].emplace_back(item.start, item.length);
    // The lists must agree in order as well as content, so the items keep the compiler's row order
    // on each side.
    for (std::size_t side = 0; side < 3; ++side) EXPECT_EQ(mapped[side], compiled[side]) << side;
    EXPECT_EQ(compiled[0].size(), 3u);
    EXPECT_EQ(compiled[1].size(), 3u);
    // Three variables, three publish rules and two subscribe rules reach the device. Only the link
    // [12,16) joins all three sides. Row 2 without a type marks both variables after it as not
    // saved. The empty topic marks publish rows 2 and 3, and the missing Mnemonic marks both
    // subscribe rules.
    EXPECT_EQ(compiled[2].size(), 2u);
    // The subscribe rule without Mnemonic: the window stops loading there.
    EXPECT_EQ(Described(map),
              (std::vector<std::string>{
                  "link opcua:1,publish:1 [0,2)", "link opcua:4,publish:3,subscribe:2 [12,16)",
                  "not_saved opcua:2 [4,5)", "not_saved opcua:4 [12,16)", "not_saved publish:2 [20,22)",
                  "not_saved publish:3 [12,16)", "not_saved subscribe:1 [30,32)",
                  "not_saved subscribe:2 [12,16)", "nothing_writes publish:2 [20,22)"}));
}

TEST(Data_Map, A_File_Is_Read_As_Far_As_Its_Window_Holds_Rows) {
    Project project;
    // The file holds 251 variables and 1025 rules on each side; one more row than the map is
    // expected to keep on each side.
    for (int i = 0; i < 251; ++i) project.opc_ua.push_back(Variable("Byte", i, 1, true));
    for (int i = 0; i < 1025; ++i) {
        project.publish.push_back(Publish("Int", i, 1));
        project.subscribe.push_back(Subscribe("Int", i, 1));
    }
    const Data_Map map = Map_Of(project);
    // Only the first 250 variables and the first 1024 rules on each side become items; the extra
    // row on each side is not read.
    ASSERT_EQ(map.items.size(), 250u + 2 * 1024u);
    // Item 249 is the last variable kept, at row 250. The last item is the subscribe rule at row
    // 1024.
    EXPECT_EQ(map.items[249].row, 250);
    EXPECT_EQ(map.items.back().row, 1024);
}

// The same rows are saved through the window save functions and then mapped three ways: from the
// saved files, from the OPC UA table with the saved MQTT file, and from the saved OPC UA file with
// the two topic tables. All three must give the same items and findings.
TEST(Data_Map, The_Rows_Of_A_Window_Read_As_Their_Saved_File) {
    Shared_State state;
    Fill_Default_Texts(state);
    test::Fake_Message_Box messages;
    Rule_Table list = OPC_UA_Table();
    // The lambda fills one list row; its Name is "V" plus the position text, so the name follows
    // the Position even when that is not a number.
    const auto fill = [&list](int row, bool enabled, const char* type, const char* position,
                              const char* length, const char* access) {
        list.Set_Checked(row, OPC_UA_Col::Enable, enabled);
        list.Set_Text(row, OPC_UA_Col::Type, type);
        list.Set_Text(row, OPC_UA_Col::Position, position);
        list.Set_Text(row, OPC_UA_Col::Length, length);
        list.Set_Text(row, OPC_UA_Col::Name, std::string("V") + position);
        list.Set_Text(row, OPC_UA_Col::Read_Write, access);
    };
    fill(1, true, "Float", "0", "4", "Read Only");
    fill(2, false, "Int32", "8", "4", "Read/Write");
    fill(3, true, "String", "12", "", "Read/Write"); // an empty Length is written and read as 1
    // A Position of "x" and an empty ReadWrite go through the same conversions in the table as in
    // the saved file.
    fill(4, true, "Int16", "x", "2", "");
    Rule_Table publish = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table subscribe = Make_MQTT_Table(MQTT_List::Subscribe);
    const auto rule = [](Rule_Table& table, int row, const char* topic, const char* type,
                         const char* position, const char* dimension) {
        table.Set_Text(row, MQTT_Topic_Col, topic);
        table.Set_Text(row, MQTT_Data_Type_Col, type);
        table.Set_Text(row, MQTT_Position_Col, position);
        table.Set_Text(row, MQTT_Dimension_Col, dimension);
    };
    rule(publish, 1, "a", "Float", "0", "4");
    // An empty Position and Dimension must convert the same way from the table as from the saved
    // file.
    rule(publish, 2, "b", "Int", "", "");
    // An empty DataType in a subscribe rule must map the same way from the table as from the saved
    // file.
    rule(subscribe, 1, "c", "", "12", "1");

    const test::Temp_Dir dir;
    const std::string opc_ua_file = (dir / "OPC_UA_Server.xml").string();
    const std::string mqtt_file = (dir / "MQTT_Set_Topic.xml").string();
    ASSERT_TRUE(Save_OPC_UA_Server(list, opc_ua_file, state, messages));
    ASSERT_TRUE(Save_MQTT_Set_Topic(mqtt_file, publish, subscribe).ok);
    // Row 2 is disabled, so the saved files give 3 variables, 2 publish rules and 1 subscribe
    // rule: 6 items.
    const Data_Map saved = Build_Data_Map({.opc_ua_file = opc_ua_file, .mqtt_file = mqtt_file});
    // With an empty OPC UA file path and the list table given, the OPC UA side comes from the
    // table's rows.
    const Data_Map from_list =
        Build_Data_Map({.opc_ua_file = "", .mqtt_file = mqtt_file, .opc_ua_table = &list});
    const Data_Map from_topics = Build_Data_Map({.opc_ua_file = opc_ua_file,
                                                 .mqtt_file = "",
                                                 .publish_table = &publish,
                                                 .subscribe_table = &subscribe});
    ASSERT_EQ(saved.items.size(), 6u);
    for (const Data_Map* map : {&from_list, &from_topics}) {
        ASSERT_EQ(map->items.size(), saved.items.size());
        for (std::size_t i = 0; i < saved.items.size(); ++i) {
            const Map_Item& a = saved.items[i];
            const Map_Item& b = map->items[i];
            // Tie compares the listed fields in one expression; window_saves is not compared here.
            EXPECT_EQ(std::tie(a.side, a.row, a.name, a.type, a.start, a.length, a.access),
                      std::tie(b.side, b.row, b.name, b.type, b.start, b.length, b.access))
                << i;
        }
        EXPECT_EQ(Described(*map), Described(saved));
    }

    // An edit not yet saved shows at once; a variable below a row without type does not count,
    // nor does a rule below a row without topic: OK saves neither, so the device never gets them.
    list.Set_Text(1, OPC_UA_Col::Position, "1998");
    // Row 5 was never filled, so it has no type. The Byte variable at row 6 is below it and gets
    // no item, while the unsaved Position of 1998 on row 1 shows at once.
    fill(6, true, "Byte", "40", "1", "Read/Write");
    // Publish row 3 is empty, so the rule at row 4 is below a row without topic and is not
    // counted.
    rule(publish, 4, "d", "Int", "50", "1");
    const Data_Map edited =
        Build_Data_Map({.opc_ua_file = "", .mqtt_file = mqtt_file, .opc_ua_table = &list});
    // The first item is the OPC UA row 1, which now starts at the unsaved 1998.
    EXPECT_EQ(edited.items.front().start, 1998);
    // The count is still 6, so neither row 6 of the list nor the publish row 4 added an item.
    ASSERT_EQ(edited.items.size(), 6u);
    // Items 0 to 2 are OPC UA rows 1, 3 and 4. Item 3 is already publish, so nothing from row 6
    // was inserted.
    EXPECT_EQ(edited.items[2].row, 4);
    EXPECT_EQ(edited.items[3].side, Map_Side::Publish);
    // From the topic tables, the rule at publish row 4 is also left out, which keeps 6 items.
    EXPECT_EQ(Build_Data_Map({.opc_ua_file = opc_ua_file,
                              .mqtt_file = "",
                              .publish_table = &publish,
                              .subscribe_table = &subscribe})
                  .items.size(),
              6u);
}

// Each MQTT text is expected to fail to load. The map then has exactly one error naming that file,
// and the OPC UA file, which starts with an XML comment, still gives its one item.
TEST(Data_Map, A_File_That_Cannot_Be_Read_Leaves_Its_Side_Out) {
    const struct {
        const char* name;
        std::string mqtt;
    } cases[] = {
        {"not XML", "<MQTT_Set_Topic><MQTT_Publish>"},
        {"comment before the root",
         "<!-- x --><MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic>"},
    };
    for (const auto& c : cases) {
        const test::Image_Project folder({.opc_ua = "<!-- kept --><OPC_UA_Server><OPC_UA_Server_Variables>" +
                                                    test::Row(Variable("Float", 0, 4, true)) +
                                                    "</OPC_UA_Server_Variables></OPC_UA_Server>",
                                          .mqtt = c.mqtt});
        const Data_Map map = Project_Data_Map(folder.Path());
        ASSERT_EQ(map.errors.size(), 1u) << c.name;
        // The error text starts with the file name and ": ", so the user can tell which file could
        // not be read.
        EXPECT_TRUE(map.errors[0].starts_with("MQTT_Set_Topic.xml: ")) << map.errors[0];
        ASSERT_EQ(map.items.size(), 1u) << c.name;
        EXPECT_EQ(map.items[0].side, Map_Side::OPC_UA);
    }
    // Missing files have no items and are no error.
    const test::Temp_Dir empty;
    // The folder is empty, so neither project file exists.
    const Data_Map none = Project_Data_Map(empty.str());
    EXPECT_TRUE(none.items.empty());
    EXPECT_TRUE(none.errors.empty());
    EXPECT_TRUE(none.findings.empty());
}

// The findings are expected to be sorted by level, with problems first and links last.
TEST(Data_Map, Findings_Problems_First_And_Bytes_Coloured_By_Use) {
    const Data_Map map = Map_Of({.opc_ua = {Variable("Float", 0, 4, false), Variable("Int16", 10, 2, true),
                                            Variable("Int16", 20, 2, true)},
                                 .publish = {Publish("Int", 10, 2), Publish("Int", 30, 1)},
                                 .subscribe = {Subscribe("Int", 40, 2), Subscribe("Int", 21, 2)}});
    std::vector<Finding_Level> levels;
    for (const Map_Finding& finding : map.findings) levels.push_back(Level_Of(finding.kind));
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_EQ(levels.front(), Finding_Level::Problem);
    EXPECT_EQ(levels.back(), Finding_Level::Link);

    // Byte uses follow the items covering each byte. Bytes 0 to 3 belong only to the read-only
    // Float. Byte 10 has the variable and a publish rule. Byte 21 is written both by the Int16 at
    // [20,22) and by the subscribe rule at [21,23). Byte 22 belongs only to that subscribe rule.
    const std::pair<int, Byte_Use> bytes[] = {
        {0, Byte_Use::OPC_UA_Read}, {3, Byte_Use::OPC_UA_Read},        {4, Byte_Use::Unused},
        {10, Byte_Use::Several},    {20, Byte_Use::OPC_UA_Read_Write}, {21, Byte_Use::Several},
        {22, Byte_Use::Subscribed}, {30, Byte_Use::Published},         {41, Byte_Use::Subscribed},
        {1999, Byte_Use::Unused}};
    // Byte 21 is the only byte written by two writers, the Read/Write Int16 and the subscribe
    // rule, so only it is marked in problem.
    for (const auto& [byte, use] : bytes) EXPECT_EQ(map.uses[static_cast<std::size_t>(byte)], use) << byte;
    // Only the bytes two writers share are outlined.
    for (int byte = 0; byte < Data_Array_Bytes; ++byte)
        EXPECT_EQ(map.problem[static_cast<std::size_t>(byte)], byte == 21) << byte;

    Shared_State state;
    Fill_Default_Texts(state);
    // A tip has one line for the byte and then one line per item covering it, giving window, row,
    // quoted name, type and access. A byte with no item gets only ": not used".
    EXPECT_EQ(Byte_Tip(map, 21, map.Items_At(21), state),
              "Byte 21\nOPC UA row 3 \"Int16@20\" (Int16, read and written)\n"
              "Subscribe row 2 \"sub/21\" (Int, written)");
    EXPECT_EQ(Byte_Tip(map, 4, map.Items_At(4), state), "Byte 4: not used");
}

TEST(Data_Map, Many_Writers_Of_One_Range_Are_One_Finding) {
    // 1024 subscribe rules on the same bytes and 250 variables on them too: one finding per kind
    // of relation instead of one per pair of rules.
    Project project;
    // 1024 subscribe rules and 3 Read/Write variables all cover [100,104), so they are 1027
    // writers of one range.
    for (int i = 0; i < 1024; ++i) project.subscribe.push_back(Subscribe("Int", 100, 4));
    for (int i = 0; i < 3; ++i) project.opc_ua.push_back(Variable("Int32", 100, 4, true));
    const Data_Map map = Map_Of(project);
    ASSERT_EQ(map.Count(Finding_Level::Problem), 1);
    // All 1027 writers are grouped into one Two_Writers finding, rather than one finding per pair
    // of writers.
    EXPECT_EQ(map.findings[0].kind, Finding_Kind::Two_Writers);
    EXPECT_EQ(map.findings[0].items.size(), 1027u);
    Shared_State state;
    Fill_Default_Texts(state);
    // With a limit of 2, the text names two items and counts the remaining 1027 - 2 = 1025.
    EXPECT_EQ(Finding_Items_Text(map, map.findings[0], state, 2),
              "OPC UA row 1 \"Int32@100\"; OPC UA row 2 \"Int32@100\"; and 1025 more");
    // All 1027 items cover byte 101, so the tip lists 1027 - 997 = 30 of them before counting the
    // rest.
    EXPECT_TRUE(Byte_Tip(map, 101, map.Items_At(101), state).ends_with("(Int, written)\nand 997 more"));
    EXPECT_EQ(map.Count(Finding_Level::Note), 3); // the three pairs of duplicates
    EXPECT_EQ(map.Count(Finding_Level::Link), 1);
}

// The finding is a type mismatch between the Float variable and the Int publish rule, which are
// item 0 and item 1.
TEST(Data_Map, A_Double_Click_Goes_To_The_First_Item_Of_The_Window) {
    const Data_Map map =
        Map_Of({.opc_ua = {Variable("Float", 0, 4, true)}, .publish = {Publish("Int", 0, 4)}});
    const Map_Finding& mismatch = map.findings.front();
    ASSERT_EQ(mismatch.kind, Finding_Kind::Type_Mismatch);
    const Map_Side list[] = {Map_Side::OPC_UA};
    const Map_Side topics[] = {Map_Side::Publish, Map_Side::Subscribe};
    const Map_Side subscribe_only[] = {Map_Side::Subscribe};
    // Finding_Target gives the OPC UA item (0) for the list window and the publish item (1) for
    // the topic window. It gives -1 when none of the finding's items is on the given sides.
    EXPECT_EQ(Finding_Target(map, mismatch, list), 0);
    EXPECT_EQ(Finding_Target(map, mismatch, topics), 1);
    EXPECT_EQ(Finding_Target(map, mismatch, subscribe_only), -1);
}

} // namespace
} // namespace cfr
