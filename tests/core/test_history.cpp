// The change history (history.jsonl): entries at saves, changes made outside the program, the
// hash chain and what --verify names, a history that cannot be written; and deployment records.

#include "core/app/identity.h"
#include "core/app/project_file_names.h"
#include "core/diff/diff_report.h"
#include "core/history/history.h"
#include "core/tables/mqtt_tables.h"
#include "core/update/deployments.h"
#include "core/update/device_update.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cfr {
namespace {

using test::Read_Text;
using test::Temp_Dir;
using test::Write_Text;

// Every entry made with this stamp carries the same user and host, and its time is a fixed base
// plus the given minutes, so Stamp(1) is exactly one minute after Stamp(0) and tests can compare
// recorded times with Utc_Time_Text of the same stamp.
History_Stamp Stamp(int minute) {
    History_Stamp stamp;
    stamp.who = {"anna", "desk1"};
    stamp.time = std::chrono::system_clock::time_point(std::chrono::minutes(29000000 + minute));
    return stamp;
}

// Builds a ParGen file that holds only the client id, so two files built with different ids differ
// in exactly one value and a recorded step shows one change of key MQTT_Client_ID.
std::string Par_Gen(const std::string& client_id) {
    return "<Par_Gen><MQTT_Client_ID>" + client_id + "</MQTT_Client_ID></Par_Gen>";
}

// Splits the file at each '\n' into lines without their newline; a file whose every line ends in a
// newline, as Write_Lines makes it, gives no empty last element.
std::vector<std::string> File_Lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    const std::string text = Read_Text(path);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Ends every line, the last one included, with a newline, so File_Lines reads back the same list
// of lines.
void Write_Lines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    Write_Text(path, text);
}

// Each test gets its own temporary folder, so histories and snapshots never carry over from one
// test to the next.
class History_Test : public ::testing::Test {
protected:
    // A configuration with four entries: start, a save, an outside change, a save.
    void Make_History() {
        Write_Text(dir / "ParGen.xml", Par_Gen("a"));
        // With no history in the folder yet, this first note records the "start" entry, which
        // carries no changes.
        ASSERT_TRUE(Note_Outside_Changes(dir.str(), "open", Stamp(0)).recorded);
        Write_Text(dir / "ParGen.xml", Par_Gen("b"));
        // File index 0 is ParGen.xml here; the value went from a to b since the last entry, so
        // exactly one change is recorded.
        ASSERT_EQ(Record_Save(dir.str(), "Parameters window", {0}, Stamp(1)).changes, 1);
        Write_Text(dir / "ParGen.xml", Par_Gen("c"));
        // The file changed without a save, so the check records it as an "outside" entry.
        ASSERT_TRUE(Note_Outside_Changes(dir.str(), "check", Stamp(2)).recorded);
        Write_Text(dir / "ParGen.xml", Par_Gen("d"));
        ASSERT_TRUE(Record_Save(dir.str(), "Parameters window", {0}, Stamp(3)).recorded);
    }
    Temp_Dir dir;
};

TEST_F(History_Test, SavesAndOutsideChangesAreRecorded) {
    Make_History();
    // Reads the four entries made by Make_History and checks each one's kind, sequence number
    // counting from 1, user, host and single changed value.
    const History_Read history = Read_History(dir.str());
    EXPECT_TRUE(history.problems.empty());
    ASSERT_EQ(history.entries.size(), 4u);
    const char* kinds[] = {"start", "save", "outside", "save"};
    const char* values[] = {"", "b", "c", "d"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const History_Entry& entry = history.entries[i];
        EXPECT_EQ(entry.kind, kinds[i]);
        EXPECT_EQ(entry.seq, static_cast<long long>(i + 1));
        EXPECT_EQ(entry.user, "anna");
        EXPECT_EQ(entry.host, "desk1");
        // The start entry has no changes to check.
        if (i == 0) continue;
        ASSERT_EQ(entry.changes.size(), 1u);
        EXPECT_EQ(entry.changes[0].key, "MQTT_Client_ID");
        EXPECT_EQ(entry.changes[0].caption, 428); // labelled again when read
        EXPECT_EQ(entry.changes[0].fields[0].new_value, values[i]);
    }
    EXPECT_EQ(history.entries[1].source, "Parameters window");
    // The entry's time is stored as the UTC text of the stamp handed to the save.
    EXPECT_EQ(history.entries[1].time, Utc_Time_Text(Stamp(1).time));
    EXPECT_TRUE(Verify_History(dir.str()).ok);
}

