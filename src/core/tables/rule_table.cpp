/*
 * Stores a grid of cells in row-major order, with row 0 for headers and column 0 for row numbers;
 * the accessors here check Valid before touching a cell. Each cell carries text, a check-box flag
 * with its state, and a read-only flag. Columns carry editor kind, visibility and text ids, which
 * Set_Header_Texts resolves. Row operations come in two variants. The text variant moves only
 * texts and treats "Y" as checked. The check-box variant moves whole cells. Both copy into
 * Shared_State's Row_Clipboard, and a paste accepts only a clipboard as wide as the table's data
 * columns.
 */
#include "core/tables/rule_table.h"

#include "core/app/text_util.h"

#include <algorithm>
#include <utility>

namespace cfr {

namespace {

// Returned by reference for out-of-range reads, so it must outlive every reference callers hold.
const std::string empty_text;

constexpr int Enter_Key = 13;

// Row 0 is the header and is never a data row.
bool Data_Row(const Rule_Table& table, int row) {
    return row >= 1 && row < table.Row_Count();
}

} // namespace

// Matching is case-insensitive over ASCII, and an exact match beats an earlier prefix match. With
// VarType, "byte" gives index 2 ("Byte") even though "ByteString" also starts with it. "int" gives
// 3, the first prefix match ("Int16"). Empty or unmatched text gives -1.
int Item_Named(const std::vector<std::string>& items, std::string_view typed) {
    if (typed.empty()) return -1;
    const std::string wanted = Upper_Ascii(typed);
    int first_prefix = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = Upper_Ascii(items[i]);
        if (item == wanted) return static_cast<int>(i);
        if (first_prefix < 0 && item.starts_with(wanted)) first_prefix = static_cast<int>(i);
    }
    return first_prefix;
}

Rule_Table::Rule_Table(std::vector<Rule_Column> columns_, int row_count)
    : columns(std::move(columns_)), rows(std::max(row_count, 0)),
      cells(static_cast<std::size_t>(rows) * columns.size()),
      hints(columns.empty() ? 0 : columns.size() - 1) {}

void Rule_Table::Set_Row_Count(int row_count) {
    rows = std::max(row_count, 0);
    // Because storage is row-major and the column count is unchanged, existing rows keep their
    // cells. Added rows get default cells, without the check boxes that Add_Check_Boxes gave
    // earlier rows.
    cells.resize(static_cast<std::size_t>(rows) * columns.size());
}

const std::string& Rule_Table::Text(int row, int col) const {
    return Valid(row, col) ? Cell(row, col).text : empty_text;
}

void Rule_Table::Set_Text(int row, int col, std::string text) {
    if (Valid(row, col)) Cell(row, col).text = std::move(text);
}

bool Rule_Table::Is_Check(int row, int col) const {
    return Valid(row, col) && Cell(row, col).has_check;
}

bool Rule_Table::Checked(int row, int col) const {
    return Valid(row, col) && Cell(row, col).checked;
}

void Rule_Table::Set_Checked(int row, int col, bool checked) {
    if (Valid(row, col)) Cell(row, col).checked = checked;
}

bool Rule_Table::Read_Only(int row, int col) const {
    return Valid(row, col) && Cell(row, col).read_only;
}

void Rule_Table::Set_Read_Only(int row, int col, bool read_only) {
    if (Valid(row, col)) Cell(row, col).read_only = read_only;
}

void Rule_Table::Add_Check_Boxes(int col) {
    // Column 0 is refused, and the header row never gets a box.
    if (col < 1 || col >= Col_Count()) return;
    for (int row = 1; row < rows; ++row) Cell(row, col).has_check = true;
}

void Rule_Table::Number_Rows() {
    // Without columns there is no column 0 to write into.
    if (columns.empty()) return;
    for (int row = 1; row < rows; ++row) Cell(row, 0).text = std::to_string(row);
}

void Rule_Table::Clear_Texts(int first_col) {
    // A first_col below 1 is raised to 1, so row numbers and headers survive.
    for (int row = 1; row < rows; ++row)
        for (int col = std::max(first_col, 1); col < Col_Count(); ++col) Cell(row, col).text.clear();
}

bool Rule_Table::Shows_Checked(int row, int col) const {
    if (!Valid(row, col)) return false;
    const Rule_Cell& cell = Cell(row, col);
    // A cell without a box shows as checked only when its text is exactly "Y". This is how
    // text-variant tables store their check columns.
    return cell.has_check ? cell.checked : cell.text == "Y";
}

