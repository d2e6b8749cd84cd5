// Configurations in git: the merge of a project file by meaning, two histories merged into one
// chain that verifies, the real `git merge` calling `cfr117-cli merge`, git-setup and show.

#include "core/app/file_util.h"
#include "core/app/identity.h"
#include "core/diff/config_diff.h"
#include "core/diff/config_merge.h"
#include "core/history/history.h"
#include "core/history/history_merge.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace cfr {
namespace {

namespace fs = std::filesystem;
using test::Read_Text;
using test::Run_Cli;
using test::Temp_Dir;
using test::Write_Text;

// A variable as its file row: name and position (the rest fixed).
struct Var {
    // Written into each row's Name attribute, which is the fifth attribute of the row, so
    // Read_Variables reads it back from values[4].
    std::string name;
    // Written into the Position attribute, the third of the row, and read back from values[2]; the
    // other attributes of a row never vary.
    int position;
};

// Builds a whole OPC_UA_Server document with the rows in the order given. Every row gets Enable Y,
// Type Int32, Length 4, Read Only and an empty Mnemonic, so two documents differ only in names,
// positions and row order, which is all the tests compare.
std::string Variables(const std::vector<Var>& vars) {
    std::string rows;
    // Rows are joined with no newline or space between them, so the whole document is one line of
    // text.
    for (const Var& v : vars)
        rows += "<row Enable=\"Y\" Type=\"Int32\" Position=\"" + std::to_string(v.position) +
                "\" Length=\"4\" Name=\"" + v.name + "\" ReadWrite=\"Read Only\" Mnemonic=\"\"/>";
    // An empty list still gives a well-formed document with an empty variables element.
    return "<OPC_UA_Server><OPC_UA_Server_Variables>" + rows + "</OPC_UA_Server_Variables></OPC_UA_Server>";
}

// The shared base of most cases: V0 to V7 at positions 0, 4, … 28, four bytes apart to match the
// fixed Length of 4.
std::vector<Var> Eight() {
    std::vector<Var> vars;
    // For example, i = 3 gives {"V3", 12}.
    for (int i = 0; i < 8; ++i) vars.push_back({"V" + std::to_string(i), 4 * i});
    return vars;
}

// Publish rules: topic and template.
std::string Rules(const std::vector<std::pair<std::string, std::string>>& rules) {
    // Builds an MQTT_Set_Topic document with one publish row per rule, and with no subscribe rows.
    std::string rows;
    // Positions come from list order, two apart to match Dimension 2: the first rule gets 0, the
    // second 2, the third 4, so a rule's Position changes if rules are reordered.
    int position = 0;
    // Only topic and template vary; every other attribute is fixed, so a merge can only see those
    // two differ.
    for (const auto& [topic, templ] : rules)
        rows += "<row Topic=\"" + topic +
                "\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"" +
                std::to_string(position++ * 2) + "\" IPAddress=\"\" InputTemplate=\"\" Template=\"" + templ +
                "\" OnChange=\"Y\" OnTimer=\"N\" Time=\"\" Mnemonic=\"m\"/>";
    // The subscribe element is always present and empty.
    return "<MQTT_Set_Topic><MQTT_Publish>" + rows + "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>";
}

// A parameter document with just two elements, client ID and server port, each given as plain
// element text.
std::string Par_Gen(const std::string& client, const std::string& port) {
    return "<Par_Gen><MQTT_Client_ID>" + client + "</MQTT_Client_ID><MQTT_Server_Port>" + port +
           "</MQTT_Server_Port></Par_Gen>";
}

// The variables of an OPC UA file as name -> position, in file order.
std::vector<Var> Read_Variables(const std::string& bytes) {
    // The bytes go into the second of three slots, and the other two are null.
    const std::string ours = bytes;
    const Configuration_View view = Read_Configuration_Bytes({nullptr, &ours, nullptr}, "x");
    std::vector<Var> vars;
    // values[4] is the Name attribute and values[2] the Position attribute in the order Variables
    // writes them; std::stoi throws if the position read back is not a number.
    for (const Diff_Row& row : view.variables.rows) vars.push_back({row.values[4], std::stoi(row.values[2])});
    return vars;
}

// Needed for EXPECT_EQ on vectors of Var; vectors compare element by element, so row order counts
// as well as names and positions.
bool operator==(const Var& a, const Var& b) {
    return a.name == b.name && a.position == b.position;
}

// Each case merges ours and theirs against Eight() and expects the rows, in order, that a merge by
// variable name gives.
TEST(Git_Merge, VariablesMergeByName) {
    const std::vector<Var> base = Eight();
    std::vector<Var> a_changed = base;
    // Ours changes V1 from 4 to 100.
    a_changed[1].position = 100;
    std::vector<Var> b_changed = base;
    // Theirs changes V6 from 24 to 200.
    b_changed[6].position = 200;
    std::vector<Var> inserted = base;
    // Top goes first, so V0 to V7 shift to indices 1 to 8.
    inserted.insert(inserted.begin(), {"Top", 300});
    std::vector<Var> appended = base;
    appended.push_back({"End", 400});
    std::vector<Var> removed = base;
    // Index 3 is V3.
    removed.erase(removed.begin() + 3);
    std::vector<Var> moved = base; // V7 first
    // Rotating by one moves the last element to the front: V7, V0, V1, … V6.
    std::rotate(moved.begin(), moved.end() - 1, moved.end());
    std::vector<Var> both_changed = a_changed;
    both_changed[6].position = 200;
    std::vector<Var> inserted_and_b = inserted;
    // With Top at index 0, index 7 is V6, the row theirs changed.
    inserted_and_b[7].position = 200;
    std::vector<Var> moved_and_a = moved;
    // With V7 at index 0, index 2 is V1, the row ours changed.
    moved_and_a[2].position = 100;
    std::vector<Var> top_and_end = inserted;
    top_and_end.push_back({"End", 400});
    std::vector<Var> twice = base;
    twice.push_back({"Dup", 500});
    // The same name appears twice on both sides, so a duplicate name must not make the merge fail
    // when both sides agree.
    twice.push_back({"Dup", 500});
    std::vector<Var> removed_and_b = removed;
    // After V3 is removed the order is V0, V1, V2, V4, V5, V6, so index 5 is V6.
    removed_and_b[5].position = 200;

    const struct {
        const char* what;
        std::vector<Var> ours, theirs, merged;
    } cases[] = {
        {"different variables", a_changed, b_changed, both_changed},
        {"a row inserted at the top, another changed", inserted, b_changed, inserted_and_b},
        {"a row added at each end", inserted, appended, top_and_end},
        {"a row removed, another changed", removed, b_changed, removed_and_b},
        {"the other side moved a row", a_changed, moved, moved_and_a},
        {"the same change on both sides", a_changed, a_changed, a_changed},
        {"the same rows added on both sides, a name twice", twice, twice, twice},
    };
    // SCOPED_TRACE tags every failure below with the case's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The base is always the unchanged eight rows.
        const File_Merge merged = Merge_Project_File(Variables(base), Variables(c.ours), Variables(c.theirs));
        // Shows the first conflict if there is one, and otherwise the error.
        ASSERT_TRUE(merged.ok) << (merged.conflicts.empty() ? merged.error : merged.conflicts[0]);
        // When the merge reports that ours already is the result, the expected rows are read from
        // ours' own text and merged.bytes is not used.
        const std::string bytes = merged.same_as_ours ? Variables(c.ours) : merged.bytes;
        EXPECT_EQ(Read_Variables(bytes), c.merged);
        // The round trip below only applies to bytes the merge wrote, not to ours, which is this
        // test's own text.
        if (merged.same_as_ours) continue;
        // The bytes are what the editor writes of the rows it reads from them.
        Rule_Table table = OPC_UA_Table();
        // Loading the merged bytes into the editor's table and writing them back must give the
        // same bytes exactly, so the merge writes in the editor's own form.
        Shared_State state;
        // A load error would make the comparison below meaningless, so it stops the case.
        ASSERT_TRUE(Load_OPC_UA_Server_Text(table, bytes, "x", state).error.empty());
        EXPECT_EQ(OPC_UA_Server_Document(table), bytes);
    }
}

