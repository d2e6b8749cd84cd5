/*
 * Tests the editing commands behind the rule-table grid against the OPC UA variable list and the
 * two MQTT topic tables: copy, paste, delete of cells, fills, find and replace, several-row insert
 * and delete, undo, Ctrl movement and the discard question. Each edit function takes a table, a
 * Selection of rectangles, the table's Edit_Rules and the shared state. It returns an Edit_Result
 * that is either done, with a count of cells, or a refusal text. A refusal leaves the table as it
 * was. Cells are checked with the same rules the CSV import and the grid's OK use, so the tests
 * compare message lines word for word. Columns are counted from 1, and hidden columns are skipped
 * by every command.
 */
#include "core/edit/edit_history.h"
#include "core/edit/edit_texts.h"
#include "core/edit/table_edit.h"
#include "core/lang/text_table.h"
#include "core/tables/opc_ua_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace cfr {
namespace {

using test::Fake_Message_Box;
using test::Shown_Message;

using Row = std::vector<std::string>;

// A one-rectangle selection. The top-left cell is also passed as the selection's position, the
// second member that multi-block cases below set by hand.
Selection Block(int top, int left, int bottom, int right) {
    return {{{top, left, bottom, right}}, {top, left}};
}

class Table_Edit_Test : public ::testing::Test {
protected:
    // Header texts are set on all three tables because refusal lines quote column titles such as
    // "Retained" and "Data Type".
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
        // Clip_Cell_Text gives a cell as the copy puts it on the clipboard, so a check box reads Y
        // or N, not its stored text.
        for (const int col : Shown_Columns(table)) cells.push_back(Clip_Cell_Text(table, row, col));
        return cells;
    }
    static void Set_Shown(Rule_Table& table, int row, const Row& cells) {
        // The k-th value goes to the k-th shown column. Shown columns past the end of `cells` keep
        // their contents, so callers may give only a prefix of the row.
        const std::vector<int> shown = Shown_Columns(table);
        for (std::size_t k = 0; k < cells.size(); ++k) table.Set_Text(row, shown[k], cells[k]);
    }

    Shared_State state;
    Rule_Table opc, pub, sub;
    const Edit_Rules opc_rules = OPC_UA_Edit_Rules();
    // The rules for the publish table. The subscribe rules are kept separately because the two
    // lists check different columns.
    const Edit_Rules mqtt_rules = MQTT_Edit_Rules(MQTT_List::Publish);
    const Edit_Rules sub_rules = MQTT_Edit_Rules(MQTT_List::Subscribe);
};

TEST_F(Table_Edit_Test, Copy_Takes_Shown_Columns_And_Check_Boxes_As_Y_N) {
    Set_Shown(pub, 1, {"a/1", "Y", "1", "Int", "4", "0", "$VALUE$", "", "Y", "100", "m1"});
    // Column 7 is hidden, so this text must not turn up in the copy below.
    pub.Set_Text(1, 7, "hidden IP");
    opc.Set_Checked(2, OPC_UA_Col::Enable, false);
    opc.Set_Text(2, OPC_UA_Col::Name, "Speed");

    // Columns 1 to 17 give eleven values, one per shown column. Column 10 was never set, and still
    // copies as "N", an unticked box.
    EXPECT_EQ(Copy_Block(pub, Block(1, 1, 1, 17)),
              (Cell_Block{{"a/1", "Y", "1", "Int", "4", "0", "$VALUE$", "N", "Y", "100", "m1"}}));
    // Row 2 has Enable unticked and no Type, so it copies as "N" and an empty cell.
    EXPECT_EQ(Copy_Block(opc, Block(2, 1, 2, 2)), (Cell_Block{{"N", ""}}));
    // Blocks sharing their rows (or their columns) copy as one; others cannot.
    Selection rows_apart{{{1, 1, 1, 1}, {3, 1, 3, 1}}, {1, 1}};
    pub.Set_Text(3, 1, "c/3");
    EXPECT_EQ(Copy_Block(pub, rows_apart), (Cell_Block{{"a/1"}, {"c/3"}}));
    // Blocks with different rows and different columns cannot form one rectangle, so there is
    // nothing to copy.
    Selection ragged{{{1, 1, 1, 1}, {2, 3, 2, 3}}, {1, 1}};
    EXPECT_EQ(Copy_Block(pub, ragged), std::nullopt);
}

TEST_F(Table_Edit_Test, Paste_Places_A_Block_At_The_Top_Left_Skipping_Hidden_Columns) {
    // Columns 6 (Position) and 9 (Template) of the publish table have hidden 7 and 8 between them.
    const Edit_Result done =
        Paste_Block(pub, Block(2, 6, 2, 6), {{"12", "$VALUE$ C"}, {"14", "x"}}, mqtt_rules, state);
    ASSERT_TRUE(done.Done()) << done.refusal;
    // Two rows of two values each make four cells written.
    EXPECT_EQ(done.cells, 4);
    EXPECT_EQ(done.pasted, (Cell_Range{2, 6, 3, 9})); // where the grid selects the block
    EXPECT_EQ(pub.Text(2, 6), "12");
    EXPECT_EQ(pub.Text(2, 9), "$VALUE$ C");
    EXPECT_EQ(pub.Text(3, 9), "x");
    // Hidden columns 7 and 8 stay empty, because the second value of each row went to column 9.
    EXPECT_EQ(pub.Text(2, 7), "");
    EXPECT_EQ(pub.Text(2, 8), "");
}

