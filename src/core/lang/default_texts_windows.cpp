// Built-in English texts added later to the windows: editors over files changed on disk, the
// update dialog's missing firmware, the history window's comparisons and names.

#include "core/lang/default_texts.h"

namespace cfr {
namespace {

constexpr Default_Text texts[] = {
    // An editor's OK over a file another program changed since the window showed it (%1: the file).
    {3000, "The file %1 was changed outside the program since this window showed it. The change was "
           "recorded in the history. Replace the file with the values of this window?"},
    // The update dialog when the job names a firmware file that is not there (%1: the file).
    {3001, "The firmware file %1 is not there, so the updater would load no firmware. Go on without "
           "the firmware?"},
    // What made a history entry (after "Saved by " or "..., noticed by ").
    {3002, "Parameters window"},
    {3003, "OPC UA variable list"},
    {3004, "MQTT topics window"},
    {3005, "History window"},
    {3006, "Open configuration"},
    {3007, "New configuration"},
    {3008, "Update device"},
    // A command of cfr117-cli (%1: the command).
    {3009, "%1 (command line)"},
    // A table row in the change view (%1, %2: row numbers).
    {3010, "row %1"},
    {3011, "row %1 -> %2"},
    // A broken history (%1: the file, %2: the line, %3: the reason).
    {3012, "%1 line %2: %3"},
    {3013, "altered"},
    {3014, "entries before it were removed"},
    {3015, "out of order"},
    {3016, "entries after the last line were removed"},
    // Singular twins of fleet counts for one device or one change.
    {3017, "%1 device: %2 passed, %3 failed"},
    {3018, "last update %1 by %2, %3 change since"},
    {3019, "%1 device: %2 updated, %3 not updated"},
};

} // namespace

std::span<const Default_Text> Default_Texts_Windows() {
    return texts;
}

} // namespace cfr
