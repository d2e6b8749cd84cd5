/*
 * Rewrites history.jsonl so that secret values recorded before redaction existed become
 * fingerprints, while the hash chain still verifies. Redact_History_Text parses each line, redacts
 * its changes with Redact_Entry, and from the first changed line on reserialises every entry with
 * Write_Json, pointing its prev at the hash of the line as just written; earlier lines keep every
 * byte. Redact_History refuses a history that does not verify, then reads the folder's key,
 * redacts the text, appends a redact entry chained to the rewritten last line, writes the file
 * atomically, and finally writes the .history head with that entry's number and hash.
 */
#include "core/history/history_redact.h"

#include "core/app/file_util.h"
#include "core/app/identity.h"
#include "core/app/json_value.h"
#include "core/app/report_text.h"
#include "core/diff/config_diff.h"
#include "core/diff/diff_report.h"
#include "core/diff/secrets.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace cfr {

namespace {

// A value written back as JSON, members in the order they were read, so a redacted line keeps
// every field of its entry, also those this version does not know.
void Write_Json(const Json_Value& value, std::string& out) {
    switch (value.type) {
    case Json_Value::Type::Null:
        out += "null";
        return;
    case Json_Value::Type::Bool:
        out += value.boolean ? "true" : "false";
        return;
    case Json_Value::Type::Number: {
        char text[32];
        // Integral values within 2^53 print as integers, so a seq of 12 stays 12; any other number
        // prints with %.17g, which keeps a double's exact value.
        if (std::trunc(value.number) == value.number && std::fabs(value.number) <= 9007199254740992.0)
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value.number));
        else
            std::snprintf(text, sizeof text, "%.17g", value.number);
        out += text;
        return;
    }
    case Json_Value::Type::String:
        out += Json_String(value.text);
        return;
    case Json_Value::Type::Array:
        out += '[';
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            if (i) out += ',';
            Write_Json(value.items[i], out);
        }
        out += ']';
        return;
    case Json_Value::Type::Object:
        out += '{';
        for (std::size_t i = 0; i < value.members.size(); ++i) {
            if (i) out += ',';
            // Member names pass through Json_String for escaping, just as string values do.
            out += Json_String(value.members[i].name) + ':';
            Write_Json(value.members[i].value, out);
        }
        out += '}';
        return;
    }
}

// Returns a mutable pointer to the first member of that name, or nullptr when there is none.
Json_Value* Member(Json_Value& object, std::string_view name) {
    for (Json_Member& member : object.members)
        if (member.name == name) return &member.value;
    return nullptr;
}

Json_Value String_Value(std::string text) {
    Json_Value value;
    value.type = Json_Value::Type::String;
    value.text = std::move(text);
    return value;
}

// Replaces the secrets of one entry's changes; true when any was there.
bool Redact_Entry(Json_Value& entry, const Secret_Key& key) {
    // An entry without a changes array has nothing to redact.
    Json_Value* changes = Member(entry, "changes");
    if (!changes || changes->type != Json_Value::Type::Array) return false;
    bool redacted = false;
    for (Json_Value& item : changes->items) {
        if (item.type != Json_Value::Type::Object) continue;
        // The entry as the reader understands it decides what is secret, the same rule as a new entry.
        Json_Value one;
        one.type = Json_Value::Type::Array;
        one.items.push_back(item);
        std::vector<Change> change = Changes_From_Json(one);
        if (change.size() != 1 || !Has_Secrets(change)) continue;
        Redact_Changes(change, key);
        redacted = true;
        // The key is replaced by the key as Redact_Changes left it.
        if (Json_Value* name = Member(item, "key"); name && name->type == Json_Value::Type::String)
            name->text = change.front().key;
        Json_Value* fields = Member(item, "fields");
        if (!fields) continue;
        // JSON fields are paired with parsed fields by position, stopping when the parsed list
        // runs out.
        std::size_t at = 0;
        for (Json_Value& field : fields->items) {
            if (at >= change.front().fields.size()) break;
            const Field_Change& done = change.front().fields[at++];
            // Fields that already carry "secret" are left alone, so a second redaction rewrites
            // nothing.
            if (!done.secret || Member(field, "secret")) continue;
            for (const auto& [name, text] :
                 {std::pair{"old", &done.old_value}, std::pair{"new", &done.new_value}}) {
                if (Json_Value* value = Member(field, name))
                    *value = String_Value(*text);
                else
                    field.members.push_back({name, String_Value(*text)});
            }
            Json_Value flag;
            flag.type = Json_Value::Type::Bool;
            flag.boolean = true;
            // The flag is appended after any existing members, keeping their order.
            field.members.push_back({"secret", flag});
        }
    }
    return redacted;
}

// A trailing '\n' adds no empty last line, but "a\n\nb" yields an empty middle line, which then
// fails to parse.
std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

