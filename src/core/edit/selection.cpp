/*
 * Works out which shown data cells a selection's blocks cover, and derives from that the row
 * lists, cell lists and copy block the editing code acts on, plus where Ctrl with a movement key
 * lands. Each of these builds a Selected_Map afresh: blocks are clipped to data rows, hidden
 * columns inside them are dropped, and the rows holding a mark are sorted, so every result comes
 * in table order. Ctrl_Jump looks only at the table, through Shown_Columns and the cells' text.
 */
#include "core/edit/selection.h"

#include <algorithm>

namespace cfr {
namespace {

// Which (row, shown column) cells are selected: one flag per shown column for every row that
// has any, built in time proportional to the selected cells.
struct Selected_Map {
    // Ascending column numbers, which the binary searches in the constructor rely on.
    std::vector<int> shown;
    std::vector<int> rows;                // rows with a selected cell, ascending
    std::vector<std::vector<char>> marks; // per entry of `rows`, per shown column
    std::vector<char> any_col;            // per shown column: selected in some row

    Selected_Map(const Rule_Table& table, const Selection& selection) : shown(Shown_Columns(table)) {
        const int row_count = table.Row_Count();
        // Per table row, the index of its entry in `marks`, or -1 while it has none; a row met by
        // several blocks shares one entry.
        std::vector<int> slot(static_cast<std::size_t>(std::max(row_count, 0)), -1);
        any_col.assign(shown.size(), 0);
        for (const Cell_Range& range : selection.Blocks()) {
            const int top = std::max(range.top, 1);
            // Rows are clipped to the data rows, so a block reaching the header row adds nothing
            // for it.
            const int bottom = std::min(range.bottom, row_count - 1);
            // Only shown columns between left and right count: with shown {1, 3, 4}, a block over
            // columns 2 to 3 marks column 3 alone, and one over column 2 alone marks nothing and
            // adds no row.
            const auto first = std::lower_bound(shown.begin(), shown.end(), range.left);
            const auto last = std::upper_bound(shown.begin(), shown.end(), range.right);
            if (first >= last) continue;
            for (int row = top; row <= bottom; ++row) {
                int& s = slot[static_cast<std::size_t>(row)];
                if (s < 0) {
                    s = static_cast<int>(marks.size());
                    marks.emplace_back(shown.size(), 0);
                    rows.push_back(row);
                }
                auto& flags = marks[static_cast<std::size_t>(s)];
                for (auto it = first; it != last; ++it) {
                    const auto k = static_cast<std::size_t>(it - shown.begin());
                    flags[k] = 1;
                    any_col[k] = 1;
                }
            }
        }
        // Rows in table order; their marks follow.
        std::vector<std::size_t> order(rows.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](std::size_t a, std::size_t b) { return rows[a] < rows[b]; });
        std::vector<int> sorted_rows;
        std::vector<std::vector<char>> sorted_marks;
        for (const std::size_t i : order) {
            sorted_rows.push_back(rows[i]);
            sorted_marks.push_back(std::move(marks[i]));
        }
        rows = std::move(sorted_rows);
        marks = std::move(sorted_marks);
    }
};

} // namespace

std::vector<Cell_Range> Selection::Blocks() const {
    if (!ranges.empty()) return ranges;
    return {Cell_Range{current.row, current.col, current.row, current.col}};
}

std::vector<int> Shown_Columns(const Rule_Table& table) {
    std::vector<int> shown;
    for (int col = 1; col < table.Col_Count(); ++col)
        if (table.Column(col).shown) shown.push_back(col);
    return shown;
}

std::string Clip_Cell_Text(const Rule_Table& table, int row, int col) {
    const Rule_Cell& cell = table.Cell(row, col);
    // A cell counts as a check box when it has one or its column's editor is Check, so a text cell
    // of such a column still copies as Y or N.
    if (cell.has_check || table.Column(col).editor == Cell_Editor::Check)
        return table.Shows_Checked(row, col) ? "Y" : "N";
    return cell.text;
}

std::vector<int> Whole_Rows(const Rule_Table& table, const Selection& selection) {
    const Selected_Map map(table, selection);
    // One marked row that misses any shown column makes the whole answer empty; a selection with
    // no data cell gives empty too.
    for (const auto& flags : map.marks)
        if (std::find(flags.begin(), flags.end(), 0) != flags.end()) return {};
    return map.rows;
}

std::vector<int> Full_Rows(const Rule_Table& table, const Selection& selection) {
    const Selected_Map map(table, selection);
    std::vector<int> rows;
    for (std::size_t r = 0; r < map.rows.size(); ++r)
        if (std::find(map.marks[r].begin(), map.marks[r].end(), 0) == map.marks[r].end())
            rows.push_back(map.rows[r]);
    return rows;
}

std::vector<int> Row_Button_Rows(const Rule_Table& table, const Selection& selection) {
    if (!selection.by_program) {
        std::vector<int> rows = Whole_Rows(table, selection);
        // Fewer than two whole rows fall back to the current row.
        if (rows.size() >= 2) return rows;
    }
    return {selection.current.row};
}

