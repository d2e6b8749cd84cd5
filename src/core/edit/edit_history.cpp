/*
 * Keeps undo and redo for a rule table as a list of steps. Record compares the table with the copy
 * `seen`, appends the cells that differ as one step, drops any redo tail and then trims the oldest
 * steps. Undo and Redo move `done` and write a step's before or after values into both the table
 * and `seen`, so the next Record finds no difference from them. A table of another shape resets
 * everything.
 */
#include "core/edit/edit_history.h"

namespace cfr {
namespace {

// Only a capacity over 15 adds heap bytes, plus one for the terminator: capacity 20 costs
// sizeof(Rule_Cell) + 21.
std::size_t Cell_Bytes(const Rule_Cell& cell) {
    // Texts that fit the string's own buffer cost nothing more.
    return sizeof(Rule_Cell) + (cell.text.capacity() > 15 ? cell.text.capacity() + 1 : 0);
}

bool Same_Shape(const Rule_Table& a, const Rule_Table& b) {
    return a.Row_Count() == b.Row_Count() && a.Col_Count() == b.Col_Count();
}

bool Same_Contents(const Rule_Cell& a, const Rule_Cell& b) {
    return a.text == b.text && a.has_check == b.has_check && a.checked == b.checked;
}

} // namespace

void Edit_History::Reset(const Rule_Table& table) {
    steps.clear();
    done = 0;
    bytes = 0;
    seen = table;
}

bool Edit_History::Record(const Rule_Table& table) {
    if (!Same_Shape(table, seen)) {
        Reset(table);
        return false;
    }
    Step step;
    for (int row = 1; row < table.Row_Count(); ++row) {
        for (int col = 1; col < table.Col_Count(); ++col) {
            const Rule_Cell& now = table.Cell(row, col);
            Rule_Cell& before = seen.Cell(row, col);
            if (now == before) continue;
            Change change{row, col, before, now};
            // sizeof(Change) already holds both cells, so their sizeof is taken off again and only
            // their heap bytes are added.
            step.bytes +=
                sizeof(Change) + Cell_Bytes(change.before) + Cell_Bytes(change.after) - 2 * sizeof(Rule_Cell);
            step.changes.push_back(std::move(change));
            // The copy is updated cell by cell, so the next Record sees only later edits.
            before = now;
        }
    }
    if (step.changes.empty()) return false;
    // A new step ends what could be redone.
    while (steps.size() > done) {
        bytes -= steps.back().bytes;
        steps.pop_back();
    }
    bytes += step.bytes;
    steps.push_back(std::move(step));
    done = steps.size();
    Trim();
    return true;
}

void Edit_History::Trim() {
    std::size_t drop = 0;
    std::size_t left = bytes;
    // Drops from the oldest while more than one step would remain and either limit is passed: 501
    // steps under the byte limit drop one, and `done` falls from 501 to 500.
    while (steps.size() - drop > 1 && (steps.size() - drop > Max_Steps || left > Max_Bytes)) {
        left -= steps[drop].bytes;
        ++drop;
    }
    if (drop == 0) return;
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(drop));
    bytes = left;
    done -= std::min(done, drop);
}

std::vector<Cell_Pos> Edit_History::Apply(Rule_Table& table, const Step& step, bool forward) {
    std::vector<Cell_Pos> cells;
    // A table whose shape differs from the copy is left alone; the empty list tells the caller
    // nothing was applied.
    if (!Same_Shape(table, seen)) return cells;
    cells.reserve(step.changes.size());
    for (const Change& change : step.changes) {
        const Rule_Cell& value = forward ? change.after : change.before;
        table.Cell(change.row, change.col) = value;
        seen.Cell(change.row, change.col) = value;
        // A read-only flag that came or went is not something the user sees changed; it must not
        // widen the box the grid selects to show the step.
        if (!Same_Contents(change.before, change.after)) cells.push_back({change.row, change.col});
    }
    return cells;
}

std::vector<Cell_Pos> Edit_History::Undo(Rule_Table& table) {
    if (!Can_Undo()) return {};
    --done;
    return Apply(table, steps[done], false);
}

std::vector<Cell_Pos> Edit_History::Redo(Rule_Table& table) {
    if (!Can_Redo()) return {};
    ++done;
    return Apply(table, steps[done - 1], true);
}

} // namespace cfr
