/*
 * Puts the data map's sides, levels, access modes, byte ranges, items and findings into words.
 * Machine names are fixed strings for JSON, while texts for the window and reports come from the
 * text table. The lookups are arrays indexed by enum value. Item lists and byte tips stop after a
 * given count and end with a line saying how many more there are.
 */
#include "core/map/data_map_text.h"

#include "core/app/text_util.h"

namespace cfr {
namespace {

// Each array is indexed by the enum's value through At, so its order must follow the order in
// which the enum declares its values.
constexpr int Side_Texts[] = {1337, 1338, 1339};
constexpr int Level_Texts[] = {1334, 1335, 1336};
constexpr int Access_Texts[] = {1360, 1361, 1362};
constexpr int Row_Text = 1340;
constexpr int Bytes_Range_Text = 1341;
constexpr int One_Byte_Text = 1342;
constexpr int No_Bytes_Text = 1343;
constexpr int Summary = 1357;
constexpr int Tip_Byte_Text = 1358;
constexpr int Tip_Unused_Text = 1359;
constexpr int More_Items_Text = 1365;

template <class Enum> std::size_t At(Enum value) {
    return static_cast<std::size_t>(value);
}

} // namespace

const char* Side_Name(Map_Side side) {
    static const char* const names[] = {"opcua", "publish", "subscribe"};
    return names[At(side)];
}

const char* Access_Name(Map_Access access) {
    static const char* const names[] = {"read", "write", "read_write"};
    return names[At(access)];
}

const char* Level_Name(Finding_Level level) {
    static const char* const names[] = {"problem", "note", "link"};
    return names[At(level)];
}

std::string Side_Text(Map_Side side, const Shared_State& state) {
    return state.Text(Side_Texts[At(side)]);
}

std::string Level_Text(Finding_Level level, const Shared_State& state) {
    return state.Text(Level_Texts[At(level)]);
}

std::string Bytes_Text(std::int64_t start, std::int64_t end, const Shared_State& state) {
    // With no bytes, the text is given the start and the length end - start, which is zero or
    // negative here.
    if (end <= start) return Format_Text(state.Text(No_Bytes_Text), {start, end - start});
    if (end == start + 1) return Format_Text(state.Text(One_Byte_Text), {start});
    // The second number is the inclusive last byte: start 10, end 14 gives 10 and 13.
    return Format_Text(state.Text(Bytes_Range_Text), {start, end - 1});
}

std::string Item_Text(const Map_Item& item, const Shared_State& state) {
    return Side_Text(item.side, state) + " " + Format_Text(state.Text(Row_Text), {item.row}) + " \"" +
           item.name + "\"";
}

std::string Name_Finding_Line(const Data_Map& map, const Name_Finding& finding, const Shared_State& state) {
    std::string items;
    for (const int index : finding.items)
        items += (items.empty() ? "" : "; ") + Item_Text(map.items[static_cast<std::size_t>(index)], state);
    // The finding's kind picks one of two texts; both are filled with the joined items and
    // finding.served.
    const int text = finding.kind == Name_Finding_Kind::Not_Stored ? 1620 : 1621;
    return Fill_Text(state.Text(text), {items, finding.served});
}

std::string Finding_Items_Text(const Data_Map& map, const Map_Finding& finding, const Shared_State& state,
                               std::size_t most, std::string_view separator) {
    std::string text;
    for (std::size_t k = 0; k < finding.items.size(); ++k) {
        if (k > 0) text += separator;
        // At the `most`-th item, the rest become one count after the separator. E.g. five items
        // with most 3 give three items, then the text for 2 more. The default `most` is never
        // reached.
        if (k == most) {
            const auto more = static_cast<long long>(finding.items.size() - k);
            return text + Format_Text(state.Text(More_Items_Text), {more});
        }
        text += Item_Text(map.items[static_cast<std::size_t>(finding.items[k])], state);
    }
    return text;
}

std::string Finding_Message(const Map_Finding& finding, const Shared_State& state) {
    return Format_Text(state.Text(finding.text), {finding.value});
}

std::string Finding_Line(const Data_Map& map, const Map_Finding& finding, const Shared_State& state) {
    return Bytes_Text(finding.start, finding.end, state) + ": " + Finding_Items_Text(map, finding, state) +
           ": " + Finding_Message(finding, state);
}

std::string Summary_Text(const Data_Map& map, const Shared_State& state) {
    return Format_Text(state.Text(Summary), {map.Count(Finding_Level::Problem),
                                             map.Count(Finding_Level::Note), map.Count(Finding_Level::Link)});
}

std::string Byte_Tip(const Data_Map& map, int byte, const std::vector<int>& users, const Shared_State& state,
                     std::size_t most) {
    std::string tip = Format_Text(state.Text(Tip_Byte_Text), {byte});
    // With no users, the tip is one line: the byte, then the unused text. Otherwise each user adds
    // a line with its type and access.
    if (users.empty()) return tip + ": " + state.Text(Tip_Unused_Text);
    for (std::size_t k = 0; k < users.size(); ++k) {
        // Uses the same cut-off as Finding_Items_Text; e.g. 35 users with the default 30 show 30
        // lines, then a line for 5 more.
        if (k == most)
            return tip + "\n" +
                   Format_Text(state.Text(More_Items_Text), {static_cast<long long>(users.size() - k)});
        const Map_Item& item = map.items[static_cast<std::size_t>(users[k])];
        tip += "\n" + Item_Text(item, state) + " (" + item.type + ", " +
               state.Text(Access_Texts[At(item.access)]) + ")";
    }
    return tip;
}

} // namespace cfr
