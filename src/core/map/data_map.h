#pragma once
// The data map: what uses each byte of the gateway's internal data array (the OPC UA variables,
// the publish and the subscribe rules) and the mapping mistakes found in it. It is a view: it
// warns, and never changes a project file or the device image.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr int Data_Array_Bytes = 2000;
inline constexpr int Map_Bytes_Per_Line = 50;

enum class Map_Side { OPC_UA, Publish, Subscribe };
enum class Map_Access { Read, Write, Read_Write };

// One user of the array.
struct Map_Item {
    Map_Side side = Map_Side::OPC_UA;
    int row = 0;      // from 1, as the window numbers it
    std::string name; // OPC UA Name, MQTT Topic
    std::string type; // as the device takes it: an OPC UA type name, or Int, Float, String, Base64
    std::int32_t start = 0;
    std::int32_t length = 0;
    Map_Access access = Map_Access::Read;
    // False for a row of a hand-edited file that the compiler puts into the device image but its
    // window would not save (nor, for a rule, even load).
    bool window_saves = true;

    std::int64_t End() const { return std::int64_t{start} + length; }
};

// The bytes a side may address from byte 0: all 2000 for OPC UA, the first 1500 for MQTT.
int Side_Area(Map_Side side);

enum class Finding_Kind {
    Past_End,
    Overlap,
    Duplicate,
    Two_Writers,
    Never_Written,
    Nothing_Writes,
    Type_Mismatch,
    Not_Saved,
    Link
};
enum class Finding_Level { Problem, Note, Link };

// One table drives the kinds' names, levels and messages.
struct Finding_Def {
    Finding_Kind kind;
    const char* name; // as the command line reports it
    Finding_Level level;
    int text; // the message
};
const Finding_Def& Finding_Info(Finding_Kind kind);
Finding_Level Level_Of(Finding_Kind kind);

struct Map_Finding {
    Finding_Kind kind = Finding_Kind::Past_End;
    std::vector<int> items; // indices into Data_Map::items, ascending
    std::int64_t start = 0; // the bytes it is about: [start, end)
    std::int64_t end = 0;
    int text = 0;  // the message
    int value = 0; // fills the message's %d, when it has one
};

// What uses a byte, as the picture colours it.
enum class Byte_Use : std::uint8_t { Unused, OPC_UA_Read, OPC_UA_Read_Write, Published, Subscribed, Several };

struct Byte_Use_Def {
    Byte_Use use;
    std::uint32_t colour; // 0xRRGGBB
    int text;             // legend
};
std::span<const Byte_Use_Def> Byte_Use_Legend();
const Byte_Use_Def& Byte_Use_Info(Byte_Use use);
inline constexpr std::uint32_t Problem_Outline_Colour = 0xE00000;
inline constexpr int Problem_Legend_Text = 1333;

struct Data_Map {
    std::vector<Map_Item> items;       // OPC UA variables, then publish, then subscribe rules, by row
    std::vector<Map_Finding> findings; // problems, then notes, then links; each by its bytes
    std::array<Byte_Use, Data_Array_Bytes> uses{};
    std::array<bool, Data_Array_Bytes> problem{}; // the byte lies in the bytes of a problem
    std::vector<std::string> errors;              // files that could not be read: their items are missing

    int Count(Finding_Level level) const;
    bool Has_Problem() const { return Count(Finding_Level::Problem) > 0; }
    // The items that use a byte of the array, ascending.
    std::vector<int> Items_At(int byte) const;
};

// The bytes of the array an item occupies: [first, last); empty for a length of 0 or less and
// for a range wholly outside the array.
struct Byte_Span {
    int first = 0;
    int last = 0;
    bool Empty() const { return first >= last; }
};
Byte_Span Bytes_In_Array(const Map_Item& item);

Data_Map Compute_Data_Map(std::vector<Map_Item> items);

// OPC UA names the device would not serve as written. It keeps one byte per character (the low byte
// of each UTF-16 unit), so a character past U+00FF turns into another one; and variables served
// under one name would be two nodes with one BrowseName.
enum class Name_Finding_Kind { Not_Stored, Repeated };
struct Name_Finding {
    Name_Finding_Kind kind = Name_Finding_Kind::Not_Stored;
    std::vector<int> items; // indices into Data_Map::items, ascending
    std::string served;     // the name as the device serves it, in UTF-8
};
// `name` as the device serves it.
std::string Served_Name(std::string_view name);
// Of the map's OPC UA items: first the names that change, then the names served more than once.
std::vector<Name_Finding> OPC_UA_Name_Findings(const Data_Map& map);

// The item of a finding that belongs to a window showing `sides`: the first such item, or -1.
int Finding_Target(const Data_Map& map, const Map_Finding& finding, std::span<const Map_Side> sides);

} // namespace cfr
