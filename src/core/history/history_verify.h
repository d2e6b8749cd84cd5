#pragma once
// What a save checks before it appends to a history: the chain (in full only when history.jsonl
// is not byte for byte what the program last wrote) and the recorded copies in .history against
// the last entry's file hashes. Damage found here is named by the next entry and shown to the
// user; the save itself still happens.

#include "core/history/history.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

struct Save_Check {
    std::vector<History_Damage> damage; // not named by any entry yet
    std::vector<std::string> unknown;   // files whose changes before the next entry are unknown
    bool line_break_missing = false;    // the last line lost its line break
    std::array<bool, 3> replaced{};     // the copy in .history is not the old side: rewrite it
    bool bytes_known = false;
    std::string bytes; // history.jsonl as read
    std::string Warning() const;
};

// `base` holds the recorded copies as read (`copies_exist`: .history is there). A copy that does
// not match the last entry is replaced by one that does, looked for in `current`, `before` (may be
// null) and the copies kept by the deployment records; when none does, a kept copy is named as
// damage, and without .history the file is taken from `before` (else `current`) and named unknown.
Save_Check Check_Before_Save(const std::string& project_dir, History_Files& base, bool copies_exist,
                             const History_Files& current, const History_Files* before);

// .history/head: the number and SHA-256 of the last line and the SHA-256 of the whole file after it.
std::string Head_Text(long long seq, std::string_view line_sha, std::string_view file_sha);

} // namespace cfr
