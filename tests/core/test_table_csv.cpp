// The variable list and the topic tables as spreadsheet files: export, import with every check,
// and round trips.

#include "core/app/xml_util.h"
#include "core/lang/text_table.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "core/tables/table_csv.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

namespace Col = OPC_UA_Col;
using Cells = std::vector<std::pair<int, std::string>>; // (column position, text)

// Bytes every export starts with; the importer passes them before the header, so a file holding
// only them reads as empty.
const std::string Bom = "\xEF\xBB\xBF";

// SetUp fills the state's texts, which Import_Table_Csv, Csv_Problem_Text and Set_Header_Texts
// read, so messages and headers come out as the strings the tests expect.
class Table_Csv_Test : public ::testing::Test {
protected:
    void SetUp() override { Fill_Default_Texts(state); }

    Csv_Import Import(const std::string& csv, Csv_Table which) const {
        return Import_Table_Csv(csv, which, state);
    }
    // Every problem as the windows list it.
    std::vector<std::string> Problems(const std::string& csv, Csv_Table which) const {
        // Each text begins with the problem's line as Line N, in the import's order; an empty
        // result means the import took the file.
        std::vector<std::string> lines;
        for (const Csv_Problem& problem : Import(csv, which).problems)
            lines.push_back(Csv_Problem_Text(problem, state));
        return lines;
    }

    Shared_State state;
};

// A variable typed in the list: the type picked (length and its flag follow), then the cells.
void Add_Variable(Rule_Table& table, int row, bool enabled, const std::string& type, const Cells& cells) {
    // The type is set before VarSetLength and the cells after it, so a Length in cells replaces
    // the one the type gave, as with 32 for String in the list round trip.
    table.Set_Checked(row, Col::Enable, enabled);
    table.Set_Text(row, Col::Type, type);
    VarSetLength(table, type, row);
    for (const auto& [col, text] : cells) table.Set_Text(row, col, text);
}

void Set(Rule_Table& table, int row, const Cells& cells) {
    for (const auto& [col, text] : cells) table.Set_Text(row, col, text);
}

// Loops start at 1, skipping row 0 and column 0, which hold headers and row numbers that an import
// does not carry; text, tick and read-only flag must all match.
void Expect_Same_Cells(const Rule_Table& a, const Rule_Table& b) {
    ASSERT_EQ(a.Row_Count(), b.Row_Count());
    ASSERT_EQ(a.Col_Count(), b.Col_Count());
    for (int row = 1; row < a.Row_Count(); ++row) {
        for (int col = 1; col < a.Col_Count(); ++col) {
            const Rule_Cell& x = a.Cell(row, col);
            const Rule_Cell& y = b.Cell(row, col);
            EXPECT_EQ(x.text, y.text) << row << "," << col;
            EXPECT_EQ(x.checked, y.checked) << row << "," << col;
            EXPECT_EQ(x.read_only, y.read_only) << row << "," << col;
        }
    }
}

// The MQTT document a save would build from the two tables, used to show that imported rules save
// exactly as typed ones do.
std::string Mqtt_Document(const Rule_Table& pub, const Rule_Table& sub) {
    pugi::xml_document document;
    Build_MQTT_Set_Topic(document, pub, sub);
    return Xml_To_String(document);
}

// ---- round trips ----

TEST_F(Table_Csv_Test, OPC_UA_List_Round_Trip) {
    // Quotes, commas, semicolons, both kinds of line break, a tab, edge spaces and non-ASCII text
    // must all come back unchanged, and the disabled row keeps its tick cleared.
    Rule_Table table = OPC_UA_Table();
    Add_Variable(table, 1, true, "Int32",
                 {{Col::Position, "0"},
                  {Col::Name, "He said \"hi\", then; left"},
                  {Col::Read_Write, "Read Only"},
                  {Col::Mnemonic, "é € 😀"}});
    Add_Variable(table, 2, false, "String",
                 {{Col::Position, "1999"},
                  {Col::Length, "32"},
                  {Col::Name, "line 1\nline 2\r\nline 3"},
                  {Col::Mnemonic, " padded "}});
    Add_Variable(table, 3, true, "Boolean",
                 {{Col::Position, "7"}, {Col::Name, "tab\there"}, {Col::Read_Write, ""}});

    const std::string csv = Export_Table_Csv(table, Csv_Table::OPC_UA);
    // The header names all seven columns in this order, follows the leading bytes and ends in CR
    // LF.
    ASSERT_TRUE(csv.starts_with(Bom + "Enable,Type,Position,Length,Name,ReadWrite,Mnemonic\r\n")) << csv;
    const Csv_Import imported = Import(csv, Csv_Table::OPC_UA);
    // The message is streamed only when the assertion fails, so front() is reached only when there
    // is a problem.
    ASSERT_TRUE(imported.problems.empty()) << Csv_Problem_Text(imported.problems.front(), state);
    EXPECT_EQ(imported.rows, 3);
    Expect_Same_Cells(imported.table, table);
    // Beyond equal cells, the server document built from either table must be the same.
    EXPECT_EQ(OPC_UA_Server_Document(imported.table), OPC_UA_Server_Document(table));
}

