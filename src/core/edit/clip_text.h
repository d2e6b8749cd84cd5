#pragma once
// Blocks of cells as spreadsheets put them on the clipboard, and back.
//
// Written: tab-separated text (a cell holding a tab, a line end or a double quote goes in double
// quotes with inner quotes doubled, which both LibreOffice Calc and Excel read back), and an HTML
// table (line breaks inside a cell as <br>), so that both paste without an import dialog.
//
// Read, in this order of preference: LibreOffice's own tab-separated form (UTF-16LE, or UTF-8 as
// Calc 7.4 gives it on Linux), an HTML
// table (what Calc and Excel offer beside their text), then plain tab-separated text. Calc's plain
// text turns line breaks and tabs inside a cell into blanks; only the first two keep them.
//
// Readers stop early at the table's size, so a clipboard of a million rows costs no more than the
// rows that could ever fit.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

// Rows of cells; rows may be ragged (a short row has no cells past its last).
using Cell_Block = std::vector<std::vector<std::string>>;

std::string Block_Tsv(const Cell_Block& block);
std::string Block_Html(const Cell_Block& block);

enum class Clip_Fault {
    None,
    No_Text,          // nothing that reads as cells (an image, nothing, an HTML page without table)
    Too_Large,        // more bytes than Clip_Limits::max_bytes
    Too_Many_Rows,    // more rows than could fit
    Too_Many_Columns, // more cells in a row than could fit
};

struct Clip_Limits {
    std::size_t max_bytes = std::size_t{16} * 1024 * 1024; // a full table is well under 2 MB
    std::size_t max_rows = 1024;
    std::size_t max_cols = 64;
};

struct Clip_Read {
    Cell_Block cells;
    Clip_Fault fault = Clip_Fault::None;
};

// Tab-separated text: LF or CR LF line ends, one trailing line end or none, a byte-order mark,
// cells in double quotes as Excel and Calc write them. Bytes that are not UTF-8 become U+FFFD.
Clip_Read Parse_Tsv(std::string_view text, const Clip_Limits& limits = {});

// The first <table> of an HTML fragment: <tr> rows of <td>/<th> cells, <br> inside a cell a line
// break, blanks folded as a browser shows them, character references decoded, colspan kept.
Clip_Read Parse_Html_Table(std::string_view html, const Clip_Limits& limits = {});

// UTF-16LE without byte-order mark (a mark is dropped when present) to UTF-8.
std::string Utf16le_To_Utf8(std::string_view bytes);
// LibreOffice's tab-separated form as UTF-8, whichever of UTF-16LE and UTF-8 it came in.
std::string Libreoffice_Tsv_Text(std::string_view bytes);

// What the clipboard offers; each empty when that format is not there.
struct Clip_Offer {
    std::optional<std::string> libreoffice_tsv; // application/x-libreoffice-tsvc, raw bytes
    std::optional<std::string> html;            // text/html, UTF-8
    std::optional<std::string> plain;           // text/plain, UTF-8
};

// The cells of the most faithful format offered: the first that reads as cells.
Clip_Read Read_Clip(const Clip_Offer& offer, const Clip_Limits& limits = {});

} // namespace cfr
