#include "core/history/history_verify.h"

#include "core/history/history_merge.h"

#include "core/app/file_util.h"
#include "core/app/identity.h"
#include "core/app/project_file_names.h"
#include "core/history/history_sign.h"
#include "core/update/deployments.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace cfr {

namespace fs = std::filesystem;

namespace {

constexpr const char* Head_File_Name = "head";

std::string History_Path(const std::string& dir) {
    return Join_Path(dir, History_File_Name);
}
std::string Copies_Folder(const std::string& dir) {
    return Join_Path(dir, History_Base_Folder);
}
std::string Copy_Path(const std::string& dir, int file) {
    return Join_Path(Copies_Folder(dir), Project_File_Names[file]);
}
std::string Head_Path(const std::string& dir) {
    return Join_Path(Copies_Folder(dir), Head_File_Name);
}

struct Head_Fields {
    long long seq = 0;
    std::string line_sha;
    std::string file_sha; // empty in heads written before it was kept
};

std::optional<Head_Fields> Parse_Head(std::string_view text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos || blank == 0 || blank > 18) return std::nullopt;
    Head_Fields head;
    for (char c : text.substr(0, blank)) {
        if (c < '0' || c > '9') return std::nullopt;
        head.seq = head.seq * 10 + (c - '0');
    }
    head.line_sha = std::string(text.substr(blank + 1, 64));
    if (head.line_sha.size() != 64) return std::nullopt;
    if (text.size() >= blank + 1 + 64 + 1 + 64 && text[blank + 65] == ' ')
        head.file_sha = std::string(text.substr(blank + 66, 64));
    return head;
}

// The recorded copies belong to the entry the head names: when the last line is not that entry
// (entries removed after it, the line altered), the chain's damage says so and the copies are not
// compared with the wrong entry.
bool Head_Names_Last(const std::optional<Head_Fields>& head, const History_Entry& last,
                     std::string_view line) {
    return !head || (head->seq == last.seq && head->line_sha == Sha256_Hex(line));
}

// A line that ends where the reader still expected more was cut short; anything else is altered.
bool Ends_Early(std::string_view line, const std::string& error) {
    const std::size_t at = error.rfind("at character ");
    if (at == std::string::npos) return false;
    const long long position = std::atoll(error.c_str() + at + 13);
    return position > static_cast<long long>(line.size());
}

void Add(std::vector<History_Damage>& found, std::vector<bool>& damaged, int line, std::string reason) {
    const auto at = static_cast<std::size_t>(line);
    if (at < damaged.size()) {
        if (damaged[at]) return;
        damaged[at] = true;
    }
    found.push_back({line, std::move(reason), 0});
}

void Finish(History_Verify& verify) {
    std::stable_sort(verify.damages.begin(), verify.damages.end(),
                     [](const History_Damage& a, const History_Damage& b) {
                         return (a.line ? a.line : INT_MAX) < (b.line ? b.line : INT_MAX);
                     });
    verify.ok = verify.damages.empty();
    if (!verify.ok) {
        verify.first_bad_line = verify.damages.front().line;
        verify.reason = verify.damages.front().reason;
    }
}

std::string Sha_Or_Empty(const std::optional<std::string>& bytes) {
    return bytes ? Sha256_Hex(*bytes) : std::string();
}

