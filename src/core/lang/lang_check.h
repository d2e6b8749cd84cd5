#pragma once
// The translators' tools: a template with every text the program shows, and a check that reads a
// language file as the program does and says what the program would make of each line.

#include <string>
#include <string_view>
#include <vector>

namespace cfr {

enum class Lang_Level { Error, Warning, Note };

struct Lang_Finding {
    Lang_Level level = Lang_Level::Note;
    int line = 0;   // 1-based line of the file; 0 for the file as a whole
    int index = -1; // the text concerned, when one is
    std::string message;
};

struct Lang_Check {
    std::vector<Lang_Finding> findings; // in line order; file-wide findings last
    int errors = 0, warnings = 0, notes = 0;
    std::vector<int> untranslated; // shown texts with words that the file leaves in English
};

// Checks the bytes of a language file against the built-in English texts.
Lang_Check Check_Language(std::string_view bytes);

// A complete language file in English: UTF-8 with a byte-order mark, one STR line per text the
// program shows, grouped by window under /#/ lines, with ¶ where blanks at the ends matter.
std::string Language_Template();

// One STR line for a text, with ¶ around it when blanks at its ends would otherwise be lost.
std::string Language_Line_For(int index, std::string_view text);

// The report: "FILE:LINE: error: ..." lines and a summary; or one JSON object.
std::string Lang_Check_Text(const Lang_Check& check, const std::string& file);
std::string Lang_Check_Json(const Lang_Check& check, const std::string& file);

} // namespace cfr