TEST_F(Table_Csv_Test, Topic_Tables_Round_Trip) {
    // Rules as they stand after loading the file: the columns the file lacks hold what loading gives.
    Rule_Table pub = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table sub = Make_MQTT_Table(MQTT_List::Subscribe);
    ASSERT_TRUE(Load_MQTT_Set_Topic_Text("<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic>",
                                         "F", pub, sub, state)
                    .error.empty());
    // One template with LF and CR LF breaks, quotes, a comma, a semicolon and non-ASCII text, so
    // export quoting and import unquoting meet each of them.
    const std::string json_template = "{\"value\": $VALUE$,\n \"unit\": \"°C; €\",\r\n \"tag\": \"a,b 😀\"}";
    for (int row = 1; row <= 3; ++row) {
        // Columns the CSV has no column for are given empty or N here, the values an import fills
        // in, so the cells can match after the trip.
        Set(pub, row,
            {{1, "plant/line " + std::to_string(row) + "/t"},
             {2, row == 1 ? "Y" : "N"},
             {3, "1"},
             {4, "Int"},
             {5, "2"},
             {6, std::to_string(row * 2)},
             {7, "10.0.0.5"},
             {8, "in;put"},
             {9, json_template},
             {10, "Y"},
             {11, ""},
             {12, row == 2 ? "Y" : ""},
             {13, row == 2 ? "1000" : ""},
             {14, ""},
             {15, "N"},
             {16, "N"},
             {17, "Température \"A\""}});
        Set(sub, row,
            {{1, "plant/cmd/" + std::to_string(row)},
             {2, ""},
             {3, "2"},
             {4, "String"},
             {5, "8"},
             {6, "0"},
             {7, ""},
             {8, "1883"},
             {9, row == 1 ? "UDP" : ""},
             {10, ""},
             {11, "$VALUE$\n"},
             {12, "N"},
             {13, "N"},
             {14, "Zähler € 😀"}});
    }
    // The imported tables are kept so both lists can be built into one MQTT document at the end.
    Rule_Table back[2];
    const std::pair<Csv_Table, Rule_Table*> tables[] = {{Csv_Table::Publish, &pub},
                                                        {Csv_Table::Subscribe, &sub}};
    for (int i = 0; i < 2; ++i) {
        const auto& [which, table] = tables[i];
        const std::string csv = Export_Table_Csv(*table, which);
        Csv_Import imported = Import(csv, which);
        ASSERT_TRUE(imported.problems.empty()) << Csv_Problem_Text(imported.problems.front(), state);
        EXPECT_EQ(imported.rows, 3);
        Expect_Same_Cells(imported.table, *table);
        back[i] = std::move(imported.table);
    }
    // Saving the imported rules gives the same document as saving the typed ones.
    EXPECT_EQ(Mqtt_Document(back[0], back[1]), Mqtt_Document(pub, sub));
    // Each list has its own header: subscribe has Port and EthType and lacks OnChange, OnTimer and
    // Time.
    EXPECT_TRUE(Export_Table_Csv(pub, Csv_Table::Publish)
                    .starts_with(Bom +
                                 "Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,InputTemplate,"
                                 "Template,OnChange,OnTimer,Time,Mnemonic\r\n"));
    EXPECT_TRUE(Export_Table_Csv(sub, Csv_Table::Subscribe)
                    .starts_with(Bom +
                                 "Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,Port,EthType,"
                                 "InputTemplate,Template,Mnemonic\r\n"));
}

