#include "edit/edit_texts.h"
#include "edit/table_edit.h"
#include "lang/text_table.h"
#include "tables/opc_ua_list.h"

#include <gtest/gtest.h>

#include <random>

namespace cfr {
namespace {

using Row = std::vector<std::string>;

Selection Block(int top, int left, int bottom, int right) {
    return {{{top, left, bottom, right}}, {top, left}};
}

class Table_Edit_Test : public ::testing::Test {
protected:
    void SetUp() override {
        Fill_Default_Texts(state);
        opc = OPC_UA_Table();
        pub = Make_MQTT_Table(MQTT_List::Publish);
        sub = Make_MQTT_Table(MQTT_List::Subscribe);
        for (Rule_Table* table : {&opc, &pub, &sub}) table->Set_Header_Texts(state);
    }

    // Row `row` of a table from its shown columns, left to right.
    static Row Shown(const Rule_Table& table, int row) {
        Row cells;
        for (const int col : Shown_Columns(table)) cells.push_back(Clip_Cell_Text(table, row, col));
        return cells;
    }
    static void Set_Shown(Rule_Table& table, int row, const Row& cells) {
        const std::vector<int> shown = Shown_Columns(table);
        for (std::size_t k = 0; k < cells.size(); ++k) table.Set_Text(row, shown[k], cells[k]);
    }