// A copy of project file `file` whose SHA-256 is `sha`: the file itself, the bytes before the save,
// or the one a deployment record kept (newest first).
std::optional<std::string> Matching_Copy(const std::string& dir, int file, const std::string& sha,
                                         const History_Files& current, const History_Files* before) {
    const auto at = static_cast<std::size_t>(file);
    if (Sha_Or_Empty(current[at]) == sha) return current[at];
    if (before && Sha_Or_Empty((*before)[at]) == sha) return (*before)[at];
    std::vector<fs::path> records;
    std::error_code ec;
    for (fs::directory_iterator it(Join_Path(dir, Deployments_Folder), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_directory(ec) && !it->path().filename().string().starts_with("."))
            records.push_back(it->path());
    std::sort(records.rbegin(), records.rend());
    for (const fs::path& record : records) {
        const std::optional<std::string> bytes = Read_File(record / Project_File_Names[file]);
        if (bytes && Sha256_Hex(*bytes) == sha) return bytes;
    }
    return std::nullopt;
}

std::string Copy_Damage(int file, bool missing) {
    return std::string("the recorded copy of ") + Project_File_Names[file] +
           (missing ? " is missing" : " does not match this entry");
}

// git keeps history.jsonl and the project files but not .history (its copies are rebuilt): after a
// checkout of another branch the head and the copies are that branch's. When the folder lies in a
// git work tree, the history verifies on its own and the project files are those its last entry
// hashed, the copies are rebuilt from those files and nothing is damaged. Outside git, or when the
// files tell another story, the usual checks name the damage.
bool In_Git_Work_Tree(const std::string& project_dir) {
    std::error_code error;
    fs::path folder = fs::absolute(project_dir, error);
    if (error) return false;
    for (int depth = 0; depth < 64 && !folder.empty(); ++depth) {
        if (fs::exists(folder / ".git", error)) return true;
        if (folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    return false;
}

bool Settle_After_Checkout(const std::string& project_dir, std::string_view bytes, const History_Entry& last,
                           std::string_view last_line, const std::optional<Head_Fields>& head,
                           History_Files& base, const History_Files& current, const History_Files* before,
                           std::vector<std::string>& unknown) {
    bool off = !Head_Names_Last(head, last, last_line);
    for (int i = 0; i < Project_File_Count && !off; ++i)
        off = Sha_Or_Empty(base[static_cast<std::size_t>(i)]) != last.files[static_cast<std::size_t>(i)];
    if (!off || !In_Git_Work_Tree(project_dir)) return false;
    History_Files settled;
    std::vector<std::string> missing;
    for (int i = 0; i < Project_File_Count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const std::string& sha = last.files[at];
        if (Sha_Or_Empty(current[at]) == sha)
            settled[at] = current[at];
        else if (before && Sha_Or_Empty((*before)[at]) == sha)
            settled[at] = (*before)[at];
        else if (!before) {
            // The file this save wrote, whose earlier bytes nobody read: its change is unknown.
            settled[at] = current[at];
            missing.push_back(Project_File_Names[i]);
        } else
            return false;
    }
    if (!Verify_History_Text(bytes, {}).ok) return false;
    base = std::move(settled);
    unknown.insert(unknown.end(), missing.begin(), missing.end());
    return true;
}

} // namespace

std::string Head_Text(long long seq, std::string_view line_sha, std::string_view file_sha) {
    return std::to_string(seq) + " " + std::string(line_sha) + " " + std::string(file_sha) + "\n";
}

History_Verify Verify_History_Text(std::string_view bytes, std::string_view head_text,
                                   const Allowed_Signers* signers) {
    History_Verify verify;
    const std::vector<std::string_view> lines = History_Lines(bytes);
    const std::size_t count = lines.size();
    std::vector<std::optional<History_Entry>> entries(count);
    std::vector<bool> damaged(count + 2, false);
    std::unordered_set<long long> present;
    std::vector<History_Damage>& found = verify.damages;
    for (std::size_t i = 0; i < count; ++i) {
        std::string error;
        entries[i] = Read_History_Line(lines[i], static_cast<int>(i + 1), error);
        if (!entries[i]) {
            Add(found, damaged, static_cast<int>(i + 1),
                Ends_Early(lines[i], error) ? "cut short" : "altered (" + error + ")");
            continue;
        }
        present.insert(entries[i]->seq);
        ++verify.entries;
    }
    const Merge_Links merges = Find_Merge_Links(lines);
    for (std::size_t i = 0; i < count; ++i) {
        if (!entries[i]) continue;
        const History_Entry& entry = *entries[i];
        const int line = static_cast<int>(i + 1);
        // A merge entry and the first line of the branch it merges follow the lines it names.
        const Merge_Link_Check merge = Check_Merge_Link(merges, lines, i, entry.seq, entry.prev);
        if (merge == Merge_Link_Check::Broken) {
            Add(found, damaged, line, "altered (merge)");
            continue;
        }
        if (merge == Merge_Link_Check::Good) continue;
        // Numbers run on from 1; a gap is a removal unless the missing entry stands elsewhere.
        const std::optional<long long> before_seq = i == 0 ? std::optional<long long>(0)
                                                    : entries[i - 1]
                                                        ? std::optional<long long>(entries[i - 1]->seq)
                                                        : std::nullopt;
        if (before_seq && entry.seq != *before_seq + 1) {
            const bool moved = entry.seq <= *before_seq || present.count(*before_seq + 1) > 0;
            Add(found, damaged, line, moved ? "out of order" : "entries before it were removed");
            continue;
        }
        const std::string expected = i ? Sha256_Hex(lines[i - 1]) : std::string();
        // The numbers run on, so the line before was changed after this one was written.
        if (entry.prev != expected) Add(found, damaged, i ? line - 1 : line, "altered");
    }
    if (const std::optional<Head_Fields> head = Parse_Head(head_text)) {
        if (count == 0 && head->seq > 0) {
            Add(found, damaged, 1, "entries after the last line were removed");
        } else if (count > 0 && entries[count - 1]) {
            const long long last_seq = entries[count - 1]->seq;
            if (head->seq > last_seq)
                Add(found, damaged, static_cast<int>(count + 1), "entries after the last line were removed");
            else if (head->seq == last_seq && Sha256_Hex(lines[count - 1]) != head->line_sha)
                Add(found, damaged, static_cast<int>(count), "altered");
        }
    }
    // Damage an entry recorded stays damage: found again it is marked as recorded; no longer to
    // be seen (the removed end of the history, a recorded copy replaced since) it is listed as such.
    for (std::size_t i = 0; i < count; ++i) {
        if (!entries[i]) continue;
        const int line = static_cast<int>(i + 1);
        for (const History_Damage& noted : entries[i]->damage) {
            auto match = std::find_if(found.begin(), found.end(), [&](const History_Damage& d) {
                return d.noted_at == 0 && d.line == noted.line && d.reason == noted.reason && d.line <= line;
            });
            if (match != found.end())
                match->noted_at = line;
            else
                found.push_back({noted.line, noted.reason, line});
        }
    }
    if (signers) {
        bool signed_before = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!entries[i]) continue;
            std::string signed_part;
            std::string_view sig;
            if (Split_Signature(lines[i], signed_part, sig)) {
                signed_before = true;
                ++verify.signed_entries;
                const std::string why = Check_Line_Signature(signed_part, sig, entries[i]->user, *signers);
                if (!why.empty()) found.push_back({static_cast<int>(i + 1), "signature: " + why, 0});
            } else if (signed_before) {
                found.push_back({static_cast<int>(i + 1), "not signed, after a signed entry", 0});
            }
        }
    }
    Finish(verify);
    return verify;
}

