#include "core/lang/text_table.h"
#include "core/tables/rule_table.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

using Row = std::vector<std::string>;

// Text variant: "Y"/"N" check column 2, hidden column 4. Four rule rows.
Rule_Table Text_Table() {
    Rule_Table table({{.header_text = 2814},
                      {.header_text = 2815, .hint_text = 2819},
                      {.editor = Cell_Editor::Check},
                      {.editor = Cell_Editor::List, .items = {"0", "1", "2"}},
                      {.shown = false},
                      {}},
                     5);
    table.Number_Rows();
    return table;
}

// Check-box variant: check boxes in column 1, hidden column 4. Four rule rows.
Rule_Table Check_Table() {
    Rule_Table table({{}, {.editor = Cell_Editor::Check}, {}, {}, {.shown = false}}, 5);
    table.Add_Check_Boxes(1);
    table.Number_Rows();
    return table;
}

void Fill(Rule_Table& table, int row, const Row& texts) {
    for (int col = 1; col < table.Col_Count(); ++col) table.Set_Text(row, col, texts[std::size_t(col - 1)]);
}

Row Texts(const Rule_Table& table, int row) {
    Row texts;
    for (int col = 1; col < table.Col_Count(); ++col) texts.push_back(table.Text(row, col));
    return texts;
}

// One state line per check-box-variant cell: text, [x] or [ ] for check boxes, and "ro" when read-only.
std::string Cells(const Rule_Table& table, int row) {
    std::string line;
    for (int col = 1; col < table.Col_Count(); ++col) {
        line += table.Is_Check(row, col) ? (table.Checked(row, col) ? "[x]" : "[ ]") : table.Text(row, col);
        line += table.Read_Only(row, col) ? "(ro)|" : "|";
    }
    return line;
}

class Rule_Table_Test : public ::testing::Test {
protected:
    void SetUp() override { Fill_Default_Texts(state); }
    Shared_State state;
    test::Fake_Message_Box messages;
};

// ---- the table itself ----

TEST_F(Rule_Table_Test, Headers_Hints_Row_Numbers_And_Checked_Access) {
    Rule_Table table = Text_Table();
    table.Set_Header_Texts(state);
    EXPECT_EQ(table.Text(0, 0), "N");
    EXPECT_EQ(table.Text(0, 1), "Topic");
    EXPECT_EQ(table.Text(0, 2), "");
    EXPECT_EQ(table.Hint(1), "Insert the MQTT Topic");
    EXPECT_EQ(table.Hint(0), "");
    EXPECT_EQ(table.Hint(2), "");
    EXPECT_EQ(table.Text(4, 0), "4");

    // Outside the table: reads are empty, writes do nothing.
    table.Set_Text(5, 1, "x");
    table.Set_Text(1, 6, "x");
    table.Set_Read_Only(-1, 1, true);
    EXPECT_EQ(table.Text(5, 1), "");
    EXPECT_EQ(table.Text(-1, 0), "");
    EXPECT_FALSE(table.Checked(9, 9));

    // "Y" shows checked in a check column; a cell never set, "N" or "y" do not.
    for (const auto& [text, checked] :
         std::vector<std::pair<std::string, bool>>{{"Y", true}, {"N", false}, {"", false}, {"y", false}}) {
        table.Set_Text(1, 2, text);
        EXPECT_EQ(table.Shows_Checked(1, 2), checked) << text;
    }
}

TEST_F(Rule_Table_Test, Row_Count_Change_Keeps_Remaining_Rows_And_Clear_Keeps_Flags) {
    Rule_Table table = Check_Table();
    Fill(table, 2, {"", "a", "b", "c"});
    table.Set_Read_Only(2, 3, true);
    table.Set_Checked(2, 1, true);
    table.Set_Row_Count(3);
    EXPECT_EQ(table.Row_Count(), 3);
    EXPECT_EQ(Cells(table, 2), "[x]|a|b(ro)|c|");
    table.Set_Row_Count(1025);
    EXPECT_EQ(Cells(table, 2), "[x]|a|b(ro)|c|");
    EXPECT_EQ(Cells(table, 1024), "||||");

    table.Clear_Texts(2);
    EXPECT_EQ(Cells(table, 2), "[x]||(ro)||");
}