TEST_F(Table_Csv_Test, Export_Writes_The_Rows_A_Save_Writes) {
    Rule_Table list = OPC_UA_Table();
    Add_Variable(list, 1, true, "Byte", {{Col::Position, "1"}});
    Add_Variable(list, 3, true, "Byte", {{Col::Position, "3"}}); // below a row without type: not saved
    // Row 1's Length and ReadWrite come out as the table held them after Byte was picked, though
    // Add_Variable set neither.
    EXPECT_EQ(Export_Table_Csv(list, Csv_Table::OPC_UA),
              Bom + "Enable,Type,Position,Length,Name,ReadWrite,Mnemonic\r\nY,Byte,1,1,,Read/Write,\r\n");

    // Also a rule that OK would refuse: export writes what the table holds.
    Rule_Table pub = Make_MQTT_Table(MQTT_List::Publish);
    // Row 2 is empty, so row 3 is dropped, while row 1 is written with most fields empty.
    Set(pub, 1, {{1, "a"}, {17, "m"}});
    Set(pub, 3, {{1, "c"}});
    EXPECT_TRUE(Export_Table_Csv(pub, Csv_Table::Publish).ends_with("Mnemonic\r\na,,,,,,,,,,,,m\r\n"));
    // An empty table gives only the header line.
    EXPECT_EQ(Export_Table_Csv(Make_MQTT_Table(MQTT_List::Subscribe), Csv_Table::Subscribe),
              Bom + "Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,Port,EthType,InputTemplate,"
                    "Template,Mnemonic\r\n");
}

// ---- what spreadsheets save ----

TEST_F(Table_Csv_Test, Imports_A_Semicolon_Spreadsheet_File) {
    // As a spreadsheet in a region with decimal commas saves it: BOM, semicolons, CR LF, a
    // template with a line break and quotes in one cell, trailing empty rows, columns reordered.
    const std::string csv =
        Bom + "Mnemonic;Topic;Retained;QoS;DataType;Dimension;Position;Template;OnChange;OnTimer;Time\r\n"
              "Température;plant/line1/temp;N;1;Float;4;0;\"{\"\"t\"\": $VALUE$,\n"
              "\"\"u\"\": \"\"°C\"\"}\";Y;N;\r\n"
              "Zähler €;plant/line1/count;Y;0;Int;2;4;$VALUE$;N;Y;1000\r\n"
              ";;;;;;;;;;\r\n"
              ";;;;;;;;;;\r\n";
    // Semicolons and reordered columns are accepted; a doubled quote inside a quoted field becomes
    // one quote and the quoted line break stays in the cell.
    const Csv_Import imported = Import(csv, Csv_Table::Publish);
    ASSERT_TRUE(imported.problems.empty()) << Csv_Problem_Text(imported.problems.front(), state);
    // The two all-empty rows at the end are not counted as rules.
    ASSERT_EQ(imported.rows, 2);
    const Rule_Table& pub = imported.table;
    EXPECT_EQ(pub.Text(1, 1), "plant/line1/temp");
    EXPECT_EQ(pub.Text(1, 9), "{\"t\": $VALUE$,\n\"u\": \"°C\"}");
    EXPECT_EQ(pub.Text(1, 17), "Température");
    EXPECT_EQ(pub.Text(2, 13), "1000");
    EXPECT_EQ(pub.Text(2, 17), "Zähler €");
    // Missing columns take what the file loader gives a missing attribute.
    EXPECT_EQ(pub.Text(1, 7), "");   // IPAddress
    EXPECT_EQ(pub.Text(1, 15), "N"); // Swap, never in the file
    EXPECT_EQ(pub.Text(3, 1), "");
}