TEST_F(History_Test, NothingChangedRecordsNothing) {
    Make_History();
    // The files match the last recorded copies, so neither a check nor a save records anything and
    // the count stays at 4.
    EXPECT_FALSE(Note_Outside_Changes(dir.str(), "compile", Stamp(9)).recorded);
    EXPECT_FALSE(Record_Save(dir.str(), "Parameters window", {0}, Stamp(9)).recorded);
    EXPECT_EQ(Read_History(dir.str()).entries.size(), 4u);
}

// A file written anew with the same values (other blanks, another order of attributes, an element
// left out that holds its default) records no entry, neither as a save nor as an outside change;
// the copy recorded is still the file as it now stands, so the next entry compares with it.
TEST(History_Format, ChangeOfFormattingAloneRecordsNothing) {
    // A single OPC UA variable row; the attribute-order case writes the same row with its
    // attributes reversed.
    const std::string var = "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" Type=\"Byte\" "
                            "Position=\"1\" Name=\"v\"/></OPC_UA_Server_Variables></OPC_UA_Server>";
    // Each case names a file by its index into Project_File_Names, a first version, a version with
    // the same values, and a version with one real change.
    struct Case {
        const char* what;
        int file;
        std::string before;
        std::string after;  // the same values
        std::string change; // then a real change
    };
    const Case cases[] = {
        {"blanks", 0, Par_Gen("a"), "<Par_Gen>\n  <MQTT_Client_ID>a</MQTT_Client_ID>\n</Par_Gen>\n",
         Par_Gen("b")},
        {"default left out", 0, "<Par_Gen><MQTT_Server_Port>1883</MQTT_Server_Port></Par_Gen>", "<Par_Gen/>",
         Par_Gen("b")},
        {"attribute order", 1, var,
         "<OPC_UA_Server><OPC_UA_Server_Variables><row Name=\"v\" Position=\"1\" Type=\"Byte\" "
         "Enable=\"Y\"/></OPC_UA_Server_Variables></OPC_UA_Server>",
         "<OPC_UA_Server><OPC_UA_Server_Variables/></OPC_UA_Server>"},
    };
    for (const Case& c : cases) {
        // Each case goes through both ways of recording: a save of that file and a check for
        // outside changes.
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (save ? ", saved" : ", outside"));
            Temp_Dir dir;
            const char* name = Project_File_Names[c.file];
            Write_Text(dir / name, c.before);
            // Starts the history with the first version, so the folder holds one entry and its
            // recorded copy.
            ASSERT_TRUE(Note_Outside_Changes(dir.str(), "open", Stamp(0)).recorded);
            Write_Text(dir / name, c.after);
            const History_Result result = save ? Record_Save(dir.str(), "import", {c.file}, Stamp(1))
                                               : Note_Outside_Changes(dir.str(), "check", Stamp(1));
            EXPECT_TRUE(result.ok) << result.error;
            // Only formatting differs, so nothing is recorded and the history keeps its single
            // start entry.
            EXPECT_FALSE(result.recorded);
            EXPECT_EQ(Read_History(dir.str()).entries.size(), 1u);
            // The recorded copy stays the one the last entry hashed: the chain's check of the copies
            // holds, and the next comparison finds the same values in it.
            EXPECT_EQ(Read_Text(dir / History_Base_Folder / name), c.before);
            EXPECT_TRUE(Verify_History(dir.str()).ok);

            // A real change after the formatting-only rewrite is still found: one change, a second
            // entry, and a chain that verifies.
            Write_Text(dir / name, c.change);
            EXPECT_EQ(Record_Save(dir.str(), "import", {c.file}, Stamp(2)).changes, 1);
            EXPECT_EQ(Read_History(dir.str()).entries.size(), 2u);
            EXPECT_TRUE(Verify_History(dir.str()).ok);
        }
    }
}

TEST_F(History_Test, OtherFileChangedByHandBeforeASaveIsAnOutsideChange) {
    Make_History();
    // OPC_UA_Server.xml appears without any save of it, while the save below names only file 0.
    Write_Text(dir / "OPC_UA_Server.xml",
               "<OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" Type=\"Byte\" "
               "Position=\"1\" Name=\"v\"/></OPC_UA_Server_Variables></OPC_UA_Server>");
    Write_Text(dir / "ParGen.xml", Par_Gen("e"));
    ASSERT_TRUE(Record_Save(dir.str(), "Parameters window", {0}, Stamp(5)).recorded);
    const History_Read history = Read_History(dir.str());
    // The save first records the OPC UA file as an outside change (entry 5, in the Variables
    // section) and only then its own ParGen change (entry 6).
    ASSERT_EQ(history.entries.size(), 6u);
    EXPECT_EQ(history.entries[4].kind, "outside");
    EXPECT_EQ(history.entries[4].changes.at(0).section, Diff_Section::Variables);
    EXPECT_EQ(history.entries[5].kind, "save");
    EXPECT_EQ(history.entries[5].changes.at(0).key, "MQTT_Client_ID");
}