TEST_F(Rule_Table_Test, Row_In_Use_Per_Variant) {
    struct Case {
        Row texts;
        bool text_variant_in_use;
    };
    // Column 2 is the check column of the text table: its "Y" never makes a row in use.
    for (const Case& c : std::vector<Case>{{{"", "", "", "", ""}, false},
                                           {{"", "Y", "", "", ""}, false},
                                           {{" ", "", "\t", "", ""}, false},
                                           {{"", "", "", "x", ""}, true}, // hidden column counts
                                           {{"", "", "1", "", ""}, true}}) {
        Rule_Table table = Text_Table();
        Fill(table, 1, c.texts);
        EXPECT_EQ(Row_In_Use(table, 1), c.text_variant_in_use) << testing::PrintToString(c.texts);
    }

    Rule_Table table = Check_Table();
    table.Set_Checked(1, 1, true);
    EXPECT_FALSE(Row_In_Use_Check(table, 1));
    table.Set_Text(1, 3, " "); // the check-box variant does not trim
    EXPECT_TRUE(Row_In_Use_Check(table, 1));
    table.Set_Text(1, 3, "");
    table.Set_Text(1, 4, "hidden");
    EXPECT_TRUE(Row_In_Use_Check(table, 1));
}

// ---- paste errors and the overwrite question, both variants ----

struct Variant {
    const char* name;
    Rule_Table (*make)();
    void (*copy)(const Rule_Table&, int, Shared_State&);
    bool (*paste)(Rule_Table&, int, bool, const Shared_State&, Message_Box&);
};

const Variant variants[] = {{"text", Text_Table, Copy_Row, Paste_Row},
                            {"check", Check_Table, Copy_Row_Check, Paste_Row_Check}};

TEST_F(Rule_Table_Test, Paste_Errors_Leave_The_Table_Unchanged) {
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Rule_Table table = v.make();
        const bool check = table.Col_Count() == 5;
        Fill(table, 1, check ? Row{"", "a", "c", "d"} : Row{"a", "Y", "1", "h", "e"});
        Fill(table, 2, check ? Row{"", "x", "", ""} : Row{"x", "", "", "", ""});
        const Rule_Table before = table;
        v.copy(table, 1, state);

        messages.shown.clear();
        EXPECT_FALSE(v.paste(table, 2, false, state, messages)); // copy flag not set
        state.Row_Clipboard.push_back("extra");                  // one entry too many
        EXPECT_FALSE(v.paste(table, 2, true, state, messages));
        state.Row_Clipboard.resize(2); // too few
        EXPECT_FALSE(v.paste(table, 2, true, state, messages));
        state.Row_Clipboard.clear(); // nothing copied yet
        EXPECT_FALSE(v.paste(table, 2, true, state, messages));

        EXPECT_EQ(messages.shown, (std::vector<test::Shown_Message>{{"error", state.Text(1302)},
                                                                    {"error", state.Text(1301)},
                                                                    {"error", state.Text(1301)},
                                                                    {"error", state.Text(1301)}}));
        EXPECT_EQ(state.Text(1302), "Error!!! Copy a valid row before Paste it");
        for (int row = 1; row < table.Row_Count(); ++row) EXPECT_EQ(Cells(table, row), Cells(before, row));
    }
}

