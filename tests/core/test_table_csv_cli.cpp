// cfr117-cli export and import, run as an integrator runs them, and what they do to the project.

#include "core/lang/text_table.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "core/tables/table_csv.h"
#include "image_test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

namespace fs = std::filesystem;

using test::Run_Cli;
using test::Run_Result;

using Cells = std::vector<std::pair<int, std::string>>;

// Writes each (column, text) pair into the given row through Set_Text; columns not listed keep
// what they held, so one call can fill only the cells a case cares about.
void Set(Rule_Table& table, int row, const Cells& cells) {
    for (const auto& [col, text] : cells) table.Set_Text(row, col, text);
}

// Builds one project's worth of rules in memory: four variables, three publish topics and three
// subscribe topics. Their texts carry non-ASCII characters, a template holding a newline, double
// quotes and a semicolon, and a disabled variable, so that a CSV round trip must quote, escape and
// re-encode every kind of cell to come back the same.
class Table_Csv_Cli_Test : public ::testing::Test {
protected:
    void SetUp() override {
        // Fills the shared texts before anything else runs, because the tables and the save
        // functions read their texts from state.
        Fill_Default_Texts(state);
        const std::string types[] = {"Int16", "Float", "String", "Boolean"};
        for (int row = 1; row <= 4; ++row) {
            // Enable is ticked on every row but row 3, so a disabled variable goes through export
            // and import as well.
            list.Set_Checked(row, OPC_UA_Col::Enable, row != 3);
            list.Set_Text(row, OPC_UA_Col::Type, types[row - 1]);
            // Called after Type is set on the row, so that the length follows that type.
            VarSetLength(list, types[row - 1], row);
            // Positions come out as 10, 20, 30 and 40. The names are "Var é 1" to "Var é 4".
            Set(list, row,
                {{OPC_UA_Col::Position, std::to_string(row * 10)},
                 {OPC_UA_Col::Name, "Var é " + std::to_string(row)}});
        }
        // Rows 1 to 3 of both MQTT tables are filled in the same pass.
        for (int row = 1; row <= 3; ++row) {
            // The numbers are column numbers of the publish table. For row 2 the topic is
            // "plant/€/2" and column 6 holds 8. Row 2 is the only row with column 12 ticked and a
            // value, 500, in column 13. Every other row leaves column 13 empty.
            Set(pub, row,
                {{1, "plant/€/" + std::to_string(row)},
                 {2, "N"},
                 {3, "1"},
                 {4, "Float"},
                 {5, "4"},
                 {6, std::to_string(row * 4)},
                 {9, "{\"v\": $VALUE$,\n \"n\": \"a;b\"}"},
                 {10, "Y"},
                 {12, row == 2 ? "Y" : "N"},
                 {13, row == 2 ? "500" : ""},
                 {17, "P" + std::to_string(row)}});
            // Subscribe positions go 102, 104, 106. Column 14 holds a character outside the Basic
            // Multilingual Plane, which takes four bytes in UTF-8.
            Set(sub, row,
                {{1, "cmd/" + std::to_string(row)},
                 {2, "N"},
                 {3, "0"},
                 {4, "Int"},
                 {5, "2"},
                 {6, std::to_string(100 + row * 2)},
                 {11, "$VALUE$"},
                 {14, "S😀" + std::to_string(row)}});
        }
    }

    Shared_State state;
    Rule_Table list = OPC_UA_Table();
    Rule_Table pub = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table sub = Make_MQTT_Table(MQTT_List::Subscribe);
    // A parameter file naming the broker. The compile test writes it into both projects so that
    // both compile from the same settings.
    const std::string par_gen = test::Par_Gen({{"MQTT_Server_URL", "broker"}});
};

// Each case is one wrong command line: too few arguments, an unknown table name, a project
// directory that does not exist, one argument too many, or an import without its file. Each must
// end with exit code 2 and a message that starts with either of the two prefixes.
TEST_F(Table_Csv_Cli_Test, Usage_Errors_Exit_With_2) {
    const test::Temp_Dir dir;
    const std::string file = (dir / "t.csv").string();
    const std::vector<std::vector<std::string>> cases = {
        {"export"},
        {"export", dir.str()},
        {"export", dir.str(), "topics"},
        {"export", (dir / "missing").string(), "opcua"},
        {"export", dir.str(), "opcua", file, "more"},
        {"import", dir.str(), "publish"},
        {"import", dir.str(), "publish", file, "more"},
    };
    for (const auto& args : cases) {
        const Run_Result run = Run_Cli(args);
        EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args);
        EXPECT_TRUE(run.err.starts_with("Usage: ") || run.err.starts_with("cfr117-cli ")) << run.err;
    }
    // None of the refused commands may leave a file behind, not even the t.csv that two of them
    // name.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The rules brought in through the command line give the device the same banks as the same rules
