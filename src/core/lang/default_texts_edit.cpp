// Built-in English texts of editing the tables as a spreadsheet.

#include "core/lang/default_texts.h"

namespace cfr {
namespace {

// One row per text: index, default English text (leading and trailing blanks are part of the text).
constexpr Default_Text texts[] = {
    // The grid's context menu.
    {1500, "Cut"},
    {1501, "Copy"},
    {1502, "Paste"},
    {1503, "Clear"},
    {1504, "Undo"},
    {1505, "Redo"},
    {1506, "Select All"},
    {1507, "Find..."},
    {1508, "Replace..."},
    {1509, "Fill Down"},
    {1510, "Fill Series"},
    {1511, "Fill Positions"},
    // A paste, fill or replace that is refused: the heading, then one line per cell
    // (%1 row, %2 column, %3 value, %4 reason).
    {1512, "Nothing was changed: %d cells cannot take their values."},
    {1513, "Row %1, %2, \"%3\": %4"},
    {1514, "must be one of: %1"},
    {1515, "must be Y, N, 1, 0 or empty"},
    {1516, "the cell is read-only"},
    {1517, "holds control characters"},
    {1518, "is longer than %d characters"},
    {1519, "The block does not fit: it runs past the last row of the table. Nothing was pasted."},
    {1520, "The block does not fit: it runs past the last shown column. Nothing was pasted."},
    {1521, "A block cannot be pasted into several selected areas: select one cell or one area. Nothing was "
           "pasted."},
    {1522, "The clipboard holds no text that can be pasted into the table."},
    {1523, "The clipboard holds more than %d MB of text. Nothing was pasted."},
    {1524, "These cells cannot be copied together: select one area, or areas that share the same rows or the "
           "same columns."},
    // Several rows at once.
    {1525, "Are you sure to delete the %d selected rows?"},
    {1526, "Insert %d empty rows before the selected rows?"},
    {1527, "There is no room for %d more rows: the rows at the end of the table are in use. Nothing was "
           "inserted."},
    // The find bar.
    {1528, "Find:"},
    {1529, "Replace with:"},
    {1530, "Next"},
    {1531, "Previous"},
    {1532, "Replace"},
    {1533, "Replace All"},
    {1534, "Close the find bar (Esc)"},
    {1535, "%d of %d"},
    {1536, "No match"},
    {1537, "%d cells replaced"},
    {1538, "Row %d has no Position to count from."},
    {1539, "The block does not fit: it has more columns than the table shows. Nothing was pasted."},
    {1540, "... and %d more cells."},
    {1541, "Upper and lower case are not told apart."},
};

} // namespace

std::span<const Default_Text> Default_Texts_Edit() {
    return texts;
}

} // namespace cfr
