#include "edit/selection.h"

#include <algorithm>

namespace cfr {
namespace {

// Which (row, shown column) cells are selected: one flag per shown column for every row that
// has any, built in time proportional to the selected cells.
struct Selected_Map {
    std::vector<int> shown;
    std::vector<int> rows;                // rows with a selected cell, ascending
    std::vector<std::vector<char>> marks; // per entry of `rows`, per shown column
    std::vector<char> any_col;            // per shown column: selected in some row

    Selected_Map(const Rule_Table& table, const Selection& selection) : shown(Shown_Columns(table)) {
        const int row_count = table.Row_Count();
        std::vector<int> slot(static_cast<std::size_t>(std::max(row_count, 0)), -1);
        any_col.assign(shown.size(), 0);
        for (const Cell_Range& range : selection.Blocks()) {
            const int top = std::max(range.top, 1);
            const int bottom = std::min(range.bottom, row_count - 1);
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
    if (cell.has_check || table.Column(col).editor == Cell_Editor::Check)
        return table.Shows_Checked(row, col) ? "Y" : "N";
    return cell.text;
}

std::vector<int> Whole_Rows(const Rule_Table& table, const Selection& selection) {
    const Selected_Map map(table, selection);
    for (const auto& flags : map.marks)
        if (std::find(flags.begin(), flags.end(), 0) != flags.end()) return {};
    return map.rows;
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
    if (map.rows.empty()) return std::nullopt;
    Cell_Block block;
    block.reserve(map.rows.size());
    for (std::size_t r = 0; r < map.rows.size(); ++r) {
        std::vector<std::string> cells;
        for (std::size_t k = 0; k < map.shown.size(); ++k) {
            if (!map.any_col[k]) continue;
            if (!map.marks[r][k]) return std::nullopt; // the blocks do not make one rectangle
            cells.push_back(Clip_Cell_Text(table, map.rows[r], map.shown[k]));
        }
        block.push_back(std::move(cells));
    }
    return block;
}

} // namespace cfr
