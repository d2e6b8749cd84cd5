/*
 * Tests the publish and subscribe rule tables behind MQTT_Set_Topic.xml: their columns, the check
 * run on OK, the search for rules a save would drop, saving, loading and the command line's file
 * check. The fixture holds one table for each list, a Shared_State with the default texts and a
 * temporary folder. Load resets both tables before it parses, and Saved builds the document in
 * memory, so what a save writes and what a load reads can be compared without a file. Cells are
 * named by column position, and the two lists keep the same attribute in different columns.
 */
#include "core/app/xml_util.h"
#include "core/lang/text_table.h"
#include "core/tables/mqtt_tables.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

using Cells = std::vector<std::pair<int, std::string>>; // (column position, text)

// Short names for the two lists, used to pick a table definition or the table a case changes.
constexpr MQTT_List Pub = MQTT_List::Publish;
constexpr MQTT_List Sub = MQTT_List::Subscribe;

// Only the given cells change and all others keep what they held, so a case can lay its changes
// over a good rule.
void Set(Rule_Table& table, int row, const Cells& cells) {
    for (const auto& [col, text] : cells) table.Set_Text(row, col, text);
}

// A publish and a subscribe rule that pass every check.
const Cells Good_Pub = {{1, "plant/t1"}, {2, "Y"},       {3, "1"},  {4, "Int"}, {5, "2"},
                        {6, "10"},       {9, "$VALUE$"}, {10, "Y"}, {12, "N"},  {17, "T1"}};
// The subscribe list keeps its template in column 11 and its mnemonic in column 14, where publish
// uses 9 and 17.
const Cells Good_Sub = {{1, "plant/cmd"}, {3, "0"},        {4, "String"}, {5, "8"},
                        {6, "0"},         {11, "$VALUE$"}, {14, "S1"}};

class MQTT_Tables_Test : public ::testing::Test {
protected:
    void SetUp() override { Fill_Default_Texts(state); }

    // Both position limits are MQTT_Byte_Area; the messages below, which end at 1499, and the
    // limit of 99 later show that valid positions run from 0 to one less than the limit given.
    std::string Check() const { return Check_MQTT_Tables(pub, sub, MQTT_Byte_Area, MQTT_Byte_Area, state); }
    // Both tables are reset first so nothing from an earlier case survives; "F.xml" is only the
    // name shown in load errors.
    MQTT_Load_Result Load(const std::string& text) {
        Reset_MQTT_Table(pub, Pub);
        Reset_MQTT_Table(sub, Sub);
        return Load_MQTT_Set_Topic_Text(text, "F.xml", pub, sub, state);
    }
    // The document is built without writing a file, so these are the bytes a save would write.
    std::string Saved() const {
        pugi::xml_document document;
        Build_MQTT_Set_Topic(document, pub, sub);
        return Xml_To_String(document);
    }

    Shared_State state;
    Rule_Table pub = Make_MQTT_Table(Pub);
    Rule_Table sub = Make_MQTT_Table(Sub);
    test::Temp_Dir dir;
};

// ---- the columns ----

TEST_F(MQTT_Tables_Test, Columns_Hidden_Columns_And_Hints) {
    // Column 0 numbers the rows, which leaves 17 publish and 14 subscribe columns for the rules.
    ASSERT_EQ(pub.Col_Count(), 18);
    ASSERT_EQ(sub.Col_Count(), 15);
    // Row 0 is the header and rows 1 to 1024 hold rules, each numbered in column 0.
    EXPECT_EQ(pub.Row_Count(), 1025);
    EXPECT_EQ(pub.Text(1024, 0), "1024");
    const auto hidden = [](const Rule_Table& table) {
        std::vector<int> cols;
        for (int col = 0; col < table.Col_Count(); ++col)
            if (!table.Column(col).shown) cols.push_back(col);
        return cols;
    };
    // Hidden columns still hold values, and the save test shows that those carrying an attribute,
    // such as the publish column 7 with IPAddress, are written.
    EXPECT_EQ(hidden(pub), (std::vector<int>{7, 8, 11, 14, 15, 16}));
    EXPECT_EQ(hidden(sub), (std::vector<int>{2, 7, 8, 9, 10, 12, 13}));

    // The header texts come from the state's text table, here the defaults.
    pub.Set_Header_Texts(state);
    EXPECT_EQ(pub.Text(0, 13), "Time(ms)");
    EXPECT_EQ(pub.Hint(4), "Select the Type Data of Value (Int or Float or String)");
    // The grid of column 9 offers the single choice "$VALUE$".
    EXPECT_EQ(MQTT_Def(Pub).columns[9].grid.items, (std::vector<std::string>{"$VALUE$"}));

    // A showing puts back the defined columns whatever was hidden in between.
    pub.Column(7).shown = true;
    pub.Set_Text(3, 7, "x");
    // A reset restores the defined visibility, clears the rule cells and writes the row numbers
    // again.
    Reset_MQTT_Table(pub, Pub);
    EXPECT_FALSE(pub.Column(7).shown);
    EXPECT_EQ(pub.Text(3, 7), "");
    EXPECT_EQ(pub.Text(3, 0), "3");
}

