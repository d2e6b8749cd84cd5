/*
 * Checks and applies the grid's edits to a rule table: paste, fill, clear, find and replace,
 * several-row insert and delete, and the question on closing without OK. Paste, fills, clear and
 * replace each build a list of cell values for Set_Cells. Set_Cells tries every value on a scratch
 * copy through Take_Value and runs the table's own cell check on the result. It then either puts
 * the copy in place or refuses the whole edit, with a line per refused cell. Edit_Rules holds what
 * differs between the OPC UA and MQTT tables. Find and replace compare folded text whose byte
 * offsets match the original.
 */
#include "core/edit/table_edit.h"

#include "core/app/text_util.h"
#include "core/edit/edit_texts.h"
#include "core/image/row_values.h"
#include "core/lang/count_texts.h"
#include "core/tables/opc_ua_list.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace cfr {
namespace {

// How many cells a refusal names before it only counts the rest: a message of thousands of lines
// helps nobody, and the count says how many more there are.
constexpr std::size_t Listed_Cells = 200;
// How much of a refused value the message quotes.
constexpr std::size_t Quoted_Chars = 40;

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so "é" (C3 A9) counts as one;
// Max_Cell_Chars is measured this way.
std::size_t Code_Points(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Tab, LF and CR pass; every other byte below 0x20 and DEL make the value refused.
bool Has_Control_Characters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
    });
}

// The value as a refusal quotes it: on one line, at most Quoted_Chars characters.
std::string Quoted(std::string_view text) {
    std::string out;
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // Counting starts at lead bytes only, so a character is never cut in half: the 41st
        // character drops itself and all after it, and "..." marks the cut.
        if (starts && ++points > Quoted_Chars) return out + "...";
        out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
    }
    return out;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

Edit_Result Refused(std::string message) {
    Edit_Result result;
    result.refusal = std::move(message);
    return result;
}

bool Is_Check_Cell(const Rule_Table& table, int row, int col) {
    return table.Cell(row, col).has_check || table.Column(col).editor == Cell_Editor::Check;
}

// Checks `text` for the cell and sets it on `table` (a scratch copy); the reason when refused.
std::optional<std::string> Take_Value(Rule_Table& table, int row, int col, std::string text,
                                      const Edit_Rules& rules, const Shared_State& state) {
    // Control characters and length are tested before the cell is looked at, so they refuse a
    // value even for a locked cell.
    if (Has_Control_Characters(text)) return state.Text(edit_text::Control_Characters);
    if (Code_Points(text) > Max_Cell_Chars)
        return Format_Text(state.Text(edit_text::Too_Long), {static_cast<long long>(Max_Cell_Chars)});
    Rule_Cell& cell = table.Cell(row, col);
    const Rule_Column& column = table.Column(col);
    // A table's own reason, such as a length fixed by the type, replaces the plain locked message
    // when the rules give one.
    const auto locked = [&] {
        return rules.locked_reason ? rules.locked_reason(table, row, col, state)
                                   : state.Text(edit_text::Locked);
    };
    if (Is_Check_Cell(table, row, col)) {
        // Y, N, 1, 0 and empty, in either case; anything else is refused before read-only is
        // considered.
        const std::optional<bool> flag = Flag_Value(text);
        if (!flag) return state.Text(edit_text::Not_A_Flag);
        // An empty value unticks; a check cell that shows unticked already keeps what it holds,
        // so a cell that held nothing never receives an "N".
        if (!cell.has_check && text.empty() && !table.Shows_Checked(row, col)) return std::nullopt;
        // A check-box cell compares its flag, and a text cell of a check column compares its "Y"
        // or "N" text, so "1" on a cell holding "Y" is no change.
        const bool same = cell.has_check ? cell.checked == *flag : cell.text == (*flag ? "Y" : "N");
        if (same) return std::nullopt;
        // An unchanged value is taken even on a read-only cell; only a real change is refused.
        if (cell.read_only) return locked();
        if (cell.has_check)
            cell.checked = *flag;
        else
            cell.text = *flag ? "Y" : "N";
    } else {
        if (column.editor == Cell_Editor::List && !text.empty()) {
            const auto item =
                std::find_if(column.items.begin(), column.items.end(),
                             [&](const std::string& it) { return Upper_Ascii(it) == Upper_Ascii(text); });
            if (item == column.items.end())
                return Fill_Text(state.Text(edit_text::Not_An_Item), {Join(column.items)});
            text = *item;
        }
        if (text == cell.text) return std::nullopt;
        if (cell.read_only) {
            // A locked cell keeps its value; an empty value leaves it as it is, like the import.
            if (text.empty()) return std::nullopt;
            return locked();
        }
        cell.text = std::move(text);
    }
    // after_set runs only after a value was set, and on the scratch table, so whatever it changes
    // in the row is dropped too when the edit is refused.
    if (rules.after_set) rules.after_set(table, row, col);
    return std::nullopt;
}

