/*
 * Tests for the OPC UA variable table: its 251-row, 8-column layout, the per-type Length rule, the
 * Position check, the cut below the first row without a Type, delete and paste with their
 * questions, and loading and saving the server XML file. The fixture gives each test a fresh
 * Shared_State whose server file lies in a temporary directory, plus a reset table and a fake
 * message box. Tests read what was shown from messages.shown and script Yes answers through
 * messages.answers. Set_Row fills a row and Row_Line flattens it, so a whole row is compared in
 * one string. After a write or save, tests reload through Reset_And_Load_OPC_UA so the disk
 * contents are checked as the table sees them.
 */
#include "core/lang/text_table.h"
#include "core/tables/opc_ua_list.h"
#include "file_size_limit.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace cfr {
namespace {

namespace Col = OPC_UA_Col;

// One row's cell values in column order; the defaults give an enabled row with empty texts, so a
// case names only the fields it needs.
struct Variable {
    bool enabled = true;
    std::string type = {};
    std::string position = {};
    std::string length = {};
    std::string name = {};
    std::string read_write = {};
    std::string mnemonic = {};
};

void Set_Row(Rule_Table& table, int row, const Variable& v) {
    table.Set_Checked(row, Col::Enable, v.enabled);
    // Indexing by col - Col::Type assumes Type..Mnemonic are contiguous and in this order; for
    // example Col::Length picks texts[2]. Every text cell is written, empty ones too, so a call
    // also clears old values, but read-only flags are left as they are.
    const std::string texts[] = {v.type, v.position, v.length, v.name, v.read_write, v.mnemonic};
    for (int col = Col::Type; col <= Col::Mnemonic; ++col) table.Set_Text(row, col, texts[col - Col::Type]);
}

// One line per row: [x]/[ ] for Enable, then the texts; "(ro)" marks a read-only Length.
std::string Row_Line(const Rule_Table& table, int row) {
    std::string line = table.Checked(row, Col::Enable) ? "[x]" : "[ ]";
    for (int col = Col::Type; col <= Col::Mnemonic; ++col) {
        line += "|" + table.Text(row, col);
        // Only the Length cell's flag shows in the line; other read-only flags are checked with
        // Read_Only directly.
        if (col == Col::Length && table.Read_Only(row, col)) line += "(ro)";
    }
    return line;
}

// Wraps raw row markup in the root and variables elements and the trailing comment, the same frame
// OPC_UA_Server_Document writes.
std::string File_With_Rows(const std::string& rows) {
    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows +
           "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->";
}

class OPC_UA_List_Test : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected message strings come from these texts (blanking one entry empties its
        // message), so they are filled before anything can show a message.
        Fill_Default_Texts(state);
        // The path is inside a fresh temporary directory, so each test starts with no server file,
        // as the missing-file test relies on.
        state.OPC_UA_Server_File = (dir / "OPC_UA_Server.xml").string();
        Reset_OPC_UA_Table(table);
    }
    const std::string& File() const { return state.OPC_UA_Server_File; }
    // Clears and reloads the table, then hands the load result to Show_Load_Messages so any error
    // or warning ends up in messages.shown.
    void Reopen() { Show_Load_Messages(Reset_And_Load_OPC_UA(table, state), messages); }
    void Load_Text(const std::string& bytes) {
        test::Write_Text(File(), bytes);
        Reopen();
    }

    test::Temp_Dir dir;
    Shared_State state;
    test::Fake_Message_Box messages;
    Rule_Table table = OPC_UA_Table();
};

// ---- the table and its rules ----