// A save compares with the snapshot as it stands in .history, even when the same process has just
// recorded another one there (another instance of the program, or a restored folder, replaced it).
TEST_F(History_Test, ASaveComparesWithTheSnapshotOnDiskNotAnEarlierReading) {
    Make_History();
    // Replaces the recorded copy behind the program's back; the save below must report the old
    // value as "x", not the "d" it recorded last.
    Write_Text(dir / ".history" / "ParGen.xml", Par_Gen("x"));
    Write_Text(dir / "ParGen.xml", Par_Gen("e"));
    ASSERT_TRUE(Record_Save(dir.str(), "Parameters window", {0}, Stamp(5)).recorded);
    // A second folder with no tampering serves as the control: its save reports d to f as usual.
    Temp_Dir other;
    Write_Text(other / "ParGen.xml", Par_Gen("d"));
    ASSERT_TRUE(Note_Outside_Changes(other.str(), "open", Stamp(6)).recorded);
    Write_Text(other / "ParGen.xml", Par_Gen("f"));
    ASSERT_TRUE(Record_Save(other.str(), "Parameters window", {0}, Stamp(7)).recorded);

    struct Case {
        const Temp_Dir& folder;
        std::string old_value;
        std::string new_value;
    };
    for (const Case& expected : {Case{dir, "x", "e"}, Case{other, "d", "f"}}) {
        SCOPED_TRACE(expected.new_value);
        const History_Read history = Read_History(expected.folder.str());
        ASSERT_FALSE(history.entries.empty());
        const History_Entry& last = history.entries.back();
        ASSERT_EQ(last.changes.size(), 1u);
        ASSERT_EQ(last.changes[0].fields.size(), 1u);
        EXPECT_EQ(last.changes[0].fields[0].old_value, expected.old_value);
        EXPECT_EQ(last.changes[0].fields[0].new_value, expected.new_value);
    }
}

TEST_F(History_Test, VerifyNamesTheFirstBrokenEntry) {
    Make_History();
    const auto path = dir / History_File_Name;
    // Make_History leaves exactly four lines, one per entry; each case below writes a changed list
    // of them and checks what Verify_History reports.
    const std::vector<std::string> lines = File_Lines(path);
    ASSERT_EQ(lines.size(), 4u);
    std::string altered = lines[1];
    // Turns the saved value b in the second line into x, so only that line's content changes.
    altered.replace(altered.find("\"b\""), 3, "\"x\"");
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int bad_line;
        const char* reason;
    };
    const Case cases[] = {
        {"intact", lines, 0, ""},
        {"line 2 altered", {lines[0], altered, lines[2], lines[3]}, 2, "altered"},
        {"line 3 removed", {lines[0], lines[1], lines[3]}, 3, "entries before it were removed"},
        {"lines 2 and 3 swapped", {lines[0], lines[2], lines[1], lines[3]}, 2, "out of order"},
        {"last line removed", {lines[0], lines[1], lines[2]}, 4, "entries after the last line were removed"},
        {"last line altered", {lines[0], lines[1], lines[2], lines[3] + " "}, 4, "altered"},
        {"broken line", {lines[0], "{\"seq\":2,]", lines[2], lines[3]}, 2, "altered"},
        {"line cut short", {lines[0], lines[1].substr(0, 40), lines[2], lines[3]}, 2, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write_Lines(path, c.lines);
        const History_Verify verify = Verify_History(dir.str());
        EXPECT_EQ(verify.ok, c.bad_line == 0);
        EXPECT_EQ(verify.first_bad_line, c.bad_line);
        // Only the start of the reason is fixed, so it may go on with details after it.
        EXPECT_TRUE(verify.reason.starts_with(c.reason)) << verify.reason;
    }
}