void Rule_Table::Set_Header_Texts(const Shared_State& state) {
    for (int col = 0; col < Col_Count(); ++col) {
        const Rule_Column& column = Column(col);
        // A negative text id gives an empty header or hint.
        if (rows > 0) Cell(0, col).text = column.header_text >= 0 ? state.Text(column.header_text) : "";
        if (col >= 1)
            hints[static_cast<std::size_t>(col - 1)] =
                column.hint_text >= 0 ? state.Text(column.hint_text) : "";
    }
}

const std::string& Rule_Table::Hint(int col) const {
    if (col < 1 || col >= Col_Count()) return empty_text;
    return hints[static_cast<std::size_t>(col - 1)];
}

void Rule_Table::Set_Hint(int col, std::string hint) {
    if (col >= 1 && col < Col_Count()) hints[static_cast<std::size_t>(col - 1)] = std::move(hint);
}

// ---- "row in use" ----

bool Row_In_Use(const Rule_Table& table, int row) {
    // Columns with the Check editor are skipped, and Is_Blank decides. A cell holding only spaces
    // does not count as in use here, unlike Row_In_Use_Check.
    if (!Data_Row(table, row)) return false;
    for (int col = 1; col < table.Col_Count(); ++col) {
        if (table.Column(col).editor == Cell_Editor::Check) continue;
        if (!Is_Blank(table.Cell(row, col).text)) return true;
    }
    return false;
}

bool Row_In_Use_Check(const Rule_Table& table, int row) {
    // This decides by the cell's has_check flag rather than the column's editor, and by empty()
    // rather than Is_Blank. A single space therefore makes the row in use.
    if (!Data_Row(table, row)) return false;
    for (int col = 1; col < table.Col_Count(); ++col) {
        const Rule_Cell& cell = table.Cell(row, col);
        if (!cell.has_check && !cell.text.empty()) return true;
    }
    return false;
}

// ---- paste, shared by both variants ----

namespace {

// The checks before a paste: copy flag, clipboard width, overwrite question.
bool May_Paste(const Rule_Table& table, bool copy_flag, bool in_use, const Shared_State& state,
               Message_Box& messages) {
    if (!copy_flag) {
        messages.Error(state.Text(1302));
        return false;
    }
    // A clipboard copied from a table with a different number of columns is refused.
    if (static_cast<int>(state.Row_Clipboard.size()) != table.Col_Count() - 1) {
        messages.Error(state.Text(1301));
        return false;
    }
    // The overwrite question is asked only when the target row already holds something.
    if (in_use && !messages.Question(state.Text(1300))) return false;
    return true;
}

} // namespace

// ---- text variant ----

void Copy_Row(const Rule_Table& table, int row, Shared_State& state) {
    if (!Data_Row(table, row)) return;
    state.Row_Clipboard.clear();
    for (int col = 1; col < table.Col_Count(); ++col)
        state.Row_Clipboard.push_back(table.Cell(row, col).text);
}

bool Paste_Row(Rule_Table& table, int row, bool copy_flag, const Shared_State& state, Message_Box& messages) {
    if (!Data_Row(table, row)) return false;
    if (!May_Paste(table, copy_flag, Row_In_Use(table, row), state, messages)) return false;
    for (int col = 1; col < table.Col_Count(); ++col)
        table.Cell(row, col).text = state.Row_Clipboard[static_cast<std::size_t>(col - 1)];
    return true;
}

// Rows move by swapping texts down (or up) the chain, so no string is copied or allocated.
void Delete_Row(Rule_Table& table, int row) {
    // Rows below move up by one and the last row ends up empty. Check states and read-only flags
    // stay where they were, because only texts move. For example, deleting row 5 of 251 moves rows
    // 6 to 250 up to 5 to 249 and empties row 250.
    if (!Data_Row(table, row)) return;
    const int last = table.Row_Count() - 1;
    for (int k = row; k < last; ++k)
        for (int col = 1; col < table.Col_Count(); ++col)
            table.Cell(k, col).text.swap(table.Cell(k + 1, col).text);
    for (int col = 1; col < table.Col_Count(); ++col) table.Cell(last, col).text.clear();
}

void Insert_Row(Rule_Table& table, int row, bool check_first) {
    if (!Data_Row(table, row)) return;
    const int last = table.Row_Count() - 1;
    // The last row's text travels down to row and is then cleared, so inserting drops whatever the
    // last row held.
    for (int k = last - 1; k >= row; --k)
        for (int col = 1; col < table.Col_Count(); ++col)
            table.Cell(k + 1, col).text.swap(table.Cell(k, col).text);
    for (int col = 1; col < table.Col_Count(); ++col) table.Cell(row, col).text.clear();
    // In this variant the first column is a text column, so "checked" is written as the text "Y".
    if (check_first) table.Set_Text(row, 1, "Y");
}

