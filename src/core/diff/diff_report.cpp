/*
 * Renders the change list of a Config_Diff for people and tools: as indented text, as JSON (with a
 * reader that turns that JSON back into Changes), and as levelled rows for a table view. Human
 * text comes from numbered entries of a Shared_State: section names, kind words, row notes and
 * history titles. Change_Title gives one heading that the text and row forms share. Field_Text and
 * Show_Values shorten values through Value_Text and Value_Pair. Kind_Name provides the words that
 * Changes_Json writes and Changes_From_Json matches, so the two stay in step.
 */
#include "core/diff/diff_report.h"

#include "core/app/report_text.h"
#include "core/app/text_util.h"
#include "core/diff/value_text.h"

#include "core/app/json_value.h"

#include <algorithm>
#include <climits>

namespace cfr {

namespace {

// A caption as a label shows it, without the colon and blanks that join it to its box.
std::string Caption(const Shared_State& state, int index) {
    // Trailing colons and dots are stripped and blanks trimmed again: "Port: " becomes "Port".
    std::string text = Trim(state.Text(index));
    while (!text.empty() && (text.back() == ':' || text.back() == '.')) text.pop_back();
    return Trim(text);
}

// Changes_Json and Changes_From_Json both use these words, so a change written and read back keeps
// its kind.
const char* Kind_Name(Change_Kind kind) {
    switch (kind) {
    case Change_Kind::Added:
        return "added";
    case Change_Kind::Removed:
        return "removed";
    case Change_Kind::Moved:
        return "moved";
    case Change_Kind::Changed:
        break;
    }
    return "changed";
}

std::string Row_Text(const Change& change, const Shared_State& state) {
    // Rows given on both sides and different use text 3011 with both numbers, for example 3 and 5.
    // Otherwise text 3010 is used with whichever row is nonzero, and new_row is preferred.
    if (change.old_row && change.new_row && change.old_row != change.new_row)
        return Fill_Text(state.Text(3011), {std::to_string(change.old_row), std::to_string(change.new_row)});
    return Fill_Text(state.Text(3010), {std::to_string(change.new_row ? change.new_row : change.old_row)});
}

// What made an entry, in the reader's language: the windows and the program's own steps by their
// texts, a command as "check (command line)".
struct Source_Text {
    std::string_view source;
    int text;
};
constexpr Source_Text Source_Texts[] = {
    {"Parameters window", 3002}, {"OPC UA variable list", 3003}, {"MQTT topics window", 3004},
    {"History window", 3005},    {"Open configuration", 3006},   {"New configuration", 3007},
    {"Update device", 3008},
};
constexpr std::string_view Command_Line_Suffix = " (command line)";

// A known source is shown by its text. A source ending in " (command line)" fills text 3009 with
// the part before that suffix. Any other source is shown as it stands.
std::string Source_Name(std::string_view source, const Shared_State& state) {
    for (const Source_Text& known : Source_Texts)
        if (source == known.source) return Trim(state.Text(known.text));
    if (source.ends_with(Command_Line_Suffix))
        return Fill_Text(state.Text(3009), {source.substr(0, source.size() - Command_Line_Suffix.size())});
    return std::string(source);
}

} // namespace

const char* Change_Mark(Change_Kind kind) {
    switch (kind) {
    case Change_Kind::Added:
        return "+";
    case Change_Kind::Removed:
        return "-";
    case Change_Kind::Moved:
        return ">";
    case Change_Kind::Changed:
        break;
    }
    return "~";
}

// A parameter without a caption is titled by its key alone. Otherwise the title joins panel and
// caption and ends with the key in parentheses. Other sections show the key, capped at 80 through
// Value_Text, followed by the row note when a row is known.
std::string Change_Title(const Change& change, const Shared_State& state) {
    if (change.section == Diff_Section::Parameters) {
        if (change.caption < 0) return change.key;
        std::string title = Caption(state, change.panel) + " / " + Caption(state, change.caption);
        // The four boxes of an address share a caption: say which one.
        if (change.octet > 0) title += Fill_Text(state.Text(2090), {std::to_string(change.octet)});
        return title + " (" + change.key + ")";
    }
    const std::string key = change.key.empty() ? "(no name)" : Value_Text(change.key, 80);
    if (!change.old_row && !change.new_row) return key; // a record of the banks
    return key + " (" + Row_Text(change, state) + ")";
}

std::string Field_Text(const Field_Change& field, Change_Kind kind) {
    // A value added or removed whole is cut after a line's worth; two values that differ show the
    // part that differs whole.
    constexpr std::size_t limit = 120;
    // Added and removed changes show their one value, cut at the limit. Changed shows both values
    // through Value_Pair.
    if (kind == Change_Kind::Added) return field.field + ": " + Value_Text(field.new_value, limit);
    if (kind == Change_Kind::Removed) return field.field + ": " + Value_Text(field.old_value, limit);
    const Value_Pair_Text shown = Value_Pair(field.old_value, field.new_value, limit);
    return field.field + ": " + shown.old_text + " -> " + shown.new_text;
}

// Problems come first, each marked "!". Sections follow in enum order, and only those with changes
// appear, with their counts. A single-field change that is not a move fits on its heading line;
// otherwise fields follow on indented lines. A move always ends its heading with ": moved".
std::string Diff_Text(const Config_Diff& diff, const Shared_State& state) {
    std::string out;
    for (const std::string& problem : diff.problems) out += "! " + problem + "\n";
    for (int s = 0; s < Diff_Section_Count; ++s) {
        const auto section = static_cast<Diff_Section>(s);
        const int count = diff.Count(section);
        if (count == 0) continue;
        out += std::string(Diff_Section_Name(section)) + " (" + std::to_string(count) + ")\n";
        for (const Change& change : diff.changes) {
            if (change.section != section) continue;
            out += "  " + std::string(Change_Mark(change.kind)) + " " + Change_Title(change, state);
            if (change.kind == Change_Kind::Moved && change.fields.empty()) out += ": moved";
            if (change.fields.size() == 1 && change.kind != Change_Kind::Moved) {
                out += ": " + Field_Text(change.fields.front(), change.kind) + "\n";
                continue;
            }
            out += change.kind == Change_Kind::Moved && !change.fields.empty() ? ": moved\n" : "\n";
            for (const Field_Change& field : change.fields)
                out += "      " + Field_Text(field, change.kind) + "\n";
        }
    }
    // Depends on changes only, so a diff with problems but no changes still ends with this line.
    if (diff.changes.empty()) out += "No differences.\n";
    return out;
}

// A null state leaves out caption and panel. Row numbers of 0 and a false secret flag are omitted,
// which the reader takes as 0 and false.
std::string Changes_Json(const std::vector<Change>& changes, const Shared_State* state) {
    std::string out = "[";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        out += i ? "," : "";
        out += "{\"section\":" + Json_String(Diff_Section_Name(change.section));
        out += ",\"kind\":" + Json_String(Kind_Name(change.kind));
        out += ",\"key\":" + Json_String(change.key);
        if (state && change.section == Diff_Section::Parameters && change.caption >= 0) {
            out += ",\"caption\":" + Json_String(Caption(*state, change.caption));
            out += ",\"panel\":" + Json_String(Caption(*state, change.panel));
            if (change.octet > 0) out += ",\"octet\":" + std::to_string(change.octet);
        }
        if (change.old_row) out += ",\"old_row\":" + std::to_string(change.old_row);
        if (change.new_row) out += ",\"new_row\":" + std::to_string(change.new_row);
        out += ",\"fields\":[";
        for (std::size_t f = 0; f < change.fields.size(); ++f) {
            const Field_Change& field = change.fields[f];
            out += f ? "," : "";
            out += "{\"field\":" + Json_String(field.field) + ",\"old\":" + Json_String(field.old_value) +
                   ",\"new\":" + Json_String(field.new_value) + (field.secret ? ",\"secret\":true}" : "}");
        }
        out += "]}";
    }
    return out + "]";
}

