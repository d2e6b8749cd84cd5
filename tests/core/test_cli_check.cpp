/*
 * Runs the command-line check on temporary project folders and compares each project file's
 * printed line and the exit code with what the matching editor or window would say. Line_For picks
 * one file's line out of the captured output by its "name: " prefix, so the tests do not depend on
 * the order or number of other lines. Each test writes its files, either with the project's own
 * save function or as raw XML, and runs the command again after every change. The exit code is 0
 * when nothing is wrong, including when files are only missing, 1 for any failed check, and 2 for
 * usage errors; warnings come after the per-file lines and leave the exit code as it was.
 */
#include "core/params/par_gen_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cfr {
namespace {

// The line the command printed for one file, without the line break.
std::string Line_For(const std::string& out, const std::string& file) {
    // Walks the output one line at a time. When no line break follows, find returns npos, and npos
    // - start is so large that substr takes the rest of the string.
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        // The prefix ends in ": " so that a name which begins another name, such as a.xml and
        // a.xml.bak, does not match the wrong line.
        if (line.starts_with(file + ": ")) return line;
        // Stop after the last line: npos + 1 wraps to 0, and the scan would start over forever.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Returns a readable text instead of an empty string, so a failed EXPECT_EQ shows which file
    // had no line.
    return "(no line for " + file + ")";
}

// An empty folder comes first: each of the three project files is reported missing, and missing
// files alone still exit with 0.
TEST(Cli_Check, Reports_Each_Project_File_Like_Its_Editor) {
    test::Temp_Dir dir;
    const std::filesystem::path file = dir / "ParGen.xml";

    test::Run_Result result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "ParGen.xml"), "ParGen.xml: missing");
    EXPECT_EQ(Line_For(result.out, "OPC_UA_Server.xml"), "OPC_UA_Server.xml: missing");
    EXPECT_EQ(Line_For(result.out, "MQTT_Set_Topic.xml"), "MQTT_Set_Topic.xml: missing");
    EXPECT_EQ(result.exit_code, 0);

    // What the window saves for a fresh configuration, before and after the poll time is set.
    Par_Values values = Par_Defaults();
    // The defaults saved unchanged fail the NTP poll time range check, so the command exits with
    // 1.
    ASSERT_TRUE(Save_ParGen_File(file, values).ok);
    result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "ParGen.xml"),
              "ParGen.xml: Error NTP!! Poll Time must be between 0 and 10000000 seconds");
    EXPECT_EQ(result.exit_code, 1);

    // A poll time of 0, the low end of the range, makes the same file pass.
    values[Par("NTP_Poll_Time")] = "0";
    ASSERT_TRUE(Save_ParGen_File(file, values).ok);
    result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "ParGen.xml"), "ParGen.xml: OK");
    EXPECT_EQ(result.exit_code, 0);

    // An element left open: only the start of the parse error is pinned, because the detail in
    // parentheses comes from the parser.
    test::Write_Text(file, "<Par_Gen><NTP_Poll_Time>0</Par_Gen>");
    result = test::Run_Cli({"check", dir.str()});
    EXPECT_TRUE(Line_For(result.out, "ParGen.xml").starts_with("ParGen.xml: not well-formed XML ("))
        << result.out;
    EXPECT_EQ(result.exit_code, 1);

    // A declaration in front of the root: the values would all be read as their defaults.
    test::Write_Text(file, "<?xml version=\"1.0\"?>" + ParGen_Document(values));
    result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "ParGen.xml"),
              "ParGen.xml: the first node is not the root element: every value is read as its default");
    EXPECT_EQ(result.exit_code, 1);
}

// One enabled Float row at position 12 passes. A second row at position 2000 fails, and the
// message names it by its 1-based row number 2.
TEST(Cli_Check, Reports_The_OPC_UA_List_Like_Its_Window) {
    test::Temp_Dir dir;
    // Wraps the given rows in the list's root and variables elements, rewriting the file before
    // each run.
    const auto write_list = [&](const std::string& rows) {
        test::Write_Text(dir / "OPC_UA_Server.xml", "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows +
                                                        "</OPC_UA_Server_Variables></OPC_UA_Server>");
    };
    write_list(
        R"(<row Enable="Y" Type="Float" Position="12" Length="4" Name="T" ReadWrite="Read Only" Mnemonic=""/>)");
    test::Run_Result result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "OPC_UA_Server.xml"), "OPC_UA_Server.xml: OK");
    EXPECT_EQ(result.exit_code, 0);

    write_list(
        R"(<row Enable="Y" Type="Float" Position="12"/><row Enable="Y" Type="Int16" Position="2000"/>)");
    result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "OPC_UA_Server.xml"),
              "OPC_UA_Server.xml: Error row 2!! Position Must be Between 0 and 2000");
    EXPECT_EQ(result.exit_code, 1);
}

