// A history tells the truth about itself: damage found by a save is recorded and stays reported
// by --verify however many saves follow; a lost line break, a cut line, files edited together
// with their recorded copies, a lost .history, the first save of a folder, the head a deployment
// record names, and signed entries.

#include "core/app/identity.h"
#include "core/history/history.h"
#include "core/history/history_sign.h"
#include "core/update/deployments.h"
#include "core/update/program_start.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace cfr {
namespace {

namespace fs = std::filesystem;
using test::Read_Text;
using test::Temp_Dir;
using test::Write_Text;

// Stamps entries with the user (anna by default) on desk1, at a fixed base time plus minute, so
// stamps with larger minutes are later.
History_Stamp Stamp(int minute, const std::string& user = "anna") {
    History_Stamp stamp;
    stamp.who = {user, "desk1"};
    stamp.time = std::chrono::system_clock::time_point(std::chrono::minutes(29000000 + minute));
    return stamp;
}

std::string Par_Gen(const std::string& client_id) {
    return "<Par_Gen><MQTT_Client_ID>" + client_id + "</MQTT_Client_ID></Par_Gen>";
}

// Splits on '\n' without keeping the breaks. A final line without a break is kept, and a trailing
// break adds no empty line, so "x\ny\n" and "x\ny" both give {"x", "y"}.
std::vector<std::string> File_Lines(const fs::path& path) {
    std::vector<std::string> lines;
    const std::string text = Read_Text(path);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Puts a break after every line, undoing File_Lines for text that ends in one; every history
// rewritten through it therefore ends with a line break.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class History_Damage_Test : public ::testing::Test {
protected:
    // Four entries: start, a save, an outside change, a save (ParGen.xml a, b, c, d).
    void Make_History(const History_Stamp& base = Stamp(0)) {
        History_Stamp stamp = base;
        Write_Text(dir / "ParGen.xml", Par_Gen("a"));
        ASSERT_TRUE(Note_Outside_Changes(dir.str(), "open", stamp).recorded);
        Write_Text(dir / "ParGen.xml", Par_Gen("b"));
        ASSERT_TRUE(Record_Save(dir.str(), "Parameters window", {0}, stamp).recorded);
        Write_Text(dir / "ParGen.xml", Par_Gen("c"));
        ASSERT_TRUE(Note_Outside_Changes(dir.str(), "check", stamp).recorded);
        Write_Text(dir / "ParGen.xml", Par_Gen("d"));
        ASSERT_TRUE(Record_Save(dir.str(), "Parameters window", {0}, stamp).recorded);
    }
    fs::path History() const { return dir / History_File_Name; }
    // Each test starts with an empty temporary project folder; tests that loop clear and remake it
    // for each case.
    Temp_Dir dir;
};

// Every kind of damage is named the same way before the next save and after any number of later
// saves, the check that only notices outside changes included.
TEST_F(History_Damage_Test, DamageStaysReportedAfterLaterSaves) {
    // Each case damages the history, or a recorded copy, after Make_History. It gives the 1-based
    // line and the exact reason Verify_History must report.
    struct Case {
        const char* what;
        std::function<void(const fs::path&, const std::vector<std::string>&)> damage;
        int line;
        std::string reason;
    };
    // lines_as returns a damage step that writes the history back with the original lines in the
    // given order, passing each through edit when one is given. Leaving an index out removes that
    // line.
    const auto lines_as = [](std::vector<std::size_t> order,
                             std::function<std::string(std::size_t, std::string)> edit = nullptr) {
        return [order, edit](const fs::path& folder, const std::vector<std::string>& lines) {
            std::vector<std::string> out;
            for (std::size_t i : order) out.push_back(edit ? edit(i, lines[i]) : lines[i]);
            Write_Text(folder / History_File_Name, Joined(out));
        };
    };
    // alter changes the source text in one chosen line only. The 19 characters replaced are
    // "Parameters window" with its quotes, so only the line's content changes, not its layout.
    const auto alter = [](std::size_t which) {
        return [which](std::size_t i, std::string line) {
            if (i == which) line.replace(line.find("\"Parameters window\""), 19, "\"Parameters wind0w\"");
            return line;
        };
    };
    const Case cases[] = {
        {"an entry altered", lines_as({0, 1, 2, 3}, alter(1)), 2, "altered"},
        {"an entry removed", lines_as({0, 1, 3}), 3, "entries before it were removed"},
        {"entries swapped", lines_as({0, 2, 1, 3}), 2, "out of order"},
        {"the last entry removed", lines_as({0, 1, 2}), 4, "entries after the last line were removed"},
        {"the last entry altered", lines_as({0, 1, 2, 3}, alter(3)), 4, "altered"},
        {"the last entry cut short",
         [](const fs::path& folder, const std::vector<std::string>& lines) {
             Write_Text(folder / History_File_Name,
                        lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3].substr(0, 50));
         },
         4, "cut short"},
        {"a recorded copy edited",
         [](const fs::path& folder, const std::vector<std::string>&) {
             Write_Text(folder / ".history" / "ParGen.xml", Par_Gen("x"));
         },
         4, "the recorded copy of ParGen.xml does not match this entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is removed and remade so each case starts from a history with no earlier
        // damage.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        Make_History();
        c.damage(dir.path(), File_Lines(History()));
        const auto expect_named = [&](const char* after) {
            SCOPED_TRACE(after);
            const History_Verify verify = Verify_History(dir.str());
            EXPECT_FALSE(verify.ok);
            EXPECT_EQ(verify.first_bad_line, c.line);
            EXPECT_EQ(verify.reason, c.reason);
        };
        expect_named("before any save");
        // The check notices nothing changed, yet the damage is recorded and said.
        const History_Result check = Note_Outside_Changes(dir.str(), "check (command line)", Stamp(5), false);
        EXPECT_TRUE(check.ok) << check.error;
        EXPECT_TRUE(check.recorded);
        EXPECT_NE(check.warning.find("line " + std::to_string(c.line) + ": " + c.reason), std::string::npos)
            << check.warning;
        const History_Entry last = Read_History(dir.str()).entries.back();
        ASSERT_FALSE(last.damage.empty()); // entries swapped break three links: each is named
        EXPECT_EQ(last.damage[0].line, c.line);
        EXPECT_EQ(last.damage[0].reason, c.reason);
        expect_named("after the check");
        // Three later saves, at minutes 6 to 8, each record a new value. None warns or carries
        // damage in its own entry, because the damage is already recorded, and verify must still
        // report the same first bad line.
        for (int n = 0; n < 3; ++n) {
            Write_Text(dir / "ParGen.xml", Par_Gen("later" + std::to_string(n)));
            const History_Result saved = Record_Save(dir.str(), "Parameters window", {0}, Stamp(6 + n));
            EXPECT_TRUE(saved.recorded);
            EXPECT_TRUE(saved.warning.empty()) << saved.warning; // recorded once, not at every save
            EXPECT_TRUE(Read_History(dir.str()).entries.back().damage.empty());
            expect_named("after later saves");
        }
        const History_Verify verify = Verify_History(dir.str());
        ASSERT_FALSE(verify.damages.empty());
        // noted_at points at the line of the entry that recorded the damage, here the check's
        // entry. Damage that no entry has recorded shows 0, as in the next test.
        EXPECT_GT(verify.damages.front().noted_at, 0); // listed as recorded by the check's entry
    }
}

// New damage after recorded damage is named as well, the recorded one still first.
TEST_F(History_Damage_Test, NewDamageIsNamedBesideRecordedDamage) {
    Make_History();
    std::vector<std::string> lines = File_Lines(History());
    lines[1].replace(lines[1].find("\"Parameters window\""), 19, "\"Parameters wind0w\"");
    Write_Text(History(), Joined(lines));
    Write_Text(dir / "ParGen.xml", Par_Gen("e"));
    ASSERT_TRUE(Record_Save(dir.str(), "Parameters window", {0}, Stamp(5)).recorded);
    lines = File_Lines(History());
    lines.erase(lines.begin() + 3); // the fourth entry goes
    Write_Text(History(), Joined(lines));
    const History_Verify verify = Verify_History(dir.str());
    ASSERT_GE(verify.damages.size(), 2u);
    EXPECT_EQ(verify.damages[0].line, 2);
    EXPECT_EQ(verify.damages[0].noted_at, 4); // the recording entry moved up a line
    EXPECT_EQ(verify.damages[1].line, 4);
    EXPECT_EQ(verify.damages[1].reason, "entries before it were removed");
    EXPECT_EQ(verify.damages[1].noted_at, 0);
    Write_Text(dir / "ParGen.xml", Par_Gen("f"));
    const History_Result saved = Record_Save(dir.str(), "Parameters window", {0}, Stamp(6));
    EXPECT_NE(saved.warning.find("line 4: entries before it were removed"), std::string::npos)
        << saved.warning;
    EXPECT_EQ(saved.warning.find("line 2"), std::string::npos) << saved.warning; // recorded already
}

// A last line that lost its line break gets one; the next entry is a line of its own.
TEST_F(History_Damage_Test, ALostLineBreakIsPutBack) {
    Make_History();
    std::string text = Read_Text(History());
    // Only the final line break is dropped, and the history still verifies. The save must put the
    // break back so its entry lands on a fifth line with seq 5.
    text.pop_back();
    Write_Text(History(), text);
    EXPECT_TRUE(Verify_History(dir.str()).ok);
    Write_Text(dir / "ParGen.xml", Par_Gen("e"));
    const History_Result saved = Record_Save(dir.str(), "Parameters window", {0}, Stamp(5));
    EXPECT_TRUE(saved.recorded);
    EXPECT_TRUE(saved.warning.empty()) << saved.warning;
    const History_Read history = Read_History(dir.str());
    EXPECT_TRUE(history.problems.empty());
    ASSERT_EQ(history.entries.size(), 5u);
    EXPECT_EQ(history.entries[4].seq, 5);
    EXPECT_EQ(history.entries[4].changes.at(0).fields.at(0).new_value, "e");
    EXPECT_TRUE(Verify_History(dir.str()).ok);
}

// A line cut short in the middle of the file and at its end is named so; the entry after a cut
// last line starts a line of its own.
TEST_F(History_Damage_Test, ACutLineIsNamedCutShort) {
    Make_History();
    const std::vector<std::string> lines = File_Lines(History());
    for (std::size_t cut : {std::size_t{1}, lines[3].size() / 2, lines[3].size() - 1}) {
        SCOPED_TRACE(cut);
        const History_Verify verify = Verify_History_Text(lines[0] + "\n" + lines[1] + "\n" + lines[2] +
                                                          "\n" + lines[3].substr(0, cut));
        EXPECT_EQ(verify.first_bad_line, 4);
        EXPECT_EQ(verify.reason, "cut short");
    }
    Write_Text(History(), lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3].substr(0, 30));
    Write_Text(dir / "ParGen.xml", Par_Gen("e"));
    ASSERT_TRUE(Record_Save(dir.str(), "Parameters window", {0}, Stamp(5)).recorded);
    const std::vector<std::string> after = File_Lines(History());
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[3], lines[3].substr(0, 30));
    const History_Read history = Read_History(dir.str());
    ASSERT_EQ(history.entries.size(), 4u);
    EXPECT_EQ(history.entries.back().seq, 5);
    EXPECT_EQ(history.entries.back().changes.at(0).fields.at(0).new_value, "e");
}

