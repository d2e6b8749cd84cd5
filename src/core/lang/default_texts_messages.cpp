// Built-in English texts of the message boxes' buttons and the singular forms of count messages.

#include "core/lang/default_texts.h"

namespace cfr {
namespace {

constexpr Default_Text texts[] = {
    // For a count of one, in place of the text named (lang/count_texts.cpp).
    {1700, "Nothing was changed: %d cell cannot take its value."},                // 1512
    {1701, "... and %d more cell."},                                              // 1540
    {1702, "%d cell replaced"},                                                   // 1537
    {1703, "Replace the rows of the list with the %d row of the file?"},          // 1438
    {1704, "Replace the Topics of the shown table with the %d row of the file?"}, // 2879
    {1705, "%1 expires in %2 day, on %3."},                                       // 958
    // The buttons of every message box.
    {1706, "&Yes"},
    {1707, "&No"},
    {1708, "&OK"},
};

} // namespace

std::span<const Default_Text> Default_Texts_Messages() {
    return texts;
}

} // namespace cfr