TEST_F(OPC_UA_List_Test, New_Table_Layout) {
    // Row 0 holds the headers, so rows 1..250 are data rows; row 250's N cell reads "250".
    EXPECT_EQ(table.Row_Count(), 251);
    EXPECT_EQ(table.Col_Count(), 8);
    table.Set_Header_Texts(state);
    std::string headers;
    for (int col = 0; col < table.Col_Count(); ++col) headers += table.Text(0, col) + "|";
    EXPECT_EQ(headers, "N|Enable|Type|Position|Length|Name|R/W|Mnemonic|");
    EXPECT_EQ(table.Text(250, Col::N), "250");
    EXPECT_EQ(Row_Line(table, 250), "[x]||||||");
    EXPECT_TRUE(table.Is_Check(1, Col::Enable));
    EXPECT_FALSE(table.Is_Check(1, Col::Type));
    EXPECT_EQ(VarType().size(), 13u);
    EXPECT_EQ(VarType()[1], "Signed Byte");
    EXPECT_EQ(VarType()[9], "Float");
    // The Type drop-down offers exactly the VarType list, and R/W offers two fixed choices.
    EXPECT_EQ(table.Column(Col::Type).items, VarType());
    EXPECT_EQ(table.Column(Col::Read_Write).items, (std::vector<std::string>{"Read Only", "Read/Write"}));
}

// VarSetLength takes the type as an argument rather than from the cell. Fixed-size types write
// their size and lock Length. String and ByteString write "10" and unlock it. Any other text,
// matched exactly (case and trailing blank count), leaves both the text and the flag alone.
TEST_F(OPC_UA_List_Test, VarSetLength_By_Type) {
    struct Case {
        std::string type;
        std::string length; // starting from "77", editable
        bool read_only;
    };
    const Case cases[] = {
        {"Boolean", "1", true},      {"Signed Byte", "1", true}, {"Byte", "1", true},
        {"Int16", "2", true},        {"UInt16", "2", true},      {"Int32", "4", true},
        {"UInt32", "4", true},       {"Float", "4", true},       {"Int64", "8", true},
        {"UInt64", "8", true},       {"Double", "8", true},      {"String", "10", false},
        {"ByteString", "10", false}, {"int32", "77", false}, // exact case only
        {"", "77", false},           {"Int32 ", "77", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case restarts from Length "77", editable, with an empty R/W, so the result depends
        // only on the type passed.
        Set_Row(table, 1, {.length = "77"});
        table.Set_Read_Only(1, Col::Length, false);
        VarSetLength(table, c.type, 1);
        EXPECT_EQ(table.Text(1, Col::Length), c.length);
        EXPECT_EQ(table.Read_Only(1, Col::Length), c.read_only);
        EXPECT_EQ(table.Text(1, Col::Read_Write), "Read/Write"); // an empty R/W is filled whatever the type
    }
    // A fixed type made the cell read-only; an unknown type leaves the flag, String clears it.
    VarSetLength(table, "Int64", 2);
    // Row 2 got "8" and a lock from Int64; the unknown "Text" leaves that lock in place.
    VarSetLength(table, "Text", 2);
    EXPECT_TRUE(table.Read_Only(2, Col::Length));
    table.Set_Text(2, Col::Read_Write, "Read Only");
    // String writes "10" and unlocks; the R/W "Read Only" set just before is kept, because only an
    // empty R/W is filled.
    VarSetLength(table, "String", 2);
    EXPECT_EQ(Row_Line(table, 2), "[x]|||10||Read Only|");
}

// Only enabled rows with a Type are checked: Position must read as a whole number from 0 to 1999,
// so "2000" fails and " 12" fails because blanks are not trimmed. A disabled row, or a Type that
// is empty or only blanks, passes whatever its Position holds.
TEST_F(OPC_UA_List_Test, Controllo_dati_Checks_Positions_Of_Enabled_Typed_Rows) {
    struct Case {
        Variable row2;
        bool ok;
    };
    const Case cases[] = {
        {{.type = "Float", .position = "0"}, true},
        {{.type = "Float", .position = "1999"}, true},
        {{.type = "Float", .position = "2000"}, false},
        {{.type = "Float", .position = "-1"}, false},
        {{.type = "Float", .position = "abc"}, false},
        {{.type = "Float", .position = ""}, false},
        {{.type = "Float", .position = " 12"}, false},
        {{.enabled = false, .type = "Float", .position = "2000"}, true},
        {{.type = "", .position = "abc", .name = "no type"}, true},
        {{.type = "  ", .position = "abc"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row2.position);
        Reset_OPC_UA_Table(table);
        Set_Row(table, 1, {.type = "Int32", .position = "10"});
        Set_Row(table, 2, c.row2);
        // Row 3 is disabled by the next line, so its 5000 never fails a case; each failing case
        // shows exactly one error, and it names row 2.
        Set_Row(table, 3, {.type = "Int32", .position = "5000"}); // only reached when row 2 passes
        table.Set_Checked(3, Col::Enable, false);
        messages.shown.clear();
        EXPECT_EQ(Controllo_dati(table, state, messages), c.ok);
        if (c.ok) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0],
                      (test::Shown_Message{"error", "Error row 2!! Position Must be Between 0 and 2000"}));
        }
    }
}

