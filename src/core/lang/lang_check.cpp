/*
 * Reads a language file the way the loader does and reports, line by line, what the program would
 * make of it, then prints that report as text or JSON. Check_Language drives one Checker. The
 * Checker first judges the encoding from the raw bytes. It then passes each decoded line to Line,
 * which parses it with the loader's own Parse_Language_Line and keeps each entry's last text.
 * Coverage then compares those texts with every shown built-in text. Each finding carries a level,
 * a 1-based line (0 for the whole file) and an index, and Language_Template and Language_Line_For
 * write the format the checker reads.
 */
#include "core/lang/lang_check.h"

#include "core/app/report_text.h"
#include "core/app/shared_state.h"
#include "core/app/text_util.h"
#include "core/lang/count_texts.h"
#include "core/lang/text_groups.h"
#include "core/lang/text_table.h"

#include <algorithm>
#include <map>

namespace cfr {
namespace {

// Any byte up to 0x20 counts as a blank, control characters included; bytes of non-ASCII
// characters are 0x80 or above and never count.
bool Is_Blank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// The placeholders of a text in order: "%d" and the numbered "%1" .. "%9" (as the fillers read
// them); the numbered ones sorted, since a translation may reorder them.
struct Placeholders {
    int d = 0;
    // The digits of the numbered placeholders, one char each and sorted, so "%2 of %1" gives "12";
    // a digit used twice appears twice.
    std::string numbered;
    // Two texts match only when both the %d count and the sorted digit string are equal.
    bool operator==(const Placeholders&) const = default;
};

// Looks for '%' followed by 'd' or a digit 1-9 and skips that second character, so "%10" counts as
// %1 followed by a plain 0, and any other character after '%' is passed over. Example: "%d of %2,
// %1" gives d = 1, numbered "12".
Placeholders Placeholders_Of(std::string_view text) {
    Placeholders found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (text[i + 1] == 'd') {
            ++found.d;
            ++i;
        } else if (text[i + 1] >= '1' && text[i + 1] <= '9') {
            found.numbered.push_back(text[i + 1]);
            ++i;
        }
    }
    std::sort(found.numbered.begin(), found.numbered.end());
    return found;
}

// Writes the %d placeholders first, then the numbered ones in sorted order, separated by spaces: d
// = 1 with "12" gives "%d %1 %2", and no placeholders give "none".
std::string Describe(const Placeholders& placeholders) {
    std::string out;
    for (int i = 0; i < placeholders.d; ++i) out += out.empty() ? "%d" : " %d";
    for (const char number : placeholders.numbered) out += std::string(out.empty() ? "%" : " %") + number;
    return out.empty() ? "none" : out;
}

// Joins indices with ", ", e.g. {5, 17, 30} gives "5, 17, 30"; an empty list gives an empty
// string, which the JSON report writes as [].
std::string Index_List(const std::vector<int>& indices) {
    std::string out;
    for (const int index : indices) out += (out.empty() ? "" : ", ") + std::to_string(index);
    return out;
}

// The 1-based line holding byte `offset` of text whose lines end in CR LF, LF or CR.
int Line_At(std::string_view bytes, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        // A CR counts only when no LF follows it, so CR LF advances once; the byte at `offset`
        // itself is not looked at.
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    }
    return line;
}

// Collects findings in a fixed order: Encoding once over the raw bytes, Line once per decoded line
// in file order, then Coverage. Coverage reads the texts Entry stored, so it must come last. The
// private maps remember, per index, the last text given and the line that first gave it.
class Checker {
public:
    Lang_Check result;

    // The conditional picks which counter of result to increment, so errors, warnings and notes
    // add up to the number of findings.
    void Add(Lang_Level level, int line, int index, std::string message) {
        result.findings.push_back({level, line, index, std::move(message)});
        (level == Lang_Level::Error     ? result.errors
         : level == Lang_Level::Warning ? result.warnings
                                        : result.notes)++;
    }