// ---- check-box variant ----

void Copy_Row_Check(const Rule_Table& table, int row, Shared_State& state) {
    if (!Data_Row(table, row)) return;
    state.Row_Clipboard.clear();
    // One marker per data column records which cells were boxes, so a paste can tell a "Y"/"N" box
    // state from a text.
    state.Check_Markers.assign(static_cast<std::size_t>(std::max(table.Col_Count() - 1, 0)), false);
    for (int col = 1; col < table.Col_Count(); ++col) {
        const Rule_Cell& cell = table.Cell(row, col);
        state.Check_Markers[static_cast<std::size_t>(col - 1)] = cell.has_check;
        state.Row_Clipboard.push_back(cell.has_check ? (cell.checked ? "Y" : "N") : cell.text);
    }
}

bool Paste_Row_Check(Rule_Table& table, int row, bool copy_flag, const Shared_State& state,
                     Message_Box& messages) {
    if (!Data_Row(table, row)) return false;
    if (!May_Paste(table, copy_flag, Row_In_Use_Check(table, row), state, messages)) return false;
    for (int col = 1; col < table.Col_Count(); ++col) {
        const auto entry = static_cast<std::size_t>(col - 1);
        // Markers come from the last check-box copy; a clipboard written by the text variant
        // may be longer than them, and its entries are texts.
        const bool marked = entry < state.Check_Markers.size() && state.Check_Markers[entry];
        // The cell's read-only flag is left unchanged by a paste.
        Rule_Cell& cell = table.Cell(row, col);
        if (marked) {
            cell.has_check = true;
            cell.checked = state.Row_Clipboard[entry] == "Y";
        } else {
            cell.text = state.Row_Clipboard[entry];
        }
    }
    return true;
}

namespace {

// Empties a row of the check-box variant: texts cleared, check boxes unchecked except column 1.
void Reset_Check_Row(Rule_Table& table, int row, bool check_first, bool read_only) {
    for (int col = 1; col < table.Col_Count(); ++col) {
        Rule_Cell& cell = table.Cell(row, col);
        if (cell.has_check)
            cell.checked = check_first && col == 1;
        else
            cell.text.clear();
        // The read-only flag is set for every data column, box or text.
        cell.read_only = read_only;
    }
}

} // namespace

// Whole cells move (text, check box and read-only flag together).
void Delete_Row_Check(Rule_Table& table, int row, bool check_first) {
    if (!Data_Row(table, row)) return;
    const int last = table.Row_Count() - 1;
    for (int k = row; k < last; ++k)
        for (int col = 1; col < table.Col_Count(); ++col)
            std::swap(table.Cell(k, col), table.Cell(k + 1, col));
    // The emptied last row is locked. Callers that reset the table clear the flag again.
    Reset_Check_Row(table, last, check_first, true);
}

void Insert_Row_Check(Rule_Table& table, int row, bool check_first) {
    if (!Data_Row(table, row)) return;
    const int last = table.Row_Count() - 1;
    for (int k = last - 1; k >= row; --k)
        for (int col = 1; col < table.Col_Count(); ++col)
            std::swap(table.Cell(k + 1, col), table.Cell(k, col));
    // The new empty row is editable.
    Reset_Check_Row(table, row, check_first, false);
}

// ---- keyboard and mouse conveniences ----

Jump_Result Jump_Next_Field(const Rule_Table& table, Cell_Pos current, int key, bool option_on) {
    Jump_Result result{option_on && key == Enter_Key, current};
    // Enter is swallowed whenever the option is on, even from the header row or column 0, where
    // the position stays unchanged.
    if (!result.swallowed || current.row < 1 || current.col < 1) return result;

    int next = -1;
    int first = -1;
    for (int col = 1; col < table.Col_Count(); ++col) {
        if (!table.Column(col).shown) continue;
        if (first < 0) first = col;
        if (col > current.col) {
            next = col;
            break;
        }
    }
    if (first < 0) return result; // nothing shown to move to
    if (next >= 0) {
        result.cell.col = next;
    } else {
        result.cell.col = first;
        // Past the last shown column the cursor wraps to the first shown column of the next row.
        // From the last row it goes back to row 1: with 251 rows, row 250 wraps to row 1.
        result.cell.row = current.row + 1 >= table.Row_Count() ? 1 : current.row + 1;
    }
    return result;
}

bool Auto_Size_Column_DblClick(const Rule_Table& table, int row, int col, bool option_on) {
    // Only a double-click on the header row is handled; data rows are left to other handlers.
    return option_on && row == 0 && col >= 0 && col < table.Col_Count();
}

} // namespace cfr
