#include "core/edit/clip_text.h"

#include "core/app/text_util.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace cfr {
namespace {

constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";
constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

bool Needs_Quotes(std::string_view cell) {
    // A byte-order mark at the start of the text is dropped when read: in quotes it is kept.
    return cell.find_first_of("\t\r\n\"") != std::string_view::npos || Starts_With(cell, Byte_Order_Mark);
}

void Append_Quoted(std::string& out, std::string_view cell) {
    out += '"';
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

bool Ascii_Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Starts_With_Ignoring_Case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

std::size_t Find_Ignoring_Case(std::string_view text, std::string_view needle, std::size_t from = 0) {
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i)
        if (Starts_With_Ignoring_Case(text.substr(i), needle)) return i;
    return std::string_view::npos;
}

// Collects rows and cells within the limits; the first fault ends the reading.
class Block_Builder {
public:
    explicit Block_Builder(const Clip_Limits& limits_) : limits(limits_) {}

    bool Start_Row() {
        if (result.cells.size() >= limits.max_rows) return Fail(Clip_Fault::Too_Many_Rows);
        result.cells.emplace_back();
        return true;
    }
    bool Add_Cell(std::string cell) {
        if (result.cells.empty() && !Start_Row()) return false;
        std::vector<std::string>& row = result.cells.back();
        if (row.size() >= limits.max_cols) return Fail(Clip_Fault::Too_Many_Columns);
        row.push_back(std::move(cell));
        return true;
    }
    bool Failed() const { return result.fault != Clip_Fault::None; }
    Clip_Read Finish() {
        if (Failed())
            result.cells.clear();
        else if (result.cells.empty())
            result.fault = Clip_Fault::No_Text;
        return std::move(result);
    }

private:
    bool Fail(Clip_Fault fault) {
        result.fault = fault;
        return false;
    }
    const Clip_Limits& limits;
    Clip_Read result;
};

// ---- HTML ----

// A character reference at text[i] ('&'); appends what it stands for and returns its length, or 0
// when it is none this reader knows (the '&' then stays as written). A no-break space appends
// nothing and sets `no_break`: the caller keeps it from being folded.
std::size_t Decode_Reference(std::string_view text, std::size_t i, std::string& out, bool& no_break) {
    constexpr std::size_t Longest = 32;
    const std::size_t semicolon = text.substr(i, Longest + 1).find(';');
    if (semicolon == std::string_view::npos) return 0;
    const std::size_t end = i + semicolon;
    const std::string_view name = text.substr(i + 1, end - i - 1);
    if (name.empty()) return 0;
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) return 0;
        std::uint32_t code = 0;
        for (const char c : digits) {
            int value = -1;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            if (value < 0) return 0;
            code =
                std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value), 0x110000);
        }
        // NUL is no text a cell can hold.
        Append_Utf8(out, code == 0 ? 0xFFFD : code);
        return end - i + 1;
    }
    if (name == "nbsp") {
        no_break = true;
        return end - i + 1;
    }
    static const struct {
        const char* name;
        const char* text;
    } named[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
    for (const auto& entry : named) {
        if (name != entry.name) continue;
        out += entry.text;
        return end - i + 1;
    }
    return 0;
}

