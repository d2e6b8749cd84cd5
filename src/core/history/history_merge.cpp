/*
 * Merges two branch histories of history.jsonl into one verifiable chain, and lets the chain check
 * and the save path recognise the result. Merge_History_Text verifies both sides, finds the last
 * line of theirs that ours also holds, and writes ours, then theirs' newer lines, then a merge
 * entry that names both heads. Find_Merge_Links scans a history once for merge entries and, only
 * when it finds one, hashes every line so that Check_Merge_Link can test any line against those
 * entries. Settle_Merge runs after such a history lands: when its last line is a merge entry that
 * the recorded head does not name, it records the current project files and then writes the head.
 */
#include "core/history/history_merge.h"

#include "core/app/file_util.h"
#include "core/app/identity.h"
#include "core/app/json_value.h"
#include "core/app/report_text.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>

namespace cfr {

namespace {

constexpr long long Max_Seq = 9007199254740992; // 2^53, as the reader takes it

// Gives 0 for a line that is not a JSON object; otherwise whatever Integer yields for "seq" within
// 1..Max_Seq.
long long Seq_Of(std::string_view line) {
    const Json_Parse_Result parsed = Parse_Json(line);
    if (!parsed.value || parsed.value->type != Json_Value::Type::Object) return 0;
    return parsed.value->Integer("seq", 1, Max_Seq);
}

// Each line gets its own '\n', so two results can be concatenated into one file: {"a","b"} gives
// "a\nb\n".
std::string Joined(std::span<const std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

// The last line of a file, read from its end.
std::optional<std::string> Last_Line_Of(const std::string& path) {
    // Returns nullopt when the file cannot be opened or read.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // The tail grows 4096, 16384, 65536 bytes and so on, until it holds a newline before the last
    // line or reaches the start of the file.
    for (std::streamoff chunk = 4096;; chunk *= 4) {
        const std::streamoff start = size > chunk ? size - chunk : 0;
        std::string tail(static_cast<std::size_t>(size - start), '\0');
        in.seekg(start);
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
        if (!in) return std::nullopt;
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
        const std::size_t newline = tail.rfind('\n');
        if (newline != std::string::npos) return tail.substr(newline + 1);
        // The whole file was read and holds no newline: the file is a single line, possibly empty.
        if (start == 0) return tail;
    }
}

} // namespace

History_Merge Merge_History_Text(std::string_view ours, std::string_view theirs, const History_Stamp& stamp) {
    History_Merge result;
    const std::string_view names[2] = {"ours", "theirs"};
    const std::string_view texts[2] = {ours, theirs};
    std::vector<std::string_view> sides[2];
    // Each side is verified before anything is merged; the error names the side and its first bad
    // line.
    for (int s = 0; s < 2; ++s) {
        const History_Verify verify = Verify_History_Text(texts[s]);
        if (!verify.ok) {
            result.error = std::string(names[s]) + ": history.jsonl line " +
                           std::to_string(verify.first_bad_line) + ": " + verify.reason;
            return result;
        }
        // Empty lines are dropped, so a trailing newline adds no line.
        for (std::string_view line : History_Lines(texts[s]))
            if (!line.empty()) sides[s].push_back(line);
    }
    const std::vector<std::string_view>& mine = sides[0];
    const std::vector<std::string_view>& other = sides[1];
    // Lines both hold: the shared start, and what an earlier merge of the same branches took in.
    const std::unordered_map<std::string_view, std::size_t> in_mine = [&] {
        std::unordered_map<std::string_view, std::size_t> at;
        // emplace keeps the first index of a repeated line.
        for (std::size_t i = 0; i < mine.size(); ++i) at.emplace(mine[i], i);
        return at;
    }();
    // Walks back from the end of theirs to the last line ours also holds. With ours A B C and
    // theirs A B D E, shared ends at 2, so D and E are new.
    std::size_t shared = other.size();
    while (shared > 0 && !in_mine.count(other[shared - 1])) --shared;
    if (shared == other.size()) { // theirs adds nothing
        result.ok = result.same_as_ours = true;
        return result;
    }
    result.ok = true;
    // Ours is empty, or ours' head sits somewhere in theirs: a fast-forward, and no merge entry is
    // written.
    if (mine.empty() || std::find(other.begin(), other.end(), mine.back()) != other.end()) {
        result.bytes = Joined(other); // theirs holds everything of ours: theirs as it is
        return result;
    }
    // Index in ours just past the base; in the example above it is 2, so ours_entries is 3-2=1 and
    // theirs_entries is 4-2=2.
    const std::size_t base_in_mine = shared ? in_mine.at(other[shared - 1]) + 1 : 0;
    // An empty base means the branches share no line.
    const std::string base = shared ? Sha256_Hex(other[shared - 1]) : std::string();
    const std::string ours_head = Sha256_Hex(mine.back());
    const std::string theirs_head = Sha256_Hex(other.back());
    // Numbered one above the higher head: ours at seq 7 and theirs at 9 give 10.
    const long long seq = std::max(Seq_Of(mine.back()), Seq_Of(other.back())) + 1;
    const Who& who = stamp.who;
    // prev is theirs' head because the merge entry is written directly after theirs' last line.
    std::string line = "{\"seq\":" + std::to_string(seq) + ",\"prev\":" + Json_String(theirs_head) +
                       ",\"time\":" + Json_String(Utc_Time_Text(stamp.time)) +
                       ",\"user\":" + Json_String(who.user) + ",\"host\":" + Json_String(who.host) +
                       ",\"kind\":" + Json_String(History_Kind_Merge) +
                       ",\"source\":\"git merge\",\"changes\":[],\"merge\":{\"base\":" + Json_String(base) +
                       ",\"ours\":" + Json_String(ours_head) + ",\"theirs\":" + Json_String(theirs_head) +
                       ",\"ours_entries\":" + std::to_string(mine.size() - base_in_mine) +
                       ",\"theirs_entries\":" + std::to_string(other.size() - shared) + "}}";
    // All of ours, including the shared start, then theirs' new lines, then the merge entry.
    result.bytes = Joined(mine) + Joined(std::span(other).subspan(shared)) + line + "\n";
    return result;
}

// Only lines that parse as objects of kind merge with a "merge" object become links.
Merge_Links Find_Merge_Links(std::span<const std::string_view> lines) {
    Merge_Links found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Cheap test first: most lines are no merge.
        if (lines[i].find("\"merge\":{") == std::string_view::npos) continue;
        const Json_Parse_Result parsed = Parse_Json(lines[i]);
        if (!parsed.value || parsed.value->type != Json_Value::Type::Object) continue;
        if (parsed.value->String("kind") != History_Kind_Merge) continue;
        const Json_Value* merge = parsed.value->Member("merge");
        if (!merge || merge->type != Json_Value::Type::Object) continue;
        Merge_Links::Link link;
        link.merge_line = i;
        const long long theirs_entries = merge->Integer("theirs_entries", 0, Max_Seq);
        link.ours_entries = merge->Integer("ours_entries", 0, Max_Seq);
        // A merge entry whose count does not fit the lines above it ties nothing; its own check fails.
        link.theirs_first = theirs_entries >= 1 && static_cast<std::size_t>(theirs_entries) < i
                                ? i - static_cast<std::size_t>(theirs_entries)
                                : i;
        link.base = merge->String("base");
        link.ours = merge->String("ours");
        link.theirs = merge->String("theirs");
        found.links.push_back(std::move(link));
    }
    // Line hashes are computed only when a merge exists, so a history with no merge costs one
    // substring search per line.
    if (found.links.empty()) return found;
    // The branches' common line may lie anywhere above (a branch that merged another before).
    found.line_sha.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        found.line_sha.push_back(Sha256_Hex(lines[i]));
        found.line_of_sha.emplace(found.line_sha.back(), i);
    }
    return found;
}