int OPC_UA_Row_Bytes(const Rule_Table& table, int row) {
    return Row_Integer(OPC_UA_Saved_Value(table, row, OPC_UA_Col::Length), OPC_UA_Length_Rule);
}

void OPC_UA_After_Set(Rule_Table& table, int row, int col) {
    if (col != OPC_UA_Col::Type) return;
    VarSetLength(table, table.Text(row, col), row);
    Free_Fixed_Length(table, row); // the type was emptied: so is the length it had fixed
}

std::optional<std::string> OPC_UA_Cell_Check(const Rule_Table& table, int row, int col,
                                             const Shared_State& state) {
    if (col == OPC_UA_Col::Position && OPC_UA_Position_Fault(table, row))
        return Format_Text(state.Text(edit_text::Position_Range), {OPC_UA_Position_Limit - 1});
    return std::nullopt;
}

std::string OPC_UA_Locked_Reason(const Rule_Table& table, int row, int col, const Shared_State& state) {
    const std::string& type = table.Text(row, OPC_UA_Col::Type);
    // Only the Length column of a row whose type fixes a length gets its own reason naming the
    // type and that length; every other locked cell gets the plain one.
    if (col == OPC_UA_Col::Length)
        if (const std::optional<std::string> length = Fixed_Length(type))
            return Fill_Text(state.Text(edit_text::Length_Fixed_By_Type), {type, *length});
    return state.Text(edit_text::Locked);
}

int MQTT_Row_Bytes(const Rule_Table& table, int row) {
    return Row_Integer(std::string_view(table.Text(row, MQTT_Dimension_Col)), MQTT_Dimension_Rule);
}

// One instantiation per list, which MQTT_Edit_Rules picks; the fault's text comes from the text
// table and its tail is appended as it stands.
template <MQTT_List list>
std::optional<std::string> MQTT_Cell_Check(const Rule_Table& table, int row, int col,
                                           const Shared_State& state) {
    // Byte_IN and Byte_OUT are this size at every showing of the window.
    if (const std::optional<Rule_Fault> fault = MQTT_Cell_Fault(table, row, col, list, MQTT_Byte_Area))
        return state.Text(fault->text) + fault->tail;
    return std::nullopt;
}

// The selected rows and shown columns of each block, clipped to the table's data cells.
template <class Each>
void For_Block_Columns(const Rule_Table& table, const Selection& selection, const Each& each) {
    const std::vector<int> shown = Shown_Columns(table);
    for (const Cell_Range& range : selection.Blocks()) {
        // Rows are clipped to 1..Row_Count()-1; a block wholly outside them, or one whose top lies
        // below its bottom, is skipped.
        const int top = std::max(range.top, 1);
        const int bottom = std::min(range.bottom, table.Row_Count() - 1);
        if (top > bottom) continue;
        // `each` runs once per shown column inside the block, with the block's clipped top and
        // bottom rows.
        for (const int col : shown)
            if (col >= range.left && col <= range.right) each(top, bottom, col);
    }
}

// ---- case folding for find: A-Z and the Latin-1 capitals, which keep their byte lengths ----

void Fold_Into(std::string_view text, std::string& out) {
    // Assigning into `out` keeps its buffer, so the search loops reuse one string over all cells.
    out.assign(text.begin(), text.end());
    // 0xC3 leads the UTF-8 forms of U+00C0 to U+00FF; adding 0x20 to the second byte turns a
    // capital of that range into its small letter in the same two bytes, and ++i steps over that
    // byte. Folded text is therefore always as long as its source, which Replace_Ignoring_Case
    // needs to use folded offsets on the original.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (byte >= 'A' && byte <= 'Z') {
            out[i] = static_cast<char>(byte + 32);
        } else if (byte == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
}

std::string Folded(std::string_view text) {
    std::string out;
    Fold_Into(text, out);
    return out;
}

} // namespace