// The value of attribute `name` inside a tag's text, or empty.
std::string Attribute(std::string_view tag, std::string_view name) {
    std::size_t at = 0;
    while ((at = Find_Ignoring_Case(tag, name, at)) != std::string_view::npos) {
        const bool starts = at > 0 && Ascii_Space(tag[at - 1]);
        std::size_t i = at + name.size();
        at = i;
        if (!starts) continue;
        while (i < tag.size() && Ascii_Space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && Ascii_Space(tag[i])) ++i;
        if (i >= tag.size()) return {};
        const char quote = tag[i];
        if (quote == '"' || quote == '\'') {
            const std::size_t close = tag.find(quote, i + 1);
            return std::string(
                tag.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
        }
        std::size_t close = i;
        while (close < tag.size() && !Ascii_Space(tag[close]) && tag[close] != '>' && tag[close] != '/')
            ++close;
        return std::string(tag.substr(i, close - i));
    }
    return {};
}

class Html_Table_Reader {
public:
    Html_Table_Reader(std::string_view html_, const Clip_Limits& limits) : html(html_), block(limits) {}

    Clip_Read Run() {
        std::size_t i = Find_Ignoring_Case(html, "<table");
        if (i == std::string_view::npos) return block.Finish();
        i = html.find('>', i);
        if (i != std::string_view::npos) ++i;
        int depth = 0;
        while (i != std::string_view::npos && i < html.size() && !block.Failed()) {
            const char c = html[i];
            if (c == '<') {
                i = Tag(i, depth);
                if (finished) break;
                continue;
            }
            if (in_cell) Text(c, i);
            ++i;
        }
        if (!block.Failed()) {
            Close_Cell();
            Close_Row();
        }
        return block.Finish();
    }

private:
    // Reads the tag at html[at]; returns the position after it.
    std::size_t Tag(std::size_t at, int& depth) {
        if (html.compare(at, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", at + 4);
            return end == std::string_view::npos ? html.size() : end + 3;
        }
        const std::size_t end = html.find('>', at);
        if (end == std::string_view::npos) return html.size();
        const std::string_view tag = html.substr(at + 1, end - at - 1);
        const bool closing = !tag.empty() && tag[0] == '/';
        std::string_view name = tag.substr(closing ? 1 : 0);
        std::size_t length = 0;
        while (length < name.size() && !Ascii_Space(name[length]) && name[length] != '/') ++length;
        name = name.substr(0, length);
        const auto is = [&](std::string_view wanted) {
            return name.size() == wanted.size() && Starts_With_Ignoring_Case(name, wanted);
        };
        if (is("table")) {
            if (!closing)
                ++depth;
            else if (depth-- == 0)
                finished = true;
        } else if (depth > 0) {
            // A table inside a cell: its text joins the cell.
            if (is("br") && in_cell) Line_Break();
        } else if (is("tr")) {
            Close_Cell();
            Close_Row();
            if (!closing) in_row = block.Start_Row();
        } else if (is("td") || is("th")) {
            Close_Cell();
            if (!closing) Open_Cell(To_Int(Attribute(tag, "colspan"), 1));
        } else if (is("br") && in_cell) {
            Line_Break();
        } else if ((is("p") || is("div")) && in_cell && !closing && !cell.empty()) {
            Line_Break();
        } else if ((is("style") || is("script")) && !closing) {
            const std::size_t close = Find_Ignoring_Case(html, is("style") ? "</style" : "</script", end);
            return close == std::string_view::npos ? html.size() : close;
        }
        return end + 1;
    }

    void Open_Cell(int colspan) {
        if (!in_row) in_row = block.Start_Row();
        in_cell = true;
        cell.clear();
        kept = 0;
        span = std::clamp(colspan, 1, 1000);
    }

    void Close_Cell() {
        if (!in_cell) return;
        in_cell = false;
        while (cell.size() > kept && (cell.back() == ' ' || cell.back() == '\n')) cell.pop_back();
        if (!block.Add_Cell(std::move(cell))) return;
        for (int k = 1; k < span && block.Add_Cell({}); ++k) {
        }
        cell.clear();
    }

    void Close_Row() { in_row = false; }

    void Line_Break() {
        while (cell.size() > kept && cell.back() == ' ') cell.pop_back();
        cell += '\n';
    }

    void Text(char c, std::size_t& i) {
        if (Ascii_Space(c)) {
            // Folded as a browser shows it: no blank at the start, after a line break or another
            // blank, unless that blank was a no-break space.
            if (!cell.empty() && (cell.size() == kept || (cell.back() != ' ' && cell.back() != '\n')))
                cell += ' ';
            return;
        }
        if (c == '\0') {
            cell += Replacement; // NUL is no text a cell can hold
            return;
        }
        if (c == '&') {
            bool no_break = false;
            if (const std::size_t used = Decode_Reference(html, i, cell, no_break); used > 0) {
                if (no_break) {
                    cell += ' ';
                    kept = cell.size();
                }
                i += used - 1;
                return;
            }
        }
        cell += c;
    }

    std::string_view html;
    Block_Builder block;
    bool in_row = false;
    bool in_cell = false;
    bool finished = false;
    std::string cell;
    std::size_t kept = 0; // the cell's text up to here ends in a no-break space: never trimmed
    int span = 1;
};

// ---- line breaks that Calc's own form lost ----

// `tsv` is a cell as LibreOffice's form shows it once it has lost its line breaks: each break a
// blank, every other blank as typed. `html` is the same cell from the HTML: the breaks there, the
// blanks folded. Puts each break into the blank it became, keeping every other blank; nothing
// when the two do not line up. The blank that follows a line's text is taken for the break, so
// blanks at the end of a line move to the start of the next: the two texts cannot tell them apart.
std::optional<std::string> Restore_Breaks(std::string_view tsv, std::string_view html) {
    std::string out(tsv);
    std::size_t at = 0;
    const auto blanks_at = [&](std::size_t from) {
        std::size_t end = from;
        while (end < tsv.size() && tsv[end] == ' ') ++end;
        return end - from;
    };
    std::size_t line_start = 0;
    while (true) {
        const std::size_t line_end = std::min(html.find('\n', line_start), html.size());
        const std::string_view line = html.substr(line_start, line_end - line_start);
        // Blanks at the start of a line are folded away in the HTML (a no-break space is not).
        if (!line.empty() && line[0] != ' ') at += blanks_at(at);
        for (std::size_t k = 0; k < line.size();) {
            if (line[k] == ' ') {
                std::size_t run = 0;
                while (k < line.size() && line[k] == ' ') ++k, ++run;
                const std::size_t found = blanks_at(at);
                if (found < run) return std::nullopt;
                at += found;
            } else {
                if (at >= tsv.size() || tsv[at] != line[k]) return std::nullopt;
                ++at;
                ++k;
            }
        }
        if (line_end == html.size()) break;
        if (at >= tsv.size() || tsv[at] != ' ') return std::nullopt;
        out[at++] = '\n';
        line_start = line_end + 1;
    }
    // Blanks at the end of the cell are folded away in the HTML.
    return at + blanks_at(at) == tsv.size() ? std::optional<std::string>(std::move(out)) : std::nullopt;
}

// Cells of LibreOffice's form that hold no line break take the breaks of the HTML's cells, where
// the HTML has the same shape (rows and cells).
void Restore_Breaks(Cell_Block& cells, const Cell_Block& html) {
    if (html.size() != cells.size()) return;
    for (std::size_t r = 0; r < cells.size(); ++r)
        if (html[r].size() != cells[r].size()) return;
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            std::string& cell = cells[r][c];
            const std::string& shown = html[r][c];
            if (shown.find('\n') == std::string::npos || cell.find('\n') != std::string::npos) continue;
            std::optional<std::string> restored = Restore_Breaks(cell, shown);
            cell = restored ? std::move(*restored) : shown;
        }
}

bool Tsv_Separator(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string Block_Tsv(const Cell_Block& block) {
    std::string out;
    for (const auto& row : block) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += '\t';
            if (Needs_Quotes(row[c]))
                Append_Quoted(out, row[c]);
            else
                out += row[c];
        }
        out += '\n';
    }
    return out;
}