TEST_F(Table_Edit_Test, Paste_Refusals_Leave_The_Table_As_It_Was) {
    Set_Shown(pub, 1, {"keep", "N", "0"});
    const Rule_Table before = pub;
    // Each case is a paste that is refused before any cell is checked. `text` is the id of the
    // shared text the refusal must equal.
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
        // The refusal is the shared text itself, with nothing added.
        EXPECT_EQ(result.refusal, state.Text(c.text)) << c.name;
        // The cells that the first two cases would have written first must still match the copy
        // taken before.
        EXPECT_TRUE(pub.Cell(1, 1) == before.Cell(1, 1) && pub.Cell(1024, 1) == before.Cell(1024, 1))
            << c.name;
    }
}

// Each cell is checked as the spreadsheet import checks its column; one bad cell refuses all,
// and the message names every bad cell with its row, column title, value and reason.
TEST_F(Table_Edit_Test, Paste_Checks_Every_Cell_And_Names_Each_Failure) {
    // Topic, Retained, QoS, Data Type: the second row has three bad cells.
    const Cell_Block block{{"ok/1", "y", "1", "int"}, {"ok/2", "maybe", "3", "Text"}};
    // The first row shows that case and the short forms are accepted. The second row has three bad
    // cells, so nothing at all is written.
    const Edit_Result result = Paste_Block(pub, Block(1, 1, 1, 1), block, mqtt_rules, state);
    ASSERT_FALSE(result.Done());
    EXPECT_EQ(result.refusal, "Nothing was changed: 3 cells cannot take their values.\n"
                              "Row 2, Retained, \"maybe\": must be Y, N, 1, 0 or empty\n"
                              "Row 2, QoS, \"3\": must be one of: 0, 1, 2\n"
                              "Row 2, Data Type, \"Text\": must be one of: Int, Float, String, Base64");
    // Row 1 is untouched too, even though its own values were all valid.
    EXPECT_EQ(pub.Text(1, 1), "");

    // Without the bad row: flags and list items are taken in any case and written as the grid does.
    ASSERT_TRUE(Paste_Block(pub, Block(1, 1, 1, 1), {block[0]}, mqtt_rules, state).Done());
    // "y" is stored as "Y" and "int" as "Int". The shown check-box columns after Template read "N"
    // in the copy, and text cells nobody pasted stay empty.
    EXPECT_EQ(Shown(pub, 1), (Row{"ok/1", "Y", "1", "Int", "", "", "", "N", "N", "", ""}));
    // "0" pasted into a check-box column is stored as "N".
    ASSERT_TRUE(Paste_Block(pub, Block(1, 2, 1, 2), {{"0"}}, mqtt_rules, state).Done());
    EXPECT_EQ(pub.Text(1, 2), "N");

    // Control characters, and more than a line editor takes.
    const Edit_Result control =
        Paste_Block(pub, Block(2, 1, 2, 1), {{std::string("a\0b", 3)}}, mqtt_rules, state);
    EXPECT_NE(control.refusal.find(state.Text(edit_text::Control_Characters)), std::string::npos);
    const Edit_Result long_cell =
        Paste_Block(pub, Block(2, 1, 2, 1), {{std::string(100000, 'x')}}, mqtt_rules, state);
    // The limit is stated in the message. The quoted value is cut short and ends in "..." instead
    // of repeating all 100000 characters.
    EXPECT_NE(long_cell.refusal.find("is longer than 32767 characters"), std::string::npos);
    EXPECT_NE(long_cell.refusal.find("\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""), std::string::npos);
}

TEST_F(Table_Edit_Test, Paste_Into_The_Variable_List_Follows_Type_And_Locked_Length) {
    // Enable, Type, Position, Length, Name, R/W: the type fixes Length; a pasted Length must agree.
    const Cell_Block good{{"1", "int32", "0", "4", "Speed", ""},
                          {"n", "String", "4", "20", "Label", "read only"}};
    // Lower-case "int32" and "n", and "read only" in any case, are taken and written the way the
    // grid writes them.
    ASSERT_TRUE(Paste_Block(opc, Block(1, 1, 1, 1), good, opc_rules, state).Done());
    // As in the import, the pasted texts replace what the type wrote: the empty R/W stays empty.
    EXPECT_EQ(Shown(opc, 1), (Row{"Y", "Int32", "0", "4", "Speed", "", ""}));
    // Int32 fixes its Length at 4, so the cell is locked. String fixes nothing, so row 2's length
    // of 20 stays open.
    EXPECT_TRUE(opc.Read_Only(1, OPC_UA_Col::Length));
    EXPECT_EQ(Shown(opc, 2), (Row{"N", "String", "4", "20", "Label", "Read Only", ""}));
    EXPECT_FALSE(opc.Read_Only(2, OPC_UA_Col::Length));

    // Without an R/W cell in the block, the type's default stays.
    ASSERT_TRUE(Paste_Block(opc, Block(4, 2, 4, 2), {{"Float"}}, opc_rules, state).Done());
    EXPECT_EQ(opc.Text(4, OPC_UA_Col::Read_Write), "Read/Write");
    // Double fixes the length at 8, so the 7 pasted next to it is refused.
    const Edit_Result locked = Paste_Block(opc, Block(3, 2, 3, 2), {{"Double", "8", "7"}}, opc_rules, state);
    EXPECT_EQ(locked.refusal, "Nothing was changed: 1 cell cannot take its value.\n"
                              "Row 3, Length, \"7\": the type Double fixes the length at 8");
    // Because the whole paste was refused, the Type pasted with the bad length is not written
    // either.
    EXPECT_EQ(opc.Text(3, OPC_UA_Col::Type), "");
}

TEST_F(Table_Edit_Test, A_Refusal_Lists_Its_First_Cells_And_Counts_The_Rest) {
    // With 201 and 202 bad QoS cells the message lists the first 200 and counts the rest: "1 more
    // cell" in the singular, "2 more cells" in the plural.
    for (const int bad : {201, 202}) {
        const Cell_Block block(static_cast<std::size_t>(bad), Row{"9"}); // QoS 9
        const Edit_Result result = Paste_Block(pub, Block(1, 3, 1, 3), block, mqtt_rules, state);
        const std::string more = bad == 201 ? "\n... and 1 more cell." : "\n... and 2 more cells.";
        ASSERT_GE(result.refusal.size(), more.size());
        EXPECT_EQ(result.refusal.substr(result.refusal.size() - more.size()), more) << bad;
    }
}

TEST_F(Table_Edit_Test, A_Single_Value_Fills_The_Selection) {
    // Rows 1 to 3 and row 5 of column 3, in two blocks.
    Selection two_blocks{{{1, 3, 3, 3}, {5, 3, 5, 3}}, {1, 3}};
    // A one-value block is repeated into every selected cell of every block, not just pasted at
    // the top left.
    ASSERT_TRUE(Paste_Block(pub, two_blocks, {{"2"}}, mqtt_rules, state).Done());
    for (const int row : {1, 2, 3, 5}) EXPECT_EQ(pub.Text(row, 3), "2") << row;
    // Row 4 lies between the blocks, was not selected, and stays empty.
    EXPECT_EQ(pub.Text(4, 3), "");
}

TEST_F(Table_Edit_Test, A_Publish_Block_Pastes_Into_The_Subscribe_Table_Where_Columns_Match) {
    Set_Shown(pub, 1, {"a/1", "Y", "1", "Float", "8", "16"});
    Set_Shown(pub, 2, {"a/2", "N", "2", "Int", "2", "24"});
    // QoS to Position line up in both tables.
    const std::optional<Cell_Block> block = Copy_Block(pub, Block(1, 3, 2, 6));
    ASSERT_TRUE(block);
    ASSERT_TRUE(Paste_Block(sub, Block(1, 3, 1, 3), *block, sub_rules, state).Done());
    // The subscribe table's shown columns start Topic, QoS, so this block lands from its second
    // shown column on, with the same titles as in the source.
    EXPECT_EQ(Shown(sub, 1), (Row{"", "1", "Float", "8", "16", "", ""}));
    EXPECT_EQ(Shown(sub, 2), (Row{"", "2", "Int", "2", "24", "", ""}));
    // From Topic on, Retained lands in QoS: the check says so.
    const Edit_Result shifted =
        Paste_Block(sub, Block(1, 1, 1, 1), *Copy_Block(pub, Block(1, 1, 1, 3)), sub_rules, state);
    // The subscribe table shows no Retained column. The block therefore shifts: Retained's "Y"
    // lands in QoS, and the check names that cell.
    EXPECT_NE(shifted.refusal.find("Row 1, QoS, \"Y\": must be one of: 0, 1, 2"), std::string::npos);
}

// Delete of cells that are not a whole row: check boxes unticked, locked cells kept; a type that
// goes takes the length it had fixed with it; a check cell that held nothing stays empty.
TEST_F(Table_Edit_Test, Delete_Of_Some_Cells_Empties_Them_And_The_Length_Their_Type_Fixed) {
    // Row 1 is Int16, whose length of 2 is locked. Row 2 is String, whose length of 32 is free.
    ASSERT_TRUE(Paste_Block(opc, Block(1, 1, 1, 1),
                            {{"Y", "Int16", "10", "2", "T"}, {"Y", "String", "20", "32", "S"}}, opc_rules,
                            state)
                    .Done());
    // Enable, Type and Position of both rows are cleared.
    ASSERT_TRUE(Clear_Cells(opc, Block(1, 1, 2, 3), opc_rules, state).Done());
    // With Int16 gone its fixed length goes too, and the cell is unlocked. The R/W cell was not
    // selected and keeps what the type wrote.
    EXPECT_EQ(Shown(opc, 1), (Row{"N", "", "", "", "T", "Read/Write", ""}));
    EXPECT_FALSE(opc.Read_Only(1, OPC_UA_Col::Length));
    EXPECT_EQ(Shown(opc, 2), (Row{"N", "", "", "32", "S", "Read/Write", ""})); // String fixes no length
    // Int64 fixes and locks the length at 8. Delete skips locked cells, so the 8 survives while
    // the delete still succeeds.
    ASSERT_TRUE(Paste_Block(opc, Block(3, 2, 3, 2), {{"Int64"}}, opc_rules, state).Done());
    ASSERT_TRUE(Clear_Cells(opc, Block(3, 4, 3, 4), opc_rules, state).Done()); // locked: kept
    EXPECT_EQ(opc.Text(3, OPC_UA_Col::Length), "8");

    pub.Set_Text(1, 1, "t");
    pub.Set_Text(1, 2, "Y");
    pub.Set_Text(1, 3, "1");
    // Columns 1 to 12 of row 1, of which only Topic, Retained and QoS held anything, hence three
    // cells.
    const Edit_Result cleared = Clear_Cells(pub, Block(1, 1, 1, 12), mqtt_rules, state);
    ASSERT_TRUE(cleared.Done());
    EXPECT_EQ(cleared.cells, 3);
    EXPECT_EQ(pub.Text(1, 2), "N");                                        // was ticked: unticked
    for (const int col : {10, 12}) EXPECT_EQ(pub.Text(1, col), "") << col; // held nothing: still nothing
}

// Delete of every shown cell of a row leaves exactly the row Insert Row makes: the variable list's
// Enable ticked and nothing locked, the MQTT tables' hidden columns emptied.
TEST_F(Table_Edit_Test, Delete_Of_Whole_Rows_Leaves_The_Row_Insert_Row_Makes) {
    // Every shown column of row 2, Mnemonic included, with Enable unticked.
    ASSERT_TRUE(Paste_Block(opc, Block(2, 1, 2, 1), {{"N", "Int32", "0", "4", "Speed", "Read Only", "m"}},
                            opc_rules, state)
                    .Done());
    Set_Shown(pub, 2, {"a/2", "Y", "1", "Int", "2", "0", "$VALUE$", "Y", "Y", "100", "m"});
    // The hidden columns get values, as a loaded file would give them, to check that a whole-row
    // delete empties them too.
    pub.Set_Text(2, 7, "10.0.0.1"); // hidden columns loaded from the file
    pub.Set_Text(2, 8, "in");
    pub.Set_Text(2, 11, "N");
    Set_Shown(sub, 2, {"b/2", "1", "Int", "2", "0", "$VALUE$", "m"});
    sub.Set_Text(2, 8, "502");
    sub.Set_Text(2, 9, "TCP");
    struct Case {
        const char* name;
        Rule_Table* table;
        const Edit_Rules* rules;
        Selection selection; // every shown cell of row 2, in one or two blocks
    };
    // Publish needs two blocks because columns 7 and 8 are hidden and the selection skips them.
    const Case cases[] = {
        {"variable list", &opc, &opc_rules, Block(2, 1, 2, 7)},
        {"publish", &pub, &mqtt_rules, {{{2, 1, 2, 6}, {2, 9, 2, 17}}, {2, 1}}},
        {"subscribe", &sub, &sub_rules, Block(2, 1, 2, 14)},
    };
    for (const Case& c : cases) {
        // The expected row comes from a copy of the table with a fresh row inserted at 2, which
        // shows what an emptied row holds. The variable list uses the check-box variant of Insert
        // Row.
        Rule_Table inserted = *c.table;
        if (c.rules->check_variant)
            Insert_Row_Check(inserted, 2, true);
        else
            Insert_Row(inserted, 2, false);
        const Edit_Result result = Clear_Cells(*c.table, c.selection, *c.rules, state);
        ASSERT_TRUE(result.Done()) << c.name;
        EXPECT_GT(result.cells, 0) << c.name;
        // Every column is compared, hidden ones included, from 1 up to Col_Count() - 1.
        for (int col = 1; col < c.table->Col_Count(); ++col)
            EXPECT_TRUE(c.table->Cell(2, col) == inserted.Cell(2, col)) << c.name << " column " << col;
        // Both in-use checks must see the emptied row as free, whichever variant the table uses.
        EXPECT_FALSE(Row_In_Use(*c.table, 2) || Row_In_Use_Check(*c.table, 2)) << c.name;
    }
    // Unlike Delete of some cells, Delete of a whole row leaves Enable ticked, as Insert Row does.
    EXPECT_TRUE(opc.Checked(2, OPC_UA_Col::Enable));
    EXPECT_FALSE(opc.Read_Only(2, OPC_UA_Col::Length));
    // A row Delete emptied takes a pasted row without the overwrite question.
    Fake_Message_Box messages;
    Copy_Row_Check(opc, 1, state);
    // A message box that records nothing shown proves the overwrite question was not asked,
    // because the row no longer counts as in use.
    EXPECT_TRUE(Paste_Row_Check(opc, 2, true, state, messages));
    EXPECT_TRUE(messages.shown.empty());
}

TEST(Table_Edit, Series_Continues_The_Number_At_The_End_Or_Before_The_Last_Separator) {
    struct Case {
        const char* text;
        long long step;
        const char* next;
    };
    // A number before the last '/' or '.', or before a space, is stepped and the rest is kept.
    // Leading zeros keep their width unless the number grows: 099 + 1 gives 100. Text with no
    // number, and a number too long for long long, come back unchanged.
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
    // Rows 1 to 3 give types and dimensions: Int 2, Float 8, String 10. Only row 1 has a Position.
    Set_Shown(pub, 1, {"plant/line1/temp", "Y", "1", "Int", "2", "100"});
    Set_Shown(pub, 2, {"", "", "", "Float", "8"});
    Set_Shown(pub, 3, {"", "", "", "String", "10"});
    pub.Set_Text(4, MQTT_Dimension_Col, "nonsense"); // counts as the compiler's default, 4

    // Copies row 1's Retained "Y" and QoS "1" down to rows 2 to 4.
    ASSERT_TRUE(Fill_Down(pub, Block(1, 2, 4, 3), mqtt_rules, state).Done());
    // Steps the number before the last separator of row 1's topic, once per row below it.
    ASSERT_TRUE(Fill_Series(pub, Block(1, 1, 4, 1), mqtt_rules, state).Done());
    // Each row takes the position above plus that row's dimension: 100, 100 + 2 = 102, 102 + 8 =
    // 110, 110 + 10 = 120, 120 + 4 = 124. Row 5 gets a position from row 4's default dimension
    // even though row 5 is empty.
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
    // Lengths count here instead of dimensions: 0 + 8 = 8, 8 + 1 = 9, 9 + 25 = 34.
    EXPECT_EQ((Row{opc.Text(2, 3), opc.Text(3, 3), opc.Text(4, 3)}), (Row{"8", "9", "34"}));
    // Row 5 is the first row of the selection and has no Position to count from, so nothing is
    // filled.
    EXPECT_EQ(Fill_Positions(opc, Block(5, 1, 6, 1), opc_rules, state).refusal,
              "Row 5 has no Position to count from.");
}

TEST_F(Table_Edit_Test, Find_And_Replace_Ignore_Case_In_Text_Columns) {
    Set_Shown(pub, 1, {"Plant/Temp", "Y", "1", "Int"});
    Set_Shown(pub, 3, {"plant/PRESSURE"});
    pub.Set_Text(5, 17, "mnemonic plant");
    pub.Set_Text(6, 8, "hidden plant"); // a hidden column is never searched
    // Matches are counted without regard to case, in shown text columns only: (1,1), (3,1) and
    // (5,17).
    EXPECT_EQ(Count_Matches(pub, "PLANT"), 3);
    // The search starts after the given cell, so a match in that cell is not returned again.
    EXPECT_EQ(Find_Match(pub, {1, 1}, "plant", true), (Cell_Pos{3, 1}));
    EXPECT_EQ(Find_Match(pub, {3, 1}, "plant", true), (Cell_Pos{5, 17}));
    EXPECT_EQ(Find_Match(pub, {5, 17}, "plant", true), (Cell_Pos{1, 1})); // wraps round
    // Searching backwards from the first match wraps round to the last one.
    EXPECT_EQ(Find_Match(pub, {1, 1}, "plant", false), (Cell_Pos{5, 17}));
    EXPECT_EQ(Find_Match(pub, {1, 1}, "nowhere", true), std::nullopt);
    EXPECT_EQ(Find_Match(pub, {2, 4}, "int", true), std::nullopt); // drop-down lists are not text columns

    EXPECT_EQ(Replace_Ignoring_Case("Ab-aB-x", "ab", "z"), "z-z-x");
    // Case folding works on non-ASCII letters in UTF-8, not only on ASCII ones.
    EXPECT_EQ(Replace_Ignoring_Case("\xC3\x89T\xC3\x89", "\xC3\xA9t", "E"), "E\xC3\x89"); // É matches é
    const Edit_Result all = Replace_All(pub, "plant", "site", mqtt_rules, state);
    ASSERT_TRUE(all.Done());
    // The same three cells the count found. The hidden cell keeps its text.
    EXPECT_EQ(all.cells, 3);
    EXPECT_EQ(pub.Text(1, 1), "site/Temp");
    EXPECT_EQ(pub.Text(6, 8), "hidden plant");
    // Replaces within the one cell given, matching "PRESSURE" in any case.
    ASSERT_TRUE(Replace_In_Cell(pub, {3, 1}, "PRESSURE", "flow", mqtt_rules, state).Done());
    EXPECT_EQ(pub.Text(3, 1), "site/flow");
}

// Several rows at once must give what the one-row buttons give, applied row by row.
TEST_F(Table_Edit_Test, Several_Rows_Give_What_One_Row_At_A_Time_Gives) {
    // A fixed seed makes every run draw the same tables and row picks, so a failing round can be
    // repeated.
    std::mt19937 random(117);
    const auto fill = [&random](Rule_Table& table) {
        for (int row = 1; row < table.Row_Count(); ++row) {
            for (int col = 1; col < table.Col_Count(); ++col) {
                Rule_Cell& cell = table.Cell(row, col);
                // A check cell gets a random tick. About two text cells in three get a number from
                // 0 to 99, and about one cell in five is locked.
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
        // Rows are picked in rising order, about one in three. The reverse loop and the run search
        // below depend on that order.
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
        // Deleting from the bottom up keeps the numbers of the rows still to be deleted valid.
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
        // Runs of consecutive picked rows are found from the end. A run starting at row r with n
        // rows gets n rows inserted at r. For picks {2, 3, 7}: one row at 7, then two at 2, so
        // that the lower insert cannot move the higher run.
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
        // Insert_Rows must refuse exactly when one of the last rows.size() rows of the table, the
        // rows the insert would push out, is in use.
        for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
            const int row = table.Row_Count() - 1 - k;
            pushed_in_use = pushed_in_use || (check ? Row_In_Use_Check(table, row) : Row_In_Use(table, row));
        }
        ASSERT_EQ(inserted, !pushed_in_use) << round;
        if (!inserted) {
            // A refused insert changes no cell.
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
    // Rows 2, 3 and 6 count as whole rows only because every block runs from column 1 to column
    // 17.
    EXPECT_EQ(Whole_Rows(pub, {{{2, 1, 3, 17}, {6, 1, 6, 17}}, {2, 1}}), (std::vector<int>{2, 3, 6}));
    // The second block ends at column 13, so that row is not whole, and the answer is no rows at
    // all, not just rows 2 and 3.
    EXPECT_EQ(Whole_Rows(pub, {{{2, 1, 3, 17}, {6, 1, 6, 13}}, {2, 1}}), std::vector<int>{});
    // Hidden columns need not be selected.
    EXPECT_EQ(Whole_Rows(pub, Block(4, 1, 4, 17)), std::vector<int>{4});
}

// What OK refuses in a cell is refused when a paste, fill or replace writes it, in the same
// all-or-nothing refusal; what OK accepts (a disabled variable, a Time without OnTimer, an empty
// cell) goes in.
TEST_F(Table_Edit_Test, Paste_Makes_The_Checks_OK_Makes_On_A_Cell) {
    // Row 1 is an enabled Int32, row 2 a disabled Int16. These states decide which Position and
    // Length checks apply.
    ASSERT_TRUE(
        Paste_Block(opc, Block(1, 1, 1, 1), {{"Y", "Int32", "0"}, {"N", "Int16", "0"}}, opc_rules, state)
            .Done());
    // Publish row 1 ticks the column before Time(ms) and row 2 does not, so Time is checked only
    // in row 1. Row 2 is a String, for the dimension case.
    Set_Shown(pub, 1, {"a/1", "N", "1", "Int", "2", "0", "$VALUE$", "N", "Y", "100"});
    Set_Shown(pub, 2, {"a/2", "N", "1", "String", "8", "0", "", "N", "N", ""});
    Set_Shown(sub, 1, {"b/1", "1", "Float", "4", "0"});
    struct Case {
        const char* name;
        Rule_Table* table;
        const Edit_Rules* rules;
        Cell_Pos at;
        Cell_Block block;
        // An empty line means the paste must be taken.
        std::string line; // the refusal's line; empty: taken
    };
    // Variable positions run from 0 to 1999 and MQTT positions from 0 to 1499, with the limits
    // themselves accepted. A disabled row, a row without a type and an emptied cell pass. A type
    // pasted in the same block is the one checked against.
    const Case cases[] = {
        {"position not a number",
         &opc,
         &opc_rules,
         {1, 3},
         {{"abc"}},
         "Row 1, Position, \"abc\": must be a whole number from 0 to 1999"},
        {"position past the array",
         &opc,
         &opc_rules,
         {1, 3},
         {{"2000"}},
         "Row 1, Position, \"2000\": must be a whole number from 0 to 1999"},
        {"last position", &opc, &opc_rules, {1, 3}, {{"1999"}}, ""},
        {"disabled variable", &opc, &opc_rules, {2, 3}, {{"2000"}}, ""},
        {"type pasted with it",
         &opc,
         &opc_rules,
         {5, 1},
         {{"Y", "Byte", "-1"}},
         "Row 5, Position, \"-1\": must be a whole number from 0 to 1999"},
        {"no type: OK skips the row", &opc, &opc_rules, {6, 3}, {{"x"}}, ""},
        {"emptied", &opc, &opc_rules, {1, 3}, {{""}}, ""},
        {"length a type fixes",
         &opc,
         &opc_rules,
         {1, 4},
         {{"8"}},
         "Row 1, Length, \"8\": the type Int32 fixes the length at 4"},
        {"dimension not a number",
         &pub,
         &mqtt_rules,
         {1, 5},
         {{"abc"}},
         "Row 1, Dimension, \"abc\": !! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8"},
        {"dimension of the pasted type",
         &pub,
         &mqtt_rules,
         {1, 4},
         {{"Float", "2"}},
         "Row 1, Dimension, \"2\": !! [MQTT Publish] Dimension must be equal to 4 or 8"},
        {"dimension of a string",
         &pub,
         &mqtt_rules,
         {2, 5},
         {{"0"}},
         "Row 2, Dimension, \"0\": !! [MQTT Publish] Dimension must be major of 0"},
        {"position",
         &pub,
         &mqtt_rules,
         {1, 6},
         {{"xyz"}},
         "Row 1, Position, \"xyz\": !! [MQTT Publish] Position must be beetween 0 and 1499"},
        {"position 1500",
         &pub,
         &mqtt_rules,
         {1, 6},
         {{"1500"}},
         "Row 1, Position, \"1500\": !! [MQTT Publish] Position must be beetween 0 and 1499"},
        {"position 1499", &pub, &mqtt_rules, {1, 6}, {{"1499"}}, ""},
        {"time on timer",
         &pub,
         &mqtt_rules,
         {1, 13},
         {{"fast"}},
         "Row 1, Time(ms), \"fast\": !! [MQTT Publish] Time(ms) must be between 1 and 1000000000"},
        {"time without timer", &pub, &mqtt_rules, {2, 13}, {{"fast"}}, ""},
        {"template",
         &pub,
         &mqtt_rules,
         {1, 9},
         {{"$VALUE"}},
         "Row 1, Template, \"$VALUE\": !! [MQTT Publish] Template not Correct, Check the Keywords"},
        {"subscribe template",
         &sub,
         &sub_rules,
         {1, 11},
         {{"{$VALUE}"}},
         "Row 1, Template, \"{$VALUE}\": !! [MQTT Subscribe] Template not Correct, Check the Keywords"},
        {"subscribe position",
         &sub,
         &sub_rules,
         {1, 6},
         {{"1500"}},
         "Row 1, Position, \"1500\": !! [MQTT Subscribe] Position must be beetween 0 and 1499"},
        {"subscribe dimension", &sub, &sub_rules, {1, 5}, {{"8"}}, ""},
    };
    for (const Case& c : cases) {
        const Rule_Table before = *c.table;
        const Edit_Result result =
            Paste_Block(*c.table, Block(c.at.row, c.at.col, c.at.row, c.at.col), c.block, *c.rules, state);
        // A paste that was taken is undone by restoring the copy, so every case starts from the
        // same rows.
        if (c.line.empty()) {
            EXPECT_TRUE(result.Done()) << c.name << ": " << result.refusal;
            *c.table = before;
            continue;
        }
        EXPECT_EQ(result.refusal, "Nothing was changed: 1 cell cannot take its value.\n" + c.line) << c.name;
        // A refused case must leave rows 1 to 6 unchanged in every column.
        for (int row = 1; row <= 6; ++row)
            for (int col = 1; col < c.table->Col_Count(); ++col)
                ASSERT_TRUE(c.table->Cell(row, col) == before.Cell(row, col)) << c.name;
    }

    // Fill and replace make the same checks.
    pub.Set_Text(3, MQTT_Position_Col, "1498");
    // The series from 1498 would write 1499 to row 4 and 1500 to row 5. Row 5 is refused, so row 4
    // stays empty as well.
    const Edit_Result series = Fill_Series(pub, Block(3, 6, 5, 6), mqtt_rules, state);
    EXPECT_NE(series.refusal.find("Row 5, Position, \"1500\""), std::string::npos) << series.refusal;
    EXPECT_EQ(pub.Text(4, MQTT_Position_Col), "");
    // "14x8" is no number, so the replace is refused and 1498 stays.
    const Edit_Result replaced = Replace_All(pub, "1498", "14x8", mqtt_rules, state);
    EXPECT_NE(replaced.refusal.find("Row 3, Position, \"14x8\""), std::string::npos) << replaced.refusal;
    EXPECT_EQ(pub.Text(3, MQTT_Position_Col), "1498");
}

// After undo, the row buttons act on the rows the user picked, never on the box undo shows.
TEST_F(Table_Edit_Test, Row_Buttons_Take_Several_Rows_Only_When_The_User_Selected_Them) {
    // Rows 3 to 5 selected by the user across all shown columns count as three rows.
    EXPECT_EQ(Row_Button_Rows(pub, Block(3, 1, 5, 17)), (std::vector<int>{3, 4, 5}));
    Selection shown = Block(3, 1, 5, 17);
    shown.by_program = true;
    // The same box, set by the program, makes the buttons act on its top row only.
    EXPECT_EQ(Row_Button_Rows(pub, shown), std::vector<int>{3});
    // Column 17 is missing from the selection, so it is not whole rows, and only the top row
    // counts.
    EXPECT_EQ(Row_Button_Rows(pub, Block(3, 1, 5, 16)), std::vector<int>{3});
    EXPECT_EQ(Row_Button_Rows(pub, Block(4, 1, 4, 17)), std::vector<int>{4});

    // Undo of a one-row delete selects the rows whose contents came back, not the last row whose
    // read-only flags the delete had set.
    for (int row = 1; row <= 5; ++row) opc.Set_Text(row, OPC_UA_Col::Name, "v" + std::to_string(row));
    Edit_History history;
    // Reset takes the table as the starting point. Record then returns true because the delete
    // changed it.
    history.Reset(opc);
    Delete_Row_Check(opc, 3, true);
    ASSERT_TRUE(history.Record(opc));
    // Undo returns the cells it put back. After deleting row 3 of five named rows, these must lie
    // in rows 3 to 5.
    const std::vector<Cell_Pos> undone = history.Undo(opc);
    ASSERT_FALSE(undone.empty());
    for (const Cell_Pos& cell : undone) EXPECT_TRUE(cell.row >= 3 && cell.row <= 5) << cell.row;
    // A row far below the named rows must not stay locked after the undo.
    EXPECT_FALSE(opc.Read_Only(250, OPC_UA_Col::Name));
}

TEST_F(Table_Edit_Test, Ctrl_Moves_As_In_A_Spreadsheet) {
    // Topics in rows 1-3 and 6; a Mnemonic in row 4; Retained ticked in row 9 (a check box is no
    // content). Shown columns: 1-6, 9, 10, 12, 13, 17.
    for (const int row : {1, 2, 3, 6}) pub.Set_Text(row, 1, "t" + std::to_string(row));
    pub.Set_Text(4, 17, "m");
    pub.Set_Text(9, 2, "Y");
    pub.Set_Text(2, 3, "1");
    struct Case {
        Cell_Pos from;
        Jump_Key key;
        Cell_Pos to;
    };
    // Home goes to the first cell and End to the last used row and shown column. Down inside a run
    // of content stops at the run's end and then jumps to the next content. Below the last content
    // it goes to row 1024. Up, Left and Right mirror this. A check box counts as no content, so
    // Right on row 9 runs to column 17.
    const Case cases[] = {
        {{7, 17}, Jump_Key::Home, {1, 1}},   {{1, 1}, Jump_Key::End, {6, 17}},
        {{1, 1}, Jump_Key::Down, {3, 1}},    {{3, 1}, Jump_Key::Down, {6, 1}},
        {{6, 1}, Jump_Key::Down, {1024, 1}}, {{1024, 1}, Jump_Key::Up, {6, 1}},
        {{5, 1}, Jump_Key::Up, {3, 1}},      {{2, 1}, Jump_Key::Up, {1, 1}},
        {{1, 1}, Jump_Key::Up, {1, 1}},      {{2, 1}, Jump_Key::Right, {2, 3}},
        {{2, 3}, Jump_Key::Right, {2, 17}},  {{4, 1}, Jump_Key::Right, {4, 17}},
        {{4, 17}, Jump_Key::Left, {4, 1}},   {{9, 1}, Jump_Key::Right, {9, 17}},
        {{2, 6}, Jump_Key::Right, {2, 17}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ctrl_Jump(pub, c.from, c.key), c.to)
            << c.from.row << "," << c.from.col << " key " << static_cast<int>(c.key);
    // On a table with no content, End goes to the first cell.
    EXPECT_EQ(Ctrl_Jump(sub, {5, 5}, Jump_Key::End), (Cell_Pos{1, 1})); // empty table
}

TEST_F(Table_Edit_Test, A_Window_Asks_Before_Its_Changes_Are_Discarded) {
    const Rule_Table shown = opc;
    Rule_Table now = opc;
    // A copy of the shown table counts as unchanged.
    EXPECT_FALSE(Table_Changed(shown, now));
    // Only read-only flags differ, so nothing counts as changed.
    now.Set_Read_Only(250, OPC_UA_Col::Name, true); // flags are not data
    EXPECT_FALSE(Table_Changed(shown, now));
    // A check-box state is data, so an unticked Enable counts as a change.
    now.Set_Checked(4, OPC_UA_Col::Enable, false);
    EXPECT_TRUE(Table_Changed(shown, now));
    now = shown;
    now.Set_Text(250, OPC_UA_Col::Mnemonic, "m");
    EXPECT_TRUE(Table_Changed(shown, now));

    Fake_Message_Box messages;
    // With no changes there is nothing to lose, so the answer is true without a question.
    EXPECT_TRUE(May_Discard_Changes(false, state, messages));
    EXPECT_TRUE(messages.shown.empty()); // nothing changed, nothing asked
    // The fake box answers the two questions in order: keep the changes first, then discard them.
    messages.answers = {false, true};
    EXPECT_FALSE(May_Discard_Changes(true, state, messages));
    EXPECT_TRUE(May_Discard_Changes(true, state, messages));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0],
              (Shown_Message{"question", "The table has changes that were not saved. Discard them?"}));
}

} // namespace
} // namespace cfr