TEST_F(History_Test, ABrokenLineIsNamedWhenReading) {
    Make_History();
    std::vector<std::string> lines = File_Lines(dir / History_File_Name);
    // Replaces the third entry with text that is not JSON.
    lines[2] = "not json";
    Write_Lines(dir / History_File_Name, lines);
    const History_Read history = Read_History(dir.str());
    // Reading skips the broken line and keeps the other three entries, and it names the line by
    // its 1-based number in one problem.
    EXPECT_EQ(history.entries.size(), 3u);
    ASSERT_EQ(history.problems.size(), 1u);
    EXPECT_TRUE(history.problems[0].starts_with("history.jsonl line 3: ")) << history.problems[0];
    // The next entry still chains to the line as it stands.
    Write_Text(dir / "ParGen.xml", Par_Gen("z"));
    // An empty list of saved files still records the outside change of ParGen.xml, which shows a
    // history with a broken line can still be appended to.
    EXPECT_TRUE(Record_Save(dir.str(), "import", {}, Stamp(8)).recorded);
}

TEST_F(History_Test, AHistoryThatCannotBeWrittenIsReportedNotThrown) {
    Write_Text(dir / "ParGen.xml", Par_Gen("a"));
    // A folder cannot be opened as a file for writing, so recording the history fails.
    std::filesystem::create_directory(dir / History_File_Name); // a folder where the file should be
    // The failure comes back in the result, with an error naming the history file, and is not
    // thrown.
    const History_Result result = Record_Save(dir.str(), "Parameters window", {0}, Stamp(1));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(History_File_Name), std::string::npos) << result.error;
}

TEST(History_Chain, NestingAndGarbageAreRefused) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // Numbers no entry can have: past any range, not whole, not counting from 1.
    for (const std::string& bytes :
         {deep, std::string("\xff\xfe"), std::string("{\"seq\":1e999}"), std::string("{\"seq\":1e46}"),
          std::string("{\"seq\":2.5}"), std::string("{\"seq\":-3}"), std::string("{\"seq\":0}")}) {
        const History_Verify verify = Verify_History_Text(bytes);
        EXPECT_FALSE(verify.ok);
        EXPECT_EQ(verify.first_bad_line, 1);
    }
}

// A row number past what a row can be reads as no row, not as a number the type cannot hold.
TEST(History_Chain, RowsPastTheirRangeReadAsNoRow) {
    // old_row is 1e46, past any row number, while new_row 3 is an ordinary row.
    const History_Read history = Read_History_Text(
        "{\"seq\":1,\"prev\":\"\",\"changes\":[{\"section\":\"Publish\",\"kind\":\"changed\","
        "\"key\":\"t\",\"old_row\":1e46,\"new_row\":3}]}\n");
    ASSERT_EQ(history.entries.size(), 1u);
    ASSERT_EQ(history.entries[0].changes.size(), 1u);
    // The row that is out of range reads as 0, meaning no row, and the valid one is kept.
    EXPECT_EQ(history.entries[0].changes[0].old_row, 0);
    EXPECT_EQ(history.entries[0].changes[0].new_row, 3);
}

// ---- a save that hands in the editor's tables ----

// Values a save must carry through the file unchanged: line breaks, blanks at either end, what XML
// escapes, a control character, text beyond ASCII.
const char* const Awkward_Values[] = {"{\n  \"v\": $VALUE$\n}",
                                      "a\r\nb",
                                      "\ttab",
                                      " both ends ",
                                      "&<>\"'",
                                      "\xc3\xa9\xe2\x82\xac\xe4\xb8\xad",
                                      "ctl\x01",
                                      "]]>",
                                      "",
                                      "plain"};

// Rules 1 to 3 of both tables filled with those values column by column; row 4 without topic ends
// what a save writes, and row 5 below it holds text that is not saved.
void Fill_Awkward_Rules(Rule_Table& pub, Rule_Table& sub) {
    // next runs across every cell of both tables, and the modulo wraps it after the tenth value,
    // so each column gets a different value and the list starts over when it runs out.
    std::size_t next = 0;
    for (const MQTT_List list : {MQTT_List::Publish, MQTT_List::Subscribe}) {
        Rule_Table& table = list == MQTT_List::Publish ? pub : sub;
        const auto& columns = MQTT_Def(list).columns;
        // Column 0 is left as it is; the awkward values go into columns 1 and up of rules 1 to 3.
        for (int row = 1; row <= 3; ++row)
            for (int col = 1; col < static_cast<int>(columns.size()); ++col)
                table.Set_Text(row, col, Awkward_Values[next++ % std::size(Awkward_Values)]);
        // Sets the topic after the fill, overwriting any awkward value put there, so rules 1 to 3
        // each have a topic and count as rules.
        for (int row = 1; row <= 3; ++row) table.Set_Text(row, MQTT_Topic_Col, "t/" + std::to_string(row));
        // Row 4 stays empty, so row 5's text lies below the gap and is not saved.
        table.Set_Text(5, MQTT_Topic_Col, "below the gap");
    }
}

