/*
 * Gives the text table its shape for translators: titled index ranges, the built-in English of
 * each index, and which indices this model shows. Defaults builds, once and on first use, an array
 * of pointers into the built-in blocks, with null where no block sets an index. Default_Text_Of
 * reads that array, and Is_Shown_Text adds the exclusion list on top. Shown_Texts and
 * Needs_Translation feed the checker's coverage count.
 */
#include "core/lang/text_groups.h"

#include "core/app/shared_state.h"
#include "core/lang/default_texts.h"

#include <algorithm>
#include <array>

namespace cfr {
namespace {

// The ranges run back to back from 0 to Default_Text_Table_Size - 1 with no gap or overlap, so
// Language_Template places each shown text under exactly one heading.
constexpr Text_Group groups[] = {
    {0, 99, "Main window"},
    {100, 199, "New configuration"},
    {200, 299, "Open configuration"},
    {300, 399, "Software options"},
    {400, 921, "Communication parameters: window and panels"},
    {922, 939, "Communication parameters: checks of the OPC UA server"},
    {940, 969, "TLS material check"},
    {970, 1017, "Broker connection test"},
    {1018, 1047, "Connection test window"},
    {1048, 1199, "Communication parameters: checks, more rows, files"},
    {1200, 1299, "Update device"},
    {1300, 1304, "Tables: shared messages"},
    {1305, 1322, "Spreadsheet (CSV) import and export"},
    {1323, 1399, "Data map"},
    {1400, 1499, "OPC UA variable list"},
    {1500, 1599, "Tables as a spreadsheet: menu, find bar, messages"},
    {1600, 1649, "Desk twin"},
    {1650, 1699, "Update device and data map: later additions"},
    {1700, 1719, "Message boxes: buttons and counts of one"},
    {1720, 1999, "Texts 1720-1999"},
    {2000, 2099, "Change history"},
    {2100, 2199, "Fleet of gateways"},
    {2200, 2249, "Fleet of gateways: updates and the window"},
    {2250, 2799, "Texts 2250-2799"},
    {2800, 2899, "MQTT topic tables"},
    {2900, 2999, "Topic template"},
    {3000, 3099, "Windows: later additions"},
    {3100, Default_Text_Table_Size - 1, "Texts 3100-4199"},
};

// Texts of the table that this model never shows: steps of the family's larger models.
constexpr int Not_Shown[] = {6, 7, 8};

// A later block that sets an index already set replaces the earlier text; the static local is
// built only on the first call.
const std::array<const char*, Default_Text_Table_Size>& Defaults() {
    static const auto table = [] {
        std::array<const char*, Default_Text_Table_Size> texts{};
        for (const auto block : Default_Text_Blocks())
            for (const Default_Text& entry : block) texts[static_cast<std::size_t>(entry.index)] = entry.text;
        return texts;
    }();
    return table;
}

} // namespace

std::span<const Text_Group> Text_Groups() {
    return groups;
}

const char* Default_Text_Of(int index) {
    // An index outside the table gives null like an unset one, so callers need only one check.
    if (index < 0 || index >= Default_Text_Table_Size) return nullptr;
    return Defaults()[static_cast<std::size_t>(index)];
}

bool Is_Shown_Text(int index) {
    return Default_Text_Of(index) != nullptr &&
           std::find(std::begin(Not_Shown), std::end(Not_Shown), index) == std::end(Not_Shown);
}

std::vector<int> Shown_Texts() {
    std::vector<int> shown;
    for (int index = 0; index < Default_Text_Table_Size; ++index)
        if (Is_Shown_Text(index)) shown.push_back(index);
    return shown;
}

// "%1 / %2" has no letter and is left out of coverage, while "QoS" is counted.
bool Needs_Translation(std::string_view english) {
    // Any byte of a non-ASCII character counts as a letter.
    return std::any_of(english.begin(), english.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0x80;
    });
}

} // namespace cfr