// What the files allow but the device would not do as written comes after the per-file lines, as
// warnings that leave the exit code as it was.
TEST(Cli_Check, Warns_About_The_Data_Map_And_Names_The_Device_Would_Change) {
    test::Temp_Dir dir;
    // Each row is valid on its own, so the file line stays OK, but together they draw three
    // warnings. Row 1 starts at 1998 with length 4, so it ends at byte 2001, past 1999. Row 3's
    // name holds a character wider than one byte. Rows 4 and 5 share a name. The disabled row 2
    // covers the same bytes as row 3 and draws nothing, and neither does row 6.
    test::Write_Text(dir / "OPC_UA_Server.xml",
                     "<OPC_UA_Server><OPC_UA_Server_Variables>"
                     R"(<row Enable="Y" Type="Int32" Position="1998" Length="4" Name="Tail"/>)"
                     R"(<row Enable="N" Type="Int16" Position="0" Length="2" Name="Off"/>)"
                     R"(<row Enable="Y" Type="Int16" Position="0" Length="2" Name="Druck_Ω"/>)"
                     R"(<row Enable="Y" Type="Int16" Position="10" Length="2" Name="Level"/>)"
                     R"(<row Enable="Y" Type="Int16" Position="20" Length="2" Name="Level"/>)"
                     R"(<row Enable="Y" Type="Byte" Position="30" Length="1" Name="Temp_°C"/>)"
                     "</OPC_UA_Server_Variables></OPC_UA_Server>");
    const test::Run_Result result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "OPC_UA_Server.xml"), "OPC_UA_Server.xml: OK");
    EXPECT_EQ(result.exit_code, 0);
    const std::vector<std::string> expected = {
        "warning: bytes 1998 to 2001: OPC UA row 1 \"Tail\": Lies outside the bytes its side may address (0 "
        "to "
        "1999)",
        "warning: OPC UA row 3 \"Druck_Ω\": the device keeps one byte per character and serves this name as "
        "\"Druck_©\"",
        "warning: OPC UA row 4 \"Level\"; OPC UA row 5 \"Level\" are served under one name \"Level\": two "
        "nodes "
        "with one BrowseName"};
    std::vector<std::string> warnings;
    // Set to the number of warnings seen so far plus one at each line that names an .xml file. If
    // it ends at 1, no warning came before any file line.
    std::size_t last_file_line = 0;
    // end is reassigned at the top of each pass. The break below runs before start = end + 1 could
    // wrap npos to 0.
    for (std::size_t start = 0, end = 0; start < result.out.size(); start = end + 1) {
        end = result.out.find('\n', start);
        const std::string line = result.out.substr(start, end - start);
        if (line.starts_with("warning: "))
            warnings.push_back(line);
        else if (line.find(".xml: ") != std::string::npos)
            last_file_line = warnings.size() + 1;
        if (end == std::string::npos) break;
    }
    EXPECT_EQ(warnings, expected) << result.out;
    EXPECT_EQ(last_file_line, 1U) << "the warnings follow every per-file line\n" << result.out;
}

// A missing folder argument and a path that does not exist are both usage errors with exit code 2,
// distinct from the 1 of a failed check.
TEST(Cli_Check, Usage_Errors) {
    test::Temp_Dir dir;
    EXPECT_EQ(test::Run_Cli({"check"}).exit_code, 2);
    EXPECT_EQ(test::Run_Cli({"check", (dir / "absent").string()}).exit_code, 2);
}

TEST(Cli_Check, Reports_The_Topic_Tables_Like_Their_Window) {
    test::Temp_Dir dir;
    // Writes one publish row and an empty subscribe table. Only the Dimension attribute changes
    // between the two runs.
    const auto write_tables = [&](const std::string& publish) {
        test::Write_Text(dir / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish>" + publish +
                                                         "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>");
    };
    const auto row = [](const std::string& dimension) {
        return R"(<row Topic="a/b" Retained="N" QoS="1" DataType="Int" Dimension=")" + dimension +
               R"(" Position="10" Template="$VALUE$" OnChange="Y" OnTimer="N" Time="" Mnemonic="m"/>)";
    };
    write_tables(row("2"));
    test::Run_Result result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "MQTT_Set_Topic.xml"), "MQTT_Set_Topic.xml: OK");
    EXPECT_EQ(result.exit_code, 0);

    // Dimension 3 is not one of 1, 2, 4 or 8, so row 1 of the publish table fails and the command
    // exits with 1.
    write_tables(row("3"));
    result = test::Run_Cli({"check", dir.str()});
    EXPECT_EQ(Line_For(result.out, "MQTT_Set_Topic.xml"),
              "MQTT_Set_Topic.xml: Error row 1!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8");
    EXPECT_EQ(result.exit_code, 1);
}

} // namespace
} // namespace cfr
