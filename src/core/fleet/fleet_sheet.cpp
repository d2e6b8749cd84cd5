/*
 * Converts between the window's sheet and Fleet.csv text: a table becomes its header plus rows, a
 * sheet is written as CSV and read back through the file's own reader, and file bytes become a
 * sheet that keeps every record.
 */
#include "core/fleet/fleet_sheet.h"

#include "core/tables/csv.h"

#include <algorithm>

namespace cfr {
namespace {

bool Blank(const std::vector<std::string>& line) {
    return std::all_of(line.begin(), line.end(), [](const std::string& cell) { return cell.empty(); });
}

} // namespace

Fleet_Sheet Fleet_Table_Sheet(const Fleet_Table& table) {
    Fleet_Sheet sheet;
    sheet.reserve(table.rows.size() + 1);
    sheet.push_back(table.header);
    sheet.insert(sheet.end(), table.rows.begin(), table.rows.end());
    return sheet;
}

std::string Fleet_Sheet_Csv(const Fleet_Sheet& sheet) {
    std::size_t lines = sheet.size();
    while (lines > 0 && Blank(sheet[lines - 1])) --lines;
    std::size_t width = 0;
    for (std::size_t i = 0; i < lines; ++i) {
        const auto& line = sheet[i];
        // Scans each line from its right end down to the current width, so width becomes the last
        // nonempty column of any kept line: cells "a","","" and "b","c" give width 2.
        for (std::size_t col = line.size(); col > width; --col)
            if (!line[col - 1].empty()) {
                width = col;
                break;
            }
    }
    std::string out(Utf8_Bom);
    for (std::size_t i = 0; i < lines; ++i) {
        if (Blank(sheet[i])) {
            out += "\r\n";
            continue;
        }
        std::vector<std::string> fields = sheet[i];
        fields.resize(width);
        Append_Csv_Record(out, fields);
    }
    return out;
}

Fleet_Read Read_Fleet_Sheet(const Fleet_Sheet& sheet, const Shared_State& state) {
    return Read_Fleet_Csv(Fleet_Sheet_Csv(sheet), state);
}

Fleet_File_Sheet Fleet_Csv_Sheet(std::string_view bytes, std::size_t max_lines) {
    Fleet_File_Sheet result;
    const Csv_Document document = Read_Csv(bytes);
    if (!document.errors.empty()) {
        result.whole = false;
        return result;
    }
    for (const Csv_Record& record : document.records) {
        if (result.sheet.size() == max_lines) {
            result.whole = false;
            break;
        }
        result.sheet.push_back(record.fields);
    }
    return result;
}

} // namespace cfr
