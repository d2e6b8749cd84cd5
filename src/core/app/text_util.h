#pragma once
// Text helpers shared by every reader and writer. Texts are UTF-8 std::string throughout the core.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace cfr {

// Drops leading and trailing characters up to U+0020 (blanks and control characters).
std::string Trim(std::string_view text);
// Nothing but such characters: Trim(text) would be empty.
bool Is_Blank(std::string_view text);

// Optional sign and decimal digits only, within the signed 32-bit range; anything else is empty.
// No blanks are skipped: callers that accept blanks trim first.
std::optional<std::int32_t> Parse_Int(std::string_view text);
std::int32_t To_Int(std::string_view text, std::int32_t fallback);

// Letters a to z made upper case; every other byte unchanged.
std::string Upper_Ascii(std::string_view text);

// UTF-8 to UTF-16 code units. A byte that does not start a valid sequence becomes U+FFFD.
std::u16string To_Utf16(std::string_view utf8);
std::string To_Utf8(std::u16string_view utf16);
// One code point in UTF-8; one that cannot stand in UTF-8 text (a surrogate, past U+10FFFF)
// becomes U+FFFD.
void Append_Utf8(std::string& out, char32_t code);

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF. When it is not, `bad_offset` (if given) receives the offset of the first bad sequence.
bool Is_Valid_Utf8(std::string_view text, std::size_t* bad_offset = nullptr);

// Fills the "%d" placeholders of a message template in order.
std::string Format_Text(std::string_view pattern, std::initializer_list<long long> values);

// Fills the numbered placeholders %1 to %9 of a message template, each wherever it stands, so a
// translation may reorder them. A number without a value and every other "%" stay as they are.
std::string Fill_Text(std::string_view pattern, std::initializer_list<std::string_view> values);

bool Starts_With(std::string_view text, std::string_view prefix);

// "1 row", "3 rows": a count in the command line's own English reports. (Messages from the text
// table pick their singular with Count_Text, lang/count_texts.h.)
std::string English_Count(long long count, std::string_view noun);
// "1 entry", "2 entries": for a noun whose plural is not the singular and an "s".
std::string English_Count(long long count, std::string_view singular, std::string_view plural);

} // namespace cfr
