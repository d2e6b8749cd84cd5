// Built-in English texts of the main window, the configuration dialogs and the software options.

#include "core/lang/default_texts.h"

namespace cfr {
namespace {

// One row per text: index, default English text (leading and trailing blanks are part of the text).
constexpr Default_Text texts[] = {
    {0, "Begin"},
    {1, "Step 1"},
    {2, "Step 2"},
    {3, "Step 3"},
    {4, "Step 4"},
    {5, "Step 5"},
    {6, "Step 6"},
    {7, "Step 7"},
    {8, "Step 8"},
    {9, "None Configuration Opened "},
    {10, "Use Step1 to open or create new configuration"},
    {11, "Opened Configuration of the Converter : "},
    {12, "Information"},
    {13, "Options"},
    {14, "Close Configurator"},
    {15, "New Configuration"},
    {16, "Open Configuration"},
    {17, "Update Device UDP"},
    {18, "Error! Project not Valid"},
    {19, "New Version Available. Click Here for more Details"},
    {20, "Set Communication"},
    {21, "OPC UA Access"},
    {22, "Create a new configuration for the device"},
    {23, "Open an exists configuration"},
    {24, "Set the main parameters of Protocols"},
    {25, "Set the List of OPC UA Variables"},
    {26, "Update the actual Firmware and/or Configuration in the device"},
    {27, "Error!!! The file cannot be saved: "},
    {28, "Error!!! The device image cannot be built: "},
    {29, "Error!!! The device image cannot be saved: "},
    {53, "MQTT Set Topic"},
    {54, "Set the Topics for MQTT"},
    {100, "Create New Configuration"},
    {101, "Create New Configuration"},
    {102, "Name of the new Configuration"},
    {103, "OK"},
    {104, "Cancel"},
    {105, "Error! Name project is not valid"},
    {106, "Error! Name project is not valid because directory already exists"},
    {107, "Error! Name Project is not valid"},
    {108, "Insert here the name of new configuration"},
    {109, "Confirm the Name of new Configuration"},
    {110, "Cancel the New Configuration"},
    {200, "Open Configuration"},
    {201, "Open an Existing Configuration"},
    {202, "List of Avaliable Configurations"},
    {203, "OK"},
    {204, "Cancel"},
    {205, "Select from this list the configuration to open"},
    {206, "Open the Selected Configuration"},
    {207, "Cancel open of Configuration"},
    {300, "Software Options"},
    {301, "Software Options"},
    {302, "Language"},
    {303, "Connection Options"},
    {304, "Selected Language : "},
    {305, "Page "},
    {306, " / "},
    {307, "Previous"},
    {308, "Next"},
    {309, "Enable Internet Connection"},
    {310, "Check Software Update at Start of Program"},
    {311, "Check Available Update"},
    {312, "OK"},
    {313, "Cancel"},
    {314, "New Version Available. Click Here for more Details"},
    {315, "No Update Available"},
    {316, "Do you want to change the Language from "},
    {317, " to "},
    {318, "?"},
    {319, "Software Settings"},
    {320, "Jump into next field in the tables by pressing the Enter Key"},
    {321, "Enable Auto Size of Table Columns by Double Click"},
};

} // namespace

// Returns the 73 rows of the main window's block in ascending index order, from 0 to 321. Indices
// such as 30 to 52, 111 to 199 and 322 to 399 are not rows here. Fragments keep the blanks that
// set them apart from what goes between them. For example, 316, a language name A, 317, a name B
// and 318 read together as "Do you want to change the Language from A to B?". Trimming the blanks
// of 317 would run the words together.
std::span<const Default_Text> Default_Texts_App() {
    // The array has static storage at namespace scope and its length is fixed at compile time. The
    // span made from it therefore stays valid for the whole run, and every call views the same
    // rows. Each window keeps its own index even where the English is the same, as for "OK" at
    // 103, 203 and 312. Each of these is a separate row of the text table, so changing one leaves
    // the others as they are.
    return texts;
}

} // namespace cfr