// A project file edited together with its recorded copy: the copy that matches the last entry
// (kept by a deployment record) is the old side of an outside change; when none matches, the
// mismatch is named as damage.
TEST_F(History_Damage_Test, AnEditToAFileAndItsCopyIsFound) {
    // Both runs edit the folder the same way. They differ only in whether a deployment record
    // exists, made at minute 4, after the last entry.
    for (const bool deployed : {true, false}) {
        SCOPED_TRACE(deployed);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        Make_History();
        if (deployed) {
            Temp_Dir program;
            Write_Text(program / "job.xml", "<job/>");
            Deployment_Input input;
            input.address = "127.0.0.41";
            input.job_file = (program / "job.xml").string();
            input.time = Stamp(4).time;
            ASSERT_TRUE(Write_Deployment_Record(dir.str(), input).ok);
        }
        // Writing z to both the project file and its copy under .history makes them equal to each
        // other but not to the fourth entry, which recorded d.
        Write_Text(dir / "ParGen.xml", Par_Gen("z"));
        Write_Text(dir / ".history" / "ParGen.xml", Par_Gen("z"));
        EXPECT_EQ(Verify_History(dir.str()).reason,
                  "the recorded copy of ParGen.xml does not match this entry");
        const History_Result noted = Note_Outside_Changes(dir.str(), "check (command line)", Stamp(5), false);
        EXPECT_TRUE(noted.recorded);
        EXPECT_NE(noted.warning.find("the recorded copy of ParGen.xml does not match this entry"),
                  std::string::npos)
            << noted.warning;
        const History_Entry last = Read_History(dir.str()).entries.back();
        EXPECT_EQ(last.kind, "outside");
        ASSERT_EQ(last.damage.size(), 1u);
        if (deployed) {
            ASSERT_EQ(last.changes.size(), 1u);
            EXPECT_EQ(last.changes[0].fields.at(0).old_value, "d");
            EXPECT_EQ(last.changes[0].fields.at(0).new_value, "z");
        } else {
            EXPECT_TRUE(last.changes.empty());
        }
        const History_Verify verify = Verify_History(dir.str());
        EXPECT_FALSE(verify.ok);
        EXPECT_EQ(verify.first_bad_line, 4);
    }
}