// saved by the tables' own save functions.
TEST_F(Table_Csv_Cli_Test, Import_Then_Compile_Gives_The_Banks_Of_A_Save) {
    // Two projects. "saved" is written by the tables' own save functions. "imported" gets its rule
    // files only through cfr117-cli import.
    const test::Temp_Dir saved;
    const test::Temp_Dir imported;
    test::Write_Text(saved / "ParGen.xml", par_gen);
    test::Write_Text(imported / "ParGen.xml", par_gen);
    test::Fake_Message_Box messages;
    state.OPC_UA_Server_File = (saved / "OPC_UA_Server.xml").string();
    // Save_OPC_UA_Server writes to the path it is given. The same path is set in state first, so
    // state and file agree.
    ASSERT_TRUE(Save_OPC_UA_Server(list, state.OPC_UA_Server_File, state, messages));
    ASSERT_TRUE(Save_MQTT_Set_Topic(saved / "MQTT_Set_Topic.xml", pub, sub).ok);

    // Publish and subscribe both end up in MQTT_Set_Topic.xml. The subscribe import therefore has
    // to keep the publish list that the import before it wrote.
    for (const char* table : {"opcua", "publish", "subscribe"}) {
        // Export from the saved project, to a file and to standard output alike.
        const std::string csv = (imported / (std::string(table) + ".csv")).string();
        const Run_Result exported = Run_Cli({"export", saved.str(), table, csv});
        ASSERT_EQ(exported.exit_code, 0) << exported.err;
        // With no file argument the export goes to standard output. It must equal the file export
        // byte for byte.
        EXPECT_EQ(Run_Cli({"export", saved.str(), table}).out, test::Read_Text(csv));

        const Run_Result run = Run_Cli({"import", imported.str(), table, csv});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // The success line counts the rows and names the table as it was given on the command
        // line.
        EXPECT_NE(run.out.find(" rows of " + std::string(table) + " imported from "), std::string::npos)
            << run.out;
    }
    // After all three imports, the project files must match the saved ones exactly, not just in
    // content.
    EXPECT_EQ(test::Read_Text(imported / "OPC_UA_Server.xml"), test::Read_Text(saved / "OPC_UA_Server.xml"));
    EXPECT_EQ(test::Read_Text(imported / "MQTT_Set_Topic.xml"),
              test::Read_Text(saved / "MQTT_Set_Topic.xml"));

    // Both projects are compiled by the CLI. A failed compile stops the test before banks that
    // were never written get compared.
    for (const test::Temp_Dir* dir : {&saved, &imported}) {
        const Run_Result compile = Run_Cli({"compile", dir->str()});
        ASSERT_EQ(compile.exit_code, 0) << compile.err;
    }
    // Each of bank1.bin to bank3.bin must be non-empty in the saved project, so that two empty
    // files cannot pass as equal.
    for (int bank = 1; bank <= 3; ++bank) {
        const std::string name = "bin/bank" + std::to_string(bank) + ".bin";
        EXPECT_FALSE(test::Read_Text(saved / name).empty());
        EXPECT_EQ(test::Read_Text(imported / name), test::Read_Text(saved / name)) << name;
    }
}