History_Verify Verify_History(const std::string& project_dir, const Allowed_Signers* signers) {
    std::string error;
    const std::optional<std::string> bytes = Read_File(History_Path(project_dir), &error);
    if (!bytes) {
        History_Verify verify;
        verify.ok = false;
        verify.reason = History_Path(project_dir) + ": cannot be read (" + error + ")";
        return verify;
    }
    const std::optional<std::string> head = Read_File(Head_Path(project_dir));
    History_Verify verify =
        Verify_History_Text(*bytes, head ? std::string_view(*head) : std::string_view(), signers);
    const std::vector<std::string_view> lines = History_Lines(*bytes);
    // The recorded copies are what the last entry says the files were.
    if (!lines.empty() && Directory_Exists(Copies_Folder(project_dir))) {
        std::string why;
        const auto last = Read_History_Line(lines.back(), static_cast<int>(lines.size()), why);
        if (last && Head_Names_Last(head ? Parse_Head(*head) : std::nullopt, *last, lines.back()))
            for (int i = 0; i < Project_File_Count; ++i) {
                const std::optional<std::string> copy = Read_File(Copy_Path(project_dir, i));
                if (Sha_Or_Empty(copy) != last->files[static_cast<std::size_t>(i)])
                    verify.damages.push_back({last->line, Copy_Damage(i, !copy), 0});
            }
    }
    // Every deployment record names the history's head at its time: that entry must be in the chain.
    std::unordered_map<long long, std::string> line_sha;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string why;
        if (const auto entry = Read_History_Line(lines[i], static_cast<int>(i + 1), why))
            line_sha.emplace(entry->seq, Sha256_Hex(lines[i]));
    }
    for (const Deployment_Record& record : Read_Deployments(project_dir)) {
        if (record.history_seq <= 0) continue;
        const auto at = line_sha.find(record.history_seq);
        if (at == line_sha.end() || at->second != record.history_sha)
            verify.damages.push_back({0,
                                      "deployment record " + record.name + " names history entry " +
                                          std::to_string(record.history_seq) + " (" +
                                          record.history_sha.substr(0, 12) + ") that is not in the history",
                                      0});
    }
    // Damage recorded by an entry was listed already; the copies may have been noted too.
    std::vector<History_Damage> unique;
    for (const History_Damage& damage : verify.damages) {
        const auto same = std::find_if(unique.begin(), unique.end(), [&](const History_Damage& d) {
            return d.line == damage.line && d.reason == damage.reason;
        });
        if (same == unique.end())
            unique.push_back(damage);
        else if (!same->noted_at)
            same->noted_at = damage.noted_at;
    }
    verify.damages = std::move(unique);
    Finish(verify);
    return verify;
}