TEST_F(Rule_Table_Test, Paste_Text_Variant_Asks_Only_For_A_Row_In_Use) {
    const Row source = {"topic", "Y", "2", "hidden", "memo"};
    struct Case {
        const char* name;
        Row target;
        std::deque<bool> answers; // empty: no question expected
        bool written;
    };
    for (const Case& c : std::vector<Case>{
             {"empty row", {"", "", "", "", ""}, {}, true},
             {"only a check box", {"", "N", "", "", ""}, {}, true},
             {"only blanks", {"  ", "", "", "", ""}, {}, true},
             {"in use, No", {"old", "N", "0", "h", ""}, {false}, false},
             {"in use, Yes", {"old", "N", "0", "h", ""}, {true}, true},
             {"hidden cell in use, Yes", {"", "", "", "h", ""}, {true}, true},
         }) {
        SCOPED_TRACE(c.name);
        Rule_Table table = Text_Table();
        Fill(table, 1, source);
        Fill(table, 3, c.target);
        Copy_Row(table, 1, state);
        EXPECT_EQ(state.Row_Clipboard, source);
        messages.shown.clear();
        messages.answers = c.answers;
        EXPECT_EQ(Paste_Row(table, 3, true, state, messages), c.written);
        EXPECT_EQ(Texts(table, 3), c.written ? source : c.target);
        const auto questions = c.answers.empty()
                                   ? std::vector<test::Shown_Message>{}
                                   : std::vector<test::Shown_Message>{{"question", state.Text(1300)}};
        EXPECT_EQ(messages.shown, questions);
        EXPECT_EQ(table.Text(3, 0), "3"); // the row number never moves
    }
}

TEST_F(Rule_Table_Test, Paste_Text_Variant_Works_On_The_Last_Row_And_Repeats) {
    Rule_Table table = Text_Table();
    Fill(table, 2, {"a", "N", "1", "h", "m"});
    Copy_Row(table, 2, state);
    EXPECT_TRUE(Paste_Row(table, 4, true, state, messages));
    EXPECT_TRUE(Paste_Row(table, 1, true, state, messages)); // the clipboard stays
    EXPECT_EQ(Texts(table, 4), Texts(table, 2));
    EXPECT_EQ(Texts(table, 1), Texts(table, 2));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Rule_Table_Test, Copy_And_Paste_Check_Variant) {
    Rule_Table table = Check_Table();
    Fill(table, 1, {"", "Int32", "12", "hidden"});
    table.Set_Checked(1, 1, false);
    table.Set_Read_Only(1, 3, true);
    Copy_Row_Check(table, 1, state);
    EXPECT_EQ(state.Row_Clipboard, (Row{"N", "Int32", "12", "hidden"}));
    EXPECT_EQ(state.Check_Markers, (std::vector<bool>{true, false, false, false}));

    // A row holding only a check box, checked or not, is not in use: no question.
    for (const bool target_checked : {true, false}) {
        Rule_Table copy = table;
        copy.Set_Checked(2, 1, target_checked);
        messages.shown.clear();
        EXPECT_TRUE(Paste_Row_Check(copy, 2, true, state, messages));
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(Cells(copy, 2), "[ ]|Int32|12|hidden|"); // read-only flags are not pasted
    }

    // The last row, in use: No leaves it, Yes makes it an exact copy (the hidden column too).
    Fill(table, 4, {"", "Float", "7", "x"});
    table.Set_Checked(4, 1, true);
    messages.answers = {false, true};
    EXPECT_FALSE(Paste_Row_Check(table, 4, true, state, messages));
    EXPECT_EQ(Cells(table, 4), "[x]|Float|7|x|");
    EXPECT_TRUE(Paste_Row_Check(table, 4, true, state, messages));
    EXPECT_EQ(Cells(table, 4), "[ ]|Int32|12|hidden|");
    EXPECT_EQ(messages.shown, (std::vector<test::Shown_Message>{{"question", state.Text(1300)},
                                                                {"question", state.Text(1300)}}));
}

TEST_F(Rule_Table_Test, Paste_Check_Variant_With_Markers_Shorter_Than_The_Clipboard) {
    // A clipboard written by the text variant leaves old markers behind; entries without a
    // marker are pasted as text, never read past the markers.
    Rule_Table table = Check_Table();
    state.Row_Clipboard = {"Y", "a", "b", "c"};
    state.Check_Markers = {true};
    EXPECT_TRUE(Paste_Row_Check(table, 2, true, state, messages));
    EXPECT_EQ(Cells(table, 2), "[x]|a|b|c|");
}

// ---- delete and insert, text variant ----