std::vector<int> Selected_Rows(const Rule_Table& table, const Selection& selection) {
    return Selected_Map(table, selection).rows;
}

std::vector<Cell_Pos> Selected_Cells(const Rule_Table& table, const Selection& selection) {
    const Selected_Map map(table, selection);
    std::vector<Cell_Pos> cells;
    for (std::size_t r = 0; r < map.rows.size(); ++r)
        for (std::size_t k = 0; k < map.shown.size(); ++k)
            if (map.marks[r][k]) cells.push_back({map.rows[r], map.shown[k]});
    return cells;
}

std::optional<Cell_Block> Copy_Block(const Rule_Table& table, const Selection& selection) {
    const Selected_Map map(table, selection);
    // No selected data cell, for example the current cell in a hidden column, gives none.
    if (map.rows.empty()) return std::nullopt;
    Cell_Block block;
    block.reserve(map.rows.size());
    for (std::size_t r = 0; r < map.rows.size(); ++r) {
        std::vector<std::string> cells;
        for (std::size_t k = 0; k < map.shown.size(); ++k) {
            // Columns no row selects are left out, and a column some row selects must be marked in
            // every row: rows 1-2 and 5-6 over columns 2-3 copy as one four-row block, while rows
            // 1-2 in column 2 with rows 5-6 in column 3 give none.
            if (!map.any_col[k]) continue;
            if (!map.marks[r][k]) return std::nullopt; // the blocks do not make one rectangle
            cells.push_back(Clip_Cell_Text(table, map.rows[r], map.shown[k]));
        }
        block.push_back(std::move(cells));
    }
    return block;
}

namespace {

// Check-box cells never count as filled, whatever they hold.
bool Filled(const Rule_Table& table, int row, int col) {
    const Rule_Cell& cell = table.Cell(row, col);
    return !cell.has_check && table.Column(col).editor != Cell_Editor::Check && !cell.text.empty();
}

// One step of Ctrl+arrow along a line of `count` cells, from index `at` by `step` (+1 or -1).
template <class Is_Filled> int Jump_Along(int count, int at, int step, const Is_Filled& filled) {
    const auto inside = [count](int i) { return i >= 0 && i < count; };
    // With filled cells at indexes 0, 1, 2 and 4 of five, stepping +1 goes from 0 to 2 (end of the
    // run), from 2 to 4 (next filled cell), and from 4 stays at 4.
    int next = at + step;
    if (!inside(next)) return at;
    if (filled(at) && filled(next)) {
        // To the end of the filled run.
        while (inside(next + step) && filled(next + step)) next += step;
        return next;
    }
    // To the next filled cell, or to the edge.
    while (inside(next) && !filled(next)) next += step;
    // Running off the line leaves `next` one past the edge, so one step back is the edge cell.
    return inside(next) ? next : next - step;
}

} // namespace

Cell_Pos Ctrl_Jump(const Rule_Table& table, Cell_Pos from, Jump_Key key) {
    const std::vector<int> shown = Shown_Columns(table);
    const int rows = table.Row_Count() - 1; // data rows 1..rows
    if (shown.empty() || rows < 1) return from;
    const Cell_Pos first{1, shown.front()};
    switch (key) {
    case Jump_Key::Home:
        return first;
    case Jump_Key::End: {
        int last_row = 0;
        // Row and column are taken separately, so the result can be an empty cell: filled cells at
        // row 1 in the last shown column and row 5 in the first give row 5, last column.
        std::size_t last_col = 0;
        bool any = false;
        for (int row = 1; row <= rows; ++row) {
            for (std::size_t k = 0; k < shown.size(); ++k) {
                if (!Filled(table, row, shown[k])) continue;
                any = true;
                last_row = row;
                last_col = std::max(last_col, k);
            }
        }
        return any ? Cell_Pos{last_row, shown[last_col]} : first;
    }
    case Jump_Key::Up:
    case Jump_Key::Down: {
        const int step = key == Jump_Key::Down ? 1 : -1;
        // A row outside the data rows is first clamped into them; the column is used as given.
        const int at = std::clamp(from.row, 1, rows) - 1;
        const int row = Jump_Along(rows, at, step, [&](int i) { return Filled(table, i + 1, from.col); }) + 1;
        return {row, from.col};
    }
    case Jump_Key::Left:
    case Jump_Key::Right: {
        const int step = key == Jump_Key::Right ? 1 : -1;
        // A column that is not shown starts from the next shown one to its right, or from the last
        // shown column when none lies right of it.
        const auto found = std::lower_bound(shown.begin(), shown.end(), from.col);
        const int at = static_cast<int>(
            std::min<std::ptrdiff_t>(found - shown.begin(), static_cast<std::ptrdiff_t>(shown.size()) - 1));
        const int row = std::clamp(from.row, 1, rows);
        const int k = Jump_Along(static_cast<int>(shown.size()), at, step, [&](int i) {
            return Filled(table, row, shown[static_cast<std::size_t>(i)]);
        });
        return {row, shown[static_cast<std::size_t>(k)]};
    }
    }
    return from;
}

} // namespace cfr
