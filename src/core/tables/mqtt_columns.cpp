// The columns of the two MQTT topic tables, by position (hidden ones included).

#include "core/tables/mqtt_tables.h"

namespace cfr {

namespace {

// Cell colours by group of columns, shared by both tables. The trailing comments name the columns
// of each group.
constexpr std::uint32_t Topic_Colour = 0xE0FAFE;
constexpr std::uint32_t Flag_Colour = 0xD5D5FF; // Retained, QoS
constexpr std::uint32_t Data_Colour = 0xA8FFA8; // data type, dimension, IP, port, input template
constexpr std::uint32_t Position_Colour = 0xFCD6F4;
constexpr std::uint32_t Template_Colour = 0xFFFFA8;
constexpr std::uint32_t Timing_Colour = 0xFFD8B0; // OnChange, OnTimer, Time(ms)
constexpr std::uint32_t White = 0xFFFFFF;

// Choice lists for the List and Combo editors, used by the column builders below.
const std::vector<std::string> Qos_Items = {"0", "1", "2"};
const std::vector<std::string> Type_Items = {"Int", "Float", "String", "Base64"};
const std::vector<std::string> Template_Items = {"$VALUE$"};

// Each builder makes one grid column. The designated initializers must follow the order in which
// Rule_Column declares its members, and members left out keep their defaults.
Rule_Column Text(int header, int width, std::uint32_t colour, int hint, bool shown = true) {
    return {.header_text = header, .width = width, .shown = shown, .colour = colour, .hint_text = hint};
}

// A check-box column with centred cells.
Rule_Column Check(int header, int width, std::uint32_t colour, int hint, bool shown = true) {
    return {.header_text = header,
            .width = width,
            .editor = Cell_Editor::Check,
            .shown = shown,
            .colour = colour,
            .align = Cell_Align::Centre,
            .hint_text = hint};
}

// A column choosing from `items`; the Channel column passes an empty list.
Rule_Column List(int header, int width, const std::vector<std::string>& items, std::uint32_t colour, int hint,
                 bool shown = true) {
    return {.header_text = header,
            .width = width,
            .editor = Cell_Editor::List,
            .items = items,
            .shown = shown,
            .colour = colour,
            .hint_text = hint};
}

// The Template column of either table: 130 wide, a Combo editor offering the $VALUE$ keyword, in
// the template colour.
Rule_Column Template(int header, int hint) {
    return {.header_text = header,
            .width = 130,
            .editor = Cell_Editor::Combo,
            .items = Template_Items,
            .colour = Template_Colour,
            .hint_text = hint};
}

// Names for the positional bool arguments: Hidden for `shown`, and Required and Optional for
// MQTT_Column::required.
constexpr bool Hidden = false;
constexpr bool Required = true;
constexpr bool Optional = false;

MQTT_Table_Def Publish() {
    // Columns in grid order, each with its file attribute, whether a file row must have it, and
    // its fill. Position 0 holds row numbers and is never loaded or saved. The numbers after the
    // list (template 9, OnTimer 12, Time 13) and the check texts must match this order. Topic 1,
    // QoS 3, data type 4, dimension 5 and position 6 must sit at the same places in both tables,
    // as MQTT_Topic_Col and the others require. Columns with no attribute but fill "N" always load
    // as N.
    return {"MQTT_Publish",
            {
                {Text(2814, 40, White, -1)},
                {Text(2815, 300, Topic_Colour, 2819), "Topic", Required},
                {Check(2816, 60, Flag_Colour, 2820), "Retained", Required},
                {List(2817, 80, Qos_Items, Flag_Colour, 2821), "QoS", Required},
                {List(2837, 80, Type_Items, Data_Colour, 2840), "DataType", Optional},
                {Text(2838, 80, Data_Colour, 2841), "Dimension", Optional},
                {Text(2839, 80, Position_Colour, 2842), "Position", Optional},
                {Text(2862, 100, Data_Colour, 2864, Hidden), "IPAddress", Optional},
                {Text(2863, 120, Data_Colour, 2865, Hidden), "InputTemplate", Optional},
                {Template(2835, 2836), "Template", Optional},
                {Check(2881, 75, Timing_Colour, 2882), "OnChange", Optional, "N"},
                {Check(2883, 55, White, 2886, Hidden)}, // OnCMD: not in the file, stays empty
                {Check(2884, 64, Timing_Colour, 2887), "OnTimer", Optional, "N"},
                {Text(2885, 70, Timing_Colour, 2888), "Time", Optional},
                {List(2890, 60, {}, White, 2891, Hidden)}, // Channel
                {Check(2893, 40, White, 2895, Hidden), nullptr, Optional, "N"},
                {Check(2894, 80, White, 2896, Hidden), nullptr, Optional, "N"},
                {Text(2818, 170, White, 2822), "Mnemonic", Required},
            },
            9,
            12,
            13,
            {2852, 2853, 2854, 2855, 2856, 2878, 2889}};
}

MQTT_Table_Def Subscribe() {
    // The same layout as Publish up to position 6, then Port and EthType, which moves Template to
    // 11. There is no OnTimer or Time column, hence -1 for both and for the time text, which turns
    // MQTT_Time_Fault off. Retained is hidden yet required, so a file row without it still stops
    // the load.
    return {"MQTT_Subscribe",
            {
                {Text(2824, 40, White, -1)},
                {Text(2825, 300, Topic_Colour, 2829), "Topic", Required},
                {Check(2826, 60, Flag_Colour, 2830, Hidden), "Retained", Required},
                {List(2827, 80, Qos_Items, Flag_Colour, 2831), "QoS", Required},
                {List(2843, 80, Type_Items, Data_Colour, 2847), "DataType", Optional},
                {Text(2844, 80, Data_Colour, 2848), "Dimension", Optional},
                {Text(2845, 80, Position_Colour, 2849), "Position", Optional},
                {Text(2866, 100, Data_Colour, 2870, Hidden), "IPAddress", Optional},
                {Text(2867, 50, Data_Colour, 2871, Hidden), "Port", Optional},
                {List(2868, 64, {"TCP", "UDP"}, White, 2872, Hidden), "EthType", Optional},
                {Text(2869, 130, Data_Colour, 2873, Hidden), "InputTemplate", Optional},
                {Template(2846, 2850), "Template", Optional},
                {Check(2893, 40, White, 2897, Hidden), nullptr, Optional, "N"},
                {Check(2894, 80, White, 2898, Hidden), nullptr, Optional, "N"},
                {Text(2828, 220, White, 2832), "Mnemonic", Required},
            },
            11,
            -1,
            -1,
            {2857, 2858, 2859, 2860, 2861, 2880, -1}};
}

} // namespace

// Each definition is built once, on the first call, and lives to the end of the program, so the
// references handed out stay valid. Any value other than Publish gives the subscribe definition.
const MQTT_Table_Def& MQTT_Def(MQTT_List list) {
    static const MQTT_Table_Def publish = Publish();
    static const MQTT_Table_Def subscribe = Subscribe();
    return list == MQTT_List::Publish ? publish : subscribe;
}

// The grid takes only each column's Rule_Column. Attributes, required flags and fills stay in the
// definition for loading and saving.
Rule_Table Make_MQTT_Table(MQTT_List list) {
    std::vector<Rule_Column> columns;
    for (const MQTT_Column& column : MQTT_Def(list).columns) columns.push_back(column.grid);
    Rule_Table table(std::move(columns), MQTT_Table_Rows);
    table.Number_Rows();
    return table;
}

// The loop stops at the shorter of the table's and the definition's column counts, so neither is
// indexed past its end. Of the column settings, only `shown` is set again.
void Reset_MQTT_Table(Rule_Table& table, MQTT_List list) {
    const MQTT_Table_Def& def = MQTT_Def(list);
    table.Set_Row_Count(MQTT_Table_Rows);
    for (int col = 0; col < table.Col_Count() && col < static_cast<int>(def.columns.size()); ++col)
        table.Column(col).shown = def.columns[static_cast<std::size_t>(col)].grid.shown;
    table.Number_Rows();
    table.Clear_Texts();
}

} // namespace cfr
