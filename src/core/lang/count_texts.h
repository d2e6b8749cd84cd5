#pragma once
// Messages that count something ("%d cells replaced") read wrong for one ("1 cells"): each such
// text has a singular twin in the text table, and these pick the one that fits the count.

#include "core/app/shared_state.h"

#include <span>
#include <string>
#include <string_view>

namespace cfr {

// Text table indices of the message boxes' own buttons.
enum : int {
    Message_Button_Yes = 1706,
    Message_Button_No = 1707,
    Message_Button_OK = 1708,
};

// The message box buttons' texts, in the order above.
inline constexpr int Message_Button_Texts[] = {Message_Button_Yes, Message_Button_No, Message_Button_OK};
bool Is_Message_Button_Text(int index);

// True when `caption` marks a letter with "&" (a "&&" is a plain ampersand), so that Alt and the
// letter, or the letter alone in a message box, press the button.
bool Has_Mnemonic(std::string_view caption);
// The caption as a button shows it: unchanged when it has a mnemonic, else with "&" before its
// first letter, so that a language file that forgot it still answers to Y and N.
std::string Button_Caption(std::string_view caption);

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
