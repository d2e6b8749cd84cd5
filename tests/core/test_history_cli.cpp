// cfr117-cli diff, show and history, and the history entries that import, check and compile leave.

#include "core/history/history.h"
#include "core/update/deployments.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cfr {
namespace {

using test::Run_Cli;
using test::Temp_Dir;
using test::Write_Text;

// Builds a one-row OPC_UA_Server.xml in which only Position varies, so two folders made from it
// differ by exactly one field of variable Temp in row 1.
std::string Vars(const std::string& position) {
    return "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" Type=\"Int32\" Position=\"" + position +
           "\" Length=\"4\" Name=\"Temp\" ReadWrite=\"Read Only\" Mnemonic=\"\"/></OPC_UA_Server_Variables>"
           "</OPC_UA_Server>";
}

// Fixture giving every test two temporary project folders, rewritten in SetUp before each test
// body: a holds Temp at Position 10 and b holds it at Position 12.
class History_Cli : public ::testing::Test {
protected:
    void SetUp() override {
        Write_Text(a / "OPC_UA_Server.xml", Vars("10"));
        Write_Text(b / "OPC_UA_Server.xml", Vars("12"));
    }
    Temp_Dir a;
    Temp_Dir b;
};

// The cases rely on these exit codes: 0 when the sides match, 1 when a difference is found, and 2
// for a usage error or a side that cannot be compared. A side may be a folder or a single file,
// and a single side is compared with the folder's last deployment.
TEST_F(History_Cli, DiffExitCodes) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exit_code;
        const char* out; // part of standard output, or of standard error for code 2
    };
    const Case cases[] = {
        {"same", {"diff", a.str(), a.str()}, 0, "No differences."},
        {"changed", {"diff", a.str(), b.str()}, 1, "  ~ Temp (row 1): Position: 10 -> 12\n"},
        {"one file", {"diff", (a / "OPC_UA_Server.xml").string(), b.str()}, 1, "Variables (1)"},
        {"json", {"diff", a.str(), b.str(), "--json"}, 1, "\"differences\":1"},
        {"missing side", {"diff", a.str(), (b / "nothing").string()}, 2, "does not exist"},
        {"no arguments", {"diff"}, 2, "Usage"},
        {"three sides", {"diff", a.str(), a.str(), a.str()}, 2, "Usage"},
        {"never updated", {"diff", a.str()}, 2, "no deployment record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::Run_Result run = Run_Cli(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        // Code 2 puts its message on standard error, so the expected text is looked for there; for
        // codes 0 and 1 it is looked for on standard output.
        EXPECT_NE((c.exit_code == 2 ? run.err : run.out).find(c.out), std::string::npos)
            << run.out << run.err;
    }
}

// b's ParGen.xml is cut off mid-element and cannot be read. The run still exits 2, but it must
// name that file on standard error and still print the OPC UA difference between the files it
// could read.
TEST_F(History_Cli, DiffNamesAnUnreadableFileAndComparesTheRest) {
    Write_Text(a / "ParGen.xml", "<Par_Gen><MQTT_Client_ID>x</MQTT_Client_ID></Par_Gen>");
    Write_Text(b / "ParGen.xml", "<Par_Gen><MQTT_Client_ID>");
    const test::Run_Result run = Run_Cli({"diff", a.str(), b.str()});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find((b / "ParGen.xml").string()), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Position: 10 -> 12"), std::string::npos) << run.out;
}

