// Clipboard readers: LibreOffice's tab-separated form (UTF-16LE or UTF-8), an HTML table and plain
// tab-separated text, each alone or all offered together, within the limits of one of the tables.
// Any bytes give either a fault and no cells, or rows and cells within the limits in valid UTF-8.
// What was read is then written as this program copies it: the tab-separated text reads back the
// same cells, and the SYLK holds every cell in its own record at its own place.

#include "core/app/text_util.h"
#include "core/edit/clip_text.h"
#include "core/edit/selection.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"
#include "support.h"

#include <array>

namespace {

// The limits a paste into each table reads with: its rules and its shown columns.
cfr::Clip_Limits Limits_Of(const cfr::Rule_Table& table) {
    cfr::Clip_Limits limits;
    limits.max_rows = static_cast<std::size_t>(table.Row_Count() - 1);
    limits.max_cols = cfr::Shown_Columns(table).size();
    return limits;
}

// A cell as SYLK gives it back: a line break is a line break, whether it was LF, CR LF, CR or the
// ESC " :" that stands for one in SYLK.
std::string Sylk_Cell(std::string_view cell) {
    std::string out;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') continue;
        if (cell.substr(i, 3) == "\x1B :") {
            out += '\n';
            i += 2;
            continue;
        }
        out += cell[i] == '\r' ? '\n' : cell[i];
    }
    return out;
}

// The cells of a SYLK text as Block_Sylk writes it; FUZZ_ASSERT on anything else. Each record is
// one line: a line break inside a cell must never end its record.
cfr::Cell_Block Read_Sylk(std::string_view sylk) {
    constexpr std::string_view Head = "ID;PCALCOOO32\n";
    FUZZ_ASSERT(sylk.substr(0, Head.size()) == Head);
    sylk.remove_prefix(Head.size());
    cfr::Cell_Block cells;
    while (sylk != "E\n") {
        const std::size_t end = sylk.find('\n');
        FUZZ_ASSERT(end != std::string_view::npos);
        std::string_view record = sylk.substr(0, end);
        sylk.remove_prefix(end + 1);
        FUZZ_ASSERT(record.substr(0, 3) == "C;X");
        record.remove_prefix(3);
        const std::size_t y = record.find(";Y");
        const std::size_t k = record.find(";K");
        FUZZ_ASSERT(y != std::string_view::npos && k != std::string_view::npos && y < k);
        const std::optional<std::int32_t> col = cfr::Parse_Int(record.substr(0, y));
        const std::optional<std::int32_t> row = cfr::Parse_Int(record.substr(y + 2, k - y - 2));
        FUZZ_ASSERT(col && row && *col >= 1 && *row >= 1);
        std::string_view value = record.substr(k + 2);
        std::string cell;
        if (!value.empty() && value.front() == '"') {
            FUZZ_ASSERT(value.size() >= 2 && value.back() == '"');
            value = value.substr(1, value.size() - 2);
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (value[i] == ';') {
                    // A semicolon inside a text is always doubled, so it cannot start a field.
                    FUZZ_ASSERT(i + 1 < value.size() && value[i + 1] == ';');
                    ++i;
                }
                if (value.substr(i, 3) == "\x1B :") {
                    cell += '\n';
                    i += 2;
                    continue;
                }
                cell += value[i];
            }
        } else {
            // A number: written exactly as the cell reads.
            FUZZ_ASSERT(cfr::Parse_Int(value).has_value());
            cell = std::string(value);
        }
        const auto r = static_cast<std::size_t>(*row - 1);
        const auto c = static_cast<std::size_t>(*col - 1);
        if (cells.size() <= r) cells.resize(r + 1);
        FUZZ_ASSERT(cells[r].size() == c); // row by row, left to right, no cell left out
        cells[r].push_back(std::move(cell));
    }
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::array<cfr::Clip_Limits, 3> limits = {
        Limits_Of(cfr::OPC_UA_Table()),
        Limits_Of(cfr::Make_MQTT_Table(cfr::MQTT_List::Publish)),
        Limits_Of(cfr::Make_MQTT_Table(cfr::MQTT_List::Subscribe)),
    };
    if (size == 0) return 0;
    // The first byte picks the table and the reader.
    const cfr::Clip_Limits& limit = limits[data[0] % 3];
    const int reader = (data[0] / 3) % 4;
    std::string_view input = cfr::fuzz::As_Text(data + 1, size - 1);
    cfr::Clip_Read read;
    switch (reader) {
    case 0: // LibreOffice's form, whichever encoding it reads as
        read = cfr::Read_Clip({.libreoffice_tsv = std::string(input), .html = {}, .plain = {}}, limit);
        break;
    case 1:
        read = cfr::Parse_Html_Table(input, limit);
        break;
    case 2:
        read = cfr::Parse_Tsv(input, limit);
        break;
    default: { // all three, split at a line "=CLIP=", as a program offers them together
        constexpr std::string_view Marker = "\n=CLIP=\n";
        std::array<std::optional<std::string>, 3> parts;
        for (std::optional<std::string>& part : parts) {
            const std::size_t end = input.find(Marker);
            part = std::string(input.substr(0, end));
            input = end == std::string_view::npos ? std::string_view() : input.substr(end + Marker.size());
        }
        read = cfr::Read_Clip({.libreoffice_tsv = parts[0], .html = parts[1], .plain = parts[2]}, limit);
    }
    }

    if (read.fault != cfr::Clip_Fault::None) {
        FUZZ_ASSERT(read.cells.empty());
        return 0;
    }
    FUZZ_ASSERT(!read.cells.empty() && read.cells.size() <= limit.max_rows);
    for (const auto& row : read.cells) {
        FUZZ_ASSERT(row.size() <= limit.max_cols);
        for (const std::string& cell : row)
            FUZZ_ASSERT(cfr::Is_Valid_Utf8(cell) && cell.find('\0') == std::string::npos);
    }

    // A row without cells (an HTML <tr></tr>) is written as an empty line, which reads as one
    // empty cell.
    cfr::Cell_Block expected = read.cells;
    for (auto& row : expected)
        if (row.empty()) row.emplace_back();
    FUZZ_ASSERT(cfr::Parse_Tsv(cfr::Block_Tsv(read.cells), limit).cells == expected);

    cfr::Cell_Block sylk_expected;
    for (const auto& row : read.cells) {
        sylk_expected.emplace_back();
        for (const std::string& cell : row) sylk_expected.back().push_back(Sylk_Cell(cell));
    }
    // Trailing rows without cells leave no record.
    while (!sylk_expected.empty() && sylk_expected.back().empty()) sylk_expected.pop_back();
    cfr::Cell_Block from_sylk = Read_Sylk(cfr::Block_Sylk(read.cells));
    for (auto& row : from_sylk)
        for (std::string& cell : row) cell = Sylk_Cell(cell);
    FUZZ_ASSERT(from_sylk == sylk_expected);
    return 0;
}