std::vector<Change> Changes_From_Json(const Json_Value& array) {
    std::vector<Change> changes;
    for (const Json_Value& item : array.items) {
        // Entries that are not objects, or whose section or kind name is unknown, are skipped
        // rather than failing the whole list.
        if (item.type != Json_Value::Type::Object) continue;
        Change change;
        const std::string section = item.String("section");
        const std::string kind = item.String("kind");
        int s = 0;
        while (s < Diff_Section_Count && section != Diff_Section_Name(static_cast<Diff_Section>(s))) ++s;
        if (s == Diff_Section_Count) continue;
        change.section = static_cast<Diff_Section>(s);
        bool known = false;
        for (Change_Kind k :
             {Change_Kind::Added, Change_Kind::Removed, Change_Kind::Changed, Change_Kind::Moved})
            if (kind == Kind_Name(k)) {
                change.kind = k;
                known = true;
            }
        if (!known) continue;
        change.key = item.String("key");
        // A missing row reads as 0, the value Changes_Json leaves out.
        change.old_row = static_cast<int>(item.Integer("old_row", 0, INT_MAX));
        change.new_row = static_cast<int>(item.Integer("new_row", 0, INT_MAX));
        // Caption, panel and octet are not read from the JSON; parameter changes are passed to
        // Label_Parameter instead.
        if (change.section == Diff_Section::Parameters) Label_Parameter(change);
        if (const Json_Value* fields = item.Member("fields"))
            for (const Json_Value& field : fields->items)
                change.fields.push_back(
                    {field.String("field"), field.String("old"), field.String("new"), field.Bool("secret")});
        changes.push_back(std::move(change));
    }
    return changes;
}

