#pragma once
// How every report shows a value to people: on one line, with nothing hidden. A backslash, line
// breaks and tabs are escaped (\\, \n, \r, \t, other control characters \xHH), so a typed "\n"
// and a line break never look alike; a value that starts or ends with a blank, or starts with a
// quote, is shown in double quotes (a quote inside as \"), so blanks at its ends can be seen. A
// value is only ever cut between two characters, never inside one.

#include <cstddef>
#include <string>
#include <string_view>

namespace cfr {

inline constexpr std::size_t Whole_Value = std::string_view::npos;

// One value; past `limit` bytes of the value the rest becomes "...".
std::string Value_Text(std::string_view value, std::size_t limit = Whole_Value);

// Two values side by side. Where both are long and differ, the start they share is shortened to
// "..." and a few characters before the difference, and so is the end they share; the part that
// differs is shown whole. Otherwise each is Value_Text(value, limit).
struct Value_Pair_Text {
    std::string old_text;
    std::string new_text;
};
Value_Pair_Text Value_Pair(std::string_view old_value, std::string_view new_value,
                           std::size_t limit = Whole_Value);

} // namespace cfr