    // Chooses by byte-order mark, as Decode_Language_Lines does: EF BB BF is UTF-8, FF FE is
    // UTF-16 little-endian, FE FF is UTF-16 big-endian, and anything else is Windows-1252.
    void Encoding(std::string_view bytes) {
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            std::size_t bad = 0;
            // Only the bytes after the mark are validated; `bad` receives the offset of the first
            // invalid byte within them, and since the mark holds no line break, counting lines
            // from there gives the file's own line.
            if (!Is_Valid_Utf8(bytes.substr(3), &bad))
                Add(Lang_Level::Warning, Line_At(bytes.substr(3), bad), -1,
                    "bytes that are not UTF-8 although the file starts with the UTF-8 byte-order mark: the "
                    "program shows them as \xEF\xBF\xBD");
        } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
            // bytes[0] is 0xFE only for FE FF, the big-endian mark.
            Utf16(bytes.substr(2), bytes[0] == '\xFE');
        } else {
            Eight_Bit(bytes);
        }
    }

    void Line(int number, std::string_view raw) {
        const Language_Line parsed = Parse_Language_Line(raw, Default_Text_Table_Size);
        switch (parsed.kind) {
        case Line_Kind::Ignored: {
            // Catches a line the parser ignored that still looks like an entry once its first
            // three characters are upper-cased and a digit follows them, e.g. "Str12 = x".
            const std::string line = Trim(raw);
            if (line.size() > 3 && Upper_Ascii(line.substr(0, 3)) == "STR" &&
                line.find('=') != std::string::npos && line[3] >= '0' && line[3] <= '9')
                Add(Lang_Level::Warning, number, -1,
                    "starts with \"" + line.substr(0, 3) +
                        "\": only \"STR\" in capitals makes an entry, so the program ignores this line");
            return;
        }
        case Line_Kind::No_Equal:
            Add(Lang_Level::Error, number, -1, "no \"=\" after the index: the program skips this line");
            return;
        case Line_Kind::Bad_Index:
            // An empty index_text means "=" stood within one character of "STR" ("STR=x",
            // "STR5=x"), since the character before "=" is taken as the separator.
            Add(Lang_Level::Error, number, -1,
                parsed.index_text.empty()
                    ? std::string(
                          "no index between \"STR\" and the character before \"=\": the program skips "
                          "this line")
                    : "the index \"" + parsed.index_text + "\" is not a number: the program skips this line");
            return;
        case Line_Kind::Out_Of_Range:
            Add(Lang_Level::Error, number, parsed.index,
                "index " + std::to_string(parsed.index) + " is outside 0 to " +
                    std::to_string(Default_Text_Table_Size - 1) + ": the program skips this line");
            return;
        case Line_Kind::Empty_Text:
            // `commented` tells whether the text vanished only after a /#/ comment was cut off,
            // and it picks the wording.
            Add(Lang_Level::Warning, number, parsed.index,
                std::string(parsed.commented ? "no text before the /#/ comment" : "no text after \"=\"") +
                    ": the program skips this line and text " + std::to_string(parsed.index) +
                    " keeps its English");
            return;
        case Line_Kind::Entry:
            Entry(number, parsed);
            return;
        }
    }

    void Coverage() {
        std::vector<int> same;
        for (const int index : Shown_Texts()) {
            const std::string_view english = Default_Text_Of(index);
            if (!Needs_Translation(english)) continue;
            // texts holds the last value given for an index, so a repeated entry whose last value
            // is the English counts as the same text.
            const auto given = texts.find(index);
            if (given == texts.end())
                result.untranslated.push_back(index);
            else if (given->second == english)
                same.push_back(index);
        }
        if (!result.untranslated.empty())
            Add(Lang_Level::Note, 0, -1,
                result.untranslated.size() == 1
                    ? "1 text the program shows is not in the file and stays in English: " +
                          Index_List(result.untranslated)
                    : std::to_string(result.untranslated.size()) +
                          " texts the program shows are not in the file and stay in English: " +
                          Index_List(result.untranslated));
        if (!same.empty())
            Add(Lang_Level::Note, 0, -1,
                (same.size() == 1 ? std::string("1 text reads")
                                  : std::to_string(same.size()) + " texts read") +
                    " the same as in English (right for names such as QoS; check the others): " +
                    Index_List(same));
    }