// Writes one line per row, the row number followed by field=value pairs, so two tables compare as
// strings and a failed check shows which field differs.
std::string Rows_Text(const Diff_Table& table) {
    std::string text;
    for (const Diff_Row& row : table.rows) {
        text += std::to_string(row.row);
        for (std::size_t i = 0; i < row.values.size(); ++i)
            text += std::string("|") + table.fields[i] + "=" + row.values[i];
        text += "\n";
    }
    return text;
}

TEST(History_Saved_File, TheTablesSideIsTheSideReadBackFromTheFile) {
    Temp_Dir dir;
    Rule_Table pub = Make_MQTT_Table(MQTT_List::Publish);
    Rule_Table sub = Make_MQTT_Table(MQTT_List::Subscribe);
    Fill_Awkward_Rules(pub, sub);
    // Builds in memory the bytes the file will hold and the view of them that the history uses as
    // the tables' side.
    const Saved_File saved = Saved_MQTT_Set_Topic(pub, sub, dir.str());
    ASSERT_TRUE(Save_MQTT_Set_Topic(dir / "MQTT_Set_Topic.xml", pub, sub).ok);
    // The bytes prepared in memory are exactly the bytes that writing the tables puts on disk.
    EXPECT_EQ(saved.bytes, Read_Text(dir / "MQTT_Set_Topic.xml"));
    Configuration_Bytes bytes;
    // Only the MQTT file's bytes are given; this reading of the configuration has no other file.
    bytes.mqtt = &saved.bytes;
    const Configuration_View read_back = Read_Configuration_Bytes(bytes, dir.str());
    EXPECT_TRUE(read_back.problems.empty());
    // Three rules are read back: row 5, below the empty row 4, is not in the saved bytes.
    ASSERT_EQ(read_back.publish.rows.size(), 3u);
    EXPECT_EQ(Rows_Text(saved.view->publish), Rows_Text(read_back.publish));
    EXPECT_EQ(Rows_Text(saved.view->subscribe), Rows_Text(read_back.subscribe));
    EXPECT_EQ(saved.view->present, read_back.present);
    EXPECT_EQ(saved.view->readable, read_back.readable);
}

class History_Save_Test : public ::testing::Test {
protected:
    // Publish rules 1 to 4 get topics plant/1 to plant/4 at positions 4, 8, 12 and 16, and
    // subscribe stays empty; they are written before the history starts, so the start entry's copy
    // already holds them.
    void SetUp() override {
        pub = Make_MQTT_Table(MQTT_List::Publish);
        sub = Make_MQTT_Table(MQTT_List::Subscribe);
        for (int row = 1; row <= 4; ++row) {
            pub.Set_Text(row, MQTT_Topic_Col, "plant/" + std::to_string(row));
            pub.Set_Text(row, MQTT_Position_Col, std::to_string(4 * row));
        }
        ASSERT_TRUE(Save_MQTT_Set_Topic(Topics(), pub, sub).ok);
        Write_Text(dir / "ParGen.xml", Par_Gen("a"));
        ASSERT_TRUE(Note_Outside_Changes(dir.str(), "open", Stamp(0)).recorded);
    }
    // Rule 4 moved to the top and rule 2 changed.
    void Edit() {
        const std::string topic = pub.Text(4, MQTT_Topic_Col);
        const std::string position = pub.Text(4, MQTT_Position_Col);
        // Shifts topic and position of rows 1 to 3 down by one and puts the old row 4 at the top:
        // afterwards rows 1 to 4 hold plant/4, plant/1, plant/2 and plant/3.
        for (int row = 4; row > 1; --row) {
            pub.Set_Text(row, MQTT_Topic_Col, pub.Text(row - 1, MQTT_Topic_Col));
            pub.Set_Text(row, MQTT_Position_Col, pub.Text(row - 1, MQTT_Position_Col));
        }
        pub.Set_Text(1, MQTT_Topic_Col, topic);
        pub.Set_Text(1, MQTT_Position_Col, position);
        // After the shift, row 3 holds plant/2, so this changes the QoS of the rule that was
        // second.
        pub.Set_Text(3, MQTT_QoS_Col, "2");
    }
    std::string Topics() const { return (dir / "MQTT_Set_Topic.xml").string(); }
    std::string Last_Changes() const {
        const History_Read history = Read_History(dir.str());
        // Gives an empty string when there is no entry, or else the JSON of the last entry's
        // changes, so the changes of two histories compare as text.
        return history.entries.empty() ? "" : Changes_Json(history.entries.back().changes, nullptr);
    }
    Temp_Dir dir;
    Rule_Table pub;
    Rule_Table sub;
};