Edit_Rules OPC_UA_Edit_Rules() {
    Edit_Rules rules;
    // check_variant makes row moves carry whole cells, and check_first ticks or fills column 1 of
    // a blank row; see Move_Row, Blank_Row and Insert_Rows.
    rules.check_variant = true;
    rules.check_first = true;
    rules.position_col = OPC_UA_Col::Position;
    rules.row_bytes = OPC_UA_Row_Bytes;
    rules.after_set = OPC_UA_After_Set;
    rules.cell_check = OPC_UA_Cell_Check;
    rules.locked_reason = OPC_UA_Locked_Reason;
    return rules;
}

Edit_Rules MQTT_Edit_Rules(MQTT_List list) {
    Edit_Rules rules;
    rules.position_col = MQTT_Position_Col;
    rules.row_bytes = MQTT_Row_Bytes;
    rules.cell_check = list == MQTT_List::Publish ? MQTT_Cell_Check<MQTT_List::Publish>
                                                  : MQTT_Cell_Check<MQTT_List::Subscribe>;
    return rules;
}

std::optional<bool> Flag_Value(std::string_view text) {
    const std::string upper = Upper_Ascii(text);
    if (upper == "Y" || upper == "1") return true;
    // An empty value is false, so clearing a check cell unticks it.
    if (upper == "N" || upper == "0" || upper.empty()) return false;
    return std::nullopt;
}

Edit_Result Set_Cells(Rule_Table& table, std::vector<Cell_Value> values, const Edit_Rules& rules,
                      const Shared_State& state) {
    // Row-then-column order makes the refusal list read down the table; being stable, it tries two
    // values for one cell in the order given, so the later wins.
    std::stable_sort(values.begin(), values.end(), [](const Cell_Value& a, const Cell_Value& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    // Every value goes onto this copy; the table itself changes only at the end and only when
    // nothing was refused, so an edit is taken whole or not at all.
    Rule_Table scratch = table;
    std::vector<std::optional<std::string>> reasons(values.size());
    int changed = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Cell_Value& value = values[i];
        const bool data_cell = value.row >= 1 && value.col >= 1 && table.Valid(value.row, value.col);
        // The header row, the row-number column, cells off the table and hidden columns are
        // refused as locked rather than set.
        if (!data_cell || !table.Column(value.col).shown) {
            reasons[i] = state.Text(edit_text::Locked);
            continue;
        }
        const Rule_Cell before = scratch.Cell(value.row, value.col);
        reasons[i] = Take_Value(scratch, value.row, value.col, value.text, rules, state);
        // Counted only when the cell really differs, so pasting a value a cell already holds adds
        // nothing to result.cells.
        if (!reasons[i] && !(scratch.Cell(value.row, value.col) == before)) ++changed;
    }
    // OK's checks look at the row as the whole edit leaves it (a pasted Data Type decides which
    // Dimensions its row takes).
    if (rules.cell_check) {
        // Only values that were taken and are not empty are checked, so clearing a cell never
        // meets the table's own check.
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!reasons[i] && !values[i].text.empty())
                reasons[i] = rules.cell_check(scratch, values[i].row, values[i].col, state);
    }
    std::vector<std::string> lines;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!reasons[i]) continue;
        // Every refusal is counted, but only the first Listed_Cells get a line: with 250 refused,
        // 200 lines follow the heading and a last line counts the other 50.
        if (++refused > Listed_Cells) continue;
        const Cell_Value& value = values[i];
        const bool data_cell = value.row >= 1 && value.col >= 1 && table.Valid(value.row, value.col);
        // Each line gives the row, the column's heading from row 0 (blank for a cell off the
        // table), the quoted value and the reason.
        lines.push_back(
            Fill_Text(state.Text(edit_text::Cell_Line),
                      {std::to_string(value.row), data_cell ? table.Text(0, value.col) : std::string(),
                       Quoted(value.text), *reasons[i]}));
    }
    Edit_Result result;
    if (refused > 0) {
        result.refusal = Count_Text(state, edit_text::Refused_Cells, static_cast<long long>(refused));
        for (const std::string& line : lines) result.refusal += "\n" + line;
        if (refused > lines.size())
            result.refusal += "\n" + Count_Text(state, edit_text::More_Cells,
                                                static_cast<long long>(refused - lines.size()));
        return result;
    }
    table = std::move(scratch);
    result.cells = changed;
    return result;
}

