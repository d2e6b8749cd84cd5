// Built-in English texts of the change history: its window, the update dialog's change count,
// the change report and the messages when a history or a deployment record cannot be written.

#include "core/lang/default_texts.h"

namespace cfr {
namespace {

constexpr Default_Text texts[] = {
    {2000, "The file was saved, but its change history could not be recorded: "},
    {2001, "The update was handed to the updater, but its deployment record could not be written: "},
    {2002, "History..."},
    {2003, "Who changed what in this configuration, and what went to which gateway"},
    {2004, "Change History"},
    {2005, "Entries"},
    {2006, "Changes"},
    {2007, "Deployments"},
    {2008, "Compare with..."},
    {2009, "Save as PDF..."},
    {2010, "Close"},
    {2011, "Time (UTC)"},
    {2012, "User"},
    {2013, "What"},
    {2014, "Setting"},
    {2015, "Old"},
    {2016, "New"},
    {2017, "Parameters"},
    {2018, "Variables"},
    {2019, "Publish"},
    {2020, "Subscribe"},
    {2021, "added"},
    {2022, "removed"},
    {2023, "changed"},
    {2024, "moved"},
    {2025, "Saved by "},
    {2026, "Changed outside the program, noticed by "},
    {2027, "History started"},
    {2028, "Address"},
    {2029, "Changes..."},
    {2030, "Changes since the last update of this address: %d"},
    {2031, "First update of this address from this configuration"},
    {2032, "Changes since the last update"},
    {2033, "Change report"},
    {2034, "Page %1 of %2"},
    {2035, "Configuration"},
    {2036, "No differences"},
    {2037, "Option"},
    {2038, "Problems"},
    {2039, "The PDF file cannot be written: "},
    {2040, "Compare the configuration with another configuration, a deployment record or a folder of banks"},
    {2041, "Save the changes shown as a report for a review"},
    {2042, "Before"},
    {2043, "After"},
    {2044, "The history of this configuration was altered: "},
    {2045, "Show the changes this update brings to the gateway"},
    {2046, "Secrets removed from the history by "},
    // Many writers: another configurator has the configuration open, or is saving into its folder.
    {2050, "This configuration is open in the configurator of %1 on %2 since %3. If you both save, one may "
           "overwrite the other's changes. Open it anyway to edit it?"},
    {2051, "Open it read only? You can look at everything but nothing is saved. No: the configuration is "
           "not opened."},
    {2052, "This configuration is open read only (another configurator has it open): nothing was saved. "
           "Your changes are still in the window; Cancel drops them."},
    {2053, "Waiting for the configuration folder: %1 on %2 is saving into it (since %3)."},
    {2054, "Waiting for the configuration folder: another program is saving into it."},
    {2055, "The save was cancelled: the file was not written and your changes are still in the window."},
    {2056, " (read only)"},
    {2060, "The file was saved and its change recorded, but: "},
    {2061, "SSH key that signs the change history (empty: entries are not signed):"},
    // After the caption of a box of an address in a change: which of its four octets changed.
    {2090, ", octet %1"},
};

} // namespace

std::span<const Default_Text> Default_Texts_History() {
    return texts;
}

} // namespace cfr