private:
    std::map<int, std::string> texts; // the text each index ends with
    // The line of the first entry for each index, quoted when that index comes again.
    std::map<int, int> first_line;

    // Checks one parsed entry: first the separator and repeats, then, for shown texts only, the
    // placeholders, blanks at both ends, text after the closing ¶ and button mnemonics, each
    // against the built-in English.
    void Entry(int number, const Language_Line& parsed) {
        const int index = parsed.index;
        const std::string at = "text " + std::to_string(index);
        // "STR12=x": the "2" is taken for the separator, so the line sets text 1.
        if (parsed.separator.size() == 1 && parsed.separator[0] >= '0' && parsed.separator[0] <= '9')
            Add(Lang_Level::Error, number, index,
                "no blank before \"=\": the program takes \"" + parsed.separator +
                    "\" for the separator and sets " + at + " instead of text " + parsed.index_text +
                    parsed.separator);
        // try_emplace keeps the first line number, and fresh is false on a repeat. The text is
        // still overwritten below, as Apply_Language_Lines does, so the report matches what the
        // program ends with.
        if (const auto [first, fresh] = first_line.try_emplace(index, number); !fresh)
            Add(Lang_Level::Warning, number, index,
                at + " is given again (first on line " + std::to_string(first->second) +
                    "): this later line wins");
        texts[index] = parsed.text;
        // Texts this program does not show get a note and no further checks, which also keeps
        // Default_Text_Of from returning null below.
        if (!Is_Shown_Text(index)) {
            Add(Lang_Level::Note, number, index, at + " is not one this program shows");
            return;
        }
        const std::string_view english = Default_Text_Of(index);
        const Placeholders wanted = Placeholders_Of(english);
        const Placeholders found = Placeholders_Of(parsed.text);
        // Counts and sorted digits must both match, so reordered numbered placeholders pass but a
        // dropped, added or repeated one does not: for the English "%1 line %2: %3", "%3: %1 (%2)"
        // passes and "%1: %3" does not.
        if (!(wanted == found))
            Add(Lang_Level::Error, number, index,
                at + " has the placeholders " + Describe(found) + " where the English text has " +
                    Describe(wanted));
        // The parser trims the line, so a leading blank survives only between pilcrows; an empty
        // text such as "¶¶" also gets this warning.
        if (!english.empty() && Is_Blank(english.front()) &&
            (parsed.text.empty() || !Is_Blank(parsed.text.front())))
            Add(Lang_Level::Warning, number, index,
                "the English " + at +
                    " starts with a blank, which this line loses: put the text between ¶ and ¶");
        if (!english.empty() && Is_Blank(english.back()) &&
            (parsed.text.empty() || !Is_Blank(parsed.text.back())))
            Add(Lang_Level::Warning, number, index,
                "the English " + at +
                    " ends with a blank, which this line loses: put the text between ¶ and ¶");
        // dropped holds whatever Parse_Language_Line found after the first closing ¶, trimmed.
        if (!parsed.dropped.empty())
            Add(Lang_Level::Warning, number, index,
                "\"" + parsed.dropped + "\" after the closing ¶ is dropped by the program");
        if (Is_Message_Button_Text(index) && !Has_Mnemonic(parsed.text))
            Add(Lang_Level::Warning, number, index,
                at + " is a message box button without a mnemonic: put \"&\" before the letter that answers "
                     "(\"&Yes\"); the program marks the first letter");
    }

    // Walks the UTF-16 code units after the mark only to count lines and find the first lone
    // surrogate. It reports that one surrogate and returns, before the odd-length test.
    void Utf16(std::string_view bytes, bool big_endian) {
        int line = 1;
        bool pending_cr = false;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            const unsigned unit = big_endian ? (first << 8) | second : (second << 8) | first;
            // A CR counts a line and an LF right after it does not, so CR LF, LF and CR each end
            // one line, as in Split_Lines.
            if (unit == '\n' && !pending_cr) ++line;
            if (unit == '\r') ++line;
            pending_cr = unit == '\r';
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
            bool paired = false;
            // A high surrogate is paired only if a next unit exists and is a low one. A low
            // surrogate reached here stands alone, because a paired low one is stepped over by the
            // extra i += 2.
            if (high && i + 3 < bytes.size()) {
                const auto f = static_cast<unsigned char>(bytes[i + 2]);
                const auto s = static_cast<unsigned char>(bytes[i + 3]);
                const unsigned next = big_endian ? (f << 8) | s : (s << 8) | f;
                paired = next >= 0xDC00 && next <= 0xDFFF;
            }
            if ((high && !paired) || low) {
                Add(Lang_Level::Warning, line, -1,
                    "a UTF-16 surrogate without its pair: the program shows it as \xEF\xBF\xBD");
                return;
            }
            if (paired) i += 2;
        }
        // Decode_Utf16 stops before a lone last byte, so that byte never reaches the text.
        if (bytes.size() % 2 != 0)
            Add(Lang_Level::Warning, line, -1,
                "the UTF-16 file ends in half a character, which the program drops");
    }

    // Without a mark, tries three explanations in turn and reports only the first that applies:
    // zero bytes, then UTF-8 that would be misread, then bytes that Windows-1252 leaves undefined.
    // A file of pure ASCII gets no finding.
    void Eight_Bit(std::string_view bytes) {
        if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
            Add(Lang_Level::Warning, Line_At(bytes, nul), -1,
                "zero bytes: this looks like UTF-16 without a byte-order mark, which the program cannot "
                "read; "
                "save the file as UTF-8 with a byte-order mark");
            return;
        }
        const auto high = std::find_if(bytes.begin(), bytes.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (high == bytes.end()) return;
        const std::size_t first = static_cast<std::size_t>(high - bytes.begin());
        // Reaching this point means some byte is 0x80 or above, so valid UTF-8 here holds a
        // multi-byte character, which the loader would still decode as Windows-1252.
        if (Is_Valid_Utf8(bytes)) {
            Add(Lang_Level::Warning, Line_At(bytes, first), -1,
                "UTF-8 text without a byte-order mark: the program reads the file as Windows-1252 and shows "
                "\"\xC3\x83\xC2\xA4\" for \"\xC3\xA4\"; save it as UTF-8 with a byte-order mark");
            return;
        }
        // The scan starts at the first high byte because everything before it is ASCII; only the
        // first undefined byte is reported.
        for (std::size_t i = first; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
                Add(Lang_Level::Warning, Line_At(bytes, i), -1,
                    "a byte that Windows-1252 does not define: the file is in another code page; save it as "
                    "UTF-8 with a byte-order mark");
                return;
            }
        }
    }
};

} // namespace