std::string Clip_Fault_Text(Clip_Fault fault, const Shared_State& state) {
    switch (fault) {
    case Clip_Fault::None:
        return {};
    case Clip_Fault::No_Text:
        return state.Text(edit_text::No_Cells);
    case Clip_Fault::Too_Large:
        // The message names the default limit in whole MiB, 16 for 16 * 1024 * 1024 bytes,
        // whatever limits the reader was given.
        return Format_Text(state.Text(edit_text::Clip_Too_Large),
                           {static_cast<long long>(Clip_Limits{}.max_bytes / (1024 * 1024))});
    case Clip_Fault::Too_Many_Rows:
        return state.Text(edit_text::Past_Last_Row);
    case Clip_Fault::Too_Many_Columns:
        return state.Text(edit_text::Too_Many_Columns);
    }
    return {};
}

Edit_Result Paste_Block(Rule_Table& table, const Selection& selection, const Cell_Block& block,
                        const Edit_Rules& rules, const Shared_State& state) {
    // A block of only empty rows has no cell to paste and is refused.
    const bool empty = std::all_of(block.begin(), block.end(), [](const auto& row) { return row.empty(); });
    if (empty) return Refused(state.Text(edit_text::No_Cells));
    std::vector<Cell_Value> values;
    // One cell with several cells selected goes into each selected shown cell, however many blocks
    // there are; with one target or none it is pasted as a block at the selection's corner.
    if (block.size() == 1 && block[0].size() == 1) {
        const std::vector<Cell_Pos> targets = Selected_Cells(table, selection);
        if (targets.size() > 1) {
            values.reserve(targets.size());
            for (const Cell_Pos& cell : targets) values.push_back({cell.row, cell.col, block[0][0]});
            return Set_Cells(table, std::move(values), rules, state);
        }
    }
    const std::vector<Cell_Range> blocks = selection.Blocks();
    // A larger block needs a single selected block; its top-left corner is where the paste starts,
    // whichever way the block was drawn.
    if (blocks.size() > 1) return Refused(state.Text(edit_text::Several_Blocks));
    const Cell_Range& range = blocks.front();
    const int top = std::min(range.top, range.bottom);
    const int left = std::min(range.left, range.right);
    const std::vector<int> shown = Shown_Columns(table);
    // Block columns go to consecutive shown columns, starting at the first shown one at or right
    // of the corner, so hidden columns are stepped over: with shown {1, 2, 5} and the corner in
    // column 2, a two-cell row lands in columns 2 and 5.
    const auto first = std::lower_bound(shown.begin(), shown.end(), left);
    const auto k0 = static_cast<std::size_t>(first - shown.begin());
    if (top < 1) return Refused(state.Text(edit_text::Past_Last_Row));
    std::size_t width = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const int row = top + static_cast<int>(i);
        // A row below the table refuses the paste only when it carries cells, so an empty row
        // there passes.
        if (!block[i].empty() && row >= table.Row_Count())
            return Refused(state.Text(edit_text::Past_Last_Row));
        for (std::size_t j = 0; j < block[i].size(); ++j) {
            // A cell past the last shown column refuses everything, and so does any cell in a
            // table with no shown column, where k0 is 0.
            if (k0 + j >= shown.size()) return Refused(state.Text(edit_text::Past_Last_Column));
            values.push_back({row, shown[k0 + j], block[i][j]});
        }
        width = std::max(width, block[i].size());
    }
    Edit_Result result = Set_Cells(table, std::move(values), rules, state);
    if (result.Done())
        result.pasted =
            Cell_Range{top, shown[k0], top + static_cast<int>(block.size()) - 1, shown[k0 + width - 1]};
    return result;
}

namespace {

// The top cell of each selected column of each block into the cells below it: as it stands, or
// with the number of its series counted on (check boxes are always copied as they stand).
Edit_Result Fill_Columns(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                         const Shared_State& state, bool series) {
    std::vector<Cell_Value> values;
    For_Block_Columns(table, selection, [&](int top, int bottom, int col) {
        // Each block's top row is the source, read as the clipboard has it, so a check cell copies
        // as "Y" or "N"; with series each lower row counts on by its distance, so "item7" at the
        // top gives "item9" two rows down.
        const std::string text = Clip_Cell_Text(table, top, col);
        const bool count_on = series && !Is_Check_Cell(table, top, col);
        for (int row = top + 1; row <= bottom; ++row)
            values.push_back({row, col, count_on ? Series_Text(text, row - top) : text});
    });
    return Set_Cells(table, std::move(values), rules, state);
}

} // namespace