TEST_F(Table_Csv_Test, Missing_Columns_Take_The_Loaders_Values) {
    // Column names match regardless of case and lines may end in a bare LF; Enable is missing, so
    // rows come in ticked, even row 3 below the data.
    const Csv_Import list = Import("type,POSITION\nInt64,5\nString,6\n", Csv_Table::OPC_UA);
    ASSERT_TRUE(list.problems.empty()) << Csv_Problem_Text(list.problems.front(), state);
    EXPECT_TRUE(list.table.Checked(1, Col::Enable));
    EXPECT_EQ(list.table.Text(1, Col::Length), "8"); // a fixed length follows the type
    // The fixed length is made read-only, while String's default length stays editable.
    EXPECT_TRUE(list.table.Read_Only(1, Col::Length));
    EXPECT_EQ(list.table.Text(2, Col::Length), "10"); // what picking String gives
    EXPECT_FALSE(list.table.Read_Only(2, Col::Length));
    EXPECT_EQ(list.table.Text(1, Col::Read_Write), ""); // as loading a row without ReadWrite
    EXPECT_EQ(list.table.Text(3, Col::Type), "");
    EXPECT_TRUE(list.table.Checked(3, Col::Enable));

    // Publish columns left out get the loader's values: N for both timing flags and an empty
    // template.
    const Csv_Import pub = Import("Topic,Retained,QoS,Mnemonic,DataType,Dimension,Position\nt,,0,m,Int,1,0\n",
                                  Csv_Table::Publish);
    ASSERT_TRUE(pub.problems.empty()) << Csv_Problem_Text(pub.problems.front(), state);
    EXPECT_EQ(pub.table.Text(1, 10), "N"); // OnChange
    EXPECT_EQ(pub.table.Text(1, 12), "N"); // OnTimer
    EXPECT_EQ(pub.table.Text(1, 9), "");   // Template
}

// ---- problems ----

TEST_F(Table_Csv_Test, Three_Bad_Rows_Are_All_Reported_With_Their_Lines) {
    const std::string csv =
        "Topic,Retained,QoS,DataType,Dimension,Position,Template,OnChange,OnTimer,Time,Mnemonic\n"
        "a/1,N,0,Int,2,0,\"{\n$VALUE$\n}\",Y,N,,one\n" // lines 2 to 4
        "a/2,N,0,Int,3,0,$VALUE$,Y,N,,two\n"           // line 5: dimension
        "a/3,N,0,Int,2,2,$VALUE$,Y,N,,three\n"
        "a/4,N,3,Int,2,4,$VALUE$,Y,N,,four\n"   // line 7: QoS
        "a/5,N,0,Int,2,6,$VALUE$,Y,Y,0,five\n"; // line 8: time
    const Csv_Import imported = Import(csv, Csv_Table::Publish);
    // With any problem nothing is imported: no rows are counted and the returned table has no
    // rows.
    EXPECT_EQ(imported.rows, 0);
    EXPECT_EQ(imported.table.Row_Count(), 0); // nothing to put in the grid
    // All three bad rules are reported, so checking goes on past the first problem; rule 3 between
    // them raises none.
    EXPECT_EQ(Problems(csv, Csv_Table::Publish),
              (std::vector<std::string>{
                  "Line 5: Error row 2!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8",
                  "Line 7: QoS must be one of: 0, 1, 2",
                  "Line 8: Error row 5!! [MQTT Publish] Time(ms) must be between 1 and 1000000000",
              }));
}

TEST_F(Table_Csv_Test, Row_Limits) {
    const auto rules = [](int count) {
        std::string csv = "Topic,Retained,QoS,DataType,Dimension,Position,Mnemonic\n";
        for (int i = 1; i <= count; ++i) csv += "t/" + std::to_string(i) + ",N,0,Int,2,0,m\n";
        return csv;
    };
    EXPECT_EQ(Import(rules(1024), Csv_Table::Subscribe).rows, 1024);
    EXPECT_EQ(Problems(rules(1025), Csv_Table::Publish),
              std::vector<std::string>{"Line 1026: the table holds at most 1024 rows: this row and the rows "
                                       "after it cannot be imported"});

    std::string list = "Type,Position\n";
    for (int i = 0; i < 251; ++i) list += "Byte," + std::to_string(i) + "\n";
    EXPECT_EQ(
        Problems(list, Csv_Table::OPC_UA),
        std::vector<std::string>{
            "Line 252: the table holds at most 250 rows: this row and the rows after it cannot be imported"});
}

