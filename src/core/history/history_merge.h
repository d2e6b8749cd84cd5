#pragma once
// Histories that grew on two branches of a repository, merged into one chain that verifies.
//
// The merged history.jsonl holds the lines both branches share once, then the lines of ours as
// they were, then the lines of theirs as they were, then a merge entry:
//   {"seq":N,"prev":<SHA-256 of the line before>,...,"kind":"merge","source":"git merge",
//    "changes":[],"merge":{"base":B,"ours":O,"theirs":T,"ours_entries":n,"theirs_entries":m}}
// B, O and T are the SHA-256 of the last shared line ("" when the branches share none) and of
// the last line of each branch. The chain check reads it this way: the first line of theirs
// follows B (its prev is B, a line above the first of ours, and its number follows B's), not the
// line above it; the merge entry
// follows the last line of theirs and numbers itself after the higher of the two branches' last
// numbers. Every line stays covered: ours by the chain running through it to the merge entry
// (O), theirs by its own chain from B to T. Nothing is renumbered or rewritten, so signed lines
// keep their signatures.

#include "core/app/project_file_names.h"
#include "core/history/history.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cfr {

inline constexpr const char* History_Kind_Merge = "merge";

struct History_Merge {
    bool ok = false;
    bool same_as_ours = false; // theirs adds nothing: keep OURS as it is
    std::string bytes;         // the merged history (ok and not same_as_ours)
    std::string error;         // a side that does not verify, or histories that share nothing
};

// `base` is not needed: what the branches share is their common first lines.
History_Merge Merge_History_Text(std::string_view ours, std::string_view theirs,
                                 const History_Stamp& stamp = {});

// For the chain check: the lines that merge entries tie together, found once per check.
struct Merge_Links {
    struct Link {
        std::size_t merge_line = 0;   // index of the merge entry
        std::size_t theirs_first = 0; // index of the first line of theirs
        long long ours_entries = 0;
        std::string base;
        std::string ours;
        std::string theirs;
    };
    std::vector<Link> links;
    std::vector<std::string> line_sha;                        // per line, when there are links
    std::unordered_map<std::string, std::size_t> line_of_sha; // first line of each SHA-256
};
Merge_Links Find_Merge_Links(std::span<const std::string_view> lines);

enum class Merge_Link_Check {
    None,  // line i is not tied by a merge: the usual rule holds
    Good,  // line i follows the line a merge names, as it should
    Broken // line i is a merge entry or the first line of a branch, and does not fit
};
// Line i (0-based) with its number and prev.
Merge_Link_Check Check_Merge_Link(const Merge_Links& links, std::span<const std::string_view> lines,
                                  std::size_t i, long long seq, std::string_view prev);

// After a git merge the recorded copies in .history are those of one branch. When the last line
// of the history is a merge entry that the recorded head does not name yet, the project files of
// the folder are the merge's result: their copies are recorded as they are (except those in
// `keep`, whose recorded copies stay what the next entry is compared with) and the head names the
// merge entry. Returns the files now recorded, or none when there is no such merge.
using Recorded_Files = std::array<std::optional<std::string>, Project_File_Count>;
std::optional<Recorded_Files> Settle_Merge(const std::string& project_dir, const Recorded_Files& current,
                                           const Recorded_Files& recorded, const std::vector<bool>& keep,
                                           std::string& error);

} // namespace cfr
