#pragma once
// The command line's reports of a data map: text (the findings one per line, then the items),
// JSON, and the picture as an SVG file for reports. Texts are the text table's.

#include "core/app/shared_state.h"
#include "core/map/data_map.h"

#include <string>

namespace cfr {

std::string Data_Map_Text(const Data_Map& map, const Shared_State& state);

// {"bytes": 2000, "items": [{"side", "row", "name", "type", "start", "length", "access"}],
//  "findings": [{"kind", "level", "items": [[side, row], ...], "start", "end", "message"}]}
// with end exclusive.
std::string Data_Map_Json(const Data_Map& map, const Shared_State& state);

// One square per byte (rect elements of class "byte"), 50 to a line, byte offsets on the left,
// problems outlined in red, each used square titled with its items; the legend below.
std::string Data_Map_Svg(const Data_Map& map, const Shared_State& state);

} // namespace cfr
