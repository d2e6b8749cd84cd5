#pragma once
// The changes of a diff for people (grouped by Parameters, Variables, Publish, Subscribe, one
// line per change) and for programs (JSON). Captions and panel names come from the text table,
// so the report speaks the user's language.

#include "core/app/json_value.h"
#include "core/app/shared_state.h"
#include "core/diff/config_diff.h"

#include <string>

namespace cfr {

// "MQTT / Client ID" for a parameter, "Temp1 (row 3)" or "Temp1 (row 3 -> 5)" for a row.
std::string Change_Title(const Change& change, const Shared_State& state);
// "Position: 10 -> 12", "Name: Temp1", "moved".
std::string Field_Text(const Field_Change& field, Change_Kind kind);
// "+", "-", "~", ">"
const char* Change_Mark(Change_Kind kind);

std::string Diff_Text(const Config_Diff& diff, const Shared_State& state);
std::string Diff_Json(const Config_Diff& diff, const Shared_State& state);
// The changes only, as a JSON array; without a state no captions (the history keeps the element
// names and labels them in the reader's language when it shows them).
std::string Changes_Json(const std::vector<Change>& changes, const Shared_State* state);
// Back from that array; entries it does not understand are skipped.
std::vector<Change> Changes_From_Json(const Json_Value& array);

// The changes as the windows and the change report show them: a row per section (level 0), per
// change (level 1) and, for a change of several fields, per field (level 2); old and new side by
// side. Section names and kinds of change in the user's language. Values come as Value_Pair
// shows them (one line, escaped, the shared start of two long values shortened), and whole in
// `old_whole` and `new_whole` for a hint.
struct Change_Row {
    int level = 0;
    Diff_Section section = Diff_Section::Parameters;
    Change_Kind kind = Change_Kind::Changed;
    std::string what;
    std::string old_value;
    std::string new_value;
    std::string old_whole{};
    std::string new_whole{};
};
std::vector<Change_Row> Change_Rows(const std::vector<Change>& changes, const Shared_State& state);

// "Saved by Parameters window", "Changed outside the program, noticed by check", "History started",
// "Secrets removed from the history by history --redact (command line)".
std::string History_Entry_Title(std::string_view kind, std::string_view source, const Shared_State& state);

} // namespace cfr