TEST_F(Table_Csv_Test, File_Problems) {
    const std::string opc_ua_columns =
        "; the columns are: Enable, Type, Position, Length, Name, ReadWrite, Mnemonic";
    // Among the cases: the leading bytes alone are an empty file; an unknown column lists the
    // valid ones and type repeats Type regardless of case, both reported together; a trailing
    // empty header name is not a column, so an empty extra field passes while a filled one or a
    // fourth field does not; the unclosed quote takes the rest of the file, so that rule has no
    // Position and the rule check reports it too.
    const std::vector<std::tuple<Csv_Table, std::string, std::vector<std::string>>> cases = {
        {Csv_Table::OPC_UA, "", {"Line 1: the file is empty: its first line must name the columns"}},
        {Csv_Table::OPC_UA, Bom, {"Line 1: the file is empty: its first line must name the columns"}},
        {Csv_Table::OPC_UA,
         "Type,Colour,Position,type\nByte,red,1,Int16\n",
         {"Line 1: unknown column \"Colour\"" + opc_ua_columns,
          "Line 1: the column appears more than once: Type"}},
        {Csv_Table::OPC_UA, "Position,Name\n1,a\n", {"Line 1: a required column is missing: Type"}},
        {Csv_Table::Subscribe,
         "Topic,QoS,DataType,Dimension,Position\nt,0,Int,2,0\n",
         {"Line 1: a required column is missing: Retained",
          "Line 1: a required column is missing: Mnemonic"}},
        {Csv_Table::OPC_UA,
         "Type,Position,\nByte,1,\nByte,2,oops\nByte,3,4,5\n",
         {"Line 3: the row has more fields than the first line has columns",
          "Line 4: the row has more fields than the first line has columns"}},
        {Csv_Table::OPC_UA,
         "Type,Name,Position\nByte,caf\xE9,0\n",
         {"Line 2: the file is not UTF-8 text: save it from the "
          "spreadsheet as CSV UTF-8"}},
        {Csv_Table::OPC_UA,
         "Type,Name,Position\nByte,\"a\"b,1\nByte,\"open,1\n\n",
         {"Line 2: text follows the closing quote of a field",
          "Line 3: a quoted field is not closed before the end of the file",
          "Line 3: Error row 2!! Position Must be Between 0 and 2000"}},
    };
    for (const auto& [which, csv, expected] : cases) EXPECT_EQ(Problems(csv, which), expected) << csv;
}