// The save that starts a history records its own change against the files it replaced.
TEST_F(History_Damage_Test, TheFirstSaveRecordsItsOwnChange) {
    struct Case {
        const char* what;
        std::optional<std::string> before;
        Change_Kind kind;
    };
    // A replaced file must give a Changed change and a file that did not exist an Added change,
    // both read from the files captured before the save.
    for (const Case& c : {Case{"file replaced", Par_Gen("a"), Change_Kind::Changed},
                          Case{"new file", std::nullopt, Change_Kind::Added}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        if (c.before) Write_Text(dir / "ParGen.xml", *c.before);
        // Files_Before_Save must run before ParGen.xml is written. Its result is passed to
        // Record_Save so the very first entry has an old side.
        const History_Files before = Files_Before_Save(dir.str());
        Write_Text(dir / "ParGen.xml", Par_Gen("b"));
        const History_Result saved = Record_Save(dir.str(), "import", {0}, Stamp(1), &before);
        EXPECT_TRUE(saved.recorded);
        const History_Read history = Read_History(dir.str());
        ASSERT_EQ(history.entries.size(), 1u);
        EXPECT_EQ(history.entries[0].kind, "save");
        ASSERT_FALSE(history.entries[0].changes.empty());
        EXPECT_EQ(history.entries[0].changes[0].kind, c.kind);
        EXPECT_TRUE(Verify_History(dir.str()).ok);
    }
}

// Without .history, the next save compares with the file as it was before it when that is what
// the last entry recorded, else it records the files and says what came before is unknown.
TEST_F(History_Damage_Test, ALostHistoryFolderLosesNoKnownChange) {
    for (const bool before_known : {true, false}) {
        SCOPED_TRACE(before_known);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        Make_History();
        // With .history gone, passing the files captured before the save lets the entry record d
        // as the old value. Passing nullptr lists ParGen.xml as unknown, with no changes and a
        // warning. In both runs the copy under .history is rebuilt holding e.
        fs::remove_all(dir / ".history");
        const History_Files before = Files_Before_Save(dir.str());
        Write_Text(dir / "ParGen.xml", Par_Gen("e"));
        const History_Result saved =
            Record_Save(dir.str(), "Parameters window", {0}, Stamp(5), before_known ? &before : nullptr);
        EXPECT_TRUE(saved.recorded);
        const History_Entry last = Read_History(dir.str()).entries.back();
        if (before_known) {
            EXPECT_TRUE(saved.warning.empty()) << saved.warning;
            ASSERT_EQ(last.changes.size(), 1u);
            EXPECT_EQ(last.changes[0].fields.at(0).old_value, "d");
            EXPECT_TRUE(last.unknown.empty());
        } else {
            EXPECT_NE(saved.warning.find("ParGen.xml before this entry are unknown"), std::string::npos)
                << saved.warning;
            EXPECT_TRUE(last.changes.empty());
            EXPECT_EQ(last.unknown, std::vector<std::string>{"ParGen.xml"});
        }
        EXPECT_EQ(Read_Text(dir / ".history" / "ParGen.xml"), Par_Gen("e"));
        EXPECT_TRUE(Verify_History(dir.str()).ok);
    }
}

// Each deployment record keeps the history's head; --verify finds every record's head in the chain.
TEST_F(History_Damage_Test, DeploymentRecordsNameAHeadOfTheChain) {
    Make_History();
    Temp_Dir program;
    Write_Text(program / "job.xml", "<job/>");
    // record writes a deployment of job.xml for one gateway, naming the given history head, then
    // reads the record back from the folder it was written to.
    const auto record = [&](long long seq, const std::string& sha, int minute) {
        Deployment_Input input;
        input.address = "127.0.0.41";
        input.job_file = (program / "job.xml").string();
        input.time = Stamp(minute).time;
        input.history_seq = seq;
        input.history_sha = sha;
        const Deployment_Write_Result written = Write_Deployment_Record(dir.str(), input);
        EXPECT_TRUE(written.ok);
        return Read_Deployment_Record(written.folder);
    };
    const History_Head head = Current_History_Head(dir.str());
    EXPECT_EQ(head.seq, 4);
    // The head is the last entry's seq together with the SHA-256 hex digest of that line's text as
    // stored.
    EXPECT_EQ(head.sha, Sha256_Hex(File_Lines(History()).back()));
    const Deployment_Record kept = record(head.seq, head.sha, 10);
    EXPECT_EQ(kept.history_seq, 4);
    EXPECT_EQ(kept.history_sha, head.sha);
    // seq 0 with an empty sha is the record of a folder that had no history, and verify finds
    // nothing to check for it.
    record(0, "", 11); // sent before the folder had a history: nothing to find
    EXPECT_TRUE(Verify_History(dir.str()).ok);

    // A record pairing seq 3 with the head's digest matches no entry, so verify fails with one
    // damage naming that record. Its folder is then removed so it does not count in what follows.
    const Deployment_Record stranger = record(3, head.sha, 12);
    History_Verify verify = Verify_History(dir.str());
    EXPECT_FALSE(verify.ok);
    ASSERT_EQ(verify.damages.size(), 1u);
    EXPECT_NE(verify.damages[0].reason.find("deployment record " + stranger.name), std::string::npos)
        << verify.damages[0].reason;
    fs::remove_all(stranger.folder);
    // The head a record names goes missing when its entry is altered.
    std::vector<std::string> lines = File_Lines(History());
    lines[3].replace(lines[3].find("\"Parameters window\""), 19, "\"Parameters wind0w\"");
    Write_Text(History(), Joined(lines));
    verify = Verify_History(dir.str());
    ASSERT_GE(verify.damages.size(), 2u);
    EXPECT_EQ(verify.damages.back().line, 0);
    EXPECT_NE(verify.damages.back().reason.find("deployment record " + kept.name), std::string::npos);
}

// The command line's check warns about damage it records; --verify keeps failing and names it.
TEST_F(History_Damage_Test, TheCommandLineWarnsAndVerifyKeepsFailing) {
    Make_History();
    std::vector<std::string> lines = File_Lines(History());
    lines.pop_back();
    Write_Text(History(), Joined(lines));
    const test::Run_Result checked = test::Run_Cli({"check", dir.str()});
    EXPECT_NE(
        checked.err.find("warning: the history is damaged (history.jsonl line 4: entries after the last "
                         "line were removed)"),
        std::string::npos)
        << checked.err;
    for (int n = 0; n < 2; ++n) {
        const test::Run_Result verified = test::Run_Cli({"history", dir.str(), "--verify"});
        EXPECT_EQ(verified.exit_code, 1);
        EXPECT_TRUE(verified.out.starts_with(History().string() +
                                             " line 4: entries after the last line were removed "
                                             "(recorded by the entry at line 4)"))
            << verified.out;
        const test::Run_Result json = test::Run_Cli({"history", dir.str(), "--verify", "--json"});
        EXPECT_NE(json.out.find("\"first_bad_line\":4"), std::string::npos) << json.out;
        EXPECT_NE(json.out.find("\"recorded_at\":4"), std::string::npos) << json.out;
        test::Run_Cli({"check", dir.str()});
    }
    // The entries themselves show the damage they recorded.
    const test::Run_Result shown = test::Run_Cli({"history", dir.str()});
    EXPECT_NE(
        shown.out.find("! damage found: history.jsonl line 4: entries after the last line were removed"),
        std::string::npos)
        << shown.out;
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char* says;
    };
    // --allowed-signers is only accepted with --verify and needs a path; a path that cannot be
    // read also exits 2.
    const Case cases[] = {
        {{"history", dir.str(), "--allowed-signers", "x"}, 2, "Usage"},
        {{"history", dir.str(), "--verify", "--allowed-signers"}, 2, "Usage"},
        {{"history", dir.str(), "--verify", "--allowed-signers", (dir / "absent").string()},
         2,
         "cannot be read"},
    };
    for (const Case& c : cases) {
        const test::Run_Result run = test::Run_Cli(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

// ---- signed entries ----

std::string Ssh_Keygen() {
    // Returns empty when ssh-keygen is not on the program search path, which makes SetUp skip the
    // signing tests.
    return Find_On_Path("ssh-keygen", Program_Search_Path());
}

class History_Sign_Test : public History_Damage_Test {
protected:
    // Makes an ed25519 key pair each for anna and mallory in keys. It then writes an
    // allowed-signers file listing only anna's public key, for principals anna and root.
    void SetUp() override {
        if (Ssh_Keygen().empty()) GTEST_SKIP() << "ssh-keygen is not installed";
        for (const char* name : {"anna", "mallory"}) {
            const test::Run_Result made = test::Run_Program(
                Ssh_Keygen(), {"-q", "-t", "ed25519", "-N", "", "-C", name, "-f", (keys / name).string()});
            ASSERT_EQ(made.exit_code, 0) << made.err;
        }
        const std::string anna_public = Read_Text(keys / "anna.pub");
        // A .pub line ends with its comment after the last space; cutting there leaves the key
        // type and the key.
        const std::string key = anna_public.substr(0, anna_public.rfind(' '));
        Write_Text(keys / "allowed", "# who may sign\nanna,root " + key + "\n");
        allowed = Read_Allowed_Signers_Text(Read_Text(keys / "allowed"));
        ASSERT_TRUE(allowed.problems.empty());
    }
    // Returns the same stamp as Stamp, plus the private key file its entries are signed with;
    // mallory's key yields signatures that are not allowed for anna.
    History_Stamp Signed(int minute, const char* key = "anna") {
        History_Stamp stamp = Stamp(minute);
        stamp.signing_key = (keys / key).string();
        return stamp;
    }
    Temp_Dir keys;
    Allowed_Signers allowed;
};

TEST_F(History_Sign_Test, SignedUnsignedAndForgedEntries) {
    Make_History(Signed(0));
    for (const History_Entry& entry : Read_History(dir.str()).entries) EXPECT_TRUE(entry.has_signature);
    // All four entries verify against the allowed signers and are counted as signed.
    History_Verify verify = Verify_History(dir.str(), &allowed);
    EXPECT_TRUE(verify.ok) << verify.reason;
    EXPECT_EQ(verify.signed_entries, 4);
    // Without signers the chain is checked alone.
    EXPECT_TRUE(Verify_History(dir.str()).ok);

    struct Case {
        const char* what;
        History_Stamp stamp;
        std::string reason;
    };
    const Case cases[] = {
        {"unsigned", Stamp(5), "not signed, after a signed entry"},
        {"another key", Signed(6, "mallory"), "signature: signed with a key that is not allowed for anna"},
        {"a user the key is not allowed for",
         [&] {
             History_Stamp stamp = Signed(7);
             stamp.who.user = "bob";
             return stamp;
         }(),
         "signature: signed with a key that is not allowed for bob"},
    };
    int line = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write_Text(dir / "ParGen.xml", Par_Gen(c.what));
        ASSERT_TRUE(Record_Save(dir.str(), "Parameters window", {0}, c.stamp).recorded);
        ++line;
        verify = Verify_History(dir.str(), &allowed);
        EXPECT_FALSE(verify.ok);
        ASSERT_FALSE(verify.damages.empty());
        EXPECT_EQ(verify.damages.back().line, line);
        EXPECT_EQ(verify.damages.back().reason, c.reason);
    }
    EXPECT_EQ(verify.damages.size(), 3u); // each entry named once

    // A signed line whose text changed (the chain rebuilt around it) no longer verifies.
    const std::vector<std::string> lines = File_Lines(History());
    // "open" becomes "0pen" in the first line, which keeps its signature. Checked alone as
    // one-line text, the chain has nothing to break, so the only damage is the failed signature.
    std::string forged = lines[0];
    forged.replace(forged.find("\"open\""), 6, "\"0pen\"");
    verify = Verify_History_Text(forged + "\n", {}, &allowed);
    ASSERT_EQ(verify.damages.size(), 1u);
    EXPECT_EQ(verify.damages[0].reason, "signature: the signature does not verify");
    // A signature that is not one is named, never trusted.
    std::string signed_part;
    std::string_view sig;
    // Split_Signature separates the signed text from the signature. A four-character string, a
    // string of punctuation and the real signature with its last eight characters replaced must
    // each give a non-empty reason; the unchanged signature must give an empty one.
    ASSERT_TRUE(Split_Signature(lines[0], signed_part, sig));
    for (const std::string& bad :
         {std::string("AAAA"), std::string("!!"), std::string(sig.substr(0, sig.size() - 8)) + "AAAAAAAA"})
        EXPECT_FALSE(Check_Line_Signature(signed_part, bad, "anna", allowed).empty()) << bad;
    EXPECT_EQ(Check_Line_Signature(signed_part, sig, "anna", allowed), "");
}

// A key that cannot sign, or no ssh-keygen at all: the save happens, unsigned, and says why.
TEST_F(History_Sign_Test, AKeyThatCannotSignLeavesTheEntryUnsignedAndSaysSo) {
    Write_Text(keys / "garbage", "not a key\n");
    struct Case {
        const char* what;
        std::string key;
        const char* path;
        const char* says;
    };
    // PATH is saved before the loop and restored right after each call. Only the no-ssh-keygen
    // case runs with a PATH naming a missing folder, and later cases and tests still find
    // ssh-keygen.
    const std::string no_path = "/nonexistent-cfr117";
    const char* old_path = std::getenv("PATH");
    const std::string kept_path = old_path ? old_path : "";
    for (const Case& c :
         {Case{"missing key", (keys / "absent").string(), nullptr, "does not exist"},
          Case{"not a key", (keys / "garbage").string(), nullptr, "could not sign"},
          Case{"no ssh-keygen", (keys / "anna").string(), no_path.c_str(), "ssh-keygen was not found"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        Write_Text(dir / "ParGen.xml", Par_Gen("a"));
        History_Stamp stamp = Stamp(1);
        stamp.signing_key = c.key;
        if (c.path) ::setenv("PATH", c.path, 1);
        const History_Result noted = Note_Outside_Changes(dir.str(), "open", stamp);
        ::setenv("PATH", kept_path.c_str(), 1);
        EXPECT_TRUE(noted.ok);
        EXPECT_TRUE(noted.recorded);
        EXPECT_NE(noted.warning.find(c.says), std::string::npos) << noted.warning;
        EXPECT_FALSE(Read_History(dir.str()).entries.at(0).has_signature);
    }
}

// Of the seven lines, the comment and the blank line are skipped and three entries parse:
// principals split at commas, a quoted namespaces option split the same way, and a cert-authority
// flag. The two incomplete lines become problems named by their line numbers in the text, 6 and 7.
TEST(History_Allowed_Signers, LinesAreReadAsOpenSshReadsThem) {
    const Allowed_Signers allowed = Read_Allowed_Signers_Text(
        "# comment\n"
        "\n"
        "anna@plant,*@lab ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOv0 anna's laptop\n"
        "bob namespaces=\"git,cfr117-history\" ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOv0\n"
        "ca cert-authority ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOv0\n"
        "broken ssh-ed25519\n"
        "also-broken AAAA\n");
    ASSERT_EQ(allowed.signers.size(), 3u);
    EXPECT_EQ(allowed.signers[0].principals, (std::vector<std::string>{"anna@plant", "*@lab"}));
    EXPECT_EQ(allowed.signers[1].namespaces, (std::vector<std::string>{"git", "cfr117-history"}));
    EXPECT_TRUE(allowed.signers[2].cert_authority);
    ASSERT_EQ(allowed.problems.size(), 2u);
    EXPECT_EQ(allowed.problems[0].substr(0, 7), "line 6:");
    EXPECT_EQ(allowed.problems[1].substr(0, 7), "line 7:");
}

} // namespace
} // namespace cfr
