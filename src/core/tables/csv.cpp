/*
 * Turns CSV bytes into a Csv_Document and appends records as CSV text. Read_Csv drops a leading
 * byte-order mark and records a Not_Utf8 fault at the line of the first bad byte. It then picks
 * the separator from the first line and lets Csv_Reader walk the text once, keeping a byte
 * position and a physical line count. The reader never stops at a fault: it appends it to the
 * document's errors and goes on, so every record is read. Append_Csv_Record is the writing side,
 * quoting only the fields that Needs_Quotes or the separator call for.
 */
#include "core/tables/csv.h"

#include "core/app/text_util.h"

namespace cfr {
namespace {

bool Is_Line_End(char c) {
    return c == '\r' || c == '\n';
}

// Past the line end at `pos`: CR LF, LF or a lone CR.
std::size_t Skip_Line_End(std::string_view text, std::size_t pos) {
    // Called only where text[pos] is CR or LF. CR LF counts as one line end, so "a\r\nb" has two
    // lines, not three.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

// The line holding byte `offset`.
int Line_At(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t pos = 0; pos < offset && pos < text.size();) {
        if (Is_Line_End(text[pos])) {
            pos = Skip_Line_End(text, pos);
            ++line;
        } else {
            ++pos;
        }
    }
    return line;
}

std::string_view Without_Bom(std::string_view bytes) {
    // Only one mark is removed; a second one would stay at the start of the first field.
    if (bytes.starts_with(Utf8_Bom)) bytes.remove_prefix(Utf8_Bom.size());
    return bytes;
}

// Spreadsheets may treat blanks at either end of an unquoted field as padding.
bool Needs_Quotes(const std::string& field) {
    if (field.empty()) return false;
    // The casts keep bytes of 0x80 and up, such as UTF-8 lead bytes, from comparing as negative
    // and so counting as blanks. Spaces, tabs and other control bytes at either end force quotes.
    if (static_cast<unsigned char>(field.front()) <= 0x20 || static_cast<unsigned char>(field.back()) <= 0x20)
        return true;
    // Every separator a reader may guess, not only the one written.
    return field.find_first_of(",;\t\"\r\n") != std::string::npos;
}

// Reads records from `text` (no byte-order mark) into `document`.
class Csv_Reader {
public:
    // The reader writes into `document` through a reference, so the document must outlive it. Its
    // separator must be set before Read, since every field end is tested against it.
    Csv_Reader(std::string_view text_, Csv_Document& document_) : text(text_), document(document_) {}

    void Read() {
        while (pos < text.size()) {
            Csv_Record record;
            // The start line is taken before the fields are read, because a quoted field with line
            // breaks moves `line` on.
            record.line = line;
            Read_Fields(record);
            // The last record may lack a line end. A trailing line end adds no empty record, while
            // a blank line inside the text gives a record of one empty field.
            if (pos < text.size()) {
                pos = Skip_Line_End(text, pos);
                ++line;
            }
            document.records.push_back(std::move(record));
        }
    }

private:
    bool At_Field_End() const {
        return pos >= text.size() || text[pos] == document.separator || Is_Line_End(text[pos]);
    }

    void Read_Fields(Csv_Record& record) {
        for (;;) {
            std::string field;
            // text[pos] exists here: Read enters only with pos < size, and the loop continues only
            // when a byte follows the separator.
            if (text[pos] == '"')
                Read_Quoted(record.line, field);
            else
                Read_Plain(field);
            record.fields.push_back(std::move(field));
            if (pos < text.size() && text[pos] == document.separator) {
                ++pos;
                // A separator right before a line end comes back here, and Read_Plain yields the
                // empty last field. Only a separator as the very last byte needs the explicit
                // empty field below.
                if (pos < text.size()) continue;
                record.fields.emplace_back(); // "a,b," ends with an empty field
            }
            return;
        }
    }

    void Read_Plain(std::string& field) {
        const std::size_t start = pos;
        while (!At_Field_End()) ++pos;
        field.append(text.substr(start, pos - start));
    }

    // record_line, not `line`, goes into faults, since `line` moves on at each line break inside
    // the field.
    void Read_Quoted(int record_line, std::string& field) {
        ++pos; // the opening quote
        for (;;) {
            if (pos >= text.size()) {
                // The field keeps the text read so far, and the record ends here.
                document.errors.push_back({record_line, Csv_Fault::Unclosed_Quote});
                return;
            }
            const char c = text[pos];
            if (c == '"') {
                // A doubled quote is one quote of the text: "a""b" gives a"b.
                if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    field.push_back('"');
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            if (Is_Line_End(c)) {
                // A line break inside the field is part of its text, as it stands.
                const std::size_t next = Skip_Line_End(text, pos);
                field.append(text.substr(pos, next - pos));
                pos = next;
                ++line;
                continue;
            }
            const std::size_t start = pos;
            while (pos < text.size() && text[pos] != '"' && !Is_Line_End(text[pos])) ++pos;
            field.append(text.substr(start, pos - start));
        }
        // After the closing quote, a separator, a line end or the end of the text is the normal
        // case.
        if (At_Field_End()) return;
        // Kept with the field so that the rest of the record still lines up with the header.
        document.errors.push_back({record_line, Csv_Fault::Text_After_Quote});
        // For "ab"c,d the field becomes abc and the next field is d.
        Read_Plain(field);
    }

    std::string_view text;
    Csv_Document& document;
    std::size_t pos = 0;
    // The physical line of pos, counting line breaks inside quoted fields too.
    int line = 1;
};

} // namespace

char Detect_Csv_Separator(std::string_view bytes) {
    constexpr char candidates[] = {',', ';', '\t'};
    int counts[3] = {0, 0, 0};
    bool quoted = false;
    // Only the first line is counted. A line break inside quotes does not end it, since quoted
    // bytes are skipped before the line-end test.
    for (const char c : Without_Bom(bytes)) {
        if (c == '"') quoted = !quoted; // a doubled quote toggles twice
        if (quoted) continue;
        if (Is_Line_End(c)) break;
        for (int k = 0; k < 3; ++k)
            if (c == candidates[k]) ++counts[k];
    }
    // Ties go to the earlier candidate, comma before semicolon before tab, and no candidate at all
    // gives comma. For a;b;c,d the semicolon wins two to one.
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best]) best = k;
    return candidates[best];
}

Csv_Document Read_Csv(std::string_view bytes) {
    Csv_Document document;
    const std::string_view text = Without_Bom(bytes);
    std::size_t bad = 0;
    // The text is still read after this fault. bad is an offset into the text without the mark, so
    // the line matches the record lines.
    if (!Is_Valid_Utf8(text, &bad)) document.errors.push_back({Line_At(text, bad), Csv_Fault::Not_Utf8});
    // Set before the reader is built, since the reader splits fields on document.separator.
    document.separator = Detect_Csv_Separator(text);
    Csv_Reader(text, document).Read();
    return document;
}

void Append_Csv_Record(std::string& out, const std::vector<std::string>& fields, char separator) {
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) out.push_back(separator);
        first = false;
        // The separator test covers a separator outside the set that Needs_Quotes looks for.
        if (!Needs_Quotes(field) && field.find(separator) == std::string::npos) {
            out += field;
            continue;
        }
        out.push_back('"');
        for (const char c : field) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    // Each record ends with CR LF, even one with no fields.
    out += "\r\n";
}

} // namespace cfr