    Shared_State state;
    Rule_Table opc, pub, sub;
    const Edit_Rules opc_rules = OPC_UA_Edit_Rules();
    const Edit_Rules mqtt_rules = MQTT_Edit_Rules();
};

TEST_F(Table_Edit_Test, Copy_Takes_Shown_Columns_And_Check_Boxes_As_Y_N) {
    Set_Shown(pub, 1, {"a/1", "Y", "1", "Int", "4", "0", "$VALUE$", "", "Y", "100", "m1"});
    pub.Set_Text(1, 7, "hidden IP");
    opc.Set_Checked(2, OPC_UA_Col::Enable, false);
    opc.Set_Text(2, OPC_UA_Col::Name, "Speed");

    EXPECT_EQ(Copy_Block(pub, Block(1, 1, 1, 17)),
              (Cell_Block{{"a/1", "Y", "1", "Int", "4", "0", "$VALUE$", "N", "Y", "100", "m1"}}));
    EXPECT_EQ(Copy_Block(opc, Block(2, 1, 2, 2)), (Cell_Block{{"N", ""}}));
    // Blocks sharing their rows (or their columns) copy as one; others cannot.
    Selection rows_apart{{{1, 1, 1, 1}, {3, 1, 3, 1}}, {1, 1}};
    pub.Set_Text(3, 1, "c/3");
    EXPECT_EQ(Copy_Block(pub, rows_apart), (Cell_Block{{"a/1"}, {"c/3"}}));
    Selection ragged{{{1, 1, 1, 1}, {2, 3, 2, 3}}, {1, 1}};
    EXPECT_EQ(Copy_Block(pub, ragged), std::nullopt);
}

TEST_F(Table_Edit_Test, Paste_Places_A_Block_At_The_Top_Left_Skipping_Hidden_Columns) {
    // Columns 6 (Position) and 9 (Template) of the publish table have hidden 7 and 8 between them.
    const Edit_Result done =
        Paste_Block(pub, Block(2, 6, 2, 6), {{"12", "$VALUE$ C"}, {"14", "x"}}, mqtt_rules, state);
    ASSERT_TRUE(done.Done()) << done.refusal;
    EXPECT_EQ(done.cells, 4);
    EXPECT_EQ(done.pasted, (Cell_Range{2, 6, 3, 9})); // where the grid selects the block
    EXPECT_EQ(pub.Text(2, 6), "12");
    EXPECT_EQ(pub.Text(2, 9), "$VALUE$ C");
    EXPECT_EQ(pub.Text(3, 9), "x");
    EXPECT_EQ(pub.Text(2, 7), "");
    EXPECT_EQ(pub.Text(2, 8), "");
}

TEST_F(Table_Edit_Test, Paste_Refusals_Leave_The_Table_As_It_Was) {
    Set_Shown(pub, 1, {"keep", "N", "0"});
    const Rule_Table before = pub;
    struct Refusal_Case {
        const char* name;
        Selection selection;
        Cell_Block block;
        int text;
    };
    const Refusal_Case cases[] = {
        {"past the last row", Block(1024, 1, 1024, 1), {{"a"}, {"b"}}, edit_text::Past_Last_Row},
        {"past the last shown column", Block(1, 17, 1, 17), {{"m", "x"}}, edit_text::Past_Last_Column},
        {"a block into several areas",
         {{{1, 1, 1, 1}, {3, 1, 3, 1}}, {1, 1}},
         {{"a", "b"}},
         edit_text::Several_Blocks},
        {"no cells", Block(1, 1, 1, 1), {}, edit_text::No_Cells},
    };
    for (const Refusal_Case& c : cases) {
        const Edit_Result result = Paste_Block(pub, c.selection, c.block, mqtt_rules, state);
        EXPECT_EQ(result.refusal, state.Text(c.text)) << c.name;
        EXPECT_TRUE(pub.Cell(1, 1) == before.Cell(1, 1) && pub.Cell(1024, 1) == before.Cell(1024, 1))
            << c.name;
    }
}

// Each cell is checked as the spreadsheet import checks its column; one bad cell refuses all,
// and the message names every bad cell with its row, column title, value and reason.
TEST_F(Table_Edit_Test, Paste_Checks_Every_Cell_And_Names_Each_Failure) {
    // Topic, Retained, QoS, Data Type: the second row has three bad cells.
    const Cell_Block block{{"ok/1", "y", "1", "int"}, {"ok/2", "maybe", "3", "Text"}};
    const Edit_Result result = Paste_Block(pub, Block(1, 1, 1, 1), block, mqtt_rules, state);
    ASSERT_FALSE(result.Done());
    EXPECT_EQ(result.refusal, "Nothing was changed: 3 cells cannot take their values.\n"
                              "Row 2, Retained, \"maybe\": must be Y, N, 1, 0 or empty\n"
                              "Row 2, QoS, \"3\": must be one of: 0, 1, 2\n"
                              "Row 2, Data Type, \"Text\": must be one of: Int, Float, String, Base64");
    EXPECT_EQ(pub.Text(1, 1), "");

    // Without the bad row: flags and list items are taken in any case and written as the grid does.
    ASSERT_TRUE(Paste_Block(pub, Block(1, 1, 1, 1), {block[0]}, mqtt_rules, state).Done());
    EXPECT_EQ(Shown(pub, 1), (Row{"ok/1", "Y", "1", "Int", "", "", "", "N", "N", "", ""}));
    ASSERT_TRUE(Paste_Block(pub, Block(1, 2, 1, 2), {{"0"}}, mqtt_rules, state).Done());
    EXPECT_EQ(pub.Text(1, 2), "N");

    // Control characters, and more than a line editor takes.
    const Edit_Result control =
        Paste_Block(pub, Block(2, 1, 2, 1), {{std::string("a\0b", 3)}}, mqtt_rules, state);
    EXPECT_NE(control.refusal.find(state.Text(edit_text::Control_Characters)), std::string::npos);
    const Edit_Result long_cell =
        Paste_Block(pub, Block(2, 1, 2, 1), {{std::string(100000, 'x')}}, mqtt_rules, state);
    EXPECT_NE(long_cell.refusal.find("is longer than 32767 characters"), std::string::npos);
    EXPECT_NE(long_cell.refusal.find("\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""), std::string::npos);
}

TEST_F(Table_Edit_Test, Paste_Into_The_Variable_List_Follows_Type_And_Locked_Length) {
    // Enable, Type, Position, Length, Name, R/W: the type fixes Length; a pasted Length must agree.
    const Cell_Block good{{"1", "int32", "0", "4", "Speed", ""},
                          {"n", "String", "4", "20", "Label", "read only"}};
    ASSERT_TRUE(Paste_Block(opc, Block(1, 1, 1, 1), good, opc_rules, state).Done());
    // As in the import, the pasted texts replace what the type wrote: the empty R/W stays empty.
    EXPECT_EQ(Shown(opc, 1), (Row{"Y", "Int32", "0", "4", "Speed", "", ""}));
    EXPECT_TRUE(opc.Read_Only(1, OPC_UA_Col::Length));
    EXPECT_EQ(Shown(opc, 2), (Row{"N", "String", "4", "20", "Label", "Read Only", ""}));
    EXPECT_FALSE(opc.Read_Only(2, OPC_UA_Col::Length));

    // Without an R/W cell in the block, the type's default stays.
    ASSERT_TRUE(Paste_Block(opc, Block(4, 2, 4, 2), {{"Float"}}, opc_rules, state).Done());
    EXPECT_EQ(opc.Text(4, OPC_UA_Col::Read_Write), "Read/Write");
    const Edit_Result locked = Paste_Block(opc, Block(3, 2, 3, 2), {{"Double", "8", "7"}}, opc_rules, state);
    EXPECT_EQ(locked.refusal, "Nothing was changed: 1 cell cannot take its value.\n"
                              "Row 3, Length, \"7\": the cell is read-only");
    EXPECT_EQ(opc.Text(3, OPC_UA_Col::Type), "");
}

TEST_F(Table_Edit_Test, A_Refusal_Lists_Its_First_Cells_And_Counts_The_Rest) {
    for (const int bad : {201, 202}) {
        const Cell_Block block(static_cast<std::size_t>(bad), Row{"9"}); // QoS 9
        const Edit_Result result = Paste_Block(pub, Block(1, 3, 1, 3), block, mqtt_rules, state);
        const std::string more = bad == 201 ? "\n... and 1 more cell." : "\n... and 2 more cells.";
        ASSERT_GE(result.refusal.size(), more.size());
        EXPECT_EQ(result.refusal.substr(result.refusal.size() - more.size()), more) << bad;
    }
}

TEST_F(Table_Edit_Test, A_Single_Value_Fills_The_Selection) {
    Selection two_blocks{{{1, 3, 3, 3}, {5, 3, 5, 3}}, {1, 3}};
    ASSERT_TRUE(Paste_Block(pub, two_blocks, {{"2"}}, mqtt_rules, state).Done());
    for (const int row : {1, 2, 3, 5}) EXPECT_EQ(pub.Text(row, 3), "2") << row;
    EXPECT_EQ(pub.Text(4, 3), "");
}

TEST_F(Table_Edit_Test, A_Publish_Block_Pastes_Into_The_Subscribe_Table_Where_Columns_Match) {
    Set_Shown(pub, 1, {"a/1", "Y", "1", "Float", "8", "16"});
    Set_Shown(pub, 2, {"a/2", "N", "2", "Int", "2", "24"});
    // QoS to Position line up in both tables.
    const std::optional<Cell_Block> block = Copy_Block(pub, Block(1, 3, 2, 6));
    ASSERT_TRUE(block);
    ASSERT_TRUE(Paste_Block(sub, Block(1, 3, 1, 3), *block, mqtt_rules, state).Done());
    EXPECT_EQ(Shown(sub, 1), (Row{"", "1", "Float", "8", "16", "", ""}));
    EXPECT_EQ(Shown(sub, 2), (Row{"", "2", "Int", "2", "24", "", ""}));
    // From Topic on, Retained lands in QoS: the check says so.
    const Edit_Result shifted =
        Paste_Block(sub, Block(1, 1, 1, 1), *Copy_Block(pub, Block(1, 1, 1, 3)), mqtt_rules, state);
    EXPECT_NE(shifted.refusal.find("Row 1, QoS, \"Y\": must be one of: 0, 1, 2"), std::string::npos);
}

TEST_F(Table_Edit_Test, Clear_Unticks_Check_Boxes_And_Keeps_Locked_Cells) {
    ASSERT_TRUE(
        Paste_Block(opc, Block(1, 1, 1, 1), {{"Y", "Int16", "10", "2", "T"}}, opc_rules, state).Done());
    ASSERT_TRUE(Clear_Cells(opc, Block(1, 1, 1, 7), opc_rules, state).Done());
    EXPECT_EQ(Shown(opc, 1), (Row{"N", "", "", "2", "", "", ""}));
    Set_Shown(pub, 1, {"t", "Y", "1"});
    ASSERT_TRUE(Clear_Cells(pub, Block(1, 1, 1, 3), mqtt_rules, state).Done());
    EXPECT_EQ(Shown(pub, 1), (Row{"", "N", "", "", "", "", "", "N", "N", "", ""}));
}

TEST(Table_Edit, Series_Continues_The_Number_At_The_End_Or_Before_The_Last_Separator) {
    struct Case {
        const char* text;
        long long step;
        const char* next;
    };
    const Case cases[] = {
        {"line1/temp", 1, "line2/temp"},
        {"line1/temp", 2, "line3/temp"},
        {"sensor007", 1, "sensor008"},
        {"sensor099", 1, "sensor100"},
        {"x9", 1, "x10"},
        {"40", 4, "44"},
        {"a/b", 1, "a/b"},
        {"plain", 3, "plain"},
        {"", 1, ""},
        {"v2.3", 1, "v2.4"},
        {"hall 1 temp", 1, "hall 2 temp"},
        {"99999999999999999999", 1, "99999999999999999999"},
    };
    for (const Case& c : cases) EXPECT_EQ(Series_Text(c.text, c.step), c.next) << c.text;
}

TEST_F(Table_Edit_Test, Fill_Down_Series_And_Positions) {
    Set_Shown(pub, 1, {"plant/line1/temp", "Y", "1", "Int", "2", "100"});
    Set_Shown(pub, 2, {"", "", "", "Float", "8"});
    Set_Shown(pub, 3, {"", "", "", "String", "10"});
    pub.Set_Text(4, MQTT_Dimension_Col, "nonsense"); // counts as the compiler's default, 4

    ASSERT_TRUE(Fill_Down(pub, Block(1, 2, 4, 3), mqtt_rules, state).Done());
    ASSERT_TRUE(Fill_Series(pub, Block(1, 1, 4, 1), mqtt_rules, state).Done());
    ASSERT_TRUE(Fill_Positions(pub, Block(1, 1, 5, 17), mqtt_rules, state).Done());
    const Row topics{pub.Text(2, 1), pub.Text(3, 1), pub.Text(4, 1)};
    EXPECT_EQ(topics, (Row{"plant/line2/temp", "plant/line3/temp", "plant/line4/temp"}));
    EXPECT_EQ(pub.Text(4, 2), "Y");
    EXPECT_EQ(pub.Text(4, 3), "1");
    const Row positions{pub.Text(1, 6), pub.Text(2, 6), pub.Text(3, 6), pub.Text(4, 6), pub.Text(5, 6)};
    EXPECT_EQ(positions, (Row{"100", "102", "110", "120", "124"}));

    // The variable list counts Length; a first row without a number is said, nothing changes.
    ASSERT_TRUE(Paste_Block(opc, Block(1, 2, 1, 2), {{"Int64", "0"}, {"Boolean"}, {"String", "", "25"}},
                            opc_rules, state)
                    .Done());
    ASSERT_TRUE(Fill_Positions(opc, Block(1, 1, 4, 1), opc_rules, state).Done());
    EXPECT_EQ((Row{opc.Text(2, 3), opc.Text(3, 3), opc.Text(4, 3)}), (Row{"8", "9", "34"}));
    EXPECT_EQ(Fill_Positions(opc, Block(5, 1, 6, 1), opc_rules, state).refusal,
              "Row 5 has no Position to count from.");
}

TEST_F(Table_Edit_Test, Find_And_Replace_Ignore_Case_In_Text_Columns) {
    Set_Shown(pub, 1, {"Plant/Temp", "Y", "1", "Int"});
    Set_Shown(pub, 3, {"plant/PRESSURE"});
    pub.Set_Text(5, 17, "mnemonic plant");
    pub.Set_Text(6, 8, "hidden plant"); // a hidden column is never searched
    EXPECT_EQ(Count_Matches(pub, "PLANT"), 3);
    EXPECT_EQ(Find_Match(pub, {1, 1}, "plant", true), (Cell_Pos{3, 1}));
    EXPECT_EQ(Find_Match(pub, {3, 1}, "plant", true), (Cell_Pos{5, 17}));
    EXPECT_EQ(Find_Match(pub, {5, 17}, "plant", true), (Cell_Pos{1, 1})); // wraps round
    EXPECT_EQ(Find_Match(pub, {1, 1}, "plant", false), (Cell_Pos{5, 17}));
    EXPECT_EQ(Find_Match(pub, {1, 1}, "nowhere", true), std::nullopt);
    EXPECT_EQ(Find_Match(pub, {2, 4}, "int", true), std::nullopt); // drop-down lists are not text columns

    EXPECT_EQ(Replace_Ignoring_Case("Ab-aB-x", "ab", "z"), "z-z-x");
    EXPECT_EQ(Replace_Ignoring_Case("\xC3\x89T\xC3\x89", "\xC3\xA9t", "E"), "E\xC3\x89"); // É matches é
    const Edit_Result all = Replace_All(pub, "plant", "site", mqtt_rules, state);
    ASSERT_TRUE(all.Done());
    EXPECT_EQ(all.cells, 3);
    EXPECT_EQ(pub.Text(1, 1), "site/Temp");
    EXPECT_EQ(pub.Text(6, 8), "hidden plant");
    ASSERT_TRUE(Replace_In_Cell(pub, {3, 1}, "PRESSURE", "flow", mqtt_rules, state).Done());
    EXPECT_EQ(pub.Text(3, 1), "site/flow");
}

// Several rows at once must give what the one-row buttons give, applied row by row.
TEST_F(Table_Edit_Test, Several_Rows_Give_What_One_Row_At_A_Time_Gives) {
    std::mt19937 random(117);
    const auto fill = [&random](Rule_Table& table) {
        for (int row = 1; row < table.Row_Count(); ++row) {
            for (int col = 1; col < table.Col_Count(); ++col) {
                Rule_Cell& cell = table.Cell(row, col);
                if (cell.has_check)
                    cell.checked = random() % 2;
                else if (random() % 3)
                    cell.text = std::to_string(random() % 100);
                cell.read_only = random() % 5 == 0;
            }
        }
    };
    for (int round = 0; round < 40; ++round) {
        const bool check = round % 2 == 0;
        Rule_Table table = check ? OPC_UA_Table() : Make_MQTT_Table(MQTT_List::Publish);
        table.Set_Row_Count(12);
        fill(table);
        std::vector<int> rows;
        for (int row = 1; row < table.Row_Count(); ++row)
            if (random() % 3 == 0) rows.push_back(row);
        const Edit_Rules& rules = check ? opc_rules : mqtt_rules;
        // Half the rounds leave room at the end, so that the inserts go through.
        if (round % 4 < 2) {
            for (int k = 0; k < static_cast<int>(rows.size()); ++k)
                for (int col = 1; col < table.Col_Count(); ++col)
                    table.Cell(table.Row_Count() - 1 - k, col).text.clear();
        }

        Rule_Table one_by_one = table;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (check)
                Delete_Row_Check(one_by_one, *it, true);
            else
                Delete_Row(one_by_one, *it);
        }
        Rule_Table at_once = table;
        Delete_Rows(at_once, rows, rules);
        for (int row = 1; row < table.Row_Count(); ++row)
            for (int col = 1; col < table.Col_Count(); ++col)
                ASSERT_TRUE(at_once.Cell(row, col) == one_by_one.Cell(row, col))
                    << round << " delete " << row << "," << col;

        // Insert: each run of selected rows gets as many new rows before it, bottom run first.
        one_by_one = table;
        for (std::size_t end = rows.size(); end > 0;) {
            std::size_t start = end - 1;
            while (start > 0 && rows[start - 1] == rows[start] - 1) --start;
            for (std::size_t k = start; k < end; ++k) {
                if (check)
                    Insert_Row_Check(one_by_one, rows[start], true);
                else
                    Insert_Row(one_by_one, rows[start], false);
            }
            end = start;
        }
        at_once = table;
        const bool inserted = Insert_Rows(at_once, rows, rules);
        bool pushed_in_use = false;
        for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
            const int row = table.Row_Count() - 1 - k;
            pushed_in_use = pushed_in_use || (check ? Row_In_Use_Check(table, row) : Row_In_Use(table, row));
        }
        ASSERT_EQ(inserted, !pushed_in_use) << round;
        if (!inserted) {
            for (int row = 1; row < table.Row_Count(); ++row)
                for (int col = 1; col < table.Col_Count(); ++col)
                    ASSERT_TRUE(at_once.Cell(row, col) == table.Cell(row, col));
            continue;
        }
        for (int row = 1; row < table.Row_Count(); ++row)
            for (int col = 1; col < table.Col_Count(); ++col)
                ASSERT_TRUE(at_once.Cell(row, col) == one_by_one.Cell(row, col))
                    << round << " insert " << row << "," << col;
    }
}

TEST_F(Table_Edit_Test, Whole_Rows_Only_When_Every_Shown_Column_Is_Selected) {
    EXPECT_EQ(Whole_Rows(pub, {{{2, 1, 3, 17}, {6, 1, 6, 17}}, {2, 1}}), (std::vector<int>{2, 3, 6}));
    EXPECT_EQ(Whole_Rows(pub, {{{2, 1, 3, 17}, {6, 1, 6, 13}}, {2, 1}}), std::vector<int>{});
    // Hidden columns need not be selected.
    EXPECT_EQ(Whole_Rows(pub, Block(4, 1, 4, 17)), std::vector<int>{4});
}

} // namespace
} // namespace cfr
