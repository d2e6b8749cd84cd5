// Secrets never leave the project files: every output of a comparison or a history shows their
// fingerprints, the key behind them, --show-secrets, --redact of an older history, the modes of
// the folders that hold copies; and values shown so that no change hides.

#include "core/app/identity.h"
#include "core/app/json_value.h"
#include "core/app/secret_key.h"
#include "core/app/text_util.h"
#include "core/diff/change_report.h"
#include "core/diff/config_diff.h"
#include "core/diff/diff_report.h"
#include "core/diff/secrets.h"
#include "core/diff/value_text.h"
#include "core/history/history.h"
#include "core/history/history_redact.h"
#include "core/lang/text_table.h"
#include "core/update/deployments.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace cfr {
namespace {

namespace fs = std::filesystem;
using test::Read_Text;
using test::Run_Cli;
using test::Temp_Dir;
using test::Write_Text;

const Shared_State& English() {
    static const Shared_State state = [] {
        Shared_State built;
        Fill_Default_Texts(built);
        return built;
    }();
    return state;
}

// The secrets of one side: each is a distinct marker that must never appear in an output.
struct Secrets {
    std::string mqtt;
    std::string wifi;
    std::string key_password;
    std::string key_body; // the body of the client key, and of the key in a table cell
    std::string Client_Key() const {
        return "-----BEGIN PRIVATE KEY-----\n" + key_body + "\n-----END PRIVATE KEY-----";
    }
    std::string Cell_Key() const {
        return "-----BEGIN EC PRIVATE KEY-----&#10;cell" + key_body + "&#10;-----END EC PRIVATE KEY-----";
    }
    std::vector<std::string> Markers() const { return {mqtt, wifi, key_password, key_body}; }
};

const Secrets First{"mqttPw-1st-77", "wifiPw-1st-88", "keyPw-1st-99", "FirstKeyBodyMII"};
const Secrets Second{"mqttPw-2nd-77", "wifiPw-2nd-88", "keyPw-2nd-99", "SecondKeyBodyMII"};

void Write_Configuration(const fs::path& dir, const Secrets& s, const std::string& client_id) {
    Write_Text(dir / "ParGen.xml",
               "<Par_Gen><MQTT_Client_ID>" + client_id + "</MQTT_Client_ID><MQTT_Password>" + s.mqtt +
                   "</MQTT_Password><WiFi_PWD>" + s.wifi + "</WiFi_PWD><TLS_Client_Auth_Key>" +
                   s.Client_Key() + "</TLS_Client_Auth_Key><TLS_Client_Auth_Key_Password>" + s.key_password +
                   "</TLS_Client_Auth_Key_Password></Par_Gen>");
    Write_Text(dir / "OPC_UA_Server.xml",
               "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" Type=\"Int32\" Position=\"0\" "
               "Length=\"4\" Name=\"Temp\" ReadWrite=\"Read Only\" Mnemonic=\"" +
                   s.Cell_Key() + "\"/></OPC_UA_Server_Variables></OPC_UA_Server>");
}

void Expect_No_Secret(const std::string& what, const std::string& output) {
    for (const Secrets* s : {&First, &Second})
        for (const std::string& marker : s->Markers())
            EXPECT_EQ(output.find(marker), std::string::npos) << what << " shows " << marker << ":\n"
                                                              << output;
}

std::string Rows_Text(const std::vector<Change>& changes) {
    std::string text;
    for (const Change_Row& row : Change_Rows(changes, English()))
        text += row.what + "|" + row.old_value + "|" + row.new_value + "|" + row.old_whole + "|" +
                row.new_whole + "\n";
    return text;
}

TEST(Secrets, NoOutputShowsThem) {
    Temp_Dir a;
    Temp_Dir b;
    Write_Configuration(a.path(), First, "client-a");
    Write_Configuration(b.path(), Second, "client-b");
    // The history of b: first the old secrets, then the new ones.
    Write_Configuration(b.path(), First, "client-a");
    ASSERT_TRUE(Record_Save(b.str(), "test").ok);
    Write_Configuration(b.path(), Second, "client-b");
    const History_Result saved = Record_Save(b.str(), "test");
    ASSERT_TRUE(saved.ok) << saved.error;
    ASSERT_GE(saved.changes, 5);

    std::string error;
    const Config_Diff diff = Diff_Paths(a.str(), b.str(), error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(diff.changes.size(), 6u) << Diff_Text(diff, English()); // 5 parameters and the variable
    Change_Report report;
    report.changes = diff.changes;
    const History_Read history = Read_History(b.str());
    const struct {
        const char* what;
        std::string output;
    } outputs[] = {
        {"history.jsonl", Read_Text(b / "history.jsonl")},
        {"history text", History_Text(history, English())},
        {"history json", History_Json(history, English())},
        {"diff text", Diff_Text(diff, English())},
        {"diff json", Diff_Json(diff, English())},
        {"PDF input", Report_Layout_Json(Change_Report_Layout(report, English()))},
        {"window rows", Rows_Text(diff.changes)},
        {"window rows of the history", Rows_Text(history.entries.back().changes)},
        {"cli diff", Run_Cli({"diff", a.str(), b.str()}).out},
        {"cli diff json", Run_Cli({"diff", a.str(), b.str(), "--json"}).out},
        {"cli history", Run_Cli({"history", b.str()}).out},
        {"cli history json", Run_Cli({"history", b.str(), "--json"}).out},
        {"cli show ParGen", Run_Cli({"show", (b / "ParGen.xml").string()}).out},
        {"cli show OPC UA", Run_Cli({"show", (b / "OPC_UA_Server.xml").string()}).out},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.what);
        EXPECT_FALSE(output.output.empty());
        Expect_No_Secret(output.what, output.output);
        EXPECT_NE(output.output.find("secret ("), std::string::npos) << output.output;
    }
    // Changed secrets are still reported as changed, the client ID as it is.
    const std::string text = Diff_Text(diff, English());
    for (const char* element :
         {"MQTT_Password", "WiFi_PWD", "TLS_Client_Auth_Key)", "TLS_Client_Auth_Key_Password"})
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    EXPECT_NE(text.find("client-a -> client-b"), std::string::npos) << text;
}

// The update dialog's list: the changes since the last update of an address, from its record.
TEST(Secrets, UpdateChangesShowNone) {
    Temp_Dir dir;
    Write_Configuration(dir.path(), First, "c");
    Write_Text(dir / "Ethernet_Update.xml", "<job/>");
    Deployment_Input input;
    input.address = "127.0.0.1";
    input.job_file = (dir / "Ethernet_Update.xml").string();
    ASSERT_TRUE(Write_Deployment_Record(dir.str(), input).ok);
    Write_Configuration(dir.path(), Second, "c");
    const Update_Changes changes = Changes_Since_Last_Update(dir.str(), "127.0.0.1");
    ASSERT_EQ(changes.diff.changes.size(), 5u);
    Expect_No_Secret("update changes", Rows_Text(changes.diff.changes) + Diff_Text(changes.diff, English()));
    const test::Run_Result next = Run_Cli({"diff", dir.str()});
    EXPECT_EQ(next.exit_code, 1) << next.err;
    Expect_No_Secret("cli diff against the last deployment", next.out);
}

TEST(Secrets, ShowSecretsPrintsThemForTheUserOnly) {
    Temp_Dir a;
    Temp_Dir b;
    Write_Configuration(a.path(), First, "c");
    Write_Configuration(b.path(), Second, "c");
    const test::Run_Result diff = Run_Cli({"diff", a.str(), b.str(), "--show-secrets"});
    const test::Run_Result show = Run_Cli({"show", (b / "ParGen.xml").string(), "--show-secrets"});
    EXPECT_EQ(diff.exit_code, 1) << diff.err;
    EXPECT_EQ(show.exit_code, 0) << show.err;
    for (const std::string& marker : Second.Markers()) {
        EXPECT_NE(diff.out.find(marker), std::string::npos) << marker << "\n" << diff.out;
        EXPECT_NE(show.out.find(marker), std::string::npos) << marker << "\n" << show.out;
    }
    EXPECT_NE(diff.out.find(First.mqtt), std::string::npos);
    EXPECT_FALSE(fs::exists(b / "history.jsonl")); // nothing is recorded by a look
}

TEST(Secrets, FingerprintTellsSameFromDifferentWithoutTheValue) {
    Temp_Dir one;
    Temp_Dir two;
    const Secret_Key key_one = Configuration_Key(one.str());
    const Secret_Key again = Configuration_Key(one.str());
    const Secret_Key key_two = Configuration_Key(two.str());
    ASSERT_EQ(key_one.bytes, again.bytes) << "the key is kept in the folder";
    struct Case {
        const char* what;
        std::string first_value;
        const Secret_Key* first_key;
        std::string second_value;
        const Secret_Key* second_key;
        bool same;
    };
    const Case cases[] = {
        {"same value, same configuration", "hunter2", &key_one, "hunter2", &again, true},
        {"different value", "hunter2", &key_one, "hunter3", &key_one, false},
        {"same value, other configuration", "hunter2", &key_one, "hunter2", &key_two, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = Secret_Fingerprint(c.first_value, *c.first_key);
        const std::string second = Secret_Fingerprint(c.second_value, *c.second_key);
        EXPECT_TRUE(Is_Fingerprint(first)) << first;
        EXPECT_EQ(first.find(c.first_value), std::string::npos);
        EXPECT_EQ(first == second, c.same) << first << " " << second;
    }
    EXPECT_EQ(Secret_Fingerprint("", key_one), "");
}

TEST(Secrets, WhatCountsAsSecret) {
    struct Case {
        Diff_Section section;
        const char* key;
        const char* value;
        bool secret;
    };
    const Case cases[] = {
        {Diff_Section::Parameters, "MQTT_Password", "x", true},
        {Diff_Section::Parameters, "WiFi_PWD", "x", true},
        {Diff_Section::Parameters, "TLS_Client_Auth_Key", "x", true},
        {Diff_Section::Parameters, "TLS_Client_Auth_Key_Password", "x", true},
        {Diff_Section::Parameters, "MQTT_Client_ID", "x", false},
        {Diff_Section::Parameters, "TLS_Client_Auth_Cert",
         "-----BEGIN CERTIFICATE-----\nAA\n-----END CERTIFICATE-----", false},
        {Diff_Section::Parameters, "MQTT_Template", "a -----BEGIN RSA PRIVATE KEY-----\nAA", true},
        {Diff_Section::Variables, "Temp", "-----BEGIN ENCRYPTED PRIVATE KEY-----", true},
        {Diff_Section::Publish, "t", "BEGIN PRIVATE KEY", false},
        {Diff_Section::Parameters, "bank1.bin Connect_Data.Password", "x", true},
        {Diff_Section::Parameters, "bank1.bin TLS_Client_Key_Pass", "x", true},
        {Diff_Section::Parameters, "bank1.bin TLS_Client_Key_Len", "1234", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        EXPECT_EQ(Is_Secret_Value(c.section, c.key, c.value), c.secret);
    }
}

TEST(Secrets, KeyFileIsTheOwnersOnly) {
    Temp_Dir dir;
    const fs::path file = dir / ".cfr117.key";
    const Secret_Key made = Configuration_Key(dir.str());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Found readable by others: set back to 0600, the key itself kept.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    EXPECT_EQ(Configuration_Key(dir.str()).bytes, made.bytes);
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No folder to keep it: a key for this process, and the reason.
    std::string error;
    EXPECT_FALSE(Configuration_Key((dir / "missing").string(), &error).bytes.empty());
    EXPECT_FALSE(error.empty());
}

void Expect_Owner_Only(const fs::path& folder) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, entry.is_directory() ? 0700u : 0600u) << entry.path();
    }
}