TEST_F(OPC_UA_List_Test, A_Language_File_Blanking_The_Message_Does_Not_Switch_The_Check_Off) {
    // The test blanks the text-table entry behind the Position error. The check still returns
    // false, and Controllo_dati_Message yields an optional holding "" rather than no value, so an
    // empty text still marks a failure.
    state.Text_Table[1427] = "";
    Reset_OPC_UA_Table(table);
    Set_Row(table, 1, {.type = "Float", .position = "2000"});
    EXPECT_FALSE(Controllo_dati(table, state, messages));
    EXPECT_EQ(Controllo_dati_Message(table, state), std::optional<std::string>(""));
}

// Returns the number of the first row without a Type when any text lies below it, else 0. With
// rows 1 and 2 typed and text in row 4, the result is 3.
TEST_F(OPC_UA_List_Test, Rows_Below_The_First_Row_Without_Type) {
    EXPECT_EQ(Row_Cutting_Save(table), 0); // empty list
    Set_Row(table, 1, {.type = "Int32"});
    Set_Row(table, 2, {.type = "Float"});
    EXPECT_EQ(Row_Cutting_Save(table), 0);
    // Unchecking Enable puts no text in the row, so it does not count as content.
    table.Set_Checked(5, Col::Enable, false); // a check box alone holds nothing
    EXPECT_EQ(Row_Cutting_Save(table), 0);
    table.Set_Text(4, Col::Mnemonic, "left below");
    EXPECT_EQ(Row_Cutting_Save(table), 3);
    // With only row 250 holding text the result is still 3, so the scan runs down to the last row.
    table.Set_Text(250, Col::Name, "last");
    table.Set_Text(4, Col::Mnemonic, "");
    EXPECT_EQ(Row_Cutting_Save(table), 3);
}

TEST_F(OPC_UA_List_Test, Reset_Makes_Every_Row_Editable_Again) {
    Set_Row(table, 1, {.enabled = false, .type = "Int32", .position = "1", .length = "4"});
    VarSetLength(table, "Int32", 1);
    messages.answers = {true};
    // Answered Yes, the delete asks once with the row number and leaves row 250's Type locked and
    // its Enable checked.
    Delete_OPC_UA_Row(table, 3, state, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              (test::Shown_Message{"question", "Are you sure to delete the Row number 3"}));
    EXPECT_TRUE(table.Read_Only(250, Col::Type));
    EXPECT_TRUE(table.Checked(250, Col::Enable));

    // Reset clears every cell and every read-only flag, including row 1's Length lock from
    // VarSetLength and row 250's Type lock from the delete.
    Reset_OPC_UA_Table(table);
    for (const int row : {1, 250}) {
        EXPECT_EQ(Row_Line(table, row), "[x]||||||");
        for (int col = 1; col < table.Col_Count(); ++col)
            EXPECT_FALSE(table.Read_Only(row, col)) << row << col;
    }
}