std::string Block_Sylk(const Cell_Block& block) {
    // "CALCOOO32" tells Calc that ESC " :" stands for a line break.
    std::string out = "ID;PCALCOOO32\n";
    for (std::size_t r = 0; r < block.size(); ++r) {
        for (std::size_t c = 0; c < block[r].size(); ++c) {
            const std::string& cell = block[r][c];
            out += "C;X" + std::to_string(c + 1) + ";Y" + std::to_string(r + 1) + ";K";
            // A whole number as Calc shows it goes as a number, so that Calc can count with it
            // and gives back the same text; everything else as text.
            if (const std::optional<std::int32_t> number = Parse_Int(cell);
                number && std::to_string(*number) == cell) {
                out += cell + "\n";
                continue;
            }
            out += '"';
            for (std::size_t i = 0; i < cell.size(); ++i) {
                const char ch = cell[i];
                if (ch == ';') {
                    out += ";;";
                } else if (ch == '\n' || ch == '\r') {
                    if (ch == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
                    out += "\x1B :";
                } else {
                    out += ch;
                }
            }
            out += "\"\n";
        }
    }
    out += "E\n";
    return out;
}

Clip_Read Parse_Tsv(std::string_view text, const Clip_Limits& limits, Tsv_Quotes quotes) {
    if (text.size() > limits.max_bytes) return {{}, Clip_Fault::Too_Large};
    if (Starts_With(text, Byte_Order_Mark)) text.remove_prefix(Byte_Order_Mark.size());
    std::string repaired;
    if (!Is_Valid_Utf8(text)) {
        repaired = To_Utf8(To_Utf16(text));
        text = repaired;
    }
    // Some programs end their clipboard text with NUL characters.
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    // NUL is no text a cell can hold.
    if (text.find('\0') != std::string_view::npos) {
        std::string replaced;
        for (const char c : text)
            replaced += c == '\0' ? std::string_view(Replacement) : std::string_view(&c, 1);
        repaired = std::move(replaced);
        text = repaired;
    }
    Block_Builder block(limits);
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool row_open = false;
    bool unclosed_tail = false; // a quote found no closing quote: none further on will either
    while (i < n && !block.Failed()) {
        if (!row_open) {
            if (!block.Start_Row()) break;
            row_open = true;
        }
        std::string cell;
        std::size_t next = i;
        if (text[i] == '"' && !unclosed_tail) {
            // A quoted cell: "" is one quote.
            std::size_t k = i + 1;
            bool closed = false;
            while (k < n) {
                if (text[k] == '"') {
                    if (k + 1 < n && text[k + 1] == '"') {
                        cell += '"';
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                cell += text[k++];
            }
            if (!closed)
                unclosed_tail = true;
            else if (quotes == Tsv_Quotes::Around_Breaks)
                closed =
                    (k == n || Tsv_Separator(text[k])) && cell.find_first_of("\t\n\r") != std::string::npos;
            if (closed) {
                next = k;
            } else {
                // Not a quoted cell: the quote is a character like any other.
                cell.clear();
            }
        }
        // What follows a closing quote up to the separator joins the cell as written.
        while (next < n && !Tsv_Separator(text[next])) cell += text[next++];
        if (!block.Add_Cell(std::move(cell))) break;
        if (next >= n) break;
        if (text[next] == '\t') {
            i = next + 1;
            if (i == n) block.Add_Cell({}); // a row ending in a tab has an empty last cell
            continue;
        }
        // A line end: CR LF, LF or CR.
        i = next + ((text[next] == '\r' && next + 1 < n && text[next + 1] == '\n') ? 2 : 1);
        row_open = false;
    }
    return block.Finish();
}

Clip_Read Parse_Html_Table(std::string_view html, const Clip_Limits& limits) {
    if (html.size() > limits.max_bytes) return {{}, Clip_Fault::Too_Large};
    std::string repaired;
    if (!Is_Valid_Utf8(html)) {
        repaired = To_Utf8(To_Utf16(html));
        html = repaired;
    }
    return Html_Table_Reader(html, limits).Run();
}

std::string Utf16le_To_Utf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    std::u16string_view view(units);
    if (!view.empty() && view.front() == u'\xFEFF') view.remove_prefix(1);
    return To_Utf8(view);
}

std::string Libreoffice_Tsv_Text(std::string_view bytes) {
    // Calc 7.4 with its GTK 3 plugin hands this format over as UTF-16LE; UTF-8 is read too. Calc
    // ends every row with a line end, so its UTF-16 holds a zero byte at an odd place even when
    // every cell is Chinese; UTF-8 text holds no zero byte.
    bool utf16 = Starts_With(bytes, "\xFF\xFE");
    for (std::size_t i = 1; i < bytes.size() && !utf16; i += 2) utf16 = bytes[i] == '\0';
    return utf16 ? Utf16le_To_Utf8(bytes) : std::string(bytes);
}

Clip_Read Read_Clip(const Clip_Offer& offer, const Clip_Limits& limits) {
    if (offer.libreoffice_tsv && !offer.libreoffice_tsv->empty()) {
        if (offer.libreoffice_tsv->size() > limits.max_bytes * 2) return {{}, Clip_Fault::Too_Large};
        Clip_Read read =
            Parse_Tsv(Libreoffice_Tsv_Text(*offer.libreoffice_tsv), limits, Tsv_Quotes::Around_Breaks);
        if (read.fault == Clip_Fault::None && offer.html && !offer.html->empty())
            Restore_Breaks(read.cells, Parse_Html_Table(*offer.html, limits).cells);
        if (read.fault != Clip_Fault::No_Text) return read;
    }
    if (offer.html && !offer.html->empty()) {
        Clip_Read read = Parse_Html_Table(*offer.html, limits);
        if (read.fault != Clip_Fault::No_Text) return read;
    }
    if (offer.plain && !offer.plain->empty()) return Parse_Tsv(*offer.plain, limits);
    return {{}, Clip_Fault::No_Text};
}

} // namespace cfr