namespace {

// Indexed by Diff_Section value, one text per section in enum order.
constexpr int Section_Texts[Diff_Section_Count] = {2017, 2018, 2019, 2020};

int Kind_Text(Change_Kind kind) {
    switch (kind) {
    case Change_Kind::Added:
        return 2021;
    case Change_Kind::Removed:
        return 2022;
    case Change_Kind::Moved:
        return 2024;
    case Change_Kind::Changed:
        break;
    }
    return 2023;
}

// The two sides as people read them: the part that differs whole, each side whole in its hint.
void Show_Values(Change_Row& row, const Field_Change& field) {
    const Value_Pair_Text shown = Value_Pair(field.old_value, field.new_value);
    row.old_value = shown.old_text;
    row.new_value = shown.new_text;
    row.old_whole = Value_Text(field.old_value);
    row.new_whole = Value_Text(field.new_value);
}

} // namespace

// Produces level 0 section headings with counts, level 1 changes and level 2 fields. Section order
// follows the enum, and changes keep their order within a section.
std::vector<Change_Row> Change_Rows(const std::vector<Change>& changes, const Shared_State& state) {
    std::vector<Change_Row> rows;
    for (int s = 0; s < Diff_Section_Count; ++s) {
        const auto section = static_cast<Diff_Section>(s);
        const auto count = std::count_if(changes.begin(), changes.end(),
                                         [&](const Change& change) { return change.section == section; });
        if (count == 0) continue;
        rows.push_back({0, section, Change_Kind::Changed,
                        Trim(state.Text(Section_Texts[s])) + " (" + std::to_string(count) + ")", "", ""});
        for (const Change& change : changes) {
            if (change.section != section) continue;
            Change_Row row{1, section, change.kind, Change_Title(change, state), "", ""};
            // Only kinds other than Changed get their word appended, since Changed is the default
            // heading.
            if (change.kind != Change_Kind::Changed)
                row.what += " - " + Trim(state.Text(Kind_Text(change.kind)));
            // A single field of a Changed change is shown on the change's own row, with its field
            // name added unless that name is "value".
            const bool one_field = change.fields.size() == 1 && change.kind == Change_Kind::Changed;
            if (one_field) {
                const Field_Change& field = change.fields.front();
                if (field.field != "value") row.what += ": " + field.field;
                Show_Values(row, field);
            } else if (change.kind == Change_Kind::Moved) {
                // A move shows the old and new row numbers as its two values.
                row.old_value = row.old_whole = std::to_string(change.old_row);
                row.new_value = row.new_whole = std::to_string(change.new_row);
            } else if (change.fields.size() == 1 && change.fields.front().field == "value") {
                Show_Values(row, change.fields.front());
            }
            rows.push_back(std::move(row));
            // Field rows are left out exactly when the one field was already shown on the change
            // row.
            if (one_field || (change.fields.size() == 1 && change.fields.front().field == "value")) continue;
            for (const Field_Change& field : change.fields) {
                Change_Row& field_row = rows.emplace_back();
                field_row.level = 2;
                field_row.section = section;
                field_row.kind = change.kind;
                field_row.what = field.field;
                Show_Values(field_row, field);
            }
        }
    }
    return rows;
}

// For save, outside and redact, the untrimmed text is joined to the source name. Any other kind
// gets text 2027 alone.
std::string History_Entry_Title(std::string_view kind, std::string_view source, const Shared_State& state) {
    if (kind == "save") return state.Text(2025) + Source_Name(source, state);
    if (kind == "outside") return state.Text(2026) + Source_Name(source, state);
    if (kind == "redact") return state.Text(2046) + Source_Name(source, state);
    return Trim(state.Text(2027));
}

// Every section is counted, zero included, so the counts object always has Diff_Section_Count
// members. Changes are written with the state, so parameter captions appear.
std::string Diff_Json(const Config_Diff& diff, const Shared_State& state) {
    std::string out = "{\"differences\":" + std::to_string(diff.changes.size()) + ",\"problems\":[";
    for (std::size_t i = 0; i < diff.problems.size(); ++i)
        out += (i ? "," : "") + Json_String(diff.problems[i]);
    out += "],\"counts\":{";
    for (int s = 0; s < Diff_Section_Count; ++s) {
        const auto section = static_cast<Diff_Section>(s);
        out += (s ? ",\"" : "\"") + std::string(Diff_Section_Name(section)) +
               "\":" + std::to_string(diff.Count(section));
    }
    out += "},\"changes\":" + Changes_Json(diff.changes, &state) + "}\n";
    return out;
}

} // namespace cfr
