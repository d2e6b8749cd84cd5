#pragma once
// Undo and redo of a rule table. The history keeps a copy of the table as last recorded; each
// Record compares the table with it and keeps the cells that differ, before and after, as one
// step. So any change of the table (typing, a row button, a paste, an import) becomes a step
// the moment its window records it, without each change having to describe itself.
//
// Only data cells count (rows and columns 1 and up): headers and row numbers are the window's.

#include "core/tables/rule_table.h"

#include <cstddef>
#include <vector>

namespace cfr {

class Edit_History {
public:
    // Limits: the oldest steps go first when either is passed (the newest step always stays).
    static constexpr std::size_t Max_Steps = 500;
    static constexpr std::size_t Max_Bytes = std::size_t{96} * 1024 * 1024;

    // Forgets every step; `table` is where undo stops.
    void Reset(const Rule_Table& table);
    // One step for whatever changed since the last Record, Undo or Redo; false when nothing did.
    // A table of another size starts the history anew.
    bool Record(const Rule_Table& table);

    bool Can_Undo() const { return done > 0; }
    bool Can_Redo() const { return done < steps.size(); }
    // Take the table one step back or forward; the cells whose contents changed, in row order
    // (a cell whose read-only flag alone changed is set but not listed; empty when there was no
    // step). Record first, so that the table is as the history last saw it.
    std::vector<Cell_Pos> Undo(Rule_Table& table);
    std::vector<Cell_Pos> Redo(Rule_Table& table);

    std::size_t Step_Count() const { return steps.size(); }
    // Memory the steps hold, near enough (the copy of the table not counted).
    std::size_t Bytes() const { return bytes; }

private:
    struct Change {
        int row;
        int col;
        Rule_Cell before;
        Rule_Cell after;
    };
    struct Step {
        std::vector<Change> changes;
        std::size_t bytes = 0;
    };

    std::vector<Cell_Pos> Apply(Rule_Table& table, const Step& step, bool forward);
    void Trim();

    std::vector<Step> steps;
    std::size_t done = 0; // steps[0, done) can be undone, the rest redone
    std::size_t bytes = 0;
    Rule_Table seen;
};

} // namespace cfr
