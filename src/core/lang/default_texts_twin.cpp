// Built-in English texts of the desk twin: its button in the update dialog and its window.

#include "core/lang/default_texts.h"

namespace cfr {
namespace {

// Rows 1600 to 1623 run without a gap, 24 texts in all. 1620 and 1621 each take two values: %1
// names what the device changes and %2 the name it serves. 1622 heads such lines, and 1623 asks
// after them.
constexpr Default_Text texts[] = {
    {1600, "Run on Desk..."},
    {1601,
     "Run the compiled configuration on this computer: an OPC UA server and an MQTT client that behave as "
     "the gateway would"},
    {1602, "Desk Twin"},
    {1603, "The gateway's configuration running on this computer"},
    {1604, "Broker"},
    {1605, "The configured broker"},
    {1606, "This broker:"},
    {1607, "Start"},
    {1608, "Stop"},
    {1609, "OPC UA endpoint"},
    {1610, "Copy"},
    {1611, "Not running"},
    {1612, "Starting..."},
    {1613, "Running"},
    {1614, "Stopped"},
    {1615, "The twin cannot be started: "},
    {1616, "Close"},
    {1617, "Type the broker's address, for example mqtt://127.0.0.1:1883"},
    {1618, "Copy the endpoint to give it to an OPC UA client"},
    {1619, "Broker used: "},
    {1620, "%1: the device keeps one byte per character and serves this name as \"%2\""},
    {1621, "%1 are served under one name \"%2\": two nodes with one BrowseName"},
    {1622, "The device would not serve these names as written:"},
    {1623, "Save the list anyway?"},
};

} // namespace

// The array has static storage, so the span stays valid for the whole run. Default_Text_Blocks
// lists this block between the editing block and the added texts.
std::span<const Default_Text> Default_Texts_Twin() {
    return texts;
}

} // namespace cfr
