#pragma once
// What is selected in a rule grid, in table positions: one or more rectangular blocks of cells
// and the current cell. Hidden columns may lie inside a block; they are never copied, pasted,
// cleared or filled.

#include "core/edit/clip_text.h"
#include "core/tables/rule_table.h"

#include <optional>
#include <vector>

namespace cfr {

struct Cell_Range {
    int top = 1;
    int left = 1;
    int bottom = 1; // inclusive
    int right = 1;  // inclusive
    bool operator==(const Cell_Range&) const = default;
};

struct Selection {
    std::vector<Cell_Range> ranges; // empty: the current cell alone
    Cell_Pos current;
    // The program chose it to show what an edit changed (undo, redo, a paste), not the user.
    bool by_program = false;

    // The ranges, or the current cell as one range when there are none.
    std::vector<Cell_Range> Blocks() const;
};

// The data columns the grid shows, left to right.
std::vector<int> Shown_Columns(const Rule_Table& table);

// A cell as the clipboard has it: check boxes "Y" / "N", other cells their text.
std::string Clip_Cell_Text(const Rule_Table& table, int row, int col);

// The rows whose every shown data column is selected, in order; empty when a selected cell lies
// outside such rows (then the selection is not "whole rows").
std::vector<int> Whole_Rows(const Rule_Table& table, const Selection& selection);

// The rows whose every shown data column is selected, whatever else is selected.
std::vector<int> Full_Rows(const Rule_Table& table, const Selection& selection);

// The rows Delete Row and Insert Row act on: the whole rows the user selected when there are
// several, else the current row alone. A selection the program showed never counts as rows the
// user picked, whatever it covers.
std::vector<int> Row_Button_Rows(const Rule_Table& table, const Selection& selection);

// The rows the selected cells lie in, ascending (Shift+Space selects them whole).
std::vector<int> Selected_Rows(const Rule_Table& table, const Selection& selection);

// The selected cells of shown data columns, row by row, each row's columns left to right.
std::vector<Cell_Pos> Selected_Cells(const Rule_Table& table, const Selection& selection);

// The selection as a block to copy: the selected rows and the selected shown columns, when every
// cell where they cross is selected (one block, or blocks sharing their rows or their columns);
// none otherwise.
std::optional<Cell_Block> Copy_Block(const Rule_Table& table, const Selection& selection);

// Where Ctrl with a movement key takes the cursor, as in a spreadsheet. Only shown columns count,
// and a cell is filled when it holds text (check boxes never count).
// - Home: row 1, first shown column.
// - End: the last row and the last shown column that hold a filled cell (row 1, first shown
//   column in an empty table).
// - Arrows: from a filled cell whose neighbour is filled, to the last filled cell before a gap;
//   otherwise to the next filled cell that way, or to the table's edge when there is none.
enum class Jump_Key { Home, End, Up, Down, Left, Right };
Cell_Pos Ctrl_Jump(const Rule_Table& table, Cell_Pos from, Jump_Key key);

} // namespace cfr
