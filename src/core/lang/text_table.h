#pragma once
// The text table: every caption, hint and message by a fixed index, English built in, overlaid
// by the language file <Language_Name>.lng from the program folder's LANGUAGE or, when it has
// none of that name, from the languages installed with the program.

#include "core/app/shared_state.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

// Clears the table and fills it with the 4200 built-in texts (a single blank where none is set).
void Fill_Default_Texts(Shared_State& state);
// The built-in English texts, filled once: for readers and commands that word messages without a
// language of their own.
const Shared_State& Built_In_Texts();

// Decodes a language file into lines: UTF-8 or UTF-16 (LE or BE) after a byte-order mark,
// Windows-1252 without one. CR LF, LF and CR all end a line.
std::vector<std::string> Decode_Language_Lines(std::string_view bytes);

inline constexpr std::string_view Pilcrow = "\xC2\xB6"; // "¶" in UTF-8
inline constexpr std::string_view Comment_Mark = "/#/";

enum class Line_Kind {
    Ignored,      // not an entry: blank, heading, comment, anything not starting with "STR"
    No_Equal,     // starts with "STR" but has no "="
    Bad_Index,    // what stands between "STR" and the separator is not a number
    Out_Of_Range, // a number outside 0 .. size - 1
    Empty_Text,   // nothing after "=" (once a comment is gone): the entry keeps its text
    Entry,        // stores `text` at `index`
};

// One line of a language file as the loader reads it; the checker reads the same.
struct Language_Line {
    Line_Kind kind = Line_Kind::Ignored;
    int index = -1;
    std::string index_text; // between "STR" and the separator, trimmed
    std::string separator;  // the character just before "=", never part of the index
    std::string text;       // what the entry receives
    bool commented = false; // a "/#/" comment was cut off
    bool opening_pilcrow = false;
    bool closing_pilcrow = false;
    std::string dropped; // what stood after the closing pilcrow, trimmed
};
Language_Line Parse_Language_Line(std::string_view line, int table_size);

// Overlays table entries from the lines of a language file.
void Apply_Language_Lines(const std::vector<std::string>& lines, Text_List& table, int table_size);

// Overlays table entries from a language file; a file that cannot be read changes nothing.
void Load_Language_File(const std::filesystem::path& path, Shared_State& state);

// Defaults, then LANGUAGE/<Language_Name>.lng, or English (and Language_Name becomes "English").
void Load_Language(Shared_State& state);

// The run-time switch: loads `language` over the defaults while Language_Name keeps its value.
void Switch_Language_Texts(Shared_State& state, const std::string& language);

std::string Language_File(const Shared_State& state, const std::string& language);

// Where languages are looked for: the program folder's LANGUAGE first (its files win), then the
// folder of the languages that come with the program. Empty or repeated folders are left out.
std::vector<std::string> Language_Folders(const Shared_State& state);

// The file of `language` in the first language folder that has it; empty when none has it or the
// name is not a plain file name.
std::string Find_Language_File(const Shared_State& state, const std::string& language);

} // namespace cfr
