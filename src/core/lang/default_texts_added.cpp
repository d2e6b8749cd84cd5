// Built-in English texts added after the blocks of their windows were laid out.

#include "lang/default_texts.h"

namespace cfr {
namespace {

// One row per text: index, default English text (leading and trailing blanks are part of the text).
constexpr Default_Text texts[] = {
    // After text 1238 and the updater's path, when the updater is a Windows program.
    {1650, "It is a Windows program and needs wine to run on this system: install the Debian package "
           "\"wine\"."},
    // The data map's note on a row of a hand-edited file.
    {1651, "In the device image, but its window would not save this row: a list keeps its rows only up to "
           "the first variable without type or the first rule without topic"},
};

} // namespace

std::span<const Default_Text> Default_Texts_Added() {
    return texts;
}

std::span<const std::span<const Default_Text>> Default_Text_Blocks() {
    static const std::span<const Default_Text> blocks[] = {
        Default_Texts_App(),   Default_Texts_Params(), Default_Texts_Update(), Default_Texts_Tables(),
        Default_Texts_Edit(),  Default_Texts_Twin(),   Default_Texts_Added(),  Default_Texts_History(),
        Default_Texts_Fleet(), Default_Texts_Mqtt(),
    };
    return blocks;
}

} // namespace cfr