// A conflict is reported per item; each expected text only has to occur inside the conflict at the
// same index.
TEST(Git_Merge, ConflictsAreNamedItemByItem) {
    const std::vector<Var> base = Eight();
    std::vector<Var> a = base;
    // Ours moves V2 to 100 and V5 to 101.
    a[2].position = 100;
    a[5].position = 101;
    std::vector<Var> b = base;
    // Theirs moves the same two rows elsewhere, to 200 and 201, so two conflicts are expected, V2
    // before V5.
    b[2].position = 200;
    b[5].position = 201;
    std::vector<Var> removed = base;
    // Theirs drops V2, which ours changed; ours also changed V5, which theirs left alone, so that
    // change merges and only one conflict is expected.
    removed.erase(removed.begin() + 2);
    std::vector<Var> added_a = base;
    // Both sides add a row named New, at 500 here and at 600 in theirs, so they disagree on the
    // added row.
    added_a.push_back({"New", 500});
    std::vector<Var> added_b = base;
    added_b.push_back({"New", 600});
    const struct {
        const char* what;
        std::string ours, theirs;
        std::vector<std::string> conflicts; // parts of each conflict, in order
    } cases[] = {
        {"the same variables changed differently",
         Variables(a),
         Variables(b),
         {"variable Name \"V2\": changed on both sides", "variable Name \"V5\": changed on both sides"}},
        {"changed and removed",
         Variables(a),
         Variables(removed),
         {"\"V2\": changed in ours, removed in theirs"}},
        {"added on both differently",
         Variables(added_a),
         Variables(added_b),
         {"\"New\": added on both sides differently"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const File_Merge merged = Merge_Project_File(Variables(base), c.ours, c.theirs);
        EXPECT_FALSE(merged.ok);
        // The count must match exactly, so no extra conflict may be reported.
        ASSERT_EQ(merged.conflicts.size(), c.conflicts.size());
        // Each conflict is matched by substring at the same index, which checks the order too.
        for (std::size_t i = 0; i < c.conflicts.size(); ++i)
            EXPECT_NE(merged.conflicts[i].find(c.conflicts[i]), std::string::npos) << merged.conflicts[i];
    }
    // The client ID goes from a to b in ours and to c in theirs while the port stays the same, so
    // exactly one conflict names both values.
    const File_Merge params =
        Merge_Project_File(Par_Gen("a", "1883"), Par_Gen("b", "1883"), Par_Gen("c", "1883"));
    ASSERT_EQ(params.conflicts.size(), 1u);
    EXPECT_NE(params.conflicts[0].find("parameter MQTT_Client_ID \"b\" / \"c\""), std::string::npos);
}

TEST(Git_Merge, ParametersAndRulesMergeByElementAndTopic) {
    // Ours changes only the client ID and theirs only the port, so the result must hold both: b
    // and 8883.
    const File_Merge params =
        Merge_Project_File(Par_Gen("a", "1883"), Par_Gen("b", "1883"), Par_Gen("a", "8883"));
    ASSERT_TRUE(params.ok);
    EXPECT_NE(params.bytes.find("<MQTT_Client_ID>b</MQTT_Client_ID>"), std::string::npos);
    EXPECT_NE(params.bytes.find("<MQTT_Server_Port>8883</MQTT_Server_Port>"), std::string::npos);

    // Three rules at positions 0, 2 and 4, all with the plain template.
    const std::string base = Rules({{"t/a", "$VALUE$"}, {"t/b", "$VALUE$"}, {"t/c", "$VALUE$"}});
    // Ours changes only the template of t/a.
    const std::string ours = Rules({{"t/a", "{$VALUE$}"}, {"t/b", "$VALUE$"}, {"t/c", "$VALUE$"}});
    // Theirs changes only the template of t/c.
    const std::string theirs = Rules({{"t/a", "$VALUE$"}, {"t/b", "$VALUE$"}, {"t/c", "[$VALUE$]"}});
    const File_Merge rules = Merge_Project_File(base, ours, theirs);
    ASSERT_TRUE(rules.ok) << (rules.conflicts.empty() ? rules.error : rules.conflicts[0]);
    // The merged bytes end with a version comment that none of the inputs carry, so the expected
    // text is the input text with that comment appended.
    EXPECT_EQ(rules.bytes, Rules({{"t/a", "{$VALUE$}"}, {"t/b", "$VALUE$"}, {"t/c", "[$VALUE$]"}}) +
                               "<!--SW_VERSION = 1.001-->")
        << rules.bytes;
    // Theirs now changes t/a too, differently from ours, so the two collide on one rule.
    const File_Merge rules_conflict =
        Merge_Project_File(base, ours, Rules({{"t/a", "<$VALUE$>"}, {"t/b", "$VALUE$"}, {"t/c", "$VALUE$"}}));
    ASSERT_EQ(rules_conflict.conflicts.size(), 1u);
    // t/a is the first rule, so Rules gave it Position 0, which the conflict names along with the
    // topic.
    EXPECT_NE(rules_conflict.conflicts[0].find("publish rule Topic \"t/a\" Position \"0\""),
              std::string::npos)
        << rules_conflict.conflicts[0];
}

TEST(Git_Merge, UnreadableOrMixedSidesAreRefused) {
    // A valid variables document used as the good side in every case.
    const std::string good = Variables(Eight());
    const struct {
        const char* what;
        std::string base, ours, theirs;
    } cases[] = {
        {"cut file", good, good, good.substr(0, good.size() / 2)},
        {"not a project file", good, "<other/>", good},
        {"different kinds", good, good, Par_Gen("a", "1")},
        {"too many rows", "", Variables(std::vector<Var>(251, {"x", 0})), good},
    };
    // Each case must fail with an error message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const File_Merge merged = Merge_Project_File(c.base, c.ours, c.theirs);
        EXPECT_FALSE(merged.ok);
        // Only the error is checked, not the conflict list.
        EXPECT_FALSE(merged.error.empty());
    }
}

// ---- histories ----

std::size_t Line_Count(const fs::path& path) {
    // Counts newline characters, so a last line without one is not counted.
    const std::string text = Read_Text(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Two copies of one history each go on saving, and their histories are merged and verified.
TEST(Git_Merge, HistoriesMergeIntoAChainThatVerifies) {
    Temp_Dir a;
    Write_Text(a / "OPC_UA_Server.xml", Variables(Eight()));
    // The first recorded entry is the one both copies will share.
    ASSERT_TRUE(Record_Save(a.str(), "test").recorded);
    Temp_Dir b;
    // The whole folder, history included, is copied, so b starts from the same entry as a.
    fs::copy(a.path(), b.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::vector<Var> vars = Eight();
    // V0 is saved as 100, 101 and 102, so ours ends with four entries: the shared one and three of
    // its own.
    for (int i = 0; i < 3; ++i) { // ours saves three times, theirs once
        vars[0].position = 100 + i;
        Write_Text(a / "OPC_UA_Server.xml", Variables(vars));
        ASSERT_TRUE(Record_Save(a.str(), "test").recorded);
    }
    vars = Eight();
    // Theirs changes a different row, V7, and saves once, so it holds two entries: the shared one
    // and its own.
    vars[7].position = 900;
    Write_Text(b / "OPC_UA_Server.xml", Variables(vars));
    ASSERT_TRUE(Record_Save(b.str(), "test").recorded);
    const std::string ours = Read_Text(a / "history.jsonl");
    const std::string theirs = Read_Text(b / "history.jsonl");

    const History_Merge merged = Merge_History_Text(ours, theirs);
    ASSERT_TRUE(merged.ok) << merged.error;
    // Ours stays unchanged as the start of the merge; later entries only go after it.
    EXPECT_TRUE(merged.bytes.starts_with(ours));
    // Theirs without its first line, the shared entry, must appear in the merge.
    EXPECT_NE(merged.bytes.find(theirs.substr(theirs.find('\n') + 1)), std::string::npos);
    const History_Verify verify = Verify_History_Text(merged.bytes);
    EXPECT_TRUE(verify.ok) << verify.first_bad_line << " " << verify.reason;
    // Six entries: ours' four, theirs' one of its own and the merge entry.
    EXPECT_EQ(verify.entries, 6);
    const History_Read read = Read_History_Text(merged.bytes);
    ASSERT_EQ(read.entries.size(), 6u);
    EXPECT_EQ(read.entries.back().kind, "merge");
    EXPECT_EQ(read.entries.back().seq, 5); // after the higher of the two branches
    // The head one branch recorded still fits.
    EXPECT_TRUE(Verify_History_Text(merged.bytes, Read_Text(a / ".history" / "head")).ok);

    // Merged again with more on both sides: merges nest.
    const History_Merge same = Merge_History_Text(merged.bytes, theirs);
    // Merging theirs again into a history that already holds it adds nothing.
    EXPECT_TRUE(same.ok && same.same_as_ours);
    // Merging in a history that already contains ours is expected to give the same bytes as
    // before.
    const History_Merge forward = Merge_History_Text(ours, merged.bytes);
    ASSERT_TRUE(forward.ok);
    EXPECT_EQ(forward.bytes, merged.bytes);

    // Damage inside either branch or in the merge entry is still found.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < merged.bytes.size();) {
        const std::size_t end = merged.bytes.find('\n', start);
        lines.push_back(merged.bytes.substr(start, end - start));
        start = end + 1;
    }
    // Puts back a newline after every line, so undamaged lines rejoin to the original text.
    const auto joined = [](const std::vector<std::string>& all) {
        std::string out;
        for (const std::string& line : all) out += line + "\n";
        return out;
    };
    // Changes the first occurrence of from within one line of a copy; the EXPECT_NE makes a
    // pattern that is not found a failure instead of testing an undamaged history.
    const auto replaced = [&](std::size_t line, const std::string& from, const std::string& to) {
        std::vector<std::string> copy = lines;
        const std::size_t at = copy[line].find(from);
        EXPECT_NE(at, std::string::npos) << copy[line];
        if (at != std::string::npos) copy[line].replace(at, from.size(), to);
        return joined(copy);
    };
    std::vector<std::string> without_theirs = lines;
    without_theirs.erase(without_theirs.begin() + 4);
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"a line of ours altered", replaced(2, "\"test\"", "\"tost\"")},
        {"the line of theirs altered", replaced(4, "\"test\"", "\"tost\"")},
        {"the line of theirs removed", joined(without_theirs)},
        {"the merge names no entries of ours", replaced(5, "\"ours_entries\":3", "\"ours_entries\":0")},
        {"the merge names another common line", replaced(5, "\"base\":\"", "\"base\":\"0")},
        {"the merge numbered wrongly", replaced(5, "\"seq\":5", "\"seq\":3")},
    };
    // Every one of these damages must fail verification.
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        EXPECT_FALSE(Verify_History_Text(d.bytes).ok);
    }
}