Edit_Result Fill_Down(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                      const Shared_State& state) {
    return Fill_Columns(table, selection, rules, state, false);
}

Edit_Result Fill_Series(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                        const Shared_State& state) {
    return Fill_Columns(table, selection, rules, state, true);
}

Edit_Result Fill_Positions(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                           const Shared_State& state) {
    // Without a position column or a row size there is nothing to number, and the result is empty
    // rather than a refusal; so too with fewer than two selected rows.
    if (rules.position_col < 1 || !rules.row_bytes) return {};
    std::vector<int> rows;
    // Selected_Cells comes row by row, so comparing with the last row kept lists each row once.
    for (const Cell_Pos& cell : Selected_Cells(table, selection))
        if (rows.empty() || rows.back() != cell.row) rows.push_back(cell.row);
    if (rows.size() < 2) return {};
    // The first selected row must hold a whole number, blanks around it allowed; otherwise the
    // refusal names that row.
    const std::optional<std::int32_t> start = Parse_Int(Trim(table.Text(rows.front(), rules.position_col)));
    if (!start) return Refused(Format_Text(state.Text(edit_text::No_Start_Position), {rows.front()}));
    std::vector<Cell_Value> values;
    long long position = *start;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Each selected row starts where the selected row above it ends: start 10 with rows of 4
        // and 2 bytes gives 14 and 16. A negative size counts as 0, and unselected rows between
        // are not counted.
        position += std::max(rules.row_bytes(table, rows[i - 1]), 0);
        values.push_back({rows[i], rules.position_col, std::to_string(position)});
    }
    return Set_Cells(table, std::move(values), rules, state);
}

std::string Series_Text(std::string_view text, long long step) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t end = text.size();
    // A text that does not end in a digit is counted on at the digits just before its last
    // separator: "v2.x" goes to "v3.x", while "ab-x" has no digit before the '-' and stays as it
    // is.
    if (end == 0 || !digit(text[end - 1])) {
        const std::size_t separator = text.find_last_of("/._-: ");
        if (separator == std::string_view::npos || separator == 0 || !digit(text[separator - 1]))
            return std::string(text);
        end = separator;
    }
    std::size_t start = end;
    while (start > 0 && digit(text[start - 1])) --start;
    const std::string_view digits = text.substr(start, end - start);
    // Up to 17 digits stay below 10^17, well inside long long.
    if (digits.size() > 17) return std::string(text); // past what counts exactly
    long long number = 0;
    for (const char c : digits) number = number * 10 + (c - '0');
    std::string next = std::to_string(number + step);
    // Leading zeros keep the width: "sensor007" goes on as "sensor008".
    if (digits.size() > 1 && digits[0] == '0' && next.size() < digits.size())
        next.insert(0, digits.size() - next.size(), '0');
    // Digits without a leading zero get no padding: "x09" plus 1 gives "x10", and "9" plus 1 gives
    // "10".
    return std::string(text.substr(0, start)) + next + std::string(text.substr(end));
}

std::vector<int> Search_Columns(const Rule_Table& table) {
    std::vector<int> cols;
    // Only shown Text and Combo columns are searched; columns with any other editor are skipped.
    for (const int col : Shown_Columns(table)) {
        const Cell_Editor editor = table.Column(col).editor;
        if (editor == Cell_Editor::Text || editor == Cell_Editor::Combo) cols.push_back(col);
    }
    return cols;
}

bool Contains_Ignoring_Case(std::string_view text, std::string_view needle) {
    // An empty needle matches nothing rather than everything.
    if (needle.empty()) return false;
    return Folded(text).find(Folded(needle)) != std::string::npos;
}

std::string Replace_Ignoring_Case(std::string_view text, std::string_view needle,
                                  std::string_view replacement) {
    if (needle.empty()) return std::string(text);
    const std::string folded = Folded(text);
    const std::string wanted = Folded(needle);
    std::string out;
    std::size_t from = 0;
    // Matches are found in the folded text and cut from the original at the same offsets, left to
    // right without overlap: "AbAB" with needle "ab" and replacement "x" gives "xx".
    for (std::size_t at = folded.find(wanted); at != std::string::npos; at = folded.find(wanted, from)) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + wanted.size();
    }
    out.append(text.substr(from));
    return out;
}

