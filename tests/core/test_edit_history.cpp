/*
 * Tests the undo history kept for rule tables. Edit_History takes a starting state with Reset.
 * Record turns each difference from the last recorded state into one step and says whether it made
 * one. Undo and Redo put whole table states back and return the cells they changed. The tests
 * cover each kind of change a window makes, a new step ending redo, the step and byte limits, and
 * a table whose size changes under the history.
 */
#include "core/edit/edit_history.h"
#include "core/edit/table_edit.h"
#include "core/lang/text_table.h"
#include "core/tables/opc_ua_list.h"

#include <gtest/gtest.h>

#include <functional>

namespace cfr {
namespace {

// True when both tables have the same size and equal cells from row 1 and column 1 on; row 0 and
// column 0 are not compared.
bool Same_Cells(const Rule_Table& a, const Rule_Table& b) {
    if (a.Row_Count() != b.Row_Count() || a.Col_Count() != b.Col_Count()) return false;
    for (int row = 1; row < a.Row_Count(); ++row)
        for (int col = 1; col < a.Col_Count(); ++col)
            if (!(a.Cell(row, col) == b.Cell(row, col))) return false;
    return true;
}

// A selection of the one rectangle from (top, left) to (bottom, right), its second part set to the
// top-left cell.
Selection Block(int top, int left, int bottom, int right) {
    return {{{top, left, bottom, right}}, {top, left}};
}

// Every kind of change a window makes is one step that undo takes back and redo puts again.
TEST(Edit_History, Each_Kind_Of_Change_Undoes_And_Redoes_As_One_Step) {
    Shared_State state;
    Fill_Default_Texts(state);
    const Edit_Rules rules = OPC_UA_Edit_Rules();
    struct Step_Case {
        const char* name;
        std::function<void(Rule_Table&)> change;
    };
    const Step_Case cases[] = {
        {"typing a cell", [](Rule_Table& t) { t.Set_Text(1, OPC_UA_Col::Name, "typed"); }},
        {"a check box", [](Rule_Table& t) { t.Set_Checked(2, OPC_UA_Col::Enable, false); }},
        {"a type with the length it sets",
         [](Rule_Table& t) {
             t.Set_Text(3, OPC_UA_Col::Type, "Int16");
             // Setting the type and the length it implies takes two calls, yet one Record makes
             // them one step.
             VarSetLength(t, "Int16", 3);
         }},
        {"delete row", [](Rule_Table& t) { Delete_Row_Check(t, 1, true); }},
        {"insert row", [](Rule_Table& t) { Insert_Row_Check(t, 2, true); }},
        {"a block paste",
         [&](Rule_Table& t) {
             Cell_Block block(250, {"Y", "Byte", "1"});
             ASSERT_TRUE(Paste_Block(t, Block(1, 1, 1, 1), block, rules, state).Done());
         }},
        {"clear",
         [&](Rule_Table& t) { ASSERT_TRUE(Clear_Cells(t, Block(1, 1, 250, 7), rules, state).Done()); }},
        {"several rows deleted",
         [&](Rule_Table& t) {
             Delete_Rows(t, {1, 2, 5}, rules);
         }},
    };
    for (const Step_Case& c : cases) {
        // A fresh table for each case with rows 1 to 6 filled, so deleting, inserting and clearing
        // rows has text to move or remove.
        Rule_Table table = OPC_UA_Table();
        for (int row = 1; row <= 6; ++row) {
            table.Set_Text(row, OPC_UA_Col::Type, "String");
            table.Set_Text(row, OPC_UA_Col::Name, "v" + std::to_string(row));
        }
        Edit_History history;
        // Reset sets the state that the first Undo goes back to.
        history.Reset(table);
        const Rule_Table before = table;
        c.change(table);
        const Rule_Table after = table;
        // Record answers true only when the table differs from the last recorded state.
        ASSERT_TRUE(history.Record(table)) << c.name;
        EXPECT_FALSE(history.Record(table)) << c.name << ": nothing new, no step";
        EXPECT_FALSE(history.Undo(table).empty()) << c.name;
        EXPECT_TRUE(Same_Cells(table, before)) << c.name;
        // After one step and its undo nothing is left to undo; Redo then puts back the state after
        // the change.
        EXPECT_FALSE(history.Can_Undo()) << c.name;
        EXPECT_FALSE(history.Redo(table).empty()) << c.name;
        EXPECT_TRUE(Same_Cells(table, after)) << c.name;
        EXPECT_FALSE(history.Can_Redo()) << c.name;
    }
}

TEST(Edit_History, A_New_Step_Ends_Redo_And_Reset_Forgets) {
    Rule_Table table = OPC_UA_Table();
    Edit_History history;
    history.Reset(table);
    table.Set_Text(1, 5, "a");
    history.Record(table);
    table.Set_Text(1, 5, "b");
    history.Record(table);
    const std::vector<Cell_Pos> undone = history.Undo(table);
    // Undo returns the cells it changed: only column 5 of row 1, back from "b" to "a".
    EXPECT_EQ(undone, (std::vector<Cell_Pos>{{1, 5}}));
    EXPECT_EQ(table.Text(1, 5), "a");
    table.Set_Text(2, 5, "c");
    // Recording a new step after an undo drops the undone "b" step, so redo has nothing left.
    ASSERT_TRUE(history.Record(table));
    EXPECT_FALSE(history.Can_Redo());
    // The two steps left are "a" in (1,5) and "c" in (2,5); undoing both reaches the Reset state,
    // where both cells are empty.
    history.Undo(table);
    history.Undo(table);
    EXPECT_EQ(table.Text(1, 5), "");
    EXPECT_EQ(table.Text(2, 5), "");
    history.Reset(table);
    EXPECT_FALSE(history.Can_Undo());
    EXPECT_FALSE(history.Can_Redo());
}

TEST(Edit_History, Keeps_Its_Limits_By_Dropping_The_Oldest_Steps) {
    Rule_Table table = OPC_UA_Table();
    Edit_History history;
    history.Reset(table);
    // Max_Steps + 20 steps write 0, 1, 2, ... into one cell; the 20 oldest are dropped to keep the
    // count at Max_Steps.
    for (std::size_t i = 0; i < Edit_History::Max_Steps + 20; ++i) {
        table.Set_Text(1, 5, std::to_string(i));
        ASSERT_TRUE(history.Record(table));
    }
    EXPECT_EQ(history.Step_Count(), Edit_History::Max_Steps);
    std::size_t undone = 0;
    while (history.Can_Undo()) {
        history.Undo(table);
        ++undone;
    }
    EXPECT_EQ(undone, Edit_History::Max_Steps);
    // The steps writing "20" onward are kept, so undoing all of them stops at the table that step
    // "19" left.
    EXPECT_EQ(table.Text(1, 5), "19"); // the state before the oldest step kept

    // Large steps: the memory bound holds, the newest step always stays.
    Rule_Table big = OPC_UA_Table();
    Edit_History heavy;
    heavy.Reset(big);
    // Each of the 12 steps rewrites columns 5 to 7 of every row with 20000-character strings, to
    // test the byte limit with large steps.
    for (int i = 0; i < 12; ++i) {
        for (int row = 1; row < big.Row_Count(); ++row)
            for (int col = 5; col <= 7; ++col)
                big.Set_Text(row, col, std::string(20000, static_cast<char>('a' + i % 26)));
        heavy.Record(big);
    }
    EXPECT_LE(heavy.Bytes(), Edit_History::Max_Bytes);
    EXPECT_TRUE(heavy.Can_Undo());
}

TEST(Edit_History, A_Table_Of_Another_Size_Starts_Anew) {
    Rule_Table table = Make_MQTT_Table(MQTT_List::Publish);
    Edit_History history;
    history.Reset(table);
    table.Set_Text(1, 1, "t");
    history.Record(table);
    table.Set_Row_Count(10);
    // A table with another row count is not compared with the recorded states: Record makes no
    // step and the history is emptied.
    EXPECT_FALSE(history.Record(table));
    EXPECT_FALSE(history.Can_Undo());
    EXPECT_TRUE(history.Undo(table).empty());
}

} // namespace
} // namespace cfr