// A history with one more entry of `source` at its end, chained as the recorder chains it.
std::string Append(const std::string& text, const std::string& source) {
    // Read only to find the last sequence number.
    const History_Read read = Read_History_Text(text);
    // Searching back from size - 2 skips the final newline; with a single line rfind finds
    // nothing, and npos + 1 wraps to 0, so the whole text is taken.
    const std::string last = text.empty() ? "" : text.substr(text.rfind('\n', text.size() - 2) + 1);
    // Drops the trailing newline, since the chain hash is taken over the line without it.
    const std::string last_line = last.empty() ? "" : last.substr(0, last.size() - 1);
    // The first entry is numbered 1; any other is one past the last entry read.
    const long long seq = read.entries.empty() ? 1 : read.entries.back().seq + 1;
    // prev is the SHA-256 hex of the previous line, or empty for the first entry; changes is
    // always empty here.
    return text + "{\"seq\":" + std::to_string(seq) + ",\"prev\":\"" +
           (last_line.empty() ? "" : Sha256_Hex(last_line)) + "\",\"kind\":\"save\",\"source\":\"" + source +
           "\",\"changes\":[]}\n";
}

// Merges and checks that the result verifies, printing the whole text on failure; when ours
// already is the result, ours itself is returned.
std::string Merged(const std::string& ours, const std::string& theirs) {
    const History_Merge merged = Merge_History_Text(ours, theirs);
    EXPECT_TRUE(merged.ok) << merged.error;
    const std::string bytes = merged.same_as_ours ? ours : merged.bytes;
    const History_Verify verify = Verify_History_Text(bytes);
    EXPECT_TRUE(verify.ok) << verify.first_bad_line << " " << verify.reason << "\n" << bytes;
    return bytes;
}

