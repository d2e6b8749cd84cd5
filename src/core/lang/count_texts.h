#pragma once
// Messages that count something ("%d cells replaced") read wrong for one ("1 cells"): each such
// text has a singular twin in the text table, and these pick the one that fits the count.

#include "core/app/shared_state.h"

#include <span>
#include <string>

namespace cfr {

// Text table indices of the message boxes' own buttons.
enum : int {
    Message_Button_Yes = 1706,
    Message_Button_No = 1707,
    Message_Button_OK = 1708,
};

// A counting text and its singular twin.
struct Count_Text_Pair {
    int plural;
    int singular;
};
// Every counting text that has a singular twin.
std::span<const Count_Text_Pair> Count_Text_Pairs();

// The index of the text to show for `count` of the counting text `index`: its singular twin for
// exactly one, else `index` itself (also for a text that has no twin).
int Count_Text_Index(int index, long long count);

// The counting text `index` for `count`, its "%d" filled with `count`.
std::string Count_Text(const Shared_State& state, int index, long long count);

} // namespace cfr