// Decodes lines with the loader's own function, so line numbers match what the program reads.
Lang_Check Check_Language(std::string_view bytes) {
    Checker checker;
    const std::vector<std::string> lines = Decode_Language_Lines(bytes);
    checker.Encoding(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) checker.Line(static_cast<int>(i + 1), lines[i]);
    checker.Coverage();
    std::stable_sort(checker.result.findings.begin(), checker.result.findings.end(),
                     [](const Lang_Finding& a, const Lang_Finding& b) {
                         return (a.line == 0 ? 1 << 30 : a.line) < (b.line == 0 ? 1 << 30 : b.line);
                     });
    return checker.result;
}

// The parser trims both ends, so a text starting or ending with a byte up to 0x20 is wrapped in ¶:
// index 12 with " kg" gives "STR12 = ¶ kg¶". The blank before "=" is the separator.
std::string Language_Line_For(int index, std::string_view text) {
    const bool keep_blanks = !text.empty() && (Is_Blank(text.front()) || Is_Blank(text.back()));
    std::string line = "STR" + std::to_string(index) + " = ";
    if (keep_blanks) line += Pilcrow;
    line += text;
    if (keep_blanks) line += Pilcrow;
    return line;
}

// Starts with the UTF-8 mark so Decode_Language_Lines reads the result as UTF-8; the /#/ lines do
// not start with STR, so the parser ignores them.
std::string Language_Template() {
    std::string out = "\xEF\xBB\xBF";
    out +=
        "/#/ CFR117 language file: one line per text, STR<index> = <text>. Lines without STR are ignored.\n"
        "/#/ A text between \xC2\xB6 and \xC2\xB6 keeps its blanks at the start and the end; without them "
        "they are lost.\n"
        "/#/ Keep every %d and %1 .. %9: the program puts values there (%1 .. %9 may change places).\n"
        "/#/ Save as UTF-8 with a byte-order mark; check with: cfr117-cli lang check FILE\n";
    for (const Text_Group& group : Text_Groups()) {
        bool heading = false;
        // A group gets its heading only when one of its indices is shown, so a group with no shown
        // text leaves no trace.
        for (int index = group.first; index <= group.last; ++index) {
            if (!Is_Shown_Text(index)) continue;
            if (!heading) {
                out += "\n/#/ " + std::to_string(group.first) + "-" + std::to_string(group.last) + " " +
                       group.title + "\n";
                heading = true;
            }
            // Default_Text_Of is non-null here because Is_Shown_Text passed.
            out += Language_Line_For(index, Default_Text_Of(index)) + "\n";
        }
    }
    return out;
}

