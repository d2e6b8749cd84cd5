#pragma once
// Rule tables: grids whose rows are rules and whose columns are the fields of a rule. A table has
// a fixed number of rows (row 0 is the header row) and a fixed column list (column 0 is the row
// number); hidden columns keep their cells and take part in every row operation. Cells are
// addressed as (row, col) by position in the full column list, hidden columns included.
//
// The row operations come in two variants:
// - the text variant (Copy_Row, Paste_Row, Delete_Row, Insert_Row) for tables whose check-box
//   columns store "Y" or "N" as cell text;
// - the check-box variant (Copy_Row_Check, ...) for tables whose cells carry a check box with a
//   checked state of its own; there the read-only flags travel with the cells.
// Operations act on the data columns 1 and up of data rows 1 and up; an out-of-range row is
// ignored. They do not look at read-only flags: those only limit what the user may type.

#include "core/app/ports.h"
#include "core/app/shared_state.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

enum class Cell_Editor {
    Text,  // plain text
    List,  // drop-down list: one of `items`, no free text
    Combo, // drop-down with free text; `items` are the presets
    Check, // check box ("Y"/"N" text unless the cell holds a check box of its own)
};

enum class Cell_Align { Left, Centre, Right };

// One column of a rule table, as data: windows describe their tables as a list of these.
struct Rule_Column {
    int header_text = -1; // text-table index of the header caption; -1: none
    int width = 64;       // pixels
    Cell_Editor editor = Cell_Editor::Text;
    std::vector<std::string> items = {}; // List and Combo editors
    bool shown = true;
    std::uint32_t colour = 0xFFFFFF; // cell background, 0xRRGGBB
    Cell_Align align = Cell_Align::Left;
    int hint_text = -1; // text-table index of the header hint; -1: none
};

// The item of a drop-down list that text typed into the closed list names, ignoring case: the item
// equal to it, else the first item that begins with it; -1 when none does (or nothing was typed).
// So "I" names "Int16", "Int3" names "Int32", and "Byte" names "Byte" before "ByteString".
int Item_Named(const std::vector<std::string>& items, std::string_view typed);

struct Rule_Cell {
    std::string text;
    bool has_check = false; // the cell is a check box (check-box variant)
    bool checked = false;
    bool read_only = false;
    bool operator==(const Rule_Cell&) const = default;
};

struct Cell_Pos {
    int row = 1;
    int col = 1;
    bool operator==(const Cell_Pos&) const = default;
};

class Rule_Table {
public:
    Rule_Table() = default;
    // Every cell empty, editable and without check box; headers empty until Set_Header_Texts.
    Rule_Table(std::vector<Rule_Column> columns, int row_count);

    int Row_Count() const { return rows; }
    int Col_Count() const { return static_cast<int>(columns.size()); }

    // Keeps the cells of the rows that remain; new rows are empty.
    void Set_Row_Count(int row_count);

    const Rule_Column& Column(int col) const { return columns[static_cast<std::size_t>(col)]; }
    Rule_Column& Column(int col) { return columns[static_cast<std::size_t>(col)]; }
    bool Valid(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < Col_Count(); }

    // Unchecked access; the caller keeps (row, col) valid.
    Rule_Cell& Cell(int row, int col) { return cells[Index(row, col)]; }
    const Rule_Cell& Cell(int row, int col) const { return cells[Index(row, col)]; }

    // Checked access: reads outside the table give an empty text / false, writes are ignored.
    const std::string& Text(int row, int col) const;
    void Set_Text(int row, int col, std::string text);
    bool Is_Check(int row, int col) const;
    bool Checked(int row, int col) const;
    void Set_Checked(int row, int col, bool checked);
    bool Read_Only(int row, int col) const;
    void Set_Read_Only(int row, int col, bool read_only);

    // Gives every data row a check box in `col` (unchecked); the check-box variant's columns.
    void Add_Check_Boxes(int col);

    // Column 0 of rows 1 and up receives the row number.
    void Number_Rows();

    // Empties the texts of columns first_col and up in rows 1 and up; flags stay.
    void Clear_Texts(int first_col = 1);

    // A check-box-column cell shows checked: its own check box, or the text "Y".
    bool Shows_Checked(int row, int col) const;

    // Header row and hint list from the columns' text indices (a window's Set_Lang).
    void Set_Header_Texts(const Shared_State& state);

    // Hint of the header cell of column position `col` (entry col-1 of the hint list).
    const std::string& Hint(int col) const;
    void Set_Hint(int col, std::string hint);

private:
    std::size_t Index(int row, int col) const {
        return static_cast<std::size_t>(row) * columns.size() + static_cast<std::size_t>(col);
    }

    std::vector<Rule_Column> columns;
    int rows = 0;
    std::vector<Rule_Cell> cells;   // row-major, one block of Col_Count() cells per row
    std::vector<std::string> hints; // entry p-1 for column position p
};

// Row in use, text variant: a column that is not a check box holds text that trims non-empty.
bool Row_In_Use(const Rule_Table& table, int row);
// Row in use, check-box variant: a cell that is not a check box holds a non-empty text.
bool Row_In_Use_Check(const Rule_Table& table, int row);

// Text variant. Copy: Row_Clipboard becomes the row's data-column texts.
void Copy_Row(const Rule_Table& table, int row, Shared_State& state);
// Paste: needs copy_flag (else text 1302) and a clipboard of one entry per data column (else text
// 1301); asks text 1300 before overwriting a row in use. True when the row was written.
bool Paste_Row(Rule_Table& table, int row, bool copy_flag, const Shared_State& state, Message_Box& messages);
// Delete: rows below move up one; the last row is emptied.
void Delete_Row(Rule_Table& table, int row);
// Insert: rows from `row` move down one (the last row's texts are lost); `row` is emptied and,
// with check_first, column 1 receives "Y".
void Insert_Row(Rule_Table& table, int row, bool check_first);

// Check-box variant. Copy: check boxes go to the clipboard as "Y"/"N" with their marker set.
void Copy_Row_Check(const Rule_Table& table, int row, Shared_State& state);
// Paste: as Paste_Row; a marked entry sets the check box, checked exactly when it is "Y".
bool Paste_Row_Check(Rule_Table& table, int row, bool copy_flag, const Shared_State& state,
                     Message_Box& messages);
// Delete: rows below move up one with their read-only flags; the last row is emptied, its check
// boxes unchecked (column 1 checked with check_first) and every cell of it made read-only.
void Delete_Row_Check(Rule_Table& table, int row, bool check_first);
// Insert: rows from `row` move down one with their read-only flags (the last row is lost); `row`
// is emptied, its check boxes unchecked (column 1 checked with check_first), all cells editable.
void Insert_Row_Check(Rule_Table& table, int row, bool check_first);

// Enter moves to the next field. With the option on and key 13 (Enter) the key is swallowed, and
// from a data cell the cursor goes to the next shown column, or to the first shown data column
// of the next row (row 1 after the last row). Otherwise the key passes and nothing moves.
struct Jump_Result {
    bool swallowed = false;
    Cell_Pos cell;
};
Jump_Result Jump_Next_Field(const Rule_Table& table, Cell_Pos current, int key, bool option_on);

// A double click fits column `col` to its contents only on the header row with the option on.
bool Auto_Size_Column_DblClick(const Rule_Table& table, int row, int col, bool option_on);

} // namespace cfr
