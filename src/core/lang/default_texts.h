#pragma once
// The built-in English texts of the text table, one table per block of windows.
// Every index not listed holds a single blank.

#include <span>

namespace cfr {

struct Default_Text {
    int index;
    const char* text;
};

// 0-399: main window, configuration dialogs, software options.
std::span<const Default_Text> Default_Texts_App();
// 400-1199: communication parameters window, its panels and validation messages.
std::span<const Default_Text> Default_Texts_Params();
// 1200-1299: update dialog.
std::span<const Default_Text> Default_Texts_Update();
// 1300-1499: rule-table messages and the OPC UA variable list.
std::span<const Default_Text> Default_Texts_Tables();
// 1500-1599: editing the tables as a spreadsheet: the grid's menu, the find bar, their messages.
std::span<const Default_Text> Default_Texts_Edit();
// 1600-1649: the desk twin's button and window.
std::span<const Default_Text> Default_Texts_Twin();
// 2100-2199: the fleet of gateways: its table, checks, commands and window.
std::span<const Default_Text> Default_Texts_Fleet();
// 1650-1999: texts added later to the windows above.
std::span<const Default_Text> Default_Texts_Added();
// 1700-1719: the message boxes' buttons and the singular forms of count messages.
std::span<const Default_Text> Default_Texts_Messages();
// 2000-2099: the change history, its window and the update dialog's change count.
std::span<const Default_Text> Default_Texts_History();
// 2800-2999: MQTT topic tables and topic templates.
std::span<const Default_Text> Default_Texts_Mqtt();

// 3000-3099: texts added later to the windows: changed files, missing firmware, comparisons.
std::span<const Default_Text> Default_Texts_Windows();

// Every block above, in index order: what fills the text table and what translators see.
std::span<const std::span<const Default_Text>> Default_Text_Blocks();

} // namespace cfr
