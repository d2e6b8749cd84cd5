#pragma once
// The data map in words, from the text table: how the window's list and tips, and the command
// line's reports, name sides, items, bytes and findings.

#include "core/app/shared_state.h"
#include "core/map/data_map.h"

#include <string>

namespace cfr {

// Machine names of the command line's JSON: opcua, publish, subscribe; read, write, read_write;
// problem, note, link.
const char* Side_Name(Map_Side side);
const char* Access_Name(Map_Access access);
const char* Level_Name(Finding_Level level);

std::string Side_Text(Map_Side side, const Shared_State& state);
std::string Level_Text(Finding_Level level, const Shared_State& state);
// "bytes 10 to 13", "byte 10", or for a range without bytes "byte 10, length 0".
std::string Bytes_Text(std::int64_t start, std::int64_t end, const Shared_State& state);
// OPC UA row 3 "Temperature"
std::string Item_Text(const Map_Item& item, const Shared_State& state);
// The items of a finding joined by `separator`; past the first `most` of them, "and N more".
std::string Finding_Items_Text(const Data_Map& map, const Map_Finding& finding, const Shared_State& state,
                               std::size_t most = std::size_t(-1), std::string_view separator = "; ");
std::string Finding_Message(const Map_Finding& finding, const Shared_State& state);
// bytes, items and message on one line.
std::string Finding_Line(const Data_Map& map, const Map_Finding& finding, const Shared_State& state);
// A name the device would not serve as written, with its rows: one line.
std::string Name_Finding_Line(const Data_Map& map, const Name_Finding& finding, const Shared_State& state);
// "Problems: 12   Notes: 3   Links: 40"
std::string Summary_Text(const Data_Map& map, const Shared_State& state);

// What the mouse over a byte shows: the byte, then one line per item using it (`users`, from
// Data_Map::Items_At) with its type and access, at most `most` of them and then "and N more", or
// that nothing uses it.
inline constexpr std::size_t Tip_Items = 30;
std::string Byte_Tip(const Data_Map& map, int byte, const std::vector<int>& users, const Shared_State& state,
                     std::size_t most = Tip_Items);

} // namespace cfr