int Count_Matches(const Rule_Table& table, std::string_view needle) {
    // Counts the cells holding the needle, not how often it occurs in them.
    if (needle.empty()) return 0;
    const std::vector<int> cols = Search_Columns(table);
    const std::string wanted = Folded(needle);
    std::string buffer;
    int count = 0;
    for (int row = 1; row < table.Row_Count(); ++row) {
        for (const int col : cols) {
            Fold_Into(table.Cell(row, col).text, buffer);
            if (buffer.find(wanted) != std::string::npos) ++count;
        }
    }
    return count;
}

int Match_Number(const Rule_Table& table, Cell_Pos cell, std::string_view needle) {
    const std::vector<int> cols = Search_Columns(table);
    // The cell's place among matching cells in reading order, counting from 1; 0 when it is not a
    // searched data cell holding the needle.
    if (needle.empty() || !table.Valid(cell.row, cell.col) || cell.row < 1 ||
        std::find(cols.begin(), cols.end(), cell.col) == cols.end() ||
        !Contains_Ignoring_Case(table.Text(cell.row, cell.col), needle))
        return 0;
    const std::string wanted = Folded(needle);
    std::string buffer;
    int number = 0;
    for (int row = 1; row <= cell.row; ++row) {
        for (const int col : cols) {
            // On the cell's own row the scan stops after its column, so the cell itself is the
            // last one counted.
            if (row == cell.row && col > cell.col) break;
            Fold_Into(table.Cell(row, col).text, buffer);
            if (buffer.find(wanted) != std::string::npos) ++number;
        }
    }
    return number;
}

std::optional<Cell_Pos> Find_Match(const Rule_Table& table, Cell_Pos from, std::string_view needle,
                                   bool forward) {
    const std::vector<int> cols = Search_Columns(table);
    const long long width = static_cast<long long>(cols.size());
    const long long total = width * std::max(table.Row_Count() - 1, 0);
    // A table with no searched columns or no data rows has nothing to find.
    if (needle.empty() || total == 0) return std::nullopt;
    // Index of the first searched cell after `from` in reading order.
    const long long cols_before =
        std::upper_bound(cols.begin(), cols.end(), from.col) - cols.begin(); // columns at or before from.col
    // Searched cells are numbered row by row as (row - 1) * width + k. Because cols_before counts
    // searched columns at or left of from.col, `after` is the cell right after `from`, and
    // `before` steps back over `from` too when it is itself searched.
    const long long after = (static_cast<long long>(from.row) - 1) * width + cols_before;
    const bool from_is_cell = cols_before > 0 && cols[static_cast<std::size_t>(cols_before - 1)] == from.col;
    const long long before = after - 1 - (from_is_cell ? 1 : 0); // last searched cell before `from`
    const std::string wanted = Folded(needle);
    std::string buffer;
    for (long long i = 0; i < total; ++i) {
        const long long raw = forward ? after + i : before - i;
        // Wrapping both ways puts `from` last: with searched columns {2, 4, 6} and two rows, from
        // row 1 column 4 forward visits indexes 2, 3, 4, 5, 0, 1 and backward 0, 5, 4, 3, 2, 1.
        const long long index = ((raw % total) + total) % total;
        const int row = static_cast<int>(index / width) + 1;
        const int col = cols[static_cast<std::size_t>(index % width)];
        Fold_Into(table.Cell(row, col).text, buffer);
        if (buffer.find(wanted) != std::string::npos) return Cell_Pos{row, col};
    }
    return std::nullopt;
}

Edit_Result Replace_In_Cell(Rule_Table& table, Cell_Pos cell, std::string_view needle,
                            std::string_view replacement, const Edit_Rules& rules,
                            const Shared_State& state) {
    const std::vector<int> cols = Search_Columns(table);
    // A cell outside the searched columns or data rows, a read-only cell, or one without the
    // needle gives an empty result, not a refusal.
    if (std::find(cols.begin(), cols.end(), cell.col) == cols.end() || cell.row < 1 ||
        !table.Valid(cell.row, cell.col) || table.Read_Only(cell.row, cell.col))
        return {};
    const std::string& text = table.Text(cell.row, cell.col);
    if (!Contains_Ignoring_Case(text, needle)) return {};
    return Set_Cells(table, {{cell.row, cell.col, Replace_Ignoring_Case(text, needle, replacement)}}, rules,
                     state);
}