// Returns None when line i is neither a merge entry nor the first line of theirs for any link.
Merge_Link_Check Check_Merge_Link(const Merge_Links& links, std::span<const std::string_view> lines,
                                  std::size_t i, long long seq, std::string_view prev) {
    for (const Merge_Links::Link& link : links.links) {
        const bool is_merge = link.merge_line == i;
        // A link whose count fell back to the merge line itself is never taken as a first line.
        const bool is_first = link.theirs_first == i && link.theirs_first < link.merge_line;
        if (!is_merge && !is_first) continue;
        // theirs_first 0 would leave no line of ours above theirs, and ours_entries below 1 would
        // mean ours added nothing.
        if (link.theirs_first >= link.merge_line || link.theirs_first == 0 || link.ours_entries < 1)
            return Merge_Link_Check::Broken;
        // The common line: none (the branches share nothing), or a line above the first of ours.
        long long base_seq = 0;
        if (!link.base.empty()) {
            const auto found = links.line_of_sha.find(link.base);
            // The base must exist and lie above the line before theirs_first, so at least one line
            // of ours sits between them: base at 1 and theirs_first at 3 pass, since 2 < 3.
            if (found == links.line_of_sha.end() || found->second + 1 >= link.theirs_first)
                return Merge_Link_Check::Broken;
            base_seq = Seq_Of(lines[found->second]);
        }
        // With no base, prev must be the empty string and seq must be 1.
        if (is_first)
            return prev == link.base && seq == base_seq + 1 ? Merge_Link_Check::Good
                                                            : Merge_Link_Check::Broken;
        // For the merge entry, the line above is theirs' head and the line before theirs_first is
        // ours' head.
        const std::string& theirs = links.line_sha[i - 1];
        // Recomputes the number exactly as Merge_History_Text chose it.
        const long long after = std::max(Seq_Of(lines[link.theirs_first - 1]), Seq_Of(lines[i - 1])) + 1;
        const bool fits = prev == theirs && link.theirs == theirs &&
                          link.ours == links.line_sha[link.theirs_first - 1] && seq == after;
        return fits ? Merge_Link_Check::Good : Merge_Link_Check::Broken;
    }
    return Merge_Link_Check::None;
}