TEST_F(OPC_UA_List_Test, Delete_Answered_No_Changes_Nothing) {
    Set_Row(table, 1, {.type = "Byte"});
    Set_Row(table, 2, {.type = "Int16"});
    // No Yes is queued, so the question counts as No and row 1 keeps "Byte"; no lock is set on row
    // 250.
    Delete_OPC_UA_Row(table, 1, state, messages);
    EXPECT_EQ(table.Text(1, Col::Type), "Byte");
    EXPECT_FALSE(table.Read_Only(250, Col::Type));
    messages.answers = {true};
    Delete_OPC_UA_Row(table, 1, state, messages);
    // With Yes the delete removes row 1 and the rows below move up one.
    EXPECT_EQ(table.Text(1, Col::Type), "Int16");
}

TEST_F(OPC_UA_List_Test, Pasted_Row_Keeps_Its_Length_And_Follows_Its_Type) {
    Set_Row(table, 1, {.type = "String", .position = "0", .length = "32", .name = "Text1"});
    Set_Row(table, 2, {.type = "Int32", .position = "40", .length = "4", .read_write = "Read Only"});
    table.Set_Read_Only(2, Col::Length, true);
    // Row 3 has Length "4" with Int16, a pair VarSetLength would not produce, to show that a paste
    // keeps the copied Length.
    Set_Row(table, 3, {.type = "Int16", .position = "50", .length = "4"}); // as a file may hold it
    table.Set_Read_Only(3, Col::Length, false);

    // Before a copy: refused, the row stays as it was (its empty R/W too).
    EXPECT_FALSE(Paste_OPC_UA_Row(table, 3, false, state, messages));
    EXPECT_EQ(Row_Line(table, 3), "[x]|Int16|50|4|||");

    Copy_Row_Check(table, 1, state);
    messages.answers = {true};
    // The paste succeeds only after Copy_Row_Check. Row 2's old Length lock is dropped because the
    // pasted String row is editable.
    EXPECT_TRUE(Paste_OPC_UA_Row(table, 2, true, state, messages));
    // The Length stays "32" and editable; the empty R/W copied gets the default, as a picked type.
    EXPECT_EQ(Row_Line(table, 2), "[x]|String|0|32|Text1|Read/Write|");

    Copy_Row_Check(table, 3, state);
    EXPECT_TRUE(Paste_OPC_UA_Row(table, 5, true, state, messages));
    // The pasted Length stays "4" rather than becoming Int16's "2", but the lock follows the fixed
    // type.
    EXPECT_EQ(Row_Line(table, 5), "[x]|Int16|50|4(ro)||Read/Write|");
}

// ---- the file ----

TEST_F(OPC_UA_List_Test, Load_Takes_Attributes_As_They_Stand) {
    // Attributes are copied as written: Position keeps its blanks and entities are decoded.
    // Comments are skipped, any element name counts as a row, and a missing attribute leaves its
    // cell empty.
    Load_Text(File_With_Rows("<row Enable=\"n\" Type=\"Int32\" Position=\" 12 \" Length=\"4\" Name=\"Speed\" "
                             "ReadWrite=\"Read Only\" "
                             "Mnemonic=\"a &amp; b\"/>\n"
                             "<row Type=\"Float\" Position=\"4\"/>\n"
                             "<!-- a comment between rows is not a row -->"
                             "<row Enable=\"N\" Type=\"Int16\" Length=\"4\" ReadWrite=\"Read/Write\"/>"
                             "<row Enable=\"Y\" Type=\"String\" Length=\"32\" ReadWrite=\"\"/>"
                             "<variable Enable=\"Y\" Type=\"Tiny\" Length=\"3\"/>"
                             "<row Enable=\"\"/>"));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Row_Line(table, 1), "[x]|Int32| 12 |4(ro)|Speed|Read Only|a & b");
    EXPECT_EQ(Row_Line(table, 2), "[x]|Float|4|(ro)|||"); // no Length, no ReadWrite: empty
    // Only an exact "N" unchecks Enable; "n", "" and a missing Enable stay checked. The file's
    // Length is kept, and the lock follows the Type.
    EXPECT_EQ(Row_Line(table, 3), "[ ]|Int16||4(ro)||Read/Write|");
    EXPECT_EQ(Row_Line(table, 4), "[x]|String||32|||");
    // An unknown type name is accepted as text and leaves Length editable.
    EXPECT_EQ(Row_Line(table, 5), "[x]|Tiny||3|||"); // any element, any type name
    EXPECT_EQ(Row_Line(table, 6), "[x]||||||");
    EXPECT_EQ(Row_Line(table, 7), "[x]||||||");
}