TEST(Secrets, CopiesOfTheProjectFilesAreTheOwnersOnly) {
    Temp_Dir dir;
    Write_Configuration(dir.path(), First, "c");
    ASSERT_TRUE(Record_Save(dir.str(), "test").ok);
    // A folder made readable by others before is made the owner's again at the next write.
    ASSERT_EQ(::chmod((dir / ".history").c_str(), 0755), 0);
    Write_Configuration(dir.path(), Second, "c");
    ASSERT_TRUE(Record_Save(dir.str(), "test").ok);
    Expect_Owner_Only(dir / ".history");

    Write_Text(dir / "Ethernet_Update.xml", "<job/>");
    Deployment_Input input;
    input.address = "127.0.0.1";
    input.job_file = (dir / "Ethernet_Update.xml").string();
    ASSERT_TRUE(Write_Deployment_Record(dir.str(), input).ok);
    Expect_Owner_Only(dir / "deployments");
}

// A history as a version before redaction wrote it: secrets in clear, chained.
std::string Old_History(const fs::path& dir) {
    const std::vector<std::string> bodies = {
        R"("kind":"start","source":"test","files":{},"changes":[]})",
        R"("kind":"save","source":"test","files":{"ParGen.xml":"ab"},"changes":[{"section":"Parameters","kind":"changed","key":"MQTT_Password","fields":[{"field":"value","old":"mqttPw-1st-77","new":"mqttPw-2nd-77"}]},{"section":"Parameters","kind":"changed","key":"MQTT_Client_ID","fields":[{"field":"value","old":"a","new":"b"}]}],"sig":"kept"})",
        R"("kind":"save","source":"test","files":{},"changes":[{"section":"Variables","kind":"added","key":"Temp","new_row":1,"fields":[{"field":"Name","old":"","new":"Temp"},{"field":"Mnemonic","old":"","new":"-----BEGIN PRIVATE KEY-----\nFirstKeyBodyMII\n-----END PRIVATE KEY-----"}]}]})",
        R"("kind":"save","source":"test","files":{},"changes":[{"section":"Parameters","kind":"changed","key":"MQTT_Client_ID","fields":[{"field":"value","old":"b","new":"c"}]}]})",
    };
    std::string text;
    std::string previous;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const std::string line = "{\"seq\":" + std::to_string(i + 1) + ",\"prev\":\"" +
                                 (i ? Sha256_Hex(previous) : std::string()) +
                                 "\",\"time\":\"2026-01-01T00:00:00Z\",\"user\":\"u\",\"host\":\"h\"," +
                                 bodies[i];
        text += line + "\n";
        previous = line;
    }
    Write_Text(dir / "history.jsonl", text);
    fs::create_directories(dir / ".history");
    Write_Text(dir / ".history" / "head", std::to_string(bodies.size()) + " " + Sha256_Hex(previous) + "\n");
    return text;
}

