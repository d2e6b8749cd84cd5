/*
 * Builds, once and on first use, the list of every control in the parameters window from the row
 * and element tables. Each row contributes its leading label or check box, then its inputs, then,
 * for a four-box address, three "." labels between the boxes. Beside the list it keeps each row's
 * first control index and each element's control index, so row and element lookups are plain
 * indexing. It also answers which elements trigger a relayout and which octet box the "." key
 * moves to.
 */
#include "core/params/par_gen_panels.h"

#include "core/app/text_util.h"

#include <algorithm>

namespace cfr {
namespace {

// Grid of the panels, in pixels.
constexpr int Lead_X = 14;
// Octets sit at 191, 252, 313 and 374, each 55 wide, ending 6 pixels before the next box; the
// 5-wide dots at 247, 308 and 369 fill those gaps.
constexpr int Input_X = 191;
constexpr int Input_Width = 238;
constexpr int Octet_Width = 55;
constexpr int Octet_Step = 61;
constexpr int Dot_X = 247;
constexpr int Dot_Width = 5;
constexpr int Label_Width = 175;
constexpr int Check_Width = 415;
// A check box alone spans 415 pixels; on an address row it narrows to 175 so it ends before the
// first octet at 191.
constexpr int Check_With_Octets_Width = 175;

// Edit and Octet boxes take the default of 21.
int Box_Height(Par_Box box) {
    switch (box) {
    case Par_Box::Check:
        return 17;
    case Par_Box::Drop_Down:
        return 22;
    case Par_Box::Multi_Line:
        return 23;
    default:
        return 21;
    }
}

Par_Control_Kind Kind_Of(Par_Box box) {
    switch (box) {
    case Par_Box::Edit:
        return Par_Control_Kind::Edit;
    case Par_Box::Octet:
        return Par_Control_Kind::Octet;
    case Par_Box::Multi_Line:
        return Par_Control_Kind::Multi_Line;
    case Par_Box::Check:
        return Par_Control_Kind::Check;
    case Par_Box::Drop_Down:
        return Par_Control_Kind::Drop_Down;
    }
    return Par_Control_Kind::Edit;
}

// Every element is edited by exactly one row.
consteval bool Every_Element_In_One_Row() {
    // Counts each element as leading check box or input; an element used zero or two times fails
    // the static_assert. This guarantees every element gets exactly one control, so
    // element_control holds no -1 after Build.
    int uses[Par_Count] = {};
    for (const Par_Row& row : Par_Rows) {
        if (row.check >= 0) ++uses[row.check];
        for (int k = 0; k < row.inputs; ++k) ++uses[row.first_input + k];
    }
    for (int count : uses)
        if (count != 1) return false;
    return true;
}
static_assert(Every_Element_In_One_Row());

// "E_OPC_UA_Server_IP1" gives "L_Dot_OPC_UA_Server_IP_1" for the "." after it.
std::string Dot_Name(const char* first_octet, int k) {
    // Drops the "E_" prefix when present and then the last character, the octet digit; k runs 1 to
    // 3.
    std::string base(first_octet);
    if (Starts_With(base, "E_")) base.erase(0, 2);
    base.pop_back();
    return "L_Dot_" + base + "_" + std::to_string(k);
}

struct Control_Tables {
    std::vector<Par_Control> controls;
    // The extra last entry is the total count, so the range of the last row ends correctly.
    std::vector<int> row_first; // Par_Row_Count + 1 entries
    std::vector<int> element_control;
};

Control_Tables Build() {
    Control_Tables t;
    t.element_control.assign(Par_Count, -1);
    auto add_element = [&t](int element, int row, int x, int width, int offset) {
        const Par_Element& e = Par_Elements[element];
        // Recorded before push_back so it equals the new entry's index.
        t.element_control[static_cast<std::size_t>(element)] = static_cast<int>(t.controls.size());
        t.controls.push_back({e.control, Kind_Of(e.box), static_cast<int>(Par_Rows[row].panel), row, element,
                              x, width, Box_Height(e.box), offset, e.caption, e.hint});
    };
    for (int r = 0; r < Par_Row_Count; ++r) {
        const Par_Row& row = Par_Rows[r];
        const int panel = static_cast<int>(row.panel);
        // The leading control is pushed first, so this index is what Par_Lead_Control returns.
        t.row_first.push_back(static_cast<int>(t.controls.size()));
        const bool octets = row.inputs == 4;
        if (row.label)
            t.controls.push_back({row.label, Par_Control_Kind::Label, panel, r, -1, Lead_X, Label_Width, 13,
                                  0, row.caption, -1});
        else
            add_element(row.check, r, Lead_X, octets ? Check_With_Octets_Width : Check_Width, 0);
        for (int k = 0; k < row.inputs; ++k)
            add_element(row.first_input + k, r, octets ? Input_X + k * Octet_Step : Input_X,
                        octets ? Octet_Width : Input_Width, row.input_offset);
        if (octets) {
            // The dots sit level with a label, one pixel below a check box.
            const int offset = row.label ? 0 : 1;
            for (int k = 1; k <= 3; ++k)
                t.controls.push_back({Dot_Name(Par_Elements[row.first_input].control, k),
                                      Par_Control_Kind::Dot, panel, r, -1, Dot_X + (k - 1) * Octet_Step,
                                      Dot_Width, 13, offset, -1, -1});
        }
    }
    t.row_first.push_back(static_cast<int>(t.controls.size()));
    return t;
}

const Control_Tables& Tables() {
    // A function-local static: built on the first call from any accessor and never rebuilt; the
    // language makes its initialisation thread-safe.
    static const Control_Tables tables = Build();
    return tables;
}

struct Dot_Chain {
    int first;
    int last;
};
// Octet boxes in one chain hand the focus on in element order; the flags between the Wi-Fi
// address rows are skipped.
constexpr Dot_Chain Dot_Chains[] = {
    {Par("Eth_Conn_Primary_DNS1"), Par("Eth_Conn_Secondary_DNS4")},
    {Par("OPC_UA_Server_IP1"), Par("OPC_UA_Server_GAT4")},
    {Par("WiFi_IP1"), Par("WiFi_DNS4")},
    {Par("WiFi_DHCP_First_IP1"), Par("WiFi_DHCP_SM4")},
};

constexpr int Relayout_Triggers[] = {
    Par("Eth_Conn_DHCP_Cable"), Par("Eth_Conn_DHCP_WiFi"),
    Par("MQTT_WillFlag"),       Par("MQTT_PublishTopicConnection"),
    Par("TLS_Enable"),          Par("TLS_En_Server_Auth"),
    Par("TLS_En_Client_Auth"),  Par("WiFi_IP_Auto"),
    Par("WiFi_EN_DHCP"),        Par("WiFi_Type"),
    Par("WiFi_Secure_Type"),
};

} // namespace

const std::vector<Par_Control>& Par_Controls() {
    return Tables().controls;
}

int Par_Control_Count() {
    return static_cast<int>(Tables().controls.size());
}

int Par_Control_Of_Element(int element) {
    return Tables().element_control[static_cast<std::size_t>(element)];
}

int Par_Lead_Control(int row) {
    return Tables().row_first[static_cast<std::size_t>(row)];
}

Par_Control_Range Par_Row_Controls(int row) {
    const auto& first = Tables().row_first;
    // Row + 1 is valid for the last row thanks to the trailing total in row_first.
    return {first[static_cast<std::size_t>(row)], first[static_cast<std::size_t>(row) + 1]};
}

int Find_Par_Control(std::string_view name) {
    const auto& controls = Tables().controls;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].name == name) return static_cast<int>(i);
    return -1;
}

const Par_Item_List* Par_Item_List_Of(int element) {
    for (const Par_Item_List& list : Par_Item_Lists)
        if (list.element == element) return &list;
    return nullptr;
}

bool Par_Triggers_Relayout(int element) {
    return std::find(std::begin(Relayout_Triggers), std::end(Relayout_Triggers), element) !=
           std::end(Relayout_Triggers);
}

int Par_Dot_Successor(int element) {
    for (const Dot_Chain& chain : Dot_Chains) {
        // The last box of a chain is excluded, so "." there gives -1. Other boxes get the next
        // element of kind Octet, which skips any check boxes lying between the address rows.
        if (element < chain.first || element >= chain.last) continue;
        for (int next = element + 1; next <= chain.last; ++next)
            if (Par_Elements[next].kind == Par_Kind::Octet) return next;
    }
    return -1;
}

} // namespace cfr
