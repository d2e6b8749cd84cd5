#pragma once
// The controls of the parameters window as data: every label, input and "." label of the seven
// panels with its name, kind, panel, row, position, size and texts, built from the row table.
// The window creates its widgets from this list and never places a control by hand.

#include "core/params/par_gen_rows.h"

#include <string>
#include <vector>

namespace cfr {

struct Par_Panel {
    const char* name; // CP_ object name
    int header;       // text index of the header, after "N. "
};

inline constexpr Par_Panel Par_Panels[Par_Panel_Count] = {
    {"CP_Ethernet_Connection", 1151},
    {"CP_OPC_UA_Server", 406},
    {"CP_MQTT", 423},
    {"CP_Ethernet", 450},
    {"CP_WiFi", 473},
    {"CP_TLS", 549},
    {"CP_NTP", 564},
};

enum class Par_Control_Kind { Label, Edit, Octet, Multi_Line, Check, Drop_Down, Dot };

struct Par_Control {
    std::string name;
    Par_Control_Kind kind;
    int panel;
    int row;
    int element; // the element it edits, -1 for labels and "." labels
    int x;
    int width;
    int height;
    int offset;  // top relative to the row's leading control
    int caption; // text index, -1 for none
    int hint;    // text index, -1 for none
};

// Every control, panel by panel and row by row; in each row the leading control, the inputs,
// then the "." labels. This is also the tab order.
const std::vector<Par_Control>& Par_Controls();
int Par_Control_Count();
int Par_Control_Of_Element(int element);
int Par_Lead_Control(int row);
int Find_Par_Control(std::string_view name); // -1 when there is none

// Controls of row `row`: [first, end).
struct Par_Control_Range {
    int first;
    int end;
};
Par_Control_Range Par_Row_Controls(int row);

// Entries of a drop-down list. Lists with a first text take their entries from the text table
// (and Set_Lang refills them); the others are numbers counted from first_number.
struct Par_Item_List {
    int element;
    int count;
    int first_text; // -1 for a numbered list
    int first_number;
};
inline constexpr Par_Item_List Par_Item_Lists[] = {
    {Par("MQTT_Will_QoS"), 3, -1, 0},     {Par("WiFi_Type"), 3, 476, 0},
    {Par("WiFi_Secure_Type"), 4, 513, 0}, {Par("WiFi_Max_Client"), 10, -1, 1},
    {Par("WiFi_Channel"), 12, 537, 0},
};
const Par_Item_List* Par_Item_List_Of(int element); // nullptr when not a list

// Check boxes and lists whose change moves rows or greys out boxes.
bool Par_Triggers_Relayout(int element);

// The octet box that receives the focus when "." is typed in `element`'s box, or -1 when the key
// is only swallowed (last box of a chain, or an address outside the chains).
int Par_Dot_Successor(int element);

} // namespace cfr