// The window's save (written while the history compares, its side from the tables) records what
// writing the file and reading it back records.
TEST_F(History_Save_Test, RecordsWhatReadingTheFileBackRecords) {
    Edit();
    Temp_Dir twin;
    // The twin folder takes the slow way: it writes the file first and then records the save from
    // what is on disk, and its result is the reference.
    for (const char* name : {"ParGen.xml", "MQTT_Set_Topic.xml"})
        std::filesystem::copy_file(dir / name, twin / name);
    ASSERT_TRUE(Note_Outside_Changes(twin.str(), "open", Stamp(0)).recorded);
    ASSERT_TRUE(Save_MQTT_Set_Topic(twin / "MQTT_Set_Topic.xml", pub, sub).ok);
    ASSERT_TRUE(Record_Save(twin.str(), "MQTT topics window", {2}, Stamp(1)).recorded);
    const std::string read_back = Changes_Json(Read_History(twin.str()).entries.back().changes, nullptr);

    const History_Save done = Save_With_History(Topics(), Saved_MQTT_Set_Topic(pub, sub, dir.str()),
                                                dir.str(), "MQTT topics window", Stamp(1));
    ASSERT_TRUE(done.save.ok) << done.save.error;
    ASSERT_TRUE(done.history.ok) << done.history.error;
    // One rule moved to the top and one rule changed make two changes.
    EXPECT_EQ(done.history.changes, 2); // moved, changed
    EXPECT_EQ(Last_Changes(), read_back);
    // After the save, the recorded copy is the file just written, byte for byte.
    EXPECT_EQ(Read_Text(dir / ".history" / "MQTT_Set_Topic.xml"), Read_Text(dir / "MQTT_Set_Topic.xml"));
    EXPECT_TRUE(Verify_History(dir.str()).ok);
}

// A side handed in for bytes that are not on the disk is not believed: the file is read.
TEST_F(History_Save_Test, ASideThatIsNotWhatTheFileHoldsIsNotBelieved) {
    // The prepared side describes the tables before Edit, but the file is then written with the
    // edited tables.
    const Saved_File stale = Saved_MQTT_Set_Topic(pub, sub, dir.str());
    Edit();
    ASSERT_TRUE(Save_MQTT_Set_Topic(Topics(), pub, sub).ok);
    Saved_File handed = stale;
    // Index 2 is MQTT_Set_Topic.xml.
    handed.file = 2;
    ASSERT_TRUE(Record_File_Save(dir.str(), "MQTT topics window", handed, Stamp(1)).recorded);
    // The QoS change appears only in the file on disk, so finding it shows the history compared
    // the file rather than the side it was handed.
    EXPECT_NE(Last_Changes().find("\"QoS\""), std::string::npos) << Last_Changes();
}

// A write that fails leaves no entry of its own and the recorded copy as it was; a change made by
// hand to another file, found meanwhile, is still recorded.
TEST_F(History_Save_Test, AFailedWriteRecordsNoSave) {
    // A change by hand to ParGen.xml, which the failing save will come across.
    Write_Text(dir / "ParGen.xml", Par_Gen("by hand"));
    std::filesystem::remove(Topics());
    // With a folder where the topics file stood, writing the file fails.
    std::filesystem::create_directory(Topics()); // the file cannot replace a folder
    Edit();
    const History_Save done = Save_With_History(Topics(), Saved_MQTT_Set_Topic(pub, sub, dir.str()),
                                                dir.str(), "MQTT topics window");
    EXPECT_FALSE(done.save.ok);
    const History_Read history = Read_History(dir.str());
    // Only the start entry and the outside ParGen change are there; the failed save added no
    // entry.
    ASSERT_EQ(history.entries.size(), 2u);
    EXPECT_EQ(history.entries.back().kind, "outside");
    EXPECT_EQ(history.entries.back().changes.at(0).key, "MQTT_Client_ID");
    // The recorded copy of the topics file is still there, holding the rules written at setup.
    EXPECT_NE(Read_Text(dir / ".history" / "MQTT_Set_Topic.xml").find("plant/4"), std::string::npos);
    for (const auto& left : std::filesystem::directory_iterator(dir / ".history"))
        EXPECT_NE(left.path().extension(), ".tmp") << left.path(); // the save's draft is dropped
}