TEST_F(OPC_UA_List_Test, Files_That_Cannot_Be_Loaded_Leave_The_Table_Reset) {
    struct Case {
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"not xml", "No document element found"},
        {"<OPC_UA_Server><OPC_UA_Server_Variables><row Type=\"Int32\"/>", "Start-end tags mismatch"},
        {"<?xml version=\"1.0\"?>" + File_With_Rows("<row Type=\"Int32\"/>"),
         "the first node of the file is not its root element"},
        {"<!--first-->" + File_With_Rows("<row Type=\"Int32\"/>"),
         "the first node of the file is not its root element"},
        {"<OPC_UA_Server><Variables><row Type=\"Int32\"/></Variables></OPC_UA_Server>",
         "the element OPC_UA_Server_Variables is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Row 1 is filled first, to show that a failed load still clears the table.
        Set_Row(table, 1, {.type = "Byte", .name = "typed before"});
        messages.shown.clear();
        Load_Text(c.bytes);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], (test::Shown_Message{"error", "Error!!! The file cannot be loaded: " +
                                                                       File() + " (" + c.reason + ")"}));
        EXPECT_EQ(Row_Line(table, 1), "[x]||||||");
        // All three paths report the same text: the shown error, Check_OPC_UA_Server_File and
        // Load_OPC_UA_Server_Text. Each names the path and the parser's reason. An XML declaration
        // or comment before the root fails, and the root needs an OPC_UA_Server_Variables child.
        EXPECT_EQ(Check_OPC_UA_Server_File(File(), state), messages.shown[0].text);
        Rule_Table from_bytes = OPC_UA_Table();
        EXPECT_EQ(Load_OPC_UA_Server_Text(from_bytes, c.bytes, File(), state).error, messages.shown[0].text);
    }
}

TEST_F(OPC_UA_List_Test, A_Root_Of_Any_Name_After_Leading_Blanks_Is_Read) {
    // Leading blanks are allowed before the root, and its name is not checked.
    const std::string bytes =
        "\n  <Server><OPC_UA_Server_Variables><row Type=\"Byte\"/></OPC_UA_Server_Variables></Server>";
    Load_Text(bytes);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(table.Text(1, Col::Type), "Byte");
    Rule_Table from_bytes = OPC_UA_Table();
    const OPC_UA_Load_Result loaded = Load_OPC_UA_Server_Text(from_bytes, bytes, File(), state);
    // A clean load leaves error and warning empty and missing false.
    EXPECT_TRUE(loaded.error.empty() && loaded.warning.empty() && !loaded.missing);
    EXPECT_EQ(Row_Line(from_bytes, 1), Row_Line(table, 1));
}

TEST_F(OPC_UA_List_Test, Missing_File_Leaves_The_Table_Reset_Without_A_Message) {
    Set_Row(table, 1, {.type = "Byte"});
    Reopen();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Row_Line(table, 1), "[x]||||||");
    // A missing file shows nothing and resets the table; the check reports it as "missing" rather
    // than as an error.
    EXPECT_EQ(Check_OPC_UA_Server_File(File(), state), "missing");
}