Redacted_Text Redact_History_Text(std::string_view bytes, const Secret_Key& key) {
    Redacted_Text out;
    const std::vector<std::string_view> lines = Lines(bytes);
    std::string previous; // the line before, as written now
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // The CR is stripped only for parsing; an unchanged line is copied out with its CR.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Json_Parse_Result parsed = Parse_Json(line);
        if (!parsed.value || parsed.value->type != Json_Value::Type::Object) {
            out.error = std::string(History_File_Name) + " line " + std::to_string(i + 1) + ": " +
                        (parsed.value ? "not a history entry" : parsed.error);
            return out;
        }
        Json_Value& entry = *parsed.value;
        const bool redacted = Redact_Entry(entry, key);
        if (redacted) {
            ++out.entries;
            if (!out.first_changed_line) out.first_changed_line = static_cast<int>(i + 1);
        }
        std::string written;
        if (out.first_changed_line) {
            // From the first line changed on, each line chains to the line before as it is now.
            if (Json_Value* prev = Member(entry, "prev"); prev && i > 0)
                *prev = String_Value(Sha256_Hex(previous));
            Write_Json(entry, written);
            out.text += written + "\n";
            previous = written;
        } else {
            out.text += std::string(lines[i]) + "\n";
            // previous holds the line without its CR, which is what the next line's hash covers.
            previous = std::string(line);
        }
        out.last_line = previous;
        // last_seq, last_line and files_json always describe the most recent line processed.
        out.last_seq = entry.Integer("seq", 1, 9007199254740992, out.last_seq + 1);
        out.files_json.clear();
        // Left empty when the last entry has no "files"; the redact entry then writes {}.
        if (const Json_Value* files = entry.Member("files")) Write_Json(*files, out.files_json);
    }
    return out;
}

History_Redaction Redact_History(const std::string& project_dir, std::string_view source,
                                 const History_Stamp& stamp) {
    History_Redaction result;
    // Every failure path returns a copy of result with ok false and the message.
    const auto fail = [&](std::string error) {
        result.ok = false;
        result.error = std::move(error);
        return result;
    };
    // Filesystem exceptions become an error against the history path.
    try {
        const std::string path = Join_Path(project_dir, History_File_Name);
        const History_Verify verified = Verify_History(project_dir);
        if (!verified.ok)
            return fail(path +
                        (verified.first_bad_line ? " line " + std::to_string(verified.first_bad_line) : "") +
                        ": " + verified.reason + "; a history that does not verify is not redacted");
        std::string error;
        const std::optional<std::string> bytes = Read_File(path, &error);
        if (!bytes) return fail(path + ": " + error);
        std::string key_error;
        const Secret_Key key = Configuration_Key(project_dir, &key_error);
        if (!key_error.empty()) return fail(key_error);
        Redacted_Text redacted = Redact_History_Text(*bytes, key);
        if (!redacted.error.empty()) return fail(redacted.error);
        result.entries = redacted.entries;
        result.first_changed_line = redacted.first_changed_line;
        // Nothing secret was found: the file is not written and no entry is appended.
        if (redacted.entries == 0) return result;
        // The redaction is itself an entry, chained to the last line as rewritten.
        const long long seq = redacted.last_seq + 1;
        const std::string line =
            "{\"seq\":" + std::to_string(seq) + ",\"prev\":" + Json_String(Sha256_Hex(redacted.last_line)) +
            ",\"time\":" + Json_String(Utc_Time_Text(stamp.time)) +
            ",\"user\":" + Json_String(stamp.who.user) + ",\"host\":" + Json_String(stamp.who.host) +
            ",\"kind\":" + Json_String(History_Kind_Redact) + ",\"source\":" + Json_String(source) +
            ",\"files\":" + (redacted.files_json.empty() ? std::string("{}") : redacted.files_json) +
            ",\"changes\":[],\"redacted_entries\":" + std::to_string(redacted.entries) +
            ",\"rehashed_from_line\":" + std::to_string(redacted.first_changed_line) + "}";
        redacted.text += line + "\n";
        // The history is written before the head; if the head write then fails, the rewritten
        // history stays.
        const Save_Result saved = Write_File_Atomic(path, redacted.text);
        if (!saved.ok) return fail(path + ": " + saved.error);
        const std::string base = Join_Path(project_dir, History_Base_Folder);
        const std::string head = Join_Path(base, "head");
        std::error_code made;
        // Errors here are ignored; a failed head write is still reported below.
        std::filesystem::create_directories(base, made);
        const Save_Result head_saved =
            Write_File_Atomic(head, std::to_string(seq) + " " + Sha256_Hex(line) + "\n");
        if (!head_saved.ok) return fail(head + ": " + head_saved.error);
        Restrict_To_Owner(base);
        result.recorded = true;
        return result;
    } catch (const std::exception& problem) {
        return fail(Join_Path(project_dir, History_File_Name) + ": " + problem.what());
    }
}

} // namespace cfr