// Without a history yet, or for a file kept outside the folder, the file is written first and the
// history then reads what landed.
TEST_F(History_Save_Test, FirstEntryAndFilesElsewhereAreRecordedAfterTheWrite) {
    Temp_Dir fresh;
    Edit();
    // The fresh folder has no history yet, so the file is written first and the first entry is
    // made from it.
    const History_Save first =
        Save_With_History((fresh / "MQTT_Set_Topic.xml").string(),
                          Saved_MQTT_Set_Topic(pub, sub, fresh.str()), fresh.str(), "import");
    ASSERT_TRUE(first.save.ok);
    ASSERT_TRUE(first.history.recorded);
    // The save that starts the history records its own change: every rule is new.
    EXPECT_EQ(Read_History(fresh.str()).entries.at(0).kind, "save");
    // Against an empty history all four publish rules are new, which makes four changes.
    EXPECT_EQ(first.history.changes, 4);
    EXPECT_EQ(Read_Text(fresh / ".history" / "MQTT_Set_Topic.xml"), Read_Text(fresh / "MQTT_Set_Topic.xml"));

    Temp_Dir elsewhere;
    // Writes a file in another folder while naming dir as the history's folder.
    const History_Save other =
        Save_With_History((elsewhere / "MQTT_Set_Topic.xml").string(),
                          Saved_MQTT_Set_Topic(pub, sub, dir.str()), dir.str(), "window");
    ASSERT_TRUE(other.save.ok);
    // dir's own topics file is untouched, so nothing is recorded and dir keeps its single start
    // entry.
    EXPECT_FALSE(other.history.recorded); // the folder's own file did not change
    EXPECT_EQ(Read_History(dir.str()).entries.size(), 1u);
}