TEST_F(OPC_UA_List_Test, More_Than_250_Rows_Keep_The_First_250_And_Say_So) {
    std::string rows;
    for (int i = 1; i <= 260; ++i)
        rows += "<row Enable=\"Y\" Type=\"Byte\" Position=\"" + std::to_string(i) + "\"/>";
    Load_Text(File_With_Rows(rows));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, "warning");
    EXPECT_EQ(messages.shown[0].text, state.Text(1435));
    // Rows are kept from the start, so row 250 holds Position "250"; the other 10 are dropped,
    // with one warning.
    EXPECT_EQ(table.Text(250, Col::Position), "250");
    EXPECT_EQ(Check_OPC_UA_Server_File(File(), state), state.Text(1435));

    ASSERT_TRUE(Save_OPC_UA_Server(table, File(), state, messages));
    Reopen();
    // messages.shown is not cleared, so a size of 1 proves the reload added nothing.
    EXPECT_EQ(messages.shown.size(), 1u); // no new warning: 250 rows were written
    EXPECT_EQ(table.Text(250, Col::Position), "250");
}

TEST_F(OPC_UA_List_Test, Saved_Document_Text) {
    // An empty table writes a self-closing variables element.
    EXPECT_EQ(OPC_UA_Server_Document(table),
              "<OPC_UA_Server><OPC_UA_Server_Variables/></OPC_UA_Server><!--SW_VERSION = 1.001-->");

    Set_Row(table, 1,
            {.type = "Int32",
             .position = "0",
             .length = "4",
             .name = "Speed \"x\"",
             .read_write = "Read/Write",
             .mnemonic = "line\nbreak"});
    Set_Row(table, 2, {.enabled = false, .type = "Boolean"}); // every attribute written, empty ones too
    Set_Row(table, 4, {.type = "Float", .position = "8"});    // below the gap: not written
    // Quotes become &quot; and a newline becomes &#10;, so they survive being read back from an
    // attribute. Row 3 has no Type, so row 4 is not written.
    EXPECT_EQ(OPC_UA_Server_Document(table),
              "<OPC_UA_Server><OPC_UA_Server_Variables>"
              "<row Enable=\"Y\" Type=\"Int32\" Position=\"0\" Length=\"4\" Name=\"Speed &quot;x&quot;\" "
              "ReadWrite=\"Read/Write\" Mnemonic=\"line&#10;break\"/>"
              "<row Enable=\"N\" Type=\"Boolean\" Position=\"\" Length=\"\" Name=\"\" ReadWrite=\"\" "
              "Mnemonic=\"\"/>"
              "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->");
}

TEST_F(OPC_UA_List_Test, Save_And_Load_Round_Trip) {
    Set_Row(table, 1,
            {.type = "String",
             .position = "100",
             .length = "32",
             .name = "Label",
             .read_write = "Read Only",
             .mnemonic = "two\nlines <&>"});
    Set_Row(table, 2,
            {.enabled = false, .type = "Double", .position = "2000", .length = "8", .name = "Ünïcode"});
    Set_Row(table, 3, {.type = "Int16", .position = "7", .length = "4"});
    // Position 2000 is saved on the disabled row 2, because the Position check skips disabled
    // rows.
    ASSERT_TRUE(Save_OPC_UA_Server(table, File(), state, messages));
    Reopen();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Row_Line(table, 1), "[x]|String|100|32|Label|Read Only|two\nlines <&>");
    // Row 2's empty R/W stays empty on load, and its Length gets a lock from Double.
    EXPECT_EQ(Row_Line(table, 2), "[ ]|Double|2000|8(ro)|Ünïcode||");
    EXPECT_EQ(Row_Line(table, 3), "[x]|Int16|7|4(ro)|||");
    EXPECT_EQ(Row_Line(table, 4), "[x]||||||");
    EXPECT_EQ(Check_OPC_UA_Server_File(File(), state), "OK");
}