// Importing one MQTT list rewrites only that list's element in MQTT_Set_Topic.xml. The other list
// is kept as text, and so is the comment after the root element.
TEST_F(Table_Csv_Cli_Test, Import_Keeps_The_Other_List_As_The_File_Holds_It) {
    const test::Temp_Dir dir;
    // A subscribe list the window could not load whole: a comment, an attribute it does not know,
    // a row without Mnemonic.
    const std::string subscribe =
        "<MQTT_Subscribe><!--kept--><row Topic=\"x\" Retained=\"N\" QoS=\"0\" Extra=\"1\" Mnemonic=\"m\"/>"
        "<row Topic=\"y\" Retained=\"N\" QoS=\"0\"/></MQTT_Subscribe>";
    test::Write_Text(dir / "MQTT_Set_Topic.xml",
                     "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"old\"/></MQTT_Publish>" + subscribe +
                         "</MQTT_Set_Topic><!--SW_VERSION = 1.001-->");
    // The CSV comes from Export_Table_Csv directly, so this test depends only on the import side
    // of the CLI.
    test::Write_Text(dir / "pub.csv", Export_Table_Csv(pub, Csv_Table::Publish));
    const Run_Result run = Run_Cli({"import", dir.str(), "publish", (dir / "pub.csv").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string file = test::Read_Text(dir / "MQTT_Set_Topic.xml");
    // The subscribe element must come back character for character, with its comment, its unknown
    // Extra attribute and its row that has no Mnemonic.
    EXPECT_NE(file.find(subscribe), std::string::npos) << file;
    // The publish row with topic "old" is replaced, not merged.
    EXPECT_EQ(file.find("old"), std::string::npos) << file;
    // The last of the three imported topics, with its euro sign intact.
    EXPECT_NE(file.find("plant/€/3"), std::string::npos) << file;

    // A file without the publish list gets it before the subscribe list.
    test::Write_Text(dir / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic>" + subscribe + "</MQTT_Set_Topic>");
    // Same import, this time into a file whose root holds only the subscribe list.
    ASSERT_EQ(Run_Cli({"import", dir.str(), "publish", (dir / "pub.csv").string()}).exit_code, 0);
    EXPECT_TRUE(
        test::Read_Text(dir / "MQTT_Set_Topic.xml").starts_with("<MQTT_Set_Topic><MQTT_Publish><row "));
}

// Every failed import must leave the project files exactly as they were and end with exit code 1.
// The message names every bad line it found.
TEST_F(Table_Csv_Cli_Test, Bad_Rows_Or_Files_Change_Nothing) {
    const test::Temp_Dir dir;
    const std::string project_file = "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic>";
    test::Write_Text(dir / "MQTT_Set_Topic.xml", project_file);
    test::Write_Text(dir / "bad.csv", "Topic,Retained,QoS,DataType,Dimension,Position,Mnemonic\n"
                                      "a,N,0,Int,3,0,m\n"
                                      "b,N,0,Int,2,0,m\n"
                                      "c,N,5,Int,2,0,m\n"
                                      ",N,0,Int,2,0,m\n");
    Run_Result run = Run_Cli({"import", dir.str(), "subscribe", (dir / "bad.csv").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(
        run.err,
        "cfr117-cli import: The file cannot be imported, nothing was changed: " + (dir / "bad.csv").string() +
            "\n"
            "Line 2: Error row 1!! [MQTT Subscribe] Dimension must be equal to 1 or 2 or 4 or 8\n"
            "Line 4: QoS must be one of: 0, 1, 2\n"
            "Line 5: Topic must not be empty\n");
    // The project file is compared as text, so not even a rewrite with the same content is
    // allowed.
    EXPECT_EQ(test::Read_Text(dir / "MQTT_Set_Topic.xml"), project_file);

    // One row is "1 row".
    const test::Temp_Dir one;
    // A valid one-row file in a fresh, empty project directory.
    test::Write_Text(one / "one.csv", "Topic,Retained,QoS,DataType,Dimension,Position,Mnemonic\n"
                                      "b,N,0,Int,2,0,m\n");
    run = Run_Cli({"import", one.str(), "subscribe", (one / "one.csv").string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The summary says "1 row", not "1 rows".
    EXPECT_NE(run.out.find(": 1 row of subscribe imported from "), std::string::npos) << run.out;

    // A file that cannot be read is a problem found (1), named with its reason.
    run = Run_Cli({"import", dir.str(), "opcua", (dir / "none.csv").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find((dir / "none.csv").string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Error!!! The file cannot be loaded: "), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "OPC_UA_Server.xml"));

    // A project file that is not XML is neither exported nor overwritten.
    test::Write_Text(dir / "MQTT_Set_Topic.xml", "not xml");
    test::Write_Text(dir / "good.csv", Export_Table_Csv(sub, Csv_Table::Subscribe));
    run = Run_Cli({"import", dir.str(), "subscribe", (dir / "good.csv").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Error!!! The file cannot be loaded: "), std::string::npos) << run.err;
    EXPECT_EQ(test::Read_Text(dir / "MQTT_Set_Topic.xml"), "not xml");
    // Exporting from an unreadable project file fails too, and writes nothing at all to standard
    // output.
    run = Run_Cli({"export", dir.str(), "subscribe"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.empty());

    // Without a project file the export is the header line: a template to fill in.
    run = Run_Cli({"export", dir.str(), "opcua"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // A fixed three-byte prefix, then the header line ending in CR LF, as every export writes it.
    EXPECT_EQ(run.out, "\xEF\xBB\xBF"
                       "Enable,Type,Position,Length,Name,ReadWrite,Mnemonic\r\n");
}

} // namespace
} // namespace cfr
