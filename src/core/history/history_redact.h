#pragma once
// Removing secrets from a history written before they were redacted. Every entry's secret values
// are replaced by their fingerprints; since the lines change, the chain is hashed again from the
// first line changed on, and a new entry records that the history was redacted. A history whose
// chain does not verify is left as it is: redacting it would hide where it was altered.

#include "core/app/secret_key.h"
#include "core/history/history.h"

#include <string>
#include <string_view>

namespace cfr {

inline constexpr const char* History_Kind_Redact = "redact";

struct History_Redaction {
    bool ok = true;
    int entries = 0;            // entries that held a secret
    int first_changed_line = 0; // 0 when nothing was changed
    bool recorded = false;      // the redaction's own entry was appended
    std::string error;
};

// The text of history.jsonl with every secret replaced and the chain hashed again (the redaction's
// entry not yet appended). Lines before the first one changed keep every byte.
struct Redacted_Text {
    std::string text;
    int entries = 0;
    int first_changed_line = 0;
    std::string last_line; // of the result, what the next entry chains to
    long long last_seq = 0;
    std::string files_json; // the "files" of the last entry, for the redaction's entry
    std::string error;      // a line that cannot be read
};
Redacted_Text Redact_History_Text(std::string_view bytes, const Secret_Key& key);

// Redacts the history of `project_dir` in place (key: the folder's .cfr117.key) and appends an
// entry of kind "redact" made by `source`.
History_Redaction Redact_History(const std::string& project_dir, std::string_view source,
                                 const History_Stamp& stamp = {});

} // namespace cfr
