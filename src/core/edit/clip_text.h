#pragma once
// Blocks of cells as spreadsheets put them on the clipboard, and back.
//
// Written: tab-separated text (a cell holding a tab, a line end or a double quote goes in double
// quotes with inner quotes doubled, which both LibreOffice Calc and Excel read back), and SYLK as
// Calc writes it. Calc prefers SYLK to plain text, pastes it without a dialog and takes each cell
// as the constant it says: text cells stay text, so "0012" and "1e3" stay as typed, line breaks
// and blanks stay; whole numbers come as numbers. No HTML is written: Calc prefers it to SYLK, but
// pastes it only after its "Import Options" dialog.
//
// Read, in this order of preference: LibreOffice's own tab-separated form (UTF-16LE as Calc 7.4
// gives it with its GTK 3 plugin, or UTF-8), an HTML table (what Calc and Excel offer beside
// their text), then plain tab-separated text. Calc's plain text turns line breaks and tabs inside
// a cell into blanks, and so does its own form once another program has asked Calc for its "Link"
// format; the HTML keeps the breaks, so a cell whose break became a blank gets it back from there.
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

// The clipboard formats by their names on the X clipboard (Qt's MIME names).
inline constexpr const char* Libreoffice_Tsv_Mime = "application/x-libreoffice-tsvc";
inline constexpr const char* Sylk_Mime = "application/x-openoffice-sylk;windows_formatname=\"Sylk\"";

std::string Block_Tsv(const Cell_Block& block);
// A whole number written as Calc writes it ("12", "-5", not "0012" or "+5") is a number constant;
// every other cell a text constant, empty ones too, so that a paste clears what was under an empty
// cell, as the other formats do (Calc itself leaves empty cells out). A line break (LF, CR LF or
// CR) goes as Calc's ESC " :", a ';' doubled; the rest of the cell as written, in UTF-8.
std::string Block_Sylk(const Cell_Block& block);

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

// Which cells of tab-separated text are in double quotes.
enum class Tsv_Quotes {
    Any_Cell,     // a cell that starts with one (Excel, this program, most tools)
    Around_Breaks // only a cell holding a tab or a line break: LibreOffice's own form, which
                  // writes a cell such as "q" (quotes included) as it is
};

// Tab-separated text: LF or CR LF line ends, one trailing line end or none, a byte-order mark,
// cells in double quotes as Excel and Calc write them. Bytes that are not UTF-8 become U+FFFD.
Clip_Read Parse_Tsv(std::string_view text, const Clip_Limits& limits = {},
                    Tsv_Quotes quotes = Tsv_Quotes::Any_Cell);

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

// The cells of the most faithful format offered: the first that reads as cells. Where LibreOffice's
// form shows a blank and the HTML of a block of the same shape a line break, the break comes back.
Clip_Read Read_Clip(const Clip_Offer& offer, const Clip_Limits& limits = {});

} // namespace cfr