// The search restarts one character after each match, so overlapping matches are counted too.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(Git_Merge, HistoriesMergedAgainAndBranchesOfBranchesKeepEachEntryOnce) {
    // Two shared entries, s1 then s2.
    const std::string shared = Append(Append("", "s1"), "s2");
    // Merged, then both go on, then merged again: the entries of the first merge stand once.
    const std::string first = Merged(Append(shared, "o1"), Append(shared, "t1"));
    // Ours goes on from the merge, while theirs goes on from its own t1 branch, which never saw
    // the merge, so the merge must see that t1 is already in ours.
    const std::string second = Merged(Append(first, "o2"), Append(Append(shared, "t1"), "t2"));
    for (const char* source : {"\"s1\"", "\"t1\"", "\"o1\"", "\"t2\"", "\"o2\""})
        EXPECT_EQ(Count(second, source), 1u) << source;
    // The first merge entry is kept and one new merge entry is added, two in all.
    EXPECT_EQ(Count(second, "\"kind\":\"merge\""), 2u);

    // A branch that merged a branch of its own (whose common line lies further up) merges in.
    const std::string feature = Append(Append(Append("", "s1"), "f1"), "f2");
    // other holds a merge whose common line is s1 only.
    const std::string other = Merged(Append(shared, "t1"), feature);
    // Merging other into ours has to deal with an older common line inside a nested merge without
    // repeating any entry.
    const std::string all = Merged(Append(shared, "o1"), other);
    for (const char* source : {"\"s2\"", "\"t1\"", "\"f1\"", "\"f2\"", "\"o1\""})
        EXPECT_EQ(Count(all, source), 1u) << source;
    EXPECT_EQ(Count(all, "\"kind\":\"merge\""), 2u);
    // Histories that share nothing merge too.
    Merged(Append("", "x"), Append("", "y"));
}