TEST(Secrets, RedactRemovesSecretsFromAnOlderHistory) {
    Temp_Dir dir;
    const std::string old_text = Old_History(dir.path());
    const History_Verify before = Verify_History(dir.str());
    ASSERT_TRUE(before.ok) << before.first_bad_line << " " << before.reason;
    // Shown redacted even before the file is.
    Expect_No_Secret("history of an older version", History_Text(Read_History(dir.str()), English()));

    const test::Run_Result run = Run_Cli({"history", dir.str(), "--redact"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("line 2"), std::string::npos) << run.out;
    const std::string text = Read_Text(dir / "history.jsonl");
    Expect_No_Secret("redacted history.jsonl", text);
    EXPECT_TRUE(text.starts_with(old_text.substr(0, old_text.find('\n') + 1)))
        << "lines before stay as they were";
    EXPECT_NE(text.find("\"sig\":\"kept\""), std::string::npos) << "fields unknown here are kept";
    const History_Verify verified = Verify_History(dir.str());
    EXPECT_TRUE(verified.ok) << verified.first_bad_line << " " << verified.reason;
    EXPECT_EQ(verified.entries, 5);
    EXPECT_EQ(Run_Cli({"history", dir.str(), "--verify"}).exit_code, 0);

    const History_Read history = Read_History(dir.str());
    ASSERT_EQ(history.entries.size(), 5u);
    EXPECT_EQ(history.entries.back().kind, "redact");
    EXPECT_NE(History_Text(history, English()).find("redact  history --redact (command line)"),
              std::string::npos);
    EXPECT_EQ(History_Entry_Title("redact", "history --redact (command line)", English()),
              "Secrets removed from the history by history --redact (command line)");
    const Secret_Key key = Configuration_Key(dir.str());
    const Field_Change& password = history.entries[1].changes[0].fields[0];
    EXPECT_TRUE(password.secret);
    EXPECT_EQ(password.old_value, Secret_Fingerprint("mqttPw-1st-77", key));
    EXPECT_EQ(history.entries[1].changes[1].fields[0].new_value, "b"); // not a secret
    Expect_Owner_Only(dir / ".history");

    // Again: nothing left, nothing recorded.
    const test::Run_Result again = Run_Cli({"history", dir.str(), "--redact"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(Read_Text(dir / "history.jsonl"), text);
}

TEST(Secrets, RedactLeavesAHistoryThatDoesNotVerify) {
    Temp_Dir dir;
    std::string text = Old_History(dir.path());
    text.replace(text.find("\"user\":\"u\""), 10, "\"user\":\"x\"");
    Write_Text(dir / "history.jsonl", text);
    const test::Run_Result run = Run_Cli({"history", dir.str(), "--redact"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("not redacted"), std::string::npos) << run.err;
    EXPECT_EQ(Read_Text(dir / "history.jsonl"), text);
    EXPECT_EQ(Run_Cli({"history", dir.str(), "--redact", "--json"}).exit_code, 2);
}

#ifdef CFR117_REPORT_PAINTER
int Pdf_Pages(const std::string& pdf) {
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// The painter gets its input through a pipe and wraps a long value over lines and pages instead of
// cutting it at the edge of its column.
TEST(Secrets, PdfWrapsALongValueOverPages) {
    Temp_Dir a;
    Temp_Dir b;
    std::string long_id;
    for (int i = 0; i < 1500; ++i) long_id += "word" + std::to_string(i) + " ";
    Write_Text(a / "ParGen.xml", "<Par_Gen><MQTT_Client_ID>short</MQTT_Client_ID></Par_Gen>");
    Write_Text(b / "ParGen.xml", "<Par_Gen><MQTT_Client_ID>" + long_id + "</MQTT_Client_ID></Par_Gen>");
    const fs::path pdf = b / "report.pdf";
    const test::Run_Result run = Run_Cli({"diff", a.str(), b.str(), "--pdf", pdf.string()});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const std::string bytes = Read_Text(pdf);
    ASSERT_TRUE(bytes.starts_with("%PDF")) << run.err;
    EXPECT_GT(Pdf_Pages(bytes), 1);
}
#endif

// ---- values for people ----

TEST(Value_Text, EveryCharacterCanBeTold) {
    struct Case {
        const char* what;
        std::string value;
        std::size_t limit;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "Temp1", Whole_Value, "Temp1"},
        {"line break", "a\nb", Whole_Value, "a\\nb"},
        {"typed backslash n", "a\\nb", Whole_Value, "a\\\\nb"},
        {"carriage return and tab", "a\r\tb", Whole_Value, "a\\r\\tb"},
        {"control character", std::string("a\x01", 2), Whole_Value, "a\\x01"},
        {"trailing blank", "abc ", Whole_Value, "\"abc \""},
        {"leading blank", " abc", Whole_Value, "\" abc\""},
        {"starts with a quote", "\"q", Whole_Value, "\"\\\"q\""},
        {"quote inside", "a\"b", Whole_Value, "a\"b"},
        {"empty", "", Whole_Value, ""},
        {"cut between characters", "\xC3\xA4\xC3\xA4\xC3\xA4", 3, "\xC3\xA4..."},
        {"cut at a character", "abcdef", 3, "abc..."},
        {"cut three-byte character", "a\xE2\x82\xAC", 2, "a..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Value_Text(c.value, c.limit), c.shown);
    }
}

TEST(Value_Text, LongValuesShowWhereTheyDiffer) {
    const std::string start(200, 'a');
    const std::string end(200, 'z');
    struct Case {
        const char* what;
        std::string old_value;
        std::string new_value;
        std::string old_part; // the part that differs, which must be shown whole
        std::string new_part;
    };
    const Case cases[] = {
        {"differ late", start + "OLD", start + "NEW", "OLD", "NEW"},
        {"differ in the middle", start + "OLD" + end, start + "NEWER" + end, "OLD", "NEWER"},
        {"differ early", "X" + end, "Y" + end, "X", "Y"},
        {"differ in a character", start + "\xC3\xA4" + end, start + "\xC3\xB6" + end, "\xC3\xA4", "\xC3\xB6"},
        {"trailing blank added", start + end, start + end + " ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Value_Pair_Text shown = Value_Pair(c.old_value, c.new_value);
        EXPECT_NE(shown.old_text, shown.new_text);
        EXPECT_NE(shown.old_text.find(c.old_part), std::string::npos) << shown.old_text;
        EXPECT_NE(shown.new_text.find(c.new_part), std::string::npos) << shown.new_text;
        EXPECT_LT(shown.old_text.size(), 80u) << shown.old_text;
        EXPECT_LT(shown.new_text.size(), 80u) << shown.new_text;
        EXPECT_TRUE(Is_Valid_Utf8(shown.old_text) && Is_Valid_Utf8(shown.new_text));
    }
    // Through the text report: no value cut so that both sides read alike.
    Field_Change template_change{"value", start + "OLD" + end, start + "NEW" + end};
    const std::string line = Field_Text(template_change, Change_Kind::Changed);
    EXPECT_NE(line.find("OLD"), std::string::npos) << line;
    EXPECT_NE(line.find("NEW"), std::string::npos) << line;
}

} // namespace
} // namespace cfr