class Deployment_Test : public ::testing::Test {
protected:
    // The configuration folder gets the three project files and bin/bank1.bin to bank3.bin, each
    // holding its own name, so each bank's hash is known in advance; the program folder holds the
    // job file and the firmware.
    void SetUp() override {
        Write_Text(dir / "ParGen.xml", "<Par_Gen/>");
        Write_Text(dir / "OPC_UA_Server.xml", "<OPC_UA_Server/>");
        Write_Text(dir / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic/>");
        std::filesystem::create_directories(dir / "bin");
        for (int i = 1; i <= 3; ++i)
            Write_Text(dir / "bin" / ("bank" + std::to_string(i) + ".bin"), "bank" + std::to_string(i));
        Write_Text(program / "Ethernet_Update.xml", "<job/>");
        Write_Text(program / "SimR117.sim", "firmware");
    }
    // Every record made here uses option index 2 without read-back, and the time and user of
    // Stamp(minute).
    Deployment_Input Input(const std::string& address, int minute) {
        Deployment_Input input;
        input.address = address;
        input.option_index = 2;
        input.read_back = false;
        input.job_file = (program / "Ethernet_Update.xml").string();
        input.firmware_file = (program / "SimR117.sim").string();
        input.time = Stamp(minute).time;
        input.who = Stamp(minute).who;
        return input;
    }
    Temp_Dir dir;
    Temp_Dir program;
};

TEST_F(Deployment_Test, RecordHoldsFilesAndFingerprints) {
    const Deployment_Write_Result written = Write_Deployment_Record(dir.str(), Input("192.168.2.205", 0));
    ASSERT_TRUE(written.ok) << written.error;
    const Deployment_Record record = Read_Deployment_Record(written.folder);
    EXPECT_TRUE(record.problems.empty());
    EXPECT_EQ(record.address, "192.168.2.205");
    EXPECT_EQ(record.user, "anna");
    EXPECT_EQ(record.option_index, 2);
    EXPECT_FALSE(record.read_back);
    // Banks are counted from 0 in bank_sha256, so index 1 is bank2.bin.
    EXPECT_EQ(record.bank_sha256[1], Sha256_Hex("bank2"));
    EXPECT_EQ(record.firmware_sha256, Sha256_Hex("firmware"));
    EXPECT_EQ(Read_Text(std::filesystem::path(written.folder) / "Ethernet_Update.xml"), "<job/>");
    // The record's folder name ends in "-" and the address after its first 16 characters; those
    // first characters are not checked here.
    EXPECT_EQ(std::filesystem::path(written.folder).filename().string().substr(16), "-192.168.2.205");
}

TEST_F(Deployment_Test, RecordSaysWhenTheFirmwareFileWasNotThere) {
    std::filesystem::remove(program / "SimR117.sim");
    // The record is still written without the firmware file; it only notes that the file was
    // missing.
    const Deployment_Write_Result written = Write_Deployment_Record(dir.str(), Input("127.0.0.41", 0));
    ASSERT_TRUE(written.ok) << written.error;
    const Deployment_Record record = Read_Deployment_Record(written.folder);
    EXPECT_TRUE(record.firmware_missing);
    EXPECT_NE(
        Read_Text(std::filesystem::path(written.folder) / "record.json").find("\"firmware_missing\":true"),
        std::string::npos);
    // With the file there the record says so too.
    Write_Text(program / "SimR117.sim", "firmware");
    // Minute 1 keeps this record in a folder of its own.
    const Deployment_Write_Result whole = Write_Deployment_Record(dir.str(), Input("127.0.0.41", 1));
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_FALSE(Read_Deployment_Record(whole.folder).firmware_missing);
}

TEST_F(Deployment_Test, MissingFirmwareFileOnlyForOptionsThatSendFirmware) {
    Shared_State state;
    // Missing_Firmware_File looks for the firmware in this folder, which is why a missing file is
    // reported with the path built from the program folder.
    state.Master_Dir = program.str();
    const std::string firmware = (program / "SimR117.sim").string();
    struct Case {
        int option;
        bool file_there;
        std::string missing;
    };
    const Case cases[] = {
        {Firmware_And_Configuration, true, ""},
        {Firmware_And_Configuration, false, firmware},
        {Firmware_Only, true, ""},
        {Firmware_Only, false, firmware},
        {Configuration_Only, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + (c.file_there ? " there" : " missing"));
        // The file is removed and written again for each case, so no case depends on the one
        // before it.
        std::filesystem::remove(program / "SimR117.sim");
        if (c.file_there) Write_Text(program / "SimR117.sim", "firmware");
        EXPECT_EQ(Missing_Firmware_File(state, c.option), c.missing);
    }
}

TEST_F(Deployment_Test, LastRecordPerAddress) {
    ASSERT_TRUE(Write_Deployment_Record(dir.str(), Input("127.0.0.41", 0)).ok);
    ASSERT_TRUE(Write_Deployment_Record(dir.str(), Input("10.0.0.2", 1)).ok);
    ASSERT_TRUE(Write_Deployment_Record(dir.str(), Input("127.0.0.41", 2)).ok);
    // Two records with the same address and time must not overwrite each other: four folders are
    // read back.
    ASSERT_TRUE(Write_Deployment_Record(dir.str(), Input("127.0.0.41", 2)).ok); // same second: own folder
    EXPECT_EQ(Read_Deployments(dir.str()).size(), 4u);
    const auto last = Last_Deployment(dir.str(), "127.0.0.41");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->time, Utc_Time_Text(Stamp(2).time));
    // An address with no record gives an empty result.
    EXPECT_FALSE(Last_Deployment(dir.str(), "10.0.0.3"));
    // Without an address, the latest record of all is returned.
    EXPECT_EQ(Last_Deployment(dir.str())->address, "127.0.0.41");
}

TEST_F(Deployment_Test, MissingOrReplacedBankIsNamed) {
    const Deployment_Write_Result written = Write_Deployment_Record(dir.str(), Input("127.0.0.41", 0));
    ASSERT_TRUE(written.ok);
    const std::filesystem::path folder = written.folder;
    // Removes one bank and replaces another, so the record's check finds two problems.
    std::filesystem::remove(folder / "bank3.bin");
    Write_Text(folder / "bank1.bin", "other");
    const Deployment_Record record = Read_Deployment_Record(folder.string());
    // The problems come in bank order, first the replaced bank1.bin and then the missing
    // bank3.bin, each named by its full path.
    ASSERT_EQ(record.problems.size(), 2u);
    EXPECT_EQ(record.problems[0],
              (folder / "bank1.bin").string() + ": not the bank that was sent (SHA-256 differs)");
    EXPECT_EQ(record.problems[1], (folder / "bank3.bin").string() + ": missing");
}

TEST_F(Deployment_Test, AFolderThatCannotBeMadeIsReported) {
    // A file stands where the deployments folder must be made, so the record cannot be written.
    Write_Text(dir / Deployments_Folder, "a file where the folder should be");
    const Deployment_Write_Result written = Write_Deployment_Record(dir.str(), Input("127.0.0.41", 0));
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.error.find(Deployments_Folder), std::string::npos) << written.error;
    // The failed attempt leaves no record to be read.
    EXPECT_TRUE(Read_Deployments(dir.str()).empty());
}

} // namespace
} // namespace cfr
