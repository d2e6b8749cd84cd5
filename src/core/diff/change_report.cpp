/*
 * Builds the printable change report from a Change_Report and the text table, and turns that
 * layout into JSON and back so that another program can paint it. The layout is a flat list of
 * lines: a block each for the before and after sides, any problems, then the column heading, whose
 * index is stored so that pages can repeat it, and then one line per change row. Page numbers come
 * from substituting %1 and %2 in one text.
 */
#include "core/diff/change_report.h"

#include "core/app/json_value.h"
#include "core/app/report_text.h"
#include "core/diff/diff_report.h"

namespace cfr {

namespace {

void Replace_All(std::string& text, std::string_view what, std::string_view with) {
    // The search resumes past the inserted text, so a replacement that itself contains the pattern
    // is not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

Report_Layout Change_Report_Layout(const Change_Report& report, const Shared_State& state) {
    Report_Layout layout;
    layout.title = state.Text(2033) + " - " + report.configuration;
    layout.page_number = state.Text(2034);
    layout.creator = state.SW_Code;
    std::vector<Report_Line>& lines = layout.lines;
    // Each side gives a bold label line and an indented line with its name, time and user in the
    // three columns.
    const auto side = [&](int label, const Report_Side& shown) {
        lines.push_back({0, true, state.Text(label), {}, {}});
        lines.push_back({1, false, shown.name, shown.time, shown.user});
    };
    lines.push_back({0, true, state.Text(2035), report.configuration, {}});
    side(2042, report.before);
    side(2043, report.after);
    lines.push_back({});
    if (!report.problems.empty()) {
        lines.push_back({0, true, state.Text(2038), {}, {}});
        for (const std::string& problem : report.problems) lines.push_back({1, false, problem, {}, {}});
        lines.push_back({});
    }
    // The index is taken before the heading line is pushed, so it points at that line.
    layout.heading = static_cast<int>(lines.size());
    lines.push_back({0, true, state.Text(2014), state.Text(2015), state.Text(2016)});
    if (report.changes.empty()) lines.push_back({1, false, state.Text(2036), {}, {}});
    // Top-level rows (level 0) are printed bold.
    for (const Change_Row& row : Change_Rows(report.changes, state))
        lines.push_back({row.level, row.level == 0, row.what, row.old_value, row.new_value});
    return layout;
}

std::string Page_Number_Text(const Report_Layout& layout, int page, int pages) {
    std::string text = layout.page_number;
    Replace_All(text, "%1", std::to_string(page));
    Replace_All(text, "%2", std::to_string(pages));
    return text;
}

std::string Report_Layout_Json(const Report_Layout& layout) {
    std::string json = "{\"title\":" + Json_String(layout.title) +
                       ",\"page_number\":" + Json_String(layout.page_number) +
                       ",\"creator\":" + Json_String(layout.creator) +
                       ",\"heading\":" + std::to_string(layout.heading) + ",\"lines\":[";
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Report_Line& line = layout.lines[i];
        // Each line becomes one object, and a comma goes before every object except the first.
        json += (i ? ",{\"indent\":" : "{\"indent\":") + std::to_string(line.indent) +
                ",\"bold\":" + (line.bold ? "true" : "false") + ",\"what\":" + Json_String(line.what) +
                ",\"old\":" + Json_String(line.old_value) + ",\"new\":" + Json_String(line.new_value) + "}";
    }
    return json + "]}\n";
}

std::optional<Report_Layout> Report_Layout_From_Json(std::string_view json, std::string& error) {
    const Json_Parse_Result parsed = Parse_Json(json);
    if (!parsed.value) {
        error = parsed.error;
        return std::nullopt;
    }
    const Json_Value& root = *parsed.value;
    const Json_Value* lines = root.Member("lines");
    // Anything other than an object with a "lines" array is refused with the same message.
    if (root.type != Json_Value::Type::Object || !lines || lines->type != Json_Value::Type::Array) {
        error = "not a change report";
        return std::nullopt;
    }
    Report_Layout layout;
    layout.title = root.String("title");
    // A missing page number text falls back to "%1 / %2", so Page_Number_Text still gives "2 / 5".
    layout.page_number = root.String("page_number", "%1 / %2");
    layout.creator = root.String("creator");
    // The bounds passed are -1 and the last line index, with -1 as the fallback, matching the -1
    // that means no heading line.
    layout.heading =
        static_cast<int>(root.Integer("heading", -1, static_cast<long long>(lines->items.size()) - 1, -1));
    layout.lines.reserve(lines->items.size());
    for (const Json_Value& item : lines->items) {
        if (item.type != Json_Value::Type::Object) {
            error = "not a change report";
            return std::nullopt;
        }
        const double indent = item.Number("indent");
        // An indent outside 0 to 8 becomes 0, and the cast drops any fraction.
        layout.lines.push_back({indent >= 0 && indent <= 8 ? static_cast<int>(indent) : 0, item.Bool("bold"),
                                item.String("what"), item.String("old"), item.String("new")});
    }
    return layout;
}

} // namespace cfr