Edit_Result Replace_All(Rule_Table& table, std::string_view needle, std::string_view replacement,
                        const Edit_Rules& rules, const Shared_State& state) {
    if (needle.empty()) return {};
    const std::vector<int> cols = Search_Columns(table);
    const std::string wanted = Folded(needle);
    std::string buffer;
    std::vector<Cell_Value> values;
    for (int row = 1; row < table.Row_Count(); ++row) {
        for (const int col : cols) {
            const Rule_Cell& cell = table.Cell(row, col);
            // Read-only cells are passed over rather than refused, so they do not hold back the
            // rest; the other matches go to Set_Cells as one edit, refused whole if any one is.
            if (cell.read_only) continue;
            Fold_Into(cell.text, buffer);
            if (buffer.find(wanted) == std::string::npos) continue;
            values.push_back({row, col, Replace_Ignoring_Case(cell.text, needle, replacement)});
        }
    }
    return Set_Cells(table, std::move(values), rules, state);
}

// ---- closing a table window without OK ----

bool Table_Changed(const Rule_Table& shown, const Rule_Table& now) {
    // A different size always counts as changed; otherwise only the text and check state of data
    // cells count, so a read-only flag alone is no change.
    if (shown.Row_Count() != now.Row_Count() || shown.Col_Count() != now.Col_Count()) return true;
    for (int row = 1; row < now.Row_Count(); ++row) {
        for (int col = 1; col < now.Col_Count(); ++col) {
            const Rule_Cell& a = shown.Cell(row, col);
            const Rule_Cell& b = now.Cell(row, col);
            if (a.text != b.text || a.has_check != b.has_check || a.checked != b.checked) return true;
        }
    }
    return false;
}

bool May_Discard_Changes(bool changed, const Shared_State& state, Message_Box& messages) {
    return !changed || messages.Question(state.Text(edit_text::Discard_Changes));
}

// ---- several whole rows ----

namespace {

// Moves one row's data cells over another's as the one-row shift does: the text variant moves
// texts only; the check-box variant whole cells (check box and read-only flag with the text).
void Move_Row(Rule_Table& table, int to, std::vector<Rule_Cell>& from, const Edit_Rules& rules) {
    for (int col = 1; col < table.Col_Count(); ++col) {
        Rule_Cell& source = from[static_cast<std::size_t>(col)];
        // The text variant leaves the target cell's check box and read-only flag as they were;
        // only the text follows the row.
        if (rules.check_variant)
            table.Cell(to, col) = std::move(source);
        else
            table.Cell(to, col).text = std::move(source.text);
    }
}

// A row as the one-row delete leaves its last row (`deleted`) or insert leaves its new row.
void Blank_Row(Rule_Table& table, int row, const Edit_Rules& rules, bool deleted) {
    for (int col = 1; col < table.Col_Count(); ++col) {
        Rule_Cell& cell = table.Cell(row, col);
        if (!rules.check_variant) {
            // In the text variant a new row gets "Y" in column 1 when check_first is set, and a
            // row left by a delete is emptied.
            cell.text = (!deleted && rules.check_first && col == 1) ? "Y" : "";
            continue;
        }
        // In the check-box variant column 1 is ticked when check_first is set, after a delete and
        // an insert alike; read_only is set after a delete and cleared after an insert.
        if (cell.has_check)
            cell.checked = col == 1 && rules.check_first;
        else
            cell.text.clear();
        cell.read_only = deleted;
    }
}

std::vector<Rule_Cell> Row_Cells(const Rule_Table& table, int row) {
    std::vector<Rule_Cell> cells;
    cells.reserve(static_cast<std::size_t>(table.Col_Count()));
    // Column 0 is copied too, so a vector index is the column number.
    for (int col = 0; col < table.Col_Count(); ++col) cells.push_back(table.Cell(row, col));
    return cells;
}

// Lays out the data rows anew: order[i] is the old row that row i+1 takes, 0 for a blank row.
void Rearrange(Rule_Table& table, const std::vector<int>& order, const Edit_Rules& rules, bool deleted) {
    std::vector<std::vector<Rule_Cell>> old;
    old.reserve(static_cast<std::size_t>(table.Row_Count()));
    // Every data row is copied first because a row may be overwritten before it is read as a
    // source; old[0] is a placeholder so that old[n] is row n.
    old.emplace_back();
    for (int row = 1; row < table.Row_Count(); ++row) old.push_back(Row_Cells(table, row));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        // Rows that keep their own place are not touched.
        if (order[i] == row) continue;
        if (order[i] == 0)
            Blank_Row(table, row, rules, deleted);
        else
            Move_Row(table, row, old[static_cast<std::size_t>(order[i])], rules);
    }
}

} // namespace