// ---- checks on OK ----

struct Check_Case {
    const char* name;
    // The list whose row 1 the cells change; the other list keeps its good rule.
    MQTT_List list;
    Cells cells; // changed in row 1 of that list (both lists start with one good rule)
    // The whole message the check returns; empty means every rule passed.
    std::string expected;
};

// Only the first failing check of the first failing rule is reported, and the cases fix the order
// of the checks: the dimension before the position, and the position before the template.
TEST_F(MQTT_Tables_Test, Checks_Report_The_First_Failing_Rule) {
    const std::string pub_row = "Error row 1!! [MQTT Publish] ";
    const std::string sub_row = "Error row 1!! [MQTT Subscribe] ";
    // Types are compared trimmed and in any case (" int ", "FLOAT"), but the dimension must be a
    // bare number, so "4 " fails. Int allows 1, 2, 4 or 8, Float 4 or 8, and any other type needs
    // more than 0. A template needs an even count of "$": one fails, two or four pass, and an
    // empty one passes. Time is checked only when OnTimer is Y, trimmed and in any case; 999999999
    // passes and 1000000000 fails. A blank topic ends the check before that row's bad dimension is
    // seen.
    const std::vector<Check_Case> cases = {
        {"good rules", Pub, {}, ""},
        {"no data type", Pub, {{4, ""}}, pub_row + "Data Type must be selected"},
        {"blank data type", Sub, {{4, "  "}}, sub_row + "Data Type must be selected"},
        {"int 3", Pub, {{5, "3"}}, pub_row + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {"int 8, type in any case", Pub, {{4, " int "}, {5, "8"}}, ""},
        {"int dimension not a number",
         Sub,
         {{4, "Int"}, {5, "4 "}},
         sub_row + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {"float 2", Pub, {{4, "Float"}, {5, "2"}}, pub_row + "Dimension must be equal to 4 or 8"},
        {"float 2 subscribe", Sub, {{4, "Float"}, {5, "2"}}, sub_row + "Dimension must be equal to 4 or 8"},
        {"float 8", Sub, {{4, "FLOAT"}, {5, "8"}}, ""},
        {"string 0", Pub, {{4, "String"}, {5, "0"}}, pub_row + "Dimension must be major of 0"},
        {"other type, empty dimension",
         Sub,
         {{4, "Text"}, {5, ""}},
         sub_row + "Dimension must be major of 0"},
        {"base64 100", Pub, {{4, "Base64"}, {5, "100"}}, ""},
        {"position 1500", Pub, {{6, "1500"}}, pub_row + "Position must be beetween 0 and 1499"},
        {"position 1500 subscribe", Sub, {{6, "1500"}}, sub_row + "Position must be beetween 0 and 1499"},
        {"position 1499", Pub, {{6, "1499"}}, ""},
        {"position -1", Sub, {{6, "-1"}}, sub_row + "Position must be beetween 0 and 1499"},
        {"position empty", Pub, {{6, ""}}, pub_row + "Position must be beetween 0 and 1499"},
        {"one $", Pub, {{9, "$VALUE"}}, pub_row + "Template not Correct, Check the Keywords"},
        {"one $ subscribe",
         Sub,
         {{11, "{\"v\":$VALUE}"}},
         sub_row + "Template not Correct, Check the Keywords"},
        {"two $", Pub, {{9, "$VALUE$"}}, ""},
        {"four $", Sub, {{11, "$A$\n$B$"}}, ""},
        {"empty template", Pub, {{9, ""}}, ""},
        {"time 999999999", Pub, {{12, "Y"}, {13, "999999999"}}, ""},
        {"time 1000000000",
         Pub,
         {{12, "Y"}, {13, "1000000000"}},
         pub_row + "Time(ms) must be between 1 and 1000000000"},
        {"time 0, OnTimer in any case",
         Pub,
         {{12, " y"}, {13, "0"}},
         pub_row + "Time(ms) must be between 1 and 1000000000"},
        {"time not a number",
         Pub,
         {{12, "Y"}, {13, "1 s"}},
         pub_row + "Time(ms) must be between 1 and 1000000000"},
        {"any time with OnTimer off", Pub, {{12, "N"}, {13, "soon"}}, ""},
        {"dimension before position",
         Pub,
         {{5, "3"}, {6, "9999"}},
         pub_row + "Dimension must be equal to 1 or 2 or 4 or 8"},
        {"position before template",
         Sub,
         {{6, "9999"}, {11, "$"}},
         sub_row + "Position must be beetween 0 and 1499"},
        {"unchecked columns", Pub, {{2, "maybe"}, {3, ""}, {7, "x"}, {10, "?"}, {17, ""}}, ""},
        {"empty topic ends the check", Pub, {{1, " "}, {5, "3"}}, ""},
    };
    for (const Check_Case& test : cases) {
        SCOPED_TRACE(test.name);
        Reset_MQTT_Table(pub, Pub);
        Reset_MQTT_Table(sub, Sub);
        Set(pub, 1, Good_Pub);
        Set(sub, 1, Good_Sub);
        // The case's cells go over a freshly reset good rule in row 1 of its list.
        Set(test.list == Pub ? pub : sub, 1, test.cells);
        EXPECT_EQ(Check(), test.expected);
    }
}

TEST_F(MQTT_Tables_Test, Checks_Go_Publish_First_Row_By_Row_Up_To_The_First_Empty_Topic) {
    // Publish rows are all checked before any subscribe row.
    for (int row = 1; row <= 3; ++row) Set(pub, row, Good_Pub);
    Set(sub, 1, Good_Sub);
    Set(sub, 1, {{5, "0"}});
    Set(pub, 3, {{4, ""}});
    // The missing type in publish row 3 is reported ahead of the zero dimension in subscribe row
    // 1.
    EXPECT_EQ(Check(), "Error row 3!! [MQTT Publish] Data Type must be selected");
    // Emptying the topic of row 2 stops the publish check there, so row 3 is never reached and the
    // subscribe error comes out.
    pub.Set_Text(2, 1, "");
    EXPECT_EQ(Check(), "Error row 1!! [MQTT Subscribe] Dimension must be major of 0");
    // The limits come from the caller.
    Set(sub, 1, {{5, "8"}, {6, "99"}});
    // With a subscribe limit of 99, position 99 fails and the message gives 98 as the largest
    // position.
    EXPECT_EQ(Check_MQTT_Tables(pub, sub, 1500, 99, state),
              "Error row 1!! [MQTT Subscribe] Position must be beetween 0 and 98");
    // Three "$" is an odd count and so an error; an empty template has none.
    EXPECT_TRUE(Error_In_Topic_Template("$$$"));
    EXPECT_FALSE(Error_In_Topic_Template(""));
}

// ---- rules that a save would drop ----

TEST_F(MQTT_Tables_Test, Rules_Below_The_First_Empty_Topic_Are_Found) {
    struct Case {
        const char* name;
        Cells row_4;
        int expected;
    };
    // Any text below the gap counts, even in a hidden column, but "N" in these columns and blank
    // text count as nothing. The result is the row of the first empty topic, here 3.
    const std::vector<Case> cases = {
        {"nothing below", {}, 0},
        {"a topic below", {{1, "x"}}, 3},
        {"only a mnemonic below", {{17, "m"}}, 3},
        {"only a hidden column below", {{8, "in"}}, 3},
        {"a check box set below", {{10, "Y"}}, 3},
        {"unchecked boxes and blanks only", {{2, "N"}, {10, "N"}, {15, "N"}, {17, "  "}}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Reset_MQTT_Table(pub, Pub);
        Set(pub, 1, Good_Pub);
        Set(pub, 2, Good_Pub);
        Set(pub, 3, {{2, "Y"}, {4, "Int"}}); // no topic: the row itself is not counted
        Set(pub, 4, test.row_4);
        EXPECT_EQ(MQTT_Row_Dropping_Rules(pub), test.expected);
    }
    // With every row filled no topic is empty, so nothing is dropped.
    for (int row = 1; row < pub.Row_Count(); ++row) Set(pub, row, Good_Pub);
    EXPECT_EQ(MQTT_Row_Dropping_Rules(pub), 0); // a full table drops nothing
    Reset_MQTT_Table(sub, Sub);
    // A rule in the last row under an empty row 1 gives row 1, so the search runs through row
    // 1024.
    sub.Set_Text(1024, 14, "last");
    EXPECT_EQ(MQTT_Row_Dropping_Rules(sub), 1);
    EXPECT_EQ(MQTT_Drop_Question(3, state),
              "Row 3 has no Topic: the rules below it will not be saved. Save anyway?");
}

// ---- saving ----

TEST_F(MQTT_Tables_Test, Save_Writes_The_Attributes_In_Order_Up_To_The_First_Empty_Topic) {
    // Row 3 has no topic, so the good rule in row 4 is not written.
    Set(pub, 1, Good_Pub);
    Set(pub, 1, {{3, ""}, {11, "Y"}, {13, "100"}, {14, "ch"}, {15, "Y"}}); // QoS never chosen
    // Row 2 shows the escaping: &, " and < become entities, > stays, a newline becomes &#10;, and
    // é is written unchanged.
    Set(pub, 2, {{1, "a&b \"c\" <d>"}, {7, "10.0.0.1"}, {8, "in"}, {9, "l1\nl2"}, {17, "é"}});
    Set(pub, 4, Good_Pub); // below the empty topic of row 3
    Set(sub, 1, Good_Sub);
    Set(sub, 1, {{2, "N"}, {7, "ip"}, {8, "1883"}, {9, "UDP"}, {10, "it"}, {12, "Y"}, {13, "Y"}});
    // Publish writes 13 attributes in a fixed order, and the values set in columns 11, 14 and 15
    // of row 1 do not appear; subscribe writes its own order, which includes Port and EthType. The
    // SW_VERSION comment after the root comes with every save.
    const std::string expected =
        "<MQTT_Set_Topic><MQTT_Publish>"
        "<row Topic=\"plant/t1\" Retained=\"Y\" QoS=\"\" DataType=\"Int\" Dimension=\"2\" Position=\"10\" "
        "IPAddress=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" OnTimer=\"N\" Time=\"100\" "
        "Mnemonic=\"T1\"/>"
        "<row Topic=\"a&amp;b &quot;c&quot; &lt;d>\" Retained=\"\" QoS=\"\" DataType=\"\" Dimension=\"\" "
        "Position=\"\" IPAddress=\"10.0.0.1\" InputTemplate=\"in\" Template=\"l1&#10;l2\" OnChange=\"\" "
        "OnTimer=\"\" Time=\"\" Mnemonic=\"é\"/>"
        "</MQTT_Publish><MQTT_Subscribe>"
        "<row Topic=\"plant/cmd\" Retained=\"N\" QoS=\"0\" DataType=\"String\" Dimension=\"8\" "
        "Position=\"0\" "
        "IPAddress=\"ip\" Port=\"1883\" EthType=\"UDP\" InputTemplate=\"it\" Template=\"$VALUE$\" "
        "Mnemonic=\"S1\"/>"
        "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
    EXPECT_EQ(Saved(), expected);

    const auto path = dir / "MQTT_Set_Topic.xml";
    // The file holds exactly the bytes Saved built.
    ASSERT_TRUE(Save_MQTT_Set_Topic(path, pub, sub).ok);
    EXPECT_EQ(test::Read_Text(path), expected);

    // Empty tables still write both lists.
    Reset_MQTT_Table(pub, Pub);
    Reset_MQTT_Table(sub, Sub);
    EXPECT_EQ(Saved(), "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic>"
                       "<!--SW_VERSION = 1.001-->");
}

TEST_F(MQTT_Tables_Test, A_Failed_Save_Keeps_The_Old_File) {
    const auto path = dir / "MQTT_Set_Topic.xml";
    test::Write_Text(path, "<old/>");
    Set(pub, 1, Good_Pub);
    // The size limit lives only inside the lambda, so it is lifted again before the file is read
    // back.
    const Save_Result result = [&] {
        const test::File_Size_Limit full(4); // the temporary file cannot be written
        return Save_MQTT_Set_Topic(path, pub, sub);
    }();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // The failed save leaves the old bytes as they were.
    EXPECT_EQ(test::Read_Text(path), "<old/>");
}

TEST_F(MQTT_Tables_Test, Hidden_Values_And_Multi_Line_Templates_Survive_Load_And_Save) {
    Set(pub, 1, Good_Pub);
    Set(pub, 1, {{7, "1.2.3.4"}, {9, "{\n  \"v\": $VALUE$,\r\n\t\"t\": 1\n}"}});
    Set(sub, 1, Good_Sub);
    Set(sub, 1, {{2, "Y"}, {8, "1883"}, {9, "TCP"}, {11, "line 1\nline 2"}});
    const std::string first = Saved();
    // Copies taken before the reset, to compare against what the load brings back.
    const Rule_Table pub_before = pub;
    const Rule_Table sub_before = sub;

    const auto path = dir / "MQTT_Set_Topic.xml";
    ASSERT_TRUE(Save_MQTT_Set_Topic(path, pub, sub).ok);
    Reset_MQTT_Table(pub, Pub);
    Reset_MQTT_Table(sub, Sub);
    const MQTT_Load_Result loaded = Load_MQTT_Set_Topic(path, pub, sub, state);
    EXPECT_FALSE(loaded.missing);
    EXPECT_EQ(loaded.error, "");
    // Only columns with an attribute are compared, since the others are not saved and come back
    // empty or with their defaults.
    const auto saved_cells = [](const Rule_Table& table, MQTT_List list) {
        std::vector<std::string> texts;
        for (int col = 1; col < table.Col_Count(); ++col)
            if (MQTT_Def(list).columns[std::size_t(col)].attribute) texts.push_back(table.Text(1, col));
        return texts;
    };
    EXPECT_EQ(saved_cells(pub, Pub), saved_cells(pub_before, Pub));
    EXPECT_EQ(saved_cells(sub, Sub), saved_cells(sub_before, Sub));
    // The \r\n, the tab and the newlines of the template come back exactly.
    EXPECT_EQ(pub.Text(1, 9), "{\n  \"v\": $VALUE$,\r\n\t\"t\": 1\n}");
    // Saving the reloaded tables gives the same bytes as the first save.
    EXPECT_EQ(Saved(), first);
}

// ---- loading ----

TEST_F(MQTT_Tables_Test, Loading_Fills_Defaults_And_Takes_Values_As_They_Stand) {
    // Table cells start reset; a load must fill hidden columns even where the file has nothing.
    pub.Set_Text(2, 11, "stale");
    // The root may have any name, an element named "rule" is taken as a row, a comment between
    // rows is skipped, an unknown attribute is ignored, and the attributes may come in any order.
    const MQTT_Load_Result loaded = Load(
        "<Any_Root>\n"
        "  <MQTT_Publish>\n"
        "    <row Mnemonic=\"m1\" QoS=\"\" Retained=\"y\" Topic=\" t/1 \" Dimension=\" 4 \" Time=\"5\"/>\n"
        "    <!-- a comment between rows -->\n"
        "    <rule Topic=\"t/2\" Retained=\"\" QoS=\"7\" Mnemonic=\"\" OnChange=\"Y\" OnTimer=\"\" "
        "Extra=\"x\"/>\n"
        "  </MQTT_Publish>\n"
        "  <MQTT_Subscribe><row Topic=\"s&amp;1\" Retained=\"\" QoS=\"2\" Mnemonic=\"\" Port=\"502\"/>"
        "</MQTT_Subscribe>\n"
        "</Any_Root><!--SW_VERSION = 1.001-->");
    EXPECT_FALSE(loaded.missing);
    EXPECT_EQ(loaded.error, "");
    const auto row = [](const Rule_Table& table, int r) {
        std::vector<std::string> texts;
        for (int col = 1; col < table.Col_Count(); ++col) texts.push_back(table.Text(r, col));
        return texts;
    };
    using Texts = std::vector<std::string>;
    // Values keep their spaces and case (" t/1 ", "y"). An attribute missing from the file gives
    // its column's default, here "N" in columns 10, 12, 15 and 16, while an attribute present but
    // empty stays empty, as OnTimer does in row 2.
    EXPECT_EQ(row(pub, 1),
              (Texts{" t/1 ", "y", "", "", " 4 ", "", "", "", "", "N", "", "N", "5", "", "N", "N", "m1"}));
    // The "stale" text set in row 2, column 11 is gone, because Load resets the table first.
    EXPECT_EQ(row(pub, 2),
              (Texts{"t/2", "", "7", "", "", "", "", "", "", "Y", "", "", "", "", "N", "N", ""}));
    // Rows past those in the file stay empty.
    EXPECT_EQ(row(pub, 3), Texts(17));
    // "&amp;" is read back as "&", and Port 502 lands in column 8.
    EXPECT_EQ(row(sub, 1), (Texts{"s&1", "", "2", "", "", "", "", "502", "", "", "", "N", "N", ""}));
    EXPECT_EQ(row(sub, 2), Texts(14));
}

// A list of `count` rows with the four required attributes; `broken_row` lacks `lacking`.
std::string Rows(const char* list, int count, int broken_row = 0, const std::string& lacking = "") {
    // Each row's Topic is "t" and its number, and the other attributes are the number alone; the
    // broken row leaves out only `lacking`.
    std::string text = std::string("<") + list + ">";
    for (int n = 1; n <= count; ++n) {
        text += "<row";
        for (const char* attribute : {"Topic", "Retained", "QoS", "Mnemonic"})
            if (n != broken_row || attribute != lacking)
                text += std::string(" ") + attribute + "=\"" +
                        (attribute == std::string("Topic") ? "t" : "") + std::to_string(n) + "\"";
        text += "/>";
    }
    return text + "</" + list + ">";
}

TEST_F(MQTT_Tables_Test, Loading_Tolerates_Broken_Files_And_Keeps_What_Came_Before) {
    struct Case {
        const char* name;
        std::string text;
        std::string where; // after "...loaded: F.xml: "; empty when the whole file loaded
        int pub_rows;
        int sub_rows;
    };
    const std::string pub_2 = Rows("MQTT_Publish", 2);
    const std::string sub_1 = Rows("MQTT_Subscribe", 1);
    const std::string whole = "<MQTT_Set_Topic>" + pub_2 + sub_1 + "</MQTT_Set_Topic>";
    // A declaration or comment before the root loads nothing. A missing list is an error, but the
    // other list still loads. A row that lacks a required attribute keeps only the rows before it.
    // Over 1024 rows keeps the first 1024. A file that is not well-formed gives the XML parser's
    // own message.
    const std::vector<Case> cases = {
        {"whole file", whole + "<!--SW_VERSION = 1.001-->", "", 2, 1},
        {"root of another name", "<Other>" + pub_2 + sub_1 + "</Other>", "", 2, 1},
        {"declaration first", "<?xml version=\"1.0\"?>" + whole, "the first node is not the root element", 0,
         0},
        {"comment first", "<!--x-->" + whole, "the first node is not the root element", 0, 0},
        {"no subscribe list", "<MQTT_Set_Topic>" + pub_2 + "</MQTT_Set_Topic>",
         "the root has no MQTT_Subscribe", 2, 0},
        {"no publish list", "<MQTT_Set_Topic>" + sub_1 + "</MQTT_Set_Topic>", "the root has no MQTT_Publish",
         0, 1},
        {"publish row 3 without Mnemonic",
         "<MQTT_Set_Topic>" + Rows("MQTT_Publish", 4, 3, "Mnemonic") + sub_1 + "</MQTT_Set_Topic>",
         "MQTT_Publish row 3 has no attribute Mnemonic; only its rows 1 to 2 are loaded", 2, 1},
        {"both lists broken",
         "<MQTT_Set_Topic>" + Rows("MQTT_Publish", 2, 2, "Topic") + Rows("MQTT_Subscribe", 2, 1, "QoS") +
             "</MQTT_Set_Topic>",
         "MQTT_Publish row 2 has no attribute Topic; only its rows 1 to 1 are loaded; "
         "MQTT_Subscribe row 1 has no attribute QoS; none of its rows is loaded",
         1, 0},
        {"subscribe row without Retained",
         "<MQTT_Set_Topic>" + pub_2 + Rows("MQTT_Subscribe", 1, 1, "Retained") + "</MQTT_Set_Topic>",
         "MQTT_Subscribe row 1 has no attribute Retained; none of its rows is loaded", 2, 0},
        {"1030 publish rows", "<MQTT_Set_Topic>" + Rows("MQTT_Publish", 1030) + sub_1 + "</MQTT_Set_Topic>",
         "MQTT_Publish holds more than 1024 rows; only the first 1024 are loaded, the others are dropped "
         "when "
         "the tables are saved",
         1024, 1},
        {"1024 rows fit", "<MQTT_Set_Topic>" + pub_2 + Rows("MQTT_Subscribe", 1024) + "</MQTT_Set_Topic>", "",
         2, 1024},
        {"not well-formed", "<MQTT_Set_Topic>" + pub_2 + "</MQTT_Publish>", "Start-end tags mismatch", 0, 0},
        {"empty file", "", "No document element found", 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const MQTT_Load_Result loaded = Load(test.text);
        EXPECT_FALSE(loaded.missing);
        EXPECT_EQ(loaded.error,
                  test.where.empty() ? "" : "Error!!! The file cannot be loaded: F.xml: " + test.where);
        // MQTT_Saved_Rules counts the rules a save would write.
        EXPECT_EQ(MQTT_Saved_Rules(pub), test.pub_rows);
        EXPECT_EQ(MQTT_Saved_Rules(sub), test.sub_rows);
        EXPECT_EQ(MQTT_Row_Dropping_Rules(pub), 0); // nothing beyond what loaded
        EXPECT_EQ(MQTT_Row_Dropping_Rules(sub), 0);
    }

    Reset_MQTT_Table(pub, Pub);
    // A file that does not exist is reported through missing, with no error text.
    const MQTT_Load_Result missing = Load_MQTT_Set_Topic(dir / "none.xml", pub, sub, state);
    EXPECT_TRUE(missing.missing);
    EXPECT_EQ(missing.error, "");
}

// ---- the command line's check ----

TEST_F(MQTT_Tables_Test, File_Check_Gives_What_OK_Would_Show) {
    const auto path = [&](const char* name) { return (dir / name).string(); };
    const auto write = [&](const char* name, const std::string& rows) {
        test::Write_Text(dir / name, "<MQTT_Set_Topic>" + rows + "</MQTT_Set_Topic>");
        return path(name);
    };
    const std::string good_row = "<row Topic=\"a\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"4\" "
                                 "Position=\"0\" Mnemonic=\"\"/>";
    // No file gives "missing".
    EXPECT_EQ(Check_MQTT_Set_Topic_File(path("none.xml"), state), "missing");
    // A file whose rules all pass gives "OK".
    EXPECT_EQ(Check_MQTT_Set_Topic_File(write("good.xml", "<MQTT_Publish>" + good_row +
                                                              "</MQTT_Publish>"
                                                              "<MQTT_Subscribe>" +
                                                              good_row + "</MQTT_Subscribe>"),
                                        state),
              "OK");
    // An empty publish list is fine; the first failure is subscribe row 3, a Float of dimension 2,
    // numbered among that list's rows.
    EXPECT_EQ(
        Check_MQTT_Set_Topic_File(
            write("dim.xml", "<MQTT_Publish/><MQTT_Subscribe>" + good_row + good_row +
                                 "<row Topic=\"b\" Retained=\"\" QoS=\"\" DataType=\"Float\" Dimension=\"2\" "
                                 "Mnemonic=\"\"/></MQTT_Subscribe>"),
            state),
        "Error row 3!! [MQTT Subscribe] Dimension must be equal to 4 or 8");
    const std::string broken =
        write("broken.xml", "<MQTT_Publish><row Topic=\"a\"/></MQTT_Publish><MQTT_Subscribe/>");
    // A load error names the path it was given.
    EXPECT_EQ(Check_MQTT_Set_Topic_File(broken, state),
              "Error!!! The file cannot be loaded: " + broken +
                  ": MQTT_Publish row 1 has no attribute Retained; none of its rows is loaded");
    // A blank topic in row 2 with a good rule after it gives the same drop question a save would
    // ask.
    EXPECT_EQ(Check_MQTT_Set_Topic_File(
                  write("gap.xml", "<MQTT_Publish>" + good_row +
                                       "<row Topic=\" \" Retained=\"\" QoS=\"\" Mnemonic=\"\"/>" + good_row +
                                       "</MQTT_Publish><MQTT_Subscribe/>"),
                  state),
              "Row 2 has no Topic: the rules below it will not be saved. Save anyway?");
}

} // namespace
} // namespace cfr