class Shift_Test : public Rule_Table_Test {
protected:
    // Rows 1..4 hold "r1".."r4" in every data column; the check column holds "Y".
    Rule_Table Text_Filled() {
        Rule_Table table = Text_Table();
        for (int row = 1; row <= 4; ++row) {
            const std::string r = "r" + std::to_string(row);
            Fill(table, row, {r, "Y", r, r + "h", r});
        }
        return table;
    }
    static Row R(int n) {
        if (n == 0) return {"", "", "", "", ""};
        const std::string r = "r" + std::to_string(n);
        return {r, "Y", r, r + "h", r};
    }
    static std::vector<Row> All(const Rule_Table& table) {
        std::vector<Row> rows;
        for (int row = 1; row < table.Row_Count(); ++row) rows.push_back(Texts(table, row));
        return rows;
    }
};

TEST_F(Shift_Test, Delete_Row_Text_Variant) {
    struct Case {
        int row;
        std::vector<Row> after;
    };
    for (const Case& c : std::vector<Case>{{2, {R(1), R(3), R(4), R(0)}},
                                           {1, {R(2), R(3), R(4), R(0)}},
                                           {4, {R(1), R(2), R(3), R(0)}}, // last row: emptied
                                           {0, {R(1), R(2), R(3), R(4)}}, // header: ignored
                                           {5, {R(1), R(2), R(3), R(4)}}}) {
        Rule_Table table = Text_Filled();
        table.Set_Read_Only(3, 1, true);
        Delete_Row(table, c.row);
        EXPECT_EQ(All(table), c.after) << "row " << c.row;
        EXPECT_TRUE(table.Read_Only(3, 1)); // the text variant moves texts only
        EXPECT_EQ(table.Text(4, 0), "4");
    }
}

TEST_F(Shift_Test, Insert_Row_Text_Variant) {
    struct Case {
        int row;
        bool check_first;
        std::vector<Row> after;
    };
    const Row y_first = {"Y", "", "", "", ""};
    for (const Case& c :
         std::vector<Case>{{2, false, {R(1), R(0), R(2), R(3)}}, // full table: the last row is lost
                           {1, false, {R(0), R(1), R(2), R(3)}},
                           {4, false, {R(1), R(2), R(3), R(0)}}, // in the last row: it is emptied
                           {2, true, {R(1), y_first, R(2), R(3)}}}) {
        Rule_Table table = Text_Filled();
        Insert_Row(table, c.row, c.check_first);
        EXPECT_EQ(All(table), c.after) << "row " << c.row;
    }
}

// ---- delete and insert, check-box variant ----

TEST_F(Shift_Test, Delete_And_Insert_Check_Variant_Move_Read_Only_Flags) {
    auto filled = [] {
        Rule_Table table = Check_Table();
        for (int row = 1; row <= 4; ++row) {
            const std::string r = "r" + std::to_string(row);
            Fill(table, row, {"", r, r, r + "h"});
            table.Set_Checked(row, 1, row % 2 == 1);
            table.Set_Read_Only(row, 3, row == 3); // e.g. a fixed length
        }
        return table;
    };
    const std::string r1 = "[x]|r1|r1|r1h|", r2 = "[ ]|r2|r2|r2h|", r3 = "[x]|r3|r3(ro)|r3h|",
                      r4 = "[ ]|r4|r4|r4h|";
    const std::string gone_checked = "[x](ro)|(ro)|(ro)|(ro)|", gone_unchecked = "[ ](ro)|(ro)|(ro)|(ro)|";
    const std::string new_checked = "[x]||||", new_unchecked = "[ ]||||";
    struct Case {
        const char* name;
        void (*op)(Rule_Table&, int, bool);
        int row;
        bool check_first;
        std::vector<std::string> after;
    };
    for (const Case& c : std::vector<Case>{
             {"delete 2", Delete_Row_Check, 2, true, {r1, r3, r4, gone_checked}},
             {"delete last", Delete_Row_Check, 4, false, {r1, r2, r3, gone_unchecked}},
             {"insert 2", Insert_Row_Check, 2, true, {r1, new_checked, r2, r3}}, // r4 lost
             {"insert 3", Insert_Row_Check, 3, false, {r1, r2, new_unchecked, r3}},
             {"insert last", Insert_Row_Check, 4, true, {r1, r2, r3, new_checked}},
         }) {
        SCOPED_TRACE(c.name);
        Rule_Table table = filled();
        c.op(table, c.row, c.check_first);
        std::vector<std::string> after;
        for (int row = 1; row <= 4; ++row) after.push_back(Cells(table, row));
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(table.Text(2, 0), "2");
    }

    // An inserted row is editable even where the row it replaces was read-only.
    Rule_Table table = filled();
    Insert_Row_Check(table, 3, true);
    EXPECT_EQ(Cells(table, 3), new_checked);
}

