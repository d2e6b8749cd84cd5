/*
 * Loads the text table: it fills the table with the built-in English, finds a language file,
 * decodes its bytes to UTF-8 lines and lays each valid STR line over the matching entry.
 * Parse_Language_Line is the one parser that both the loader and the checker use.
 * Decode_Language_Lines picks the decoding by byte-order mark, and Find_Language_File searches
 * Language_Folders in order. Load_Language refills the defaults before each overlay because a file
 * replaces only the entries it names.
 */
#include "core/lang/text_table.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/lang/default_texts.h"

#include <algorithm>

namespace cfr {
namespace {

// Windows-1252 code points for the bytes 0x80..0x9F; the undefined ones map to themselves.
constexpr char16_t Cp1252_High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up map to the same code point, and only 0x80..0x9F go through the
// table; each byte becomes one UTF-16 unit before To_Utf8 encodes the whole string.
std::string Decode_Cp1252(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        units.push_back(b >= 0x80 && b < 0xA0 ? Cp1252_High[b - 0x80] : static_cast<char16_t>(b));
    }
    return To_Utf8(units);
}

// Joins each byte pair into one unit in the given byte order; a last odd byte is dropped, and
// surrogates are passed on for To_Utf8 to handle.
std::string Decode_Utf16(std::string_view bytes, bool big_endian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first));
    }
    return To_Utf8(units);
}

// CR LF counts as one break, a final line without a break is kept, and a trailing break adds no
// empty line: "a\r\nb\n" gives {"a", "b"}, while "a\n\nb" gives {"a", "", "b"}.
std::vector<std::string> Split_Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

} // namespace

void Fill_Default_Texts(Shared_State& state) {
    // Each index starts as a single blank, so an index that no block sets reads " " rather than
    // empty.
    state.Text_Table.assign(Default_Text_Table_Size, " ");
    for (const auto block : Default_Text_Blocks())
        for (const Default_Text& entry : block)
            state.Text_Table[static_cast<std::size_t>(entry.index)] = entry.text;
    state.Text_Table_Size = Default_Text_Table_Size;
}

