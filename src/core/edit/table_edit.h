#pragma once
// Editing a rule table as a spreadsheet: blocks pasted from the clipboard, cells cleared, filled
// down or as a series, positions laid end to end, find and replace, and the row buttons acting on
// several whole rows at once.
//
// Every change goes through one gate (Set_Cells): each value is checked with the rules the
// spreadsheet import applies to its column (check boxes, drop-down lists, locked cells, the
// variable list's Type that fixes Length) and with the check OK makes on that cell (numbers and
// their ranges, the "$" of a template), on a copy of the table; when any cell fails, the refusal
// names every failing cell and the table is left as it was. Checks across rows stay with OK.

#include "core/app/ports.h"
#include "core/app/shared_state.h"
#include "core/edit/clip_text.h"
#include "core/edit/selection.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/rule_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

// What differs between the tables: the row-operation variant and the column hooks.
struct Edit_Rules {
    bool check_variant = false; // check boxes of their own, read-only flags travel (variable list)
    bool check_first = false;   // insert and delete tick column 1 of the rows they make
    int position_col = -1;      // Fill Positions writes here; -1: none
    // Bytes of the data array a row takes, counted as the data map counts them.
    int (*row_bytes)(const Rule_Table& table, int row) = nullptr;
    // Called after a cell took a new value (the variable list's Type sets Length and R/W).
    void (*after_set)(Rule_Table& table, int row, int col) = nullptr;
    // The check OK makes on the cell, on the table as the edit leaves it: the reason it fails, or
    // none. Called for every cell given a value that is not empty (an empty cell is one not
    // filled in yet: OK says what it lacks).
    std::optional<std::string> (*cell_check)(const Rule_Table& table, int row, int col,
                                             const Shared_State& state) = nullptr;
    // Why a locked cell cannot take a value (the variable list names the length a type fixes);
    // nullptr: "the cell is read-only".
    std::string (*locked_reason)(const Rule_Table& table, int row, int col,
                                 const Shared_State& state) = nullptr;
};

Edit_Rules OPC_UA_Edit_Rules();
Edit_Rules MQTT_Edit_Rules(MQTT_List list);

// What a pasted line editor takes at most.
inline constexpr std::size_t Max_Cell_Chars = 32767;

// A check value as the import and paste take it: Y/N in any case, 1/0; empty unticks.
std::optional<bool> Flag_Value(std::string_view text);

struct Cell_Value {
    int row;
    int col;
    std::string text;
};

// The outcome of an edit: `refusal` empty when the table was changed (or had nothing to change),
// else the whole message to show, the table untouched.
struct Edit_Result {
    std::string refusal;
    int cells = 0;                    // cells given a new value
    std::optional<Cell_Range> pasted; // a block paste: where the block went (to select it)
    bool Done() const { return refusal.empty(); }
};

// The one gate: every value checked and set in row order, or nothing set.
Edit_Result Set_Cells(Rule_Table& table, std::vector<Cell_Value> values, const Edit_Rules& rules,
                      const Shared_State& state);

// The refusal for a clipboard that could not be read (Clip_Fault other than None).
std::string Clip_Fault_Text(Clip_Fault fault, const Shared_State& state);

// A block at the top-left cell of the selection; a single value fills every selected cell.
Edit_Result Paste_Block(Rule_Table& table, const Selection& selection, const Cell_Block& block,
                        const Edit_Rules& rules, const Shared_State& state);
// Delete. A row whose every shown cell is selected becomes the empty row Insert Row makes
// (hidden columns emptied, check boxes and locks as a new row has them). Elsewhere the selected
// cells that are not locked are emptied: check boxes unticked, and a check cell that held nothing
// keeps holding nothing. One edit, so one undo step.
Edit_Result Clear_Cells(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                        const Shared_State& state);
// The top cell of each selected column of each block into the cells below it.
Edit_Result Fill_Down(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                      const Shared_State& state);
// As Fill_Down, counting on the number at the end of the top cell's text, or the one before its
// last separator ("line1/temp": "line2/temp", "line3/temp"); texts without one are copied.
Edit_Result Fill_Series(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                        const Shared_State& state);
// The selected rows get positions end to end from the first one's: each next Position is the
// previous Position plus the previous row's bytes.
Edit_Result Fill_Positions(Rule_Table& table, const Selection& selection, const Edit_Rules& rules,
                           const Shared_State& state);

// `text` with the number of the series moved on by `step`; the text itself when it has none.
std::string Series_Text(std::string_view text, long long step);

// ---- find and replace: shown text columns, ignoring case ----

std::vector<int> Search_Columns(const Rule_Table& table);
bool Contains_Ignoring_Case(std::string_view text, std::string_view needle);
// Every occurrence of `needle`, ignoring case, replaced.
std::string Replace_Ignoring_Case(std::string_view text, std::string_view needle,
                                  std::string_view replacement);
int Count_Matches(const Rule_Table& table, std::string_view needle);
// Which match `cell` is, counting in reading order from 1; 0 when it does not match.
int Match_Number(const Rule_Table& table, Cell_Pos cell, std::string_view needle);
// The next matching cell after `from` in reading order (before it with forward false), wrapping
// round; `from` itself last. None when no cell matches.
std::optional<Cell_Pos> Find_Match(const Rule_Table& table, Cell_Pos from, std::string_view needle,
                                   bool forward);
// Replaces in one cell (when it matches and is not locked) or in every cell.
Edit_Result Replace_In_Cell(Rule_Table& table, Cell_Pos cell, std::string_view needle,
                            std::string_view replacement, const Edit_Rules& rules, const Shared_State& state);
Edit_Result Replace_All(Rule_Table& table, std::string_view needle, std::string_view replacement,
                        const Edit_Rules& rules, const Shared_State& state);

// ---- closing a table window without OK ----

// True when a data cell of `now` differs from `shown` in its text or its check box; read-only
// flags are not data and do not count.
bool Table_Changed(const Rule_Table& shown, const Rule_Table& now);

// Cancel, Esc or closing a table window: true when it may close. With changes that OK has not
// saved it asks first (Yes closes without saving, No goes back to the table).
bool May_Discard_Changes(bool changed, const Shared_State& state, Message_Box& messages);

// ---- several whole rows ----

// Deletes the rows (ascending, distinct): the rows below move up, the rows freed at the bottom
// are as the one-row delete leaves its last row.
void Delete_Rows(Rule_Table& table, const std::vector<int>& rows, const Edit_Rules& rules);
// Inserts as many empty rows before each run of consecutive selected rows as the run is long.
// False, and nothing changed, when rows in use would be pushed past the last row.
bool Insert_Rows(Rule_Table& table, const std::vector<int>& rows, const Edit_Rules& rules);

} // namespace cfr