TEST_F(Table_Csv_Test, Row_Checks) {
    const std::string list_header = "Enable,Type,Position,Length,ReadWrite\n";
    const std::string pub_header =
        "Topic,Retained,QoS,DataType,Dimension,Position,OnTimer,Time,Template,Mnemonic\n";
    const std::string sub_header = "Topic,Retained,QoS,DataType,Dimension,Position,EthType,Mnemonic\n";
    // Among the cases: Enable, Type, ReadWrite and EthType compare with exact case; a Type of one
    // space counts as empty; a type with a fixed length refuses another length while an empty one
    // passes, and String takes any; an empty DataType passes the field check and is caught by the
    // rule check; empty Retained, OnTimer, Time and Template pass; the allowed Dimension depends
    // on the DataType.
    const std::vector<std::tuple<Csv_Table, std::string, std::vector<std::string>>> cases = {
        {Csv_Table::OPC_UA, list_header + "y,Int32,1,,", {"Line 2: Enable must be Y, N or empty"}},
        {Csv_Table::OPC_UA,
         list_header + "Y,int32,1,,",
         {"Line 2: Type must be one of: Boolean, Signed Byte, Byte, Int16, UInt16, Int32, UInt32, Int64, "
          "UInt64, "
          "Float, Double, String, ByteString"}},
        {Csv_Table::OPC_UA, list_header + "Y, ,1,,", {"Line 2: Type must not be empty"}},
        {Csv_Table::OPC_UA, list_header + "Y,Int32,1,8,", {"Line 2: Length must be 4 for this Type"}},
        {Csv_Table::OPC_UA, list_header + "Y,String,1,80,Read Only", {}},
        {Csv_Table::OPC_UA,
         list_header + "Y,Int32,1,,RW",
         {"Line 2: ReadWrite must be one of: Read Only, Read/Write"}},
        {Csv_Table::OPC_UA,
         list_header + "Y,Int32,2000,,",
         {"Line 2: Error row 1!! Position Must be Between 0 and 2000"}},
        {Csv_Table::OPC_UA, list_header + "N,Int32,2000,,", {}}, // the list checks enabled rows only
        {Csv_Table::Publish, pub_header + " ,N,0,Int,2,0,N,,,m", {"Line 2: Topic must not be empty"}},
        {Csv_Table::Publish,
         pub_header + "t,yes,0,Int,2,0,N,,,m",
         {"Line 2: Retained must be Y, N or empty"}},
        {Csv_Table::Publish, pub_header + "t,N,,Int,2,0,N,,,m", {"Line 2: QoS must not be empty"}},
        {Csv_Table::Publish,
         pub_header + "t,N,0,Integer,2,0,N,,,m",
         {"Line 2: DataType must be one of: Int, Float, String, Base64"}},
        {Csv_Table::Publish,
         pub_header + "t,N,0,,2,0,N,,,m",
         {"Line 2: Error row 1!! [MQTT Publish] Data Type must be selected"}},
        {Csv_Table::Publish,
         pub_header + "t,N,0,Float,2,0,N,,,m",
         {"Line 2: Error row 1!! [MQTT Publish] Dimension must be equal to 4 or 8"}},
        {Csv_Table::Publish,
         pub_header + "t,N,0,Int,2,1500,N,,,m",
         {"Line 2: Error row 1!! [MQTT Publish] Position must be beetween 0 and 1499"}},
        {Csv_Table::Publish,
         pub_header + "t,N,0,Int,2,0,N,,$VALUE,m",
         {"Line 2: Error row 1!! [MQTT Publish] Template not Correct, Check the Keywords"}},
        {Csv_Table::Publish, pub_header + "t,,0,Int,2,0,,,,m", {}},
        {Csv_Table::Subscribe,
         sub_header + "t,N,0,Base64,0,0,TCP,m",
         {"Line 2: Error row 1!! [MQTT Subscribe] Dimension must be major of 0"}},
        {Csv_Table::Subscribe,
         sub_header + "t,N,0,Base64,1,0,tcp,m",
         {"Line 2: EthType must be one of: TCP, UDP"}},
    };
    for (const auto& [which, csv, expected] : cases) EXPECT_EQ(Problems(csv, which), expected) << csv;
}

TEST_F(Table_Csv_Test, Files_And_Grid_Rows) {
    test::Temp_Dir dir;
    Rule_Table list = OPC_UA_Table();
    Add_Variable(list, 1, false, "Double", {{Col::Position, "8"}, {Col::Name, "€"}});
    const std::string path = (dir / "list.csv").string();
    // The file functions wrap the text ones: the exported file must import with no problems.
    ASSERT_TRUE(Export_Table_Csv_File(path, list, Csv_Table::OPC_UA).ok);
    const Csv_Import imported = Import_Table_Csv_File(path, Csv_Table::OPC_UA, state);
    ASSERT_TRUE(imported.problems.empty());

    // The rows replace those of a grid's table; its headers and row numbers stay.
    Rule_Table grid = OPC_UA_Table();
    grid.Set_Header_Texts(state);
    Add_Variable(grid, 5, true, "Byte", {{Col::Position, "1"}});
    // The typed row 5 of the grid is gone after this, as the comparison with list, which has no
    // row 5, shows.
    Replace_Table_Rows(grid, imported.table);
    Expect_Same_Cells(grid, list);
    EXPECT_EQ(grid.Text(0, Col::Type), "Type");
    EXPECT_EQ(grid.Text(5, 0), "5");

    const std::string missing = (dir / "none.csv").string();
    const Csv_Import unreadable = Import_Table_Csv_File(missing, Csv_Table::OPC_UA, state);
    ASSERT_EQ(unreadable.problems.size(), 1u);
    EXPECT_EQ(unreadable.problems[0].line, 0);
    EXPECT_TRUE(Csv_Problem_Text(unreadable.problems[0], state)
                    .starts_with("Error!!! The file cannot be loaded: " + missing + " ("));
    // Export into a folder that does not exist reports failure through ok.
    EXPECT_FALSE(Export_Table_Csv_File((dir / "no/such/folder.csv").string(), list, Csv_Table::OPC_UA).ok);
}

} // namespace
} // namespace cfr
