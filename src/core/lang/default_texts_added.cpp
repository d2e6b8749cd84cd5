// Built-in English texts added after the blocks of their windows were laid out.

#include "core/lang/default_texts.h"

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
    // A table window closed with changes that OK has not saved.
    {1660, "The table has changes that were not saved. Discard them?"},
    // Why a paste, fill or replace cannot write a cell: a Length its Type fixes, a Position out of range.
    {1661, "the type %1 fixes the length at %2"},
    {1662, "must be a whole number from 0 to %d"},
    // The parameters window's OK when the file it shows could not be read (%1: the file).
    {1675, "The file %1 could not be read, so this window shows default values instead of what the file "
           "holds. Replace the file with the values shown?"},
};

} // namespace

std::span<const Default_Text> Default_Texts_Added() {
    return texts;
}

std::span<const std::span<const Default_Text>> Default_Text_Blocks() {
    static const std::span<const Default_Text> blocks[] = {
        Default_Texts_App(),     Default_Texts_Params(), Default_Texts_Update(), Default_Texts_Tables(),
        Default_Texts_Edit(),    Default_Texts_Twin(),   Default_Texts_Added(),  Default_Texts_Messages(),
        Default_Texts_History(), Default_Texts_Fleet(),  Default_Texts_Mqtt(),   Default_Texts_Windows(),
    };
    return blocks;
}

} // namespace cfr