TEST_F(OPC_UA_List_Test, OK_Checks_Asks_And_Saves) {
    // New configuration without a file: OK writes an empty list.
    EXPECT_TRUE(Confirm_And_Save_OPC_UA(table, state, messages));
    EXPECT_EQ(test::Read_Text(File()), OPC_UA_Server_Document(table));
    EXPECT_TRUE(messages.shown.empty());

    // Rows 1 and 3 filled, row 2 empty: both are checked ...
    Set_Row(table, 1, {.type = "Int32", .position = "0"});
    Set_Row(table, 3, {.type = "Float", .position = "2000"});
    // Typed rows below the gap are checked too, and the Position error comes before the question
    // about the gap.
    EXPECT_FALSE(Confirm_And_Save_OPC_UA(table, state, messages));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Error row 3!! Position Must be Between 0 and 2000");

    // ... then the question; No writes nothing, Yes writes row 1 only.
    const std::string question = "Row 2 has no Type: the rows below it will not be saved. Save anyway?";
    table.Set_Text(3, Col::Position, "4");
    messages.shown.clear();
    // No answer is queued, so the question counts as No: the call returns false and the file keeps
    // the empty document written above.
    EXPECT_FALSE(Confirm_And_Save_OPC_UA(table, state, messages));
    EXPECT_EQ(messages.shown, (std::vector<test::Shown_Message>{{"question", question}}));
    EXPECT_EQ(test::Read_Text(File()),
              "<OPC_UA_Server><OPC_UA_Server_Variables/></OPC_UA_Server><!--SW_VERSION = 1.001-->");
    messages.answers = {true};
    // Yes writes only row 1, so row 3 is gone after the reload.
    EXPECT_TRUE(Confirm_And_Save_OPC_UA(table, state, messages));
    Reopen();
    EXPECT_EQ(table.Text(1, Col::Type), "Int32");
    EXPECT_EQ(Row_Line(table, 2), "[x]||||||");
    EXPECT_EQ(Row_Line(table, 3), "[x]||||||"); // gone after reopening
}

TEST_F(OPC_UA_List_Test, A_Failed_Save_Names_The_File_And_Keeps_The_Old_One) {
    test::Write_Text(File(), "old contents");
    Set_Row(table, 1, {.type = "Byte", .position = "1"});
    // The lambda holds the size limit only during the save, so Read_Text below runs without it.
    const bool saved = [&] {
        const test::File_Size_Limit full(4); // the temporary file cannot be written
        return Confirm_And_Save_OPC_UA(table, state, messages);
    }();
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_EQ(messages.shown[0].text, "Error!!! The file cannot be saved: " + File() + " (File too large)");
    // The failed save reports "File too large" with the path and leaves the old file untouched.
    EXPECT_EQ(test::Read_Text(File()), "old contents");
}

TEST_F(OPC_UA_List_Test, Check_Reports_What_OK_Would_Show) {
    test::Write_Text(
        File(), File_With_Rows("<row Type=\"Int32\" Position=\"1\"/><row Type=\"Byte\" Position=\"2000\"/>"));
    // The check reports the first message OK would show: here the Position error of row 2.
    EXPECT_EQ(Check_OPC_UA_Server_File(File(), state), "Error row 2!! Position Must be Between 0 and 2000");
    test::Write_Text(
        File(),
        File_With_Rows(
            "<row Type=\"Int32\" Position=\"1\"/><row Enable=\"N\"/><row Type=\"Byte\" Position=\"5\"/>"));
    // A row holding only Enable="N" has no Type, so the row below it turns the check's answer into
    // the gap question.
    EXPECT_EQ(Check_OPC_UA_Server_File(File(), state),
              "Row 2 has no Type: the rows below it will not be saved. Save anyway?");
}

} // namespace
} // namespace cfr