// Runs the merge command on three files and checks its exit code, its standard error and what it
// leaves in ours.
TEST(Git_Merge, TheDriverWritesOursOnlyWhenItMerged) {
    Temp_Dir dir;
    std::vector<Var> a = Eight();
    // a changes V0 and b changes V7, so they merge; other changes V0 to a different value than a,
    // so it conflicts with a.
    a[0].position = 100;
    std::vector<Var> b = Eight();
    b[7].position = 700;
    std::vector<Var> other = Eight();
    other[0].position = 101;
    std::vector<Var> both = a;
    both[7].position = 700;
    // The history cases share two entries, s1 and s2.
    const std::string shared = Append(Append("", "s1"), "s2");
    const struct {
        const char* what;
        std::string base, ours, theirs;
        int exit_code;
        std::string err;    // part of standard error
        std::string result; // OURS afterwards ("" : as it was)
    } cases[] = {
        {"merged", Variables(Eight()), Variables(a), Variables(b), 0, "", OPC_UA_Server_Document([&] {
             Rule_Table table = OPC_UA_Table();
             Shared_State state;
             Load_OPC_UA_Server_Text(table, Variables(both), "x", state);
             return table;
         }())},
        {"conflict", Variables(Eight()), Variables(a), Variables(other), 1, "conflict: variable Name \"V0\"",
         ""},
        {"theirs cut", Variables(Eight()), Variables(a), Variables(b).substr(0, 60), 1,
         "cfr117-cli merge: ", ""},
        {"histories", shared, Append(shared, "o"), Append(shared, "t"), 0, "", ""},
        {"a history that does not verify", shared, Append(shared, "o"),
         Append(shared, "t").substr(0, 20) + "x\n", 1, "history.jsonl: theirs", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same three file names are reused by every case and overwritten each time.
        Write_Text(dir / "base", c.base);
        Write_Text(dir / "ours", c.ours);
        Write_Text(dir / "theirs", c.theirs);
        const test::Run_Result run =
            Run_Cli({"merge", (dir / "base").string(), (dir / "ours").string(), (dir / "theirs").string()});
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        // An empty expected text is found in any output, so cases that expect no message check
        // nothing here.
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        const std::string after = Read_Text(dir / "ours");
        // On failure ours must stay byte for byte as it was.
        if (c.exit_code != 0) {
            EXPECT_EQ(after, c.ours);
        }
        // The history case has no fixed result text; it is checked by verifying ours afterwards
        // instead.
        if (!c.result.empty()) {
            EXPECT_EQ(after, c.result);
        }
        if (std::string(c.what) == "histories") {
            EXPECT_TRUE(Verify_History_Text(after).ok) << after;
        }
    }
    // Only one file path given, a usage error, which exits with 2.
    EXPECT_EQ(Run_Cli({"merge", (dir / "base").string()}).exit_code, 2);
    // The temporary folder is no git repository, so setup fails with 1.
    EXPECT_EQ(Run_Cli({"git-setup", dir.str()}).exit_code, 1); // not a repository
}

// ---- the real git ----

test::Run_Result Git(const fs::path& repo, std::vector<std::string> args) {
    // -C makes git run as if started in the repository.
    args.insert(args.begin(), {"-C", repo.string()});
    return test::Run_Program("/usr/bin/git", args);
}

// Each test gets a new repository on branch main with a local identity, no commit signing,
// git-setup applied, and a Plant folder with three project files and its first history entry
// committed.
class Git_Repository : public ::testing::Test {
protected:
    void SetUp() override {
        // Every setup command must succeed, or the test stops.
        for (std::vector<std::string> args : {std::vector<std::string>{"init", "-q", "-b", "main"},
                                              {"config", "user.name", "Tester"},
                                              {"config", "user.email", "tester@example.invalid"},
                                              {"config", "commit.gpgsign", "false"}})
            ASSERT_EQ(Git(repo.path(), args).exit_code, 0);
        // Setup is run on the repository root here; another test runs it again on the Plant
        // folder.
        const test::Run_Result setup = Run_Cli({"git-setup", repo.str()});
        ASSERT_EQ(setup.exit_code, 0) << setup.err;
        fs::create_directories(dir);
        Write_Text(dir / "ParGen.xml", Par_Gen("a", "1883"));
        Write_Text(dir / "OPC_UA_Server.xml", Variables(Eight()));
        Write_Text(dir / "MQTT_Set_Topic.xml", Rules({{"t/a", "$VALUE$"}, {"t/b", "$VALUE$"}}));
        // The first save starts the history, so later saves continue one chain.
        ASSERT_TRUE(Record_Save(dir.string(), "test").recorded); // the history starts
        Commit("start");
    }
    void Commit(const std::string& message) {
        // add -A also stages deletions, so each commit is the whole working tree.
        ASSERT_EQ(Git(repo.path(), {"add", "-A"}).exit_code, 0);
        const test::Run_Result committed = Git(repo.path(), {"commit", "-q", "-m", message});
        ASSERT_EQ(committed.exit_code, 0) << committed.out << committed.err;
    }
    // Writes a project file as a save does, with its history entry, and commits.
    void Save(const std::string& file, const std::string& bytes) {
        // Each Save makes one history entry and one commit.
        Write_Text(dir / file, bytes);
        ASSERT_TRUE(Record_Save(dir.string(), "test").recorded);
        Commit("save " + file);
    }
    Temp_Dir repo;
    // dir is declared after repo, so it is initialised after repo, which it depends on.
    fs::path dir = repo / "Plant";
};

TEST_F(Git_Repository, BranchesChangingDifferentItemsMergeAndTheHistoryVerifies) {
    // The branch other gets two saves while main gets three.
    ASSERT_EQ(Git(repo.path(), {"checkout", "-q", "-b", "other"}).exit_code, 0);
    std::vector<Var> theirs = Eight();
    theirs[6].position = 600;
    Save("OPC_UA_Server.xml", Variables(theirs));
    Save("MQTT_Set_Topic.xml", Rules({{"t/a", "$VALUE$"}, {"t/b", "[$VALUE$]"}}));
    ASSERT_EQ(Git(repo.path(), {"checkout", "-q", "main"}).exit_code, 0);
    std::vector<Var> ours = Eight();
    ours[1].position = 100;
    Save("OPC_UA_Server.xml", Variables(ours));
    Save("MQTT_Set_Topic.xml", Rules({{"t/a", "{$VALUE$}"}, {"t/b", "$VALUE$"}}));
    Save("ParGen.xml", Par_Gen("b", "1883"));

    // Git itself does the merge here, so the driver set up by git-setup is what merges the files.
    const test::Run_Result merged = Git(repo.path(), {"merge", "-q", "--no-edit", "other"});
    ASSERT_EQ(merged.exit_code, 0) << merged.out << merged.err;
    std::vector<Var> both = Eight();
    both[1].position = 100;
    both[6].position = 600;
    // Both sides' variable changes are in the merged file: V1 at 100 and V6 at 600.
    EXPECT_EQ(Read_Variables(Read_Text(dir / "OPC_UA_Server.xml")), both);
    EXPECT_EQ(Read_Text(dir / "MQTT_Set_Topic.xml"),
              Rules({{"t/a", "{$VALUE$}"}, {"t/b", "[$VALUE$]"}}) + "<!--SW_VERSION = 1.001-->");
    const test::Run_Result verify = Run_Cli({"history", dir.string(), "--verify"});
    EXPECT_EQ(verify.exit_code, 0) << verify.out;
    // Seven entries: the start, three saves on main, two on other and the merge.
    EXPECT_NE(verify.out.find("7 entries"), std::string::npos) << verify.out;

    // The next check records nothing: the merged files are what the merge entry stands for.
    const std::size_t lines = Line_Count(dir / "history.jsonl");
    const test::Run_Result check = Run_Cli({"check", dir.string()});
    EXPECT_EQ(check.err.find("history"), std::string::npos) << check.err;
    EXPECT_EQ(Line_Count(dir / "history.jsonl"), lines);
    // The copy kept in .history equals the merged file, so the next comparison sees no change.
    EXPECT_EQ(Read_Text(dir / ".history" / "OPC_UA_Server.xml"), Read_Text(dir / "OPC_UA_Server.xml"));
    // Nothing to record either, since the files match what the merge entry stands for.
    EXPECT_FALSE(Note_Outside_Changes(dir.string(), "test", {}, false).recorded);
    // A later save continues the chain.
    both[0].position = 1;
    // Only V0 differs from the merged rows, so the save records one change.
    Write_Text(dir / "OPC_UA_Server.xml", Variables(both));
    const History_Result saved = Record_Save(dir.string(), "test");
    EXPECT_TRUE(saved.recorded);
    EXPECT_EQ(saved.changes, 1);
    EXPECT_EQ(Run_Cli({"history", dir.string(), "--verify"}).exit_code, 0);
}

TEST_F(Git_Repository, TheSameVariableChangedDifferentlyIsAConflictAndOursStays) {
    ASSERT_EQ(Git(repo.path(), {"checkout", "-q", "-b", "other"}).exit_code, 0);
    std::vector<Var> theirs = Eight();
    // Theirs and ours give V3 different positions, 300 and 333.
    theirs[3].position = 300;
    Save("OPC_UA_Server.xml", Variables(theirs));
    ASSERT_EQ(Git(repo.path(), {"checkout", "-q", "main"}).exit_code, 0);
    std::vector<Var> ours = Eight();
    ours[3].position = 333;
    const std::string ours_bytes = Variables(ours);
    Save("OPC_UA_Server.xml", ours_bytes);

    // No -q, so git's own conflict line shows in its output.
    const test::Run_Result merged = Git(repo.path(), {"merge", "--no-edit", "other"});
    EXPECT_NE(merged.exit_code, 0);
    // The driver's conflict message is in the combined output.
    EXPECT_NE((merged.out + merged.err).find("conflict: variable Name \"V3\": changed on both sides"),
              std::string::npos)
        << merged.out << merged.err;
    EXPECT_NE(merged.out.find("CONFLICT (content): Merge conflict in Plant/OPC_UA_Server.xml"),
              std::string::npos)
        << merged.out;
    // The working file keeps ours' bytes exactly, with no conflict markers written into it.
    EXPECT_EQ(Read_Text(dir / "OPC_UA_Server.xml"), ours_bytes);
}

TEST_F(Git_Repository, SetupTwiceChangesNothingAndDiffShowsAnInsertedRowAsOneLine) {
    const std::string attributes = Read_Text(repo / ".gitattributes");
    const std::string ignored = Read_Text(repo / ".gitignore");
    const std::string config = Read_Text(repo / ".git" / "config");
    // Setup is given the Plant folder rather than the root; every file setup writes must stay the
    // same.
    const test::Run_Result again = Run_Cli({"git-setup", dir.string()});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(Read_Text(repo / ".gitattributes"), attributes);
    EXPECT_EQ(Read_Text(repo / ".gitignore"), ignored);
    EXPECT_EQ(Read_Text(repo / ".git" / "config"), config);
    EXPECT_NE(ignored.find(".history/\n"), std::string::npos);
    // An empty status means nothing under .history or elsewhere is seen as new or changed.
    EXPECT_EQ(Git(repo.path(), {"status", "--porcelain"}).out, ""); // .history and the rest are ignored

    std::vector<Var> inserted = Eight();
    inserted.insert(inserted.begin(), {"Top", 300});
    Write_Text(dir / "OPC_UA_Server.xml", Variables(inserted));
    // -U0 prints no context lines, so only changed lines are counted.
    const test::Run_Result diff = Git(repo.path(), {"diff", "-U0", "--", "Plant/OPC_UA_Server.xml"});
    EXPECT_EQ(diff.exit_code, 0) << diff.err;
    int changed = 0;
    // Counts added and removed lines, leaving out the +++ and --- header lines.
    for (std::size_t start = 0; start < diff.out.size();) {
        const std::size_t end = diff.out.find('\n', start);
        const std::string line = diff.out.substr(start, end - start);
        if ((line.starts_with("+") && !line.starts_with("+++")) ||
            (line.starts_with("-") && !line.starts_with("---")))
            ++changed;
        start = end == std::string::npos ? diff.out.size() : end + 1;
    }
    // Variables writes all rows on one line, so a plain text diff would show that line removed and
    // added again; one line means git diffs a row-by-row rendering.
    EXPECT_EQ(changed, 1) << diff.out;
    EXPECT_NE(diff.out.find("+variable \"Top\": Enable=\"Y\""), std::string::npos) << diff.out;

    // A version show cannot read is shown as it is; the diff still works.
    Write_Text(dir / "OPC_UA_Server.xml", "<OPC_UA_Server><cut");
    // The broken file is written after the inserted-row diff and is diffed against the committed
    // version.
    const test::Run_Result cut = Git(repo.path(), {"diff", "--", "Plant/OPC_UA_Server.xml"});
    EXPECT_EQ(cut.exit_code, 0) << cut.err;
    // The unreadable file appears as its raw text, as an added line.
    EXPECT_NE(cut.out.find("+<OPC_UA_Server><cut"), std::string::npos) << cut.out;
}

} // namespace
} // namespace cfr