// ---- keyboard and mouse conveniences ----

TEST_F(Rule_Table_Test, Jump_Next_Field_Walks_Shown_Columns_And_Wraps) {
    Rule_Table table = Text_Table(); // column 4 hidden, 5 the last shown; rows 1..4
    struct Case {
        Cell_Pos from;
        int key;
        bool option;
        bool swallowed;
        Cell_Pos to;
    };
    for (const Case& c : std::vector<Case>{
             {{1, 1}, 13, true, true, {1, 2}},
             {{1, 3}, 13, true, true, {1, 5}}, // skips the hidden column
             {{2, 5}, 13, true, true, {3, 1}}, // last shown column: next row
             {{4, 5}, 13, true, true, {1, 1}}, // last row: back to row 1
             {{4, 4}, 13, true, true, {4, 5}}, // from a hidden column: the next shown one
             {{0, 2}, 13, true, true, {0, 2}}, // header row: swallowed, no move
             {{2, 0}, 13, true, true, {2, 0}},
             {{1, 1}, 13, false, false, {1, 1}}, // option off: the grid's default
             {{1, 1}, 9, true, false, {1, 1}},   // other keys pass
         }) {
        const Jump_Result result = Jump_Next_Field(table, c.from, c.key, c.option);
        EXPECT_EQ(result.swallowed, c.swallowed) << c.from.row << "," << c.from.col;
        EXPECT_EQ(result.cell, c.to) << c.from.row << "," << c.from.col;
    }
}

TEST_F(Rule_Table_Test, Auto_Size_Only_On_The_Header_Row_With_The_Option) {
    const Rule_Table table = Text_Table();
    EXPECT_TRUE(Auto_Size_Column_DblClick(table, 0, 3, true));
    EXPECT_TRUE(Auto_Size_Column_DblClick(table, 0, 0, true));
    EXPECT_FALSE(Auto_Size_Column_DblClick(table, 0, 3, false));
    EXPECT_FALSE(Auto_Size_Column_DblClick(table, 1, 3, true));
    EXPECT_FALSE(Auto_Size_Column_DblClick(table, 0, 6, true));
}

// A text typed into a closed drop-down names the item equal to it, else the first that begins with it.
TEST(Rule_Table, Item_Named_By_The_Whole_Typed_Text) {
    const std::vector<std::string> types = {"Boolean", "Signed Byte", "Byte",      "Int16",  "UInt16",
                                            "Int32",   "UInt32",      "Int64",     "UInt64", "Float",
                                            "Double",  "String",      "ByteString"};
    struct Case {
        const char* typed;
        int item;
    };
    const Case cases[] = {
        {"I", 3},   {"Int", 3},     {"Int3", 5}, {"Int32", 5},  {"int32", 5}, {"INT64", 7},
        {"u", 4},   {"UInt3", 6},   {"Byte", 2}, {"ByteS", 12}, {"s", 1},     {"Signed Byte", 1},
        {"st", 11}, {"Int32x", -1}, {"", -1},    {"Q", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Item_Named(types, c.typed), c.item) << c.typed;
    EXPECT_EQ(Item_Named({"0", "1", "2"}, "2"), 2);
    EXPECT_EQ(Item_Named({"Read Only", "Read/Write"}, "read/"), 1);
}

} // namespace
} // namespace cfr