std::string Lang_Check_Text(const Lang_Check& check, const std::string& file) {
    std::string out;
    for (const Lang_Finding& finding : check.findings) {
        out += file;
        if (finding.line > 0) out += ":" + std::to_string(finding.line);
        out += finding.level == Lang_Level::Error     ? ": error: "
               : finding.level == Lang_Level::Warning ? ": warning: "
                                                      : ": note: ";
        out += Escaped(finding.message) + "\n";
    }
    out += file + ": " + English_Count(check.errors, "error") + ", " +
           English_Count(check.warnings, "warning") + ", " + English_Count(check.notes, "note") + "\n";
    return out;
}

// Builds the JSON by hand: strings go through Json_String, and the untranslated array reuses
// Index_List, whose ", " is valid between JSON numbers.
std::string Lang_Check_Json(const Lang_Check& check, const std::string& file) {
    std::string out = "{\"file\": " + Json_String(file) + ", \"errors\": " + std::to_string(check.errors) +
                      ", \"warnings\": " + std::to_string(check.warnings) +
                      ", \"notes\": " + std::to_string(check.notes) + ", \"untranslated\": [" +
                      Index_List(check.untranslated) + "], \"findings\": [";
    bool first = true;
    for (const Lang_Finding& finding : check.findings) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"level\": \"";
        out += finding.level == Lang_Level::Error     ? "error"
               : finding.level == Lang_Level::Warning ? "warning"
                                                      : "note";
        out += "\", \"line\": " + std::to_string(finding.line) +
               ", \"index\": " + std::to_string(finding.index) +
               ", \"message\": " + Json_String(finding.message) + "}";
    }
    // An empty findings list closes as "[]}" on the same line; otherwise each finding sits on its
    // own indented line and the bracket closes on the next.
    out += first ? "]}\n" : "\n]}\n";
    return out;
}

} // namespace cfr
