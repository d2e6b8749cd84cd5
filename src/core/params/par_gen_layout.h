#pragma once
// Relayout of the seven parameter panels as data: from the parameter values to the visibility,
// enabled state and top of every control (Par_Controls order) and the height of every panel.

#include "core/params/par_gen_panels.h"

#include <array>
#include <vector>

namespace cfr {

struct Par_Place {
    bool visible = true;
    bool enabled = true;
    int top = 0; // inside the panel, below its header
    bool operator==(const Par_Place&) const = default;
};

struct Par_Layout {
    std::vector<Par_Place> controls; // one per entry of Par_Controls()
    std::array<int, Par_Panel_Count> panel_height{};
    bool operator==(const Par_Layout&) const = default;
};

// Every control visible and enabled, fixed rows at their places, moving rows at 0.
Par_Layout Par_Design_Layout();

// The steps of the relayout, one per panel. Each changes only its own panel; a panel's height is
// the top of its lowest visible control plus that control's height, the header height and 12.
void RePosition_Object_Ethernet_Connection(const Par_Values& values, int header_height, Par_Layout& layout);
void RePosition_Object_OPC_UA_Server(const Par_Values& values, int header_height, Par_Layout& layout);
void RePosition_Object_MQTT(const Par_Values& values, int header_height, Par_Layout& layout);
void RePosition_Object_Ethernet(const Par_Values& values, int header_height, Par_Layout& layout);
// Wi-Fi Direct, or a type outside the list, leaves the panel as it is.
void RePosition_Object_WiFi(const Par_Values& values, int header_height, Par_Layout& layout);
void RePosition_Object_TLS(const Par_Values& values, int header_height, Par_Layout& layout);
void RePosition_Object_NTP(const Par_Values& values, int header_height, Par_Layout& layout);

// The seven steps in panel order.
void RePosition_Objects_R117(const Par_Values& values, int header_height, Par_Layout& layout);

// The layout of a window just created: the defaults, so the Wi-Fi rows of an Access Point.
Par_Layout Par_Initial_Layout(int header_height);

// The whole relayout. Every panel is computed afresh from the values except the Wi-Fi rows, which
// are taken from `previous` when the type does not place them (Wi-Fi Direct or no selection).
// An empty `previous` counts as the initial layout.
Par_Layout Par_Relayout(const Par_Values& values, int header_height, const Par_Layout& previous);

// The control a user starts typing in: the first visible, enabled input (in tab order) of the first
// panel that is open (`open[panel]`, shown and not collapsed) and has one; -1 when none has.
int Par_First_Field(const Par_Layout& layout, const std::array<bool, Par_Panel_Count>& open);

// The inputs (every control that edits an element) in the order the user sees them: panel by
// panel, row by row from the top as the layout places them, left to right within a row. Tab
// follows it; rows the layout hides keep their place in it and are skipped by the window.
std::vector<int> Par_Tab_Order(const Par_Layout& layout);

} // namespace cfr