std::vector<std::string> Decode_Language_Lines(std::string_view bytes) {
    // The mark is cut off before splitting so it never becomes part of the first line.
    if (bytes.starts_with("\xEF\xBB\xBF")) return Split_Lines(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return Split_Lines(Decode_Utf16(bytes.substr(2), false));
    if (bytes.starts_with("\xFE\xFF")) return Split_Lines(Decode_Utf16(bytes.substr(2), true));
    return Split_Lines(Decode_Cp1252(bytes));
}

Language_Line Parse_Language_Line(std::string_view raw, int table_size) {
    Language_Line parsed;
    const std::string line = Trim(raw);
    // The line is trimmed first. Anything that does not start with STR stays Ignored with index
    // -1.
    if (!Starts_With(line, "STR")) return parsed;
    // The index ends one character before the first "=": that character is the separator,
    // which may take several bytes (a no-break space).
    const std::size_t equal = line.find('=');
    if (equal == std::string::npos) {
        parsed.kind = Line_Kind::No_Equal;
        return parsed;
    }
    // equal < 4 means "=" stands directly after "STR", and the separator is then empty. Otherwise,
    // in "STR12 = x" equal is 6, the separator is at 5 (the blank) and the index text is "12".
    std::size_t separator = equal < 4 ? 3 : equal - 1;
    while (separator > 3 && (static_cast<unsigned char>(line[separator]) & 0xC0) == 0x80) --separator;
    parsed.separator = line.substr(separator, equal - separator);
    parsed.index_text = Trim(std::string_view(line).substr(3, separator - 3));
    const std::optional<std::int32_t> index = Parse_Int(parsed.index_text);
    if (!index) {
        parsed.kind = Line_Kind::Bad_Index;
        return parsed;
    }
    parsed.index = *index;
    if (parsed.index < 0 || parsed.index >= table_size) {
        parsed.kind = Line_Kind::Out_Of_Range;
        return parsed;
    }
    std::string text = Trim(std::string_view(line).substr(equal + 1));
    // A /#/ cuts the text wherever it appears, even between pilcrows, and what stands before it is
    // trimmed again.
    if (const std::size_t comment = text.find(Comment_Mark); comment != std::string::npos) {
        parsed.commented = true;
        text = Trim(std::string_view(text).substr(0, comment));
    }
    // Nothing left (once a comment is gone): the entry keeps its text.
    if (text.empty()) {
        parsed.kind = Line_Kind::Empty_Text;
        return parsed;
    }
    if (Starts_With(text, Pilcrow)) {
        parsed.opening_pilcrow = true;
        text.erase(0, Pilcrow.size());
    }
    // The first ¶ after the opening one closes the text, and blanks between them survive because
    // trimming came first: "¶ kg ¶ x" gives text " kg " and dropped "x".
    if (const std::size_t end = text.find(Pilcrow); end != std::string::npos) {
        parsed.closing_pilcrow = true;
        parsed.dropped = Trim(std::string_view(text).substr(end + Pilcrow.size()));
        text.resize(end);
    }
    parsed.kind = Line_Kind::Entry;
    parsed.text = std::move(text);
    return parsed;
}

void Apply_Language_Lines(const std::vector<std::string>& lines, Text_List& table, int table_size) {
    // Indices are checked against the smaller of the stated size and the list's length; a later
    // line for an index replaces an earlier one.
    const int size = std::min(table_size, static_cast<int>(table.size()));
    for (const std::string& raw : lines) {
        Language_Line parsed = Parse_Language_Line(raw, size);
        if (parsed.kind == Line_Kind::Entry)
            table[static_cast<std::size_t>(parsed.index)] = std::move(parsed.text);
    }
}

void Load_Language_File(const std::filesystem::path& path, Shared_State& state) {
    const std::optional<std::string> bytes = Read_File(path);
    if (!bytes) return;
    Apply_Language_Lines(Decode_Language_Lines(*bytes), state.Text_Table, state.Text_Table_Size);
}

std::string Language_File(const Shared_State& state, const std::string& language) {
    return Join_Path(state.Language_Dir, language + ".lng");
}

std::vector<std::string> Language_Folders(const Shared_State& state) {
    std::vector<std::string> folders;
    // The program folder's LANGUAGE comes first, so a file there is found before a shipped file of
    // the same name.
    for (const std::string* folder : {&state.Language_Dir, &state.Shipped_Language_Dir}) {
        if (folder->empty()) continue;
        // A portable copy's shipped folder is its program folder's: list it once.
        const bool seen = std::any_of(folders.begin(), folders.end(), [&](const std::string& known) {
            std::error_code ec;
            // equivalent with an error_code returns false instead of throwing when a folder cannot
            // be checked, so only an identical string then counts as a repeat.
            return known == *folder || std::filesystem::equivalent(known, *folder, ec);
        });
        if (!seen) folders.push_back(*folder);
    }
    return folders;
}

std::string Find_Language_File(const Shared_State& state, const std::string& language) {
    // A remembered name is only looked up inside the language folders.
    if (!Is_Plain_Name(language)) return {};
    for (const std::string& folder : Language_Folders(state)) {
        std::string file = Join_Path(folder, language + ".lng");
        if (File_Exists(file)) return file;
    }
    return {};
}

void Load_Language(Shared_State& state) {
    // The defaults come first, so a file that sets only some indices leaves the rest in English.
    Fill_Default_Texts(state);
    if (const std::string file = Find_Language_File(state, state.Language_Name); !file.empty()) {
        Load_Language_File(file, state);
        return;
    }
    // Language_Name becomes English even when no English file is found, and the table then stays
    // the built-in one.
    state.Language_Name = "English";
    if (const std::string english = Find_Language_File(state, "English"); !english.empty())
        Load_Language_File(english, state);
}

void Switch_Language_Texts(Shared_State& state, const std::string& language) {
    // Load_Language reads the name from state, so the name is set for the call and restored
    // afterwards, which also undoes any fallback to English.
    const std::string remembered = state.Language_Name;
    state.Language_Name = language;
    Load_Language(state);
    state.Language_Name = remembered;
}

const Shared_State& Built_In_Texts() {
    // Built once on first use and not changed afterwards.
    static const Shared_State state = [] {
        Shared_State built;
        Fill_Default_Texts(built);
        return built;
    }();
    return state;
}

} // namespace cfr