void Delete_Rows(Rule_Table& table, const std::vector<int>& rows, const Edit_Rules& rules) {
    const int data_rows = table.Row_Count() - 1;
    // Rows out of range, and repeats, are ignored.
    std::vector<char> gone(static_cast<std::size_t>(std::max(data_rows + 1, 1)), 0);
    for (const int row : rows)
        if (row >= 1 && row <= data_rows) gone[static_cast<std::size_t>(row)] = 1;
    std::vector<int> order;
    for (int row = 1; row <= data_rows; ++row)
        if (!gone[static_cast<std::size_t>(row)]) order.push_back(row);
    // The kept rows close up and blank rows fill the end: five rows deleting {2, 4} give order {1,
    // 3, 5, 0, 0}.
    order.resize(static_cast<std::size_t>(std::max(data_rows, 0)), 0);
    Rearrange(table, order, rules, true);
}

bool Insert_Rows(Rule_Table& table, const std::vector<int>& rows, const Edit_Rules& rules) {
    const int data_rows = table.Row_Count() - 1;
    std::vector<char> chosen(static_cast<std::size_t>(std::max(data_rows + 1, 1)), 0);
    for (const int row : rows)
        if (row >= 1 && row <= data_rows) chosen[static_cast<std::size_t>(row)] = 1;
    std::vector<int> order;
    int inserted = 0;
    for (int row = 1; row <= data_rows; ++row) {
        const auto at = static_cast<std::size_t>(row);
        // chosen[0] is never set, so row 1 can start a run.
        if (chosen[at] && !chosen[at - 1]) {
            // A run starts: as many blank rows before it as it is long.
            int length = 0;
            while (row + length <= data_rows && chosen[at + static_cast<std::size_t>(length)]) ++length;
            // Five rows inserting {2, 3} give {1, 0, 0, 2, 3, 4, 5}; the old rows 4 and 5 pushed
            // past the end are the ones checked below.
            order.insert(order.end(), static_cast<std::size_t>(length), 0);
            inserted += length;
        }
        order.push_back(row);
    }
    // The rows that no longer fit must be free.
    for (int row = data_rows - inserted + 1; row <= data_rows; ++row) {
        // A used row among them returns false before anything moves, so the table stays as it was.
        const bool used = rules.check_variant ? Row_In_Use_Check(table, row) : Row_In_Use(table, row);
        if (used) return false;
    }
    // Cutting to the data row count drops the rows just checked.
    order.resize(static_cast<std::size_t>(std::max(data_rows, 0)));
    Rearrange(table, order, rules, false);
    return true;
}

// ---- Delete ----

Edit_Result Clear_Cells(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                        const Shared_State& state) {
    // Rows with every shown column selected are blanked as an inserted row is; the other selected
    // cells are emptied through Set_Cells.
    const std::vector<int> full = Full_Rows(table, selection);
    const auto is_full = [&full](int row) { return std::binary_search(full.begin(), full.end(), row); };
    // Read-only cells are passed over instead of refused, and cells of full rows are left to the
    // blanking below.
    std::vector<Cell_Value> values;
    for (const Cell_Pos& cell : Selected_Cells(table, selection))
        if (!is_full(cell.row) && !table.Read_Only(cell.row, cell.col))
            values.push_back({cell.row, cell.col, {}});
    Edit_Result result = Set_Cells(table, std::move(values), rules, state);
    // A refusal leaves the full rows untouched too.
    if (!result.Done()) return result;
    for (const int row : full) {
        const std::vector<Rule_Cell> before = Row_Cells(table, row);
        // Blank_Row writes the table directly, so no cell check or after_set applies; the cells it
        // changed are counted into result.cells against the copy taken before.
        Blank_Row(table, row, rules, false);
        for (int col = 1; col < table.Col_Count(); ++col)
            if (!(table.Cell(row, col) == before[static_cast<std::size_t>(col)])) ++result.cells;
    }
    return result;
}

} // namespace cfr