History_Head Current_History_Head(const std::string& project_dir) {
    History_Head head;
    const std::optional<std::string> bytes = Read_File(History_Path(project_dir));
    if (!bytes) return head;
    const std::vector<std::string_view> lines = History_Lines(*bytes);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->empty()) continue;
        std::string why;
        if (const auto entry = Read_History_Line(*it, 0, why)) {
            head.seq = entry->seq;
            head.sha = Sha256_Hex(*it);
        }
        break;
    }
    return head;
}

std::string Save_Check::Warning() const {
    std::string text;
    for (const History_Damage& d : damage)
        text += std::string(text.empty() ? "" : "; ") + History_File_Name +
                (d.line ? " line " + std::to_string(d.line) : std::string()) + ": " + d.reason;
    if (!text.empty()) text = "the history is damaged (" + text + "); the new entry names the damage";
    if (!unknown.empty()) {
        std::string files;
        for (const std::string& file : unknown) files += (files.empty() ? "" : ", ") + file;
        text += std::string(text.empty() ? "" : "; ") + "the recorded copies in " + History_Base_Folder +
                " are missing: changes to " + files + " before this entry are unknown";
    }
    return text;
}

Save_Check Check_Before_Save(const std::string& project_dir, History_Files& base, bool copies_exist,
                             const History_Files& current, const History_Files* before) {
    Save_Check check;
    const std::optional<std::string> bytes = Read_File(History_Path(project_dir));
    if (!bytes) return check; // the append names the file that cannot be read
    check.bytes = *bytes;
    check.bytes_known = true;
    check.line_break_missing = !bytes->empty() && bytes->back() != '\n';
    const std::optional<std::string> head_text = Read_File(Head_Path(project_dir));
    const std::optional<Head_Fields> head = head_text ? Parse_Head(*head_text) : std::nullopt;
    // A history that is byte for byte what the program wrote last needs no reading line by line.
    if (!head || head->file_sha.empty() || head->file_sha != Sha256_Hex(*bytes)) {
        const History_Verify verify = Verify_History_Text(*bytes, head_text ? *head_text : std::string());
        for (const History_Damage& damage : verify.damages)
            if (damage.noted_at == 0) check.damage.push_back(damage);
    }
    const std::vector<std::string_view> lines = History_Lines(*bytes);
    std::optional<History_Entry> last;
    if (!lines.empty()) {
        std::string why;
        last = Read_History_Line(lines.back(), static_cast<int>(lines.size()), why);
        // A merge entry hashes no files: the merge settled the copies (history_merge.h).
        if (last && last->kind == History_Kind_Merge) return check;
        if (last && Settle_After_Checkout(project_dir, *bytes, *last, lines.back(), head, base, current,
                                          before, check.unknown)) {
            check.damage.clear();
            check.replaced.fill(true);
            return check;
        }
        // Copies that belong to another entry than the last: the chain's damage names it, and the
        // copies are the files as last recorded.
        if (last && copies_exist && !Head_Names_Last(head, *last, lines.back())) return check;
    }
    for (int i = 0; i < Project_File_Count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (!last) {
            // Nothing says what the files were: without copies, what came before is unknown.
            if (!copies_exist && (current[at] || (before && (*before)[at]))) {
                check.unknown.push_back(Project_File_Names[i]);
                base[at] = before ? (*before)[at] : current[at];
                check.replaced[at] = true;
            }
            continue;
        }
        const std::string& sha = last->files[at];
        if (Sha_Or_Empty(base[at]) == sha) continue;
        if (copies_exist) check.damage.push_back({last->line, Copy_Damage(i, !base[at]), 0});
        if (sha.empty()) {
            base[at] = std::nullopt;
            check.replaced[at] = true;
            continue;
        }
        if (std::optional<std::string> match = Matching_Copy(project_dir, i, sha, current, before)) {
            base[at] = std::move(match);
            check.replaced[at] = true;
        } else if (!copies_exist) {
            check.unknown.push_back(Project_File_Names[i]);
            base[at] = before ? (*before)[at] : current[at];
            check.replaced[at] = true;
        }
    }
    return check;
}

} // namespace cfr