TEST_F(History_Cli, DiffAgainstTheLastDeployment) {
    Write_Text(a / "Ethernet_Update.xml", "<job/>");
    Deployment_Input input;
    input.address = "127.0.0.1";
    input.job_file = (a / "Ethernet_Update.xml").string();
    // The record is written while a holds Position 10, so a one-side diff compares against that
    // state: it exits 0 right after the record and 1 once the file changes to 14.
    ASSERT_TRUE(Write_Deployment_Record(a.str(), input).ok);
    EXPECT_EQ(Run_Cli({"diff", a.str()}).exit_code, 0);
    Write_Text(a / "OPC_UA_Server.xml", Vars("14"));
    const test::Run_Result run = Run_Cli({"diff", a.str()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.out.find("Position: 10 -> 14"), std::string::npos) << run.out;
}

// With several gateways updated from one configuration, --address names the gateway whose last update
// is compared with, in any spelling of its address; without it the newest record is used and named.
TEST_F(History_Cli, DiffAgainstTheLastUpdateOfAnAddress) {
    Write_Text(a / "Ethernet_Update.xml", "<job/>");
    const auto update = [&](const char* address, int minute) {
        Deployment_Input input;
        input.address = address;
        input.job_file = (a / "Ethernet_Update.xml").string();
        input.time = std::chrono::system_clock::time_point(std::chrono::minutes(29000000 + minute));
        ASSERT_TRUE(Write_Deployment_Record(a.str(), input).ok);
    };
    update("127.0.0.1", 0); // Position 10
    Write_Text(a / "OPC_UA_Server.xml", Vars("12"));
    update("127.0.0.2", 1);
    Write_Text(a / "OPC_UA_Server.xml", Vars("14"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exit_code;
        const char* out; // part of standard output
        const char* err; // part of standard error
    };
    // Leading zeros and surrounding blanks must find the same record as the plain address. An
    // address without a record, or a value that is not IPv4, exits 2. An empty expected text
    // matches anything, so those cases check only the other stream.
    const Case cases[] = {
        {"newest of any", {}, 1, "Position: 12 -> 14", "last update of any gateway, 127.0.0.2"},
        {"first gateway", {"--address", "127.0.0.1"}, 1, "Position: 10 -> 14", ""},
        {"leading zeros", {"--address", "127.000.000.001"}, 1, "Position: 10 -> 14", ""},
        {"blanks", {"--address", " 127.0.0.2 "}, 1, "Position: 12 -> 14", ""},
        {"never updated", {"--address", "127.0.0.3"}, 2, "", "no deployment record for 127.0.0.3"},
        {"not an address", {"--address", "gateway-1"}, 2, "", "'gateway-1' is not an IPv4 address"},
        {"no value", {"--address"}, 2, "", "Usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"diff", a.str()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::Run_Result run = Run_Cli(args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // --address applies only to the one-side form; giving it with two sides is a usage error.
    EXPECT_EQ(Run_Cli({"diff", a.str(), b.str(), "--address", "127.0.0.1"}).exit_code, 2) << "two sides";
}

// Pages of a PDF as Qt's writer stores them: one "/Type /Page" object per page.
int Pdf_Pages(const std::string& pdf) {
    // Counts occurrences of "/Type /Page", resuming the search one byte after each hit. A
    // 12-character compare skips hits that continue as "/Type /Pages", which marks the page tree
    // and not a page. A PDF with one "/Type /Pages" and three "/Type /Page" objects yields 3.
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// Builds count rows named V0, V1, ... with Position 4*i+shift. Many_Vars(120, 1) gives positions
// 1, 5, ..., 477. No row matches a's single Temp row, so the report has many changes and spans
// more than one page.
std::string Many_Vars(int count, int shift) {
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += "<row Enable=\"Y\" Type=\"Int32\" Position=\"" + std::to_string(4 * i + shift) +
                "\" Length=\"4\" Name=\"V" + std::to_string(i) + "\" ReadWrite=\"Read Only\" Mnemonic=\"\"/>";
    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows + "</OPC_UA_Server_Variables></OPC_UA_Server>";
}

// Skipped when the build has no report painter, since --pdf depends on it.
TEST_F(History_Cli, DiffWritesThePdfReport) {
#ifndef CFR117_REPORT_PAINTER
    GTEST_SKIP() << "built without the windows: no report painter";
#endif
    Temp_Dir many;
    Write_Text(many / "OPC_UA_Server.xml", Many_Vars(120, 1));
    Write_Text(a / "Ethernet_Update.xml", "<job/>");
    Deployment_Input input;
    input.address = "127.0.0.1";
    input.job_file = (a / "Ethernet_Update.xml").string();
    input.who = {"anna", "desk1"};
    ASSERT_TRUE(Write_Deployment_Record(a.str(), input).ok);
    // After the deployment is recorded at Position 10, a moves to 14, so both the two-side case
    // and the last-deployment case see one change.
    Write_Text(a / "OPC_UA_Server.xml", Vars("14"));
    struct Case {
        const char* what;
        std::vector<std::string> sides;
        int exit_code;
        bool several_pages;
    };
    const Case cases[] = {
        {"no difference", {b.str(), b.str()}, 0, false},
        {"one change", {a.str(), b.str()}, 1, false},
        {"against the last deployment", {a.str()}, 1, false},
        {"many changes", {a.str(), many.str()}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The report is removed before each case so a file left by an earlier case cannot pass the
        // %PDF check. Even the no-difference case must write a one-page report.
        const std::filesystem::path pdf = b / "report.pdf";
        std::filesystem::remove(pdf);
        std::vector<std::string> args{"diff"};
        args.insert(args.end(), c.sides.begin(), c.sides.end());
        args.insert(args.end(), {"--pdf", pdf.string()});
        const test::Run_Result run = Run_Cli(args);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        const std::string bytes = test::Read_Text(pdf);
        ASSERT_TRUE(bytes.starts_with("%PDF")) << run.err;
        const int pages = Pdf_Pages(bytes);
        if (c.several_pages)
            EXPECT_GT(pages, 1);
        else
            EXPECT_EQ(pages, 1);
        // Any file named report.pdf followed by a dot and more text, left beside the report, would
        // be a temporary the writer did not remove.
        for (const auto& entry : std::filesystem::directory_iterator(pdf.parent_path())) // no temporary left
            EXPECT_FALSE(entry.path().filename().string().starts_with(pdf.filename().string() + "."))
                << entry.path();
    }
}

TEST_F(History_Cli, DiffPdfThatCannotBeWrittenExitsWithTwo) {
    // A copy of the tool without the painter beside it, and a PDF in a folder that is not there.
    Temp_Dir alone;
    // The copy is made owner-executable so it runs, but cfr117-report-pdf is not beside it; this
    // must exit 2 and name the missing painter.
    std::filesystem::copy_file(CFR117_CLI_PATH, alone / "cfr117-cli");
    std::filesystem::permissions(alone / "cfr117-cli", std::filesystem::perms::owner_all);
    struct Case {
        const char* what;
        std::string program;
        std::string pdf;
        const char* err;
    };
    std::vector<Case> cases{{"painter missing", (alone / "cfr117-cli").string(), (alone / "r.pdf").string(),
                             "cfr117-report-pdf is missing"}};
#ifdef CFR117_REPORT_PAINTER
    // The missing-folder case needs a working painter, so it only runs in builds that have one.
    cases.push_back({"folder missing", CFR117_CLI_PATH, (alone / "no" / "r.pdf").string(), "not written"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::Run_Result run = test::Run_Program(c.program, {"diff", a.str(), b.str(), "--pdf", c.pdf});
        EXPECT_EQ(run.exit_code, 2) << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // A failed write must not leave a report at the requested path.
        EXPECT_FALSE(std::filesystem::exists(c.pdf));
    }
    // --pdf without a path is a usage error.
    EXPECT_EQ(Run_Cli({"diff", a.str(), b.str(), "--pdf"}).exit_code, 2);
}

// show prints each setting on one line in a fixed form: a parameter as name = value, a variable
// with every attribute, and a publish row with all attributes in a fixed order, absent ones shown
// empty or with the values in the expected text. The whole output is compared exactly, including
// the final newline.
TEST_F(History_Cli, ShowIsOneLinePerSetting) {
    Write_Text(a / "ParGen.xml", "<Par_Gen><MQTT_Server_Port>1883</MQTT_Server_Port></Par_Gen>");
    Write_Text(a / "MQTT_Set_Topic.xml",
               "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"t\" Retained=\"N\" QoS=\"1\" "
               "Mnemonic=\"m\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>");
    const struct {
        const char* file;
        const char* out;
    } cases[] = {
        {"ParGen.xml", "param MQTT_Server_Port = \"1883\"\n"},
        {"OPC_UA_Server.xml", "variable \"Temp\": Enable=\"Y\" Type=\"Int32\" Position=\"10\" Length=\"4\" "
                              "ReadWrite=\"Read Only\" Mnemonic=\"\"\n"},
        {"MQTT_Set_Topic.xml", "publish \"t\" @\"\": Retained=\"N\" QoS=\"1\" DataType=\"\" Dimension=\"\" "
                               "IPAddress=\"\" InputTemplate=\"\" Template=\"\" OnChange=\"N\" "
                               "OnTimer=\"N\" Time=\"\" Mnemonic=\"m\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const test::Run_Result run = Run_Cli({"show", (a / c.file).string()});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    // A file it cannot read is printed as it is, so that git diff never fails on it.
    Write_Text(a / "other.xml", "<not a project file");
    const test::Run_Result other = Run_Cli({"show", (a / "other.xml").string()});
    EXPECT_EQ(other.exit_code, 0);
    EXPECT_EQ(other.out, "<not a project file");
    EXPECT_NE(other.err.find("not a project file"), std::string::npos) << other.err;
    // A file that does not exist is still an error and exits 2.
    EXPECT_EQ(Run_Cli({"show", (a / "nothing.xml").string()}).exit_code, 2);
    // git hands the driver a copy whose name ends with the file's own.
    std::filesystem::copy_file(a / "ParGen.xml", a / "Xy12ab_ParGen.xml");
    // The prefixed copy must print exactly what ParGen.xml printed, so the file kind is taken from
    // the end of the name.
    EXPECT_EQ(Run_Cli({"show", (a / "Xy12ab_ParGen.xml").string()}).out, cases[0].out);
}

TEST_F(History_Cli, ImportCheckAndCompileKeepTheHistory) {
    // Opening in the configurator starts the history; the command line only continues one.
    EXPECT_EQ(Run_Cli({"check", a.str()}).exit_code, 0);
    EXPECT_FALSE(Read_History(a.str()).exists);
    ASSERT_TRUE(Note_Outside_Changes(a.str(), "open").recorded);

    // The next check finds this hand edit to Position 20 and records an outside entry. The import
    // of a CSV row with Position 30 then records a save, giving three entries: open, outside and
    // save.
    Write_Text(a / "OPC_UA_Server.xml", Vars("20")); // by hand
    EXPECT_EQ(Run_Cli({"check", a.str()}).exit_code, 0);
    Write_Text(a / "rows.csv",
               "Enable,Type,Position,Length,Name,ReadWrite,Mnemonic\nY,Int32,30,4,Temp,Read Only,\n");
    const test::Run_Result imported = Run_Cli({"import", a.str(), "opcua", (a / "rows.csv").string()});
    ASSERT_EQ(imported.exit_code, 0) << imported.err;

    const History_Read history = Read_History(a.str());
    ASSERT_EQ(history.entries.size(), 3u);
    EXPECT_EQ(history.entries[1].kind, "outside");
    EXPECT_EQ(history.entries[1].source, "check (command line)");
    EXPECT_EQ(history.entries[2].kind, "save");
    EXPECT_EQ(history.entries[2].source, "import (command line)");
    // The save entry's first change holds the Position from the CSV, 30; the history output below
    // shows 20 as the value it replaced.
    EXPECT_EQ(history.entries[2].changes.at(0).fields.at(0).new_value, "30");

    const test::Run_Result shown = Run_Cli({"history", a.str()});
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_NE(shown.out.find("~ Temp (row 1): Position: 20 -> 30"), std::string::npos) << shown.out;
    EXPECT_EQ(Run_Cli({"history", a.str(), "--verify"}).exit_code, 0);

    // A tampered line is named.
    std::string text = test::Read_Text(a / History_File_Name);
    text.replace(text.find("\"30\""), 4, "\"31\"");
    Write_Text(a / History_File_Name, text);
    const test::Run_Result verified = Run_Cli({"history", a.str(), "--verify"});
    EXPECT_EQ(verified.exit_code, 1);
    EXPECT_NE(verified.out.find("line 3: altered"), std::string::npos) << verified.out;
}

// Replacing the history file with a folder of the same name makes recording fail. The import must
// still exit 0, write the new Position into OPC_UA_Server.xml and warn on standard error.
TEST_F(History_Cli, AHistoryThatCannotBeWrittenDoesNotStopAnImport) {
    // The open entry makes this a folder with a history, so the import does try to record.
    ASSERT_TRUE(Note_Outside_Changes(a.str(), "open").recorded);
    std::filesystem::remove(a / History_File_Name);
    std::filesystem::create_directory(a / History_File_Name);
    Write_Text(a / "rows.csv",
               "Enable,Type,Position,Length,Name,ReadWrite,Mnemonic\nY,Int32,30,4,Temp,Read Only,\n");
    const test::Run_Result imported = Run_Cli({"import", a.str(), "opcua", (a / "rows.csv").string()});
    EXPECT_EQ(imported.exit_code, 0);
    EXPECT_NE(imported.err.find("the history could not be recorded"), std::string::npos) << imported.err;
    EXPECT_NE(test::Read_Text(a / "OPC_UA_Server.xml").find("Position=\"30\""), std::string::npos);
}

} // namespace
} // namespace cfr
