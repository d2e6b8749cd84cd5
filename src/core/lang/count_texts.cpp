#include "core/lang/count_texts.h"

#include "core/app/text_util.h"

namespace cfr {
namespace {

// Counting text, its singular twin. A count message that can say one gets a row here, and its
// twin goes into every language file.
constexpr Count_Text_Pair Singulars[] = {
    {958, 1705},  // "%1 expires in %2 days, on %3."
    {1438, 1703}, // "Replace the rows of the list with the %d rows of the file?"
    {1512, 1700}, // "Nothing was changed: %d cells cannot take their values."
    {1537, 1702}, // "%d cells replaced"
    {1540, 1701}, // "... and %d more cells."
    {2879, 1704}, // "Replace the Topics of the shown table with the %d rows of the file?"
    {2125, 3017}, // "%1 devices: %2 passed, %3 failed"
    {2134, 3018}, // "last update %1 by %2, %3 changes since"
    {2140, 3019}, // "%1 devices: %2 updated, %3 not updated"
};

} // namespace

std::span<const Count_Text_Pair> Count_Text_Pairs() {
    return Singulars;
}

int Count_Text_Index(int index, long long count) {
    if (count != 1) return index;
    for (const auto& entry : Singulars)
        if (entry.plural == index) return entry.singular;
    return index;
}

bool Is_Message_Button_Text(int index) {
    for (const int button : Message_Button_Texts)
        if (button == index) return true;
    return false;
}

bool Has_Mnemonic(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&' && static_cast<unsigned char>(caption[i + 1]) > 0x20) return true;
        ++i; // "&&" is an ampersand
    }
    return false;
}

std::string Button_Caption(std::string_view caption) {
    if (Has_Mnemonic(caption)) return std::string(caption);
    // Before the first character that is not a blank (a letter, or the lead byte of one in UTF-8).
    std::size_t first = 0;
    while (first < caption.size() && static_cast<unsigned char>(caption[first]) <= 0x20) ++first;
    if (first == caption.size() || caption[first] == '&') return std::string(caption);
    std::string out(caption.substr(0, first));
    out += '&';
    out += caption.substr(first);
    return out;
}

std::string Count_Text(const Shared_State& state, int index, long long count) {
    return Format_Text(state.Text(Count_Text_Index(index, count)), {count});
}

} // namespace cfr