// current, recorded and keep are indexed in the order of Project_File_Names.
std::optional<Recorded_Files> Settle_Merge(const std::string& project_dir, const Recorded_Files& current,
                                           const Recorded_Files& recorded, const std::vector<bool>& keep,
                                           std::string& error) {
    const std::string history = Join_Path(project_dir, History_File_Name);
    const std::string folder = Join_Path(project_dir, History_Base_Folder);
    const std::string head_path = Join_Path(folder, "head");
    const std::optional<std::string> last = Last_Line_Of(history);
    // Checks the raw text before parsing, so most saves skip the JSON parse.
    if (!last || last->find("\"merge\":{") == std::string::npos) return std::nullopt;
    const Json_Parse_Result parsed = Parse_Json(*last);
    if (!parsed.value || parsed.value->type != Json_Value::Type::Object ||
        parsed.value->String("kind") != History_Kind_Merge)
        return std::nullopt;
    const std::string sha = Sha256_Hex(*last);
    const std::optional<std::string> head = Read_File(head_path);
    // The head already holds this entry's hash.
    if (head && head->find(sha) != std::string::npos) return std::nullopt; // settled before
    // A save of every file compares every file with its recorded copy: nothing to settle now.
    if (std::count(keep.begin(), keep.end(), true) >= Project_File_Count) return std::nullopt;
    Recorded_Files settled = recorded;
    for (int i = 0; i < Project_File_Count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // A keep vector shorter than the file count leaves the remaining files to be settled.
        if (at < keep.size() && keep[at]) continue;
        const std::string path = Join_Path(folder, Project_File_Names[i]);
        // A present file is written atomically; an absent one has its recorded copy removed, and a
        // failed removal is ignored.
        if (current[at]) {
            const Save_Result saved = Write_File_Atomic(path, *current[at]);
            if (!saved.ok) {
                error = path + ": " + saved.error;
                return std::nullopt;
            }
        } else {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        // The returned copies match what was written to the folder.
        settled[at] = current[at];
    }
    // The head last: a settling cut short is done again by the next entry.
    const Save_Result saved = Write_File_Atomic(
        head_path, std::to_string(parsed.value->Integer("seq", 1, Max_Seq)) + " " + sha + "\n");
    if (!saved.ok) {
        error = head_path + ": " + saved.error;
        return std::nullopt;
    }
    return settled;
}

} // namespace cfr
