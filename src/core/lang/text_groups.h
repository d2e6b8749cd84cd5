#pragma once
// Which texts of the table this program shows, grouped by window: the set a translation must
// cover, taken from the built-in tables, so new texts join it by being added there.

#include <span>
#include <string_view>
#include <vector>

namespace cfr {

struct Text_Group {
    int first, last; // indices, both included
    const char* title;
};

// Consecutive groups covering 0 .. 4199, in index order.
std::span<const Text_Group> Text_Groups();

// The built-in English text of `index`, or null when it has none of its own (a single blank).
const char* Default_Text_Of(int index);

// A built-in text that a window or message of this program shows.
bool Is_Shown_Text(int index);
std::vector<int> Shown_Texts();

// A text worth translating: one with a letter. Numbers, blanks and signs read the same everywhere.
bool Needs_Translation(std::string_view english);

} // namespace cfr
