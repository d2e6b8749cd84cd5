#pragma once
// The fleet table as the Fleet window's sheet shows it: line 1 holds the column names and each
// further line a device, so that a row number of the sheet is the line of Fleet.csv that the
// problems name. The sheet is read exactly as the file would be.

#include "core/app/shared_state.h"
#include "core/fleet/fleet_table.h"

#include <string>
#include <vector>

namespace cfr {

using Fleet_Sheet = std::vector<std::vector<std::string>>;

// The column names, then the rows.
Fleet_Sheet Fleet_Table_Sheet(const Fleet_Table& table);

// The sheet as Fleet.csv text (byte-order mark, commas, CR LF): as many columns as the widest line uses,
// empty trailing lines dropped, an empty line in between left blank (the reader skips it, as in the file).
std::string Fleet_Sheet_Csv(const Fleet_Sheet& sheet);

// The sheet read as the file is read, with every problem of its shape.
Fleet_Read Read_Fleet_Sheet(const Fleet_Sheet& sheet, const Shared_State& state);

// What the window shows of a Fleet.csv: every record of the file as one line of the sheet, ragged
// rows and cells past the named columns kept, so that a save from the window drops nothing the file
// holds, even a file that does not pass as a fleet table. `whole` is false when the text is not CSV
// (nothing is shown) or holds more than `max_lines` records (the rest is not shown).
struct Fleet_File_Sheet {
    Fleet_Sheet sheet;
    bool whole = true;
};
Fleet_File_Sheet Fleet_Csv_Sheet(std::string_view bytes, std::size_t max_lines);

} // namespace cfr
