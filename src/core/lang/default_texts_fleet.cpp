// Built-in English texts of the fleet of gateways: the fleet table, its checks, its commands and
// its window.

#include "core/lang/default_texts.h"

namespace cfr {
namespace {

// Each row holds an index and its default English text, in ascending order from 2100 to 2209; 2181
// to 2189 and 2199 are not listed. Unlike the "%d" texts of other blocks, these number their
// values %1, %2, %3 and %4. Filling 2125 with 10, 8 and 2 gives "10 devices: 8 passed, 2 failed".
// In 2116 the braces around %1 stay, so the name Serial reads "{{Serial}}". An "&" marks a
// caption's letter, as in "Co&mpile" for m. The "\\" in 2112 is a single backslash of the text.
constexpr Default_Text texts[] = {
    {2100, "Fleet"},
    {2101, "Line %1, column %2: "},
    {2102, "Line %1: "},
    {2103, "Device %1: "},
    {2104, "the fleet table has no column %1"},
    {2105, "the column appears twice"},
    {2106, "the column has no name"},
    {2107, "ParGen.xml has no parameter of this name"},
    {2108, "a placeholder name holds only letters, digits, \"_\" and \"-\""},
    {2109, "the row has %1 cells where the first line names %2 columns"},
    {2110, "a fleet table holds at most %1 devices"},
    {2111, "the device has no name"},
    {2112, "the name cannot be a folder name: no \\ / : * ? \" < > | or control characters, not . or .., not "
           "starting with a dot"},
    {2113, "the same device name as line %1"},
    {2114, "not an IPv4 address such as 192.168.0.10"},
    {2115, "the same address as device %1"},
    {2116, "the placeholder {{%1}} in %2, line %3, has no column in the fleet table"},
    {2117, "the same MQTT client identifier as device %1: two gateways with one identifier throw each other "
           "off the broker"},
    {2118, "the same OPC UA server address as device %1"},
    {2119, "not 0 or 1"},
    {2120, "not a whole number"},
    {2121, "the fleet table lists no device"},
    {2122, "This configuration holds placeholders (%1): it is the template of a fleet of gateways, and "
           "Fleet.csv gives each device its values"},
    {2123, "the value is too long"},
    {2124, "OK"},
    {2125, "%1 devices: %2 passed, %3 failed"},
    {2126, "compiled into %1"},
    {2127, "not compiled: "},
    {2128, "the device folder cannot be written: "},
    {2129, "nothing is compiled from a fleet table that does not pass the check"},
    {2130, "no device of this name in the fleet table"},
    {2131, "answers"},
    {2132, "does not answer"},
    {2133, "never updated from this configuration"},
    {2134, "last update %1 by %2, %3 changes since"},
    {2135, "answered, updater started"},
    {2136, "updated: the updater ended after %1 s"},
    {2137, "not updated: "},
    {2138, "the updater still ran after the wait limit and was left running"},
    {2139, "the gateway does not answer"},
    {2140, "%1 devices: %2 updated, %3 not updated"},
    {2141, "stopped: the devices after this one are not updated"},
    {2142, "This configuration holds placeholders (%1): it is the template of a fleet of gateways, and "
           "Fleet.csv gives each device its values. Compile and update it on its own all the same?"},
    {2143, "Fleet of Gateways"},
    {2144, "Many gateways from one configuration"},
    {2145, "Line 1 names the columns: Device, Address, parameters of ParGen.xml and placeholders. Each "
           "further line is one device."},
    {2146, "&Save"},
    {2147, "Import CSV..."},
    {2148, "Export CSV..."},
    {2149, "&Check"},
    {2150, "Co&mpile"},
    {2151, "&Update Selected"},
    {2152, "S&top"},
    {2153, "C&lose"},
    {2154, "Updates the devices selected in the list below, one after the other"},
    {2155, "Runs the desk twin of every device of the saved fleet table"},
    {2156, "Device"},
    {2157, "Address"},
    {2158, "Checked"},
    {2159, "Compiled"},
    {2160, "Answered"},
    {2161, "Updated"},
    {2162, "Progress"},
    {2163, "%1 cannot be saved: "},
    {2164, "Saved %1"},
    {2165, "Checking %1 devices"},
    {2166, "Compiling %1 devices"},
    {2167, "Updating %1 devices"},
    {2168, "passed at %1"},
    {2169, "failed at %1"},
    {2170, "yes, at %1"},
    {2171, "stopped: the devices not yet started are not compiled"},
    {2172, "Select the devices to update in the list of devices first."},
    {2173, "Stopping after the device in hand..."},
    {2174, "The fleet is still at work. Stop after the device in hand and close the window?"},
    {2175, "no, at %1"},
    {2176, "Fleet of Gateways"},
    {2177, "Checks, compiles and updates many gateways made from this configuration"},
    {2178, "Fleet.csv could not be read whole (see the log): the sheet may not show all it holds. Replace "
           "the file with the sheet all the same?"},
    {2179, "Fleet.csv has changes that were not saved. Discard them?"},
    {2180, "The fleet is updating its gateways: one update at a time. Update this gateway once the fleet has "
           "ended or was stopped."},
    {2190, "not a device address: four numbers 0 to 255 without leading zeros, signs or blanks, not 0.x.x.x, "
           "multicast or broadcast"},
    {2191,
     "%1 is not replaced: parameter and address cells take {{Device}}, {{Address}} and the placeholders "
     "of the table's other columns, other cells are taken as they stand"},
    {2192, "%1 in %2, line %3, is not a placeholder {{Name}} (letters, digits, \"_\" and \"-\", at most 64): "
           "it would reach every gateway as it stands"},
    {2193, "a control character (U+%1) at character %2"},
    {2194, "the name is too long for a folder name: at most %1 bytes"},
    {2195, "the name is reserved on Windows (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also with an "
           "extension)"},
    {2196, "the name ends with a dot, which Windows drops"},
    {2197, "the column sets the same parameter as column %1"},
    {2198, "out of range 0..255"},
    {2200, "the updater ended with exit code %1"},
    {2201, "the updater was ended by signal %1"},
    {2202, "%1 devices: %2 updated, %3 updater failed, %4 not updated"},
    {2203,
     "stopped: the updater of %1 still runs after the wait limit; no other device starts while it runs"},
    {2204, "the wait was stopped; the updater goes on by itself"},
    {2205, "not in the saved Fleet.csv: save the sheet, then update"},
    {2206, "the job failed: %1"},
    {2207, "&Import CSV..."},
    {2208, "E&xport CSV..."},
    {2209, "Run on &Desk..."},
};

} // namespace

std::span<const Default_Text> Default_Texts_Fleet() {
    // The array has static storage, so the returned span stays valid for the whole run. Some
    // captions appear both with and without a marked letter, such as 2147 and 2207 for "Import
    // CSV...". "Fleet of Gateways" stands at both 2143 and 2176. Each index is its own row of the
    // text table, so changing one row leaves its look-alike unchanged.
    return texts;
}

} // namespace cfr
