/*
 * Computes, from the parameter values, where each control of the seven panels sits, whether it is
 * shown and enabled, and how tall each panel is. Every pass starts from the design layout, with
 * fixed rows at their table y and moving rows at 0. One RePosition step per panel then hides rows,
 * stacks the moving ones Row_Step apart and greys out boxes that a DHCP flag controls; Rows holds
 * the per-row primitives and Row_Cursor keeps the running y. Par_Relayout carries the Wi-Fi panel
 * over from the previous layout, because the Wi-Fi step leaves that panel untouched for any type
 * other than Access Point or Client mode. Par_First_Field and Par_Tab_Order read a finished
 * layout.
 */
#include "core/params/par_gen_layout.h"

#include <algorithm>

namespace cfr {
namespace {

// The fixed y values of the row table (12, 40, 68, 96, ...) use the same 28-pixel step, so moved
// rows line up with fixed ones.
constexpr int Row_Step = 28;

// Placing, showing and hiding whole rows of one layout.
class Rows {
public:
    // header_height only enters panel heights through Height_From; Par_Design_Layout passes 0
    // because it sets no height.
    Rows(int header_height, Par_Layout& layout) : header(header_height), l(layout) {}

    // The leading control at y, the inputs and "." labels at their offsets, all visible.
    void Place(int row, int y) {
        // Leaves `enabled` as it is. The leading control has offset 0, so its top equals y, and
        // inputs usually sit 3 above it (offset -3).
        const Par_Control_Range range = Par_Row_Controls(row);
        for (int c = range.first; c < range.end; ++c) {
            Par_Place& place = At(c);
            place.visible = true;
            place.top = y + Par_Controls()[static_cast<std::size_t>(c)].offset;
        }
    }
    // Takes the row table's y, so it is only called for rows with a fixed y, such as the MQTT will
    // rows at 180 to 264.
    void Show_Fixed(int row) { Place(row, Par_Rows[row].y); }
    // Keeps each control's last top, so a hidden row still has a position when Par_Tab_Order sorts
    // by it.
    void Hide(int row) {
        const Par_Control_Range range = Par_Row_Controls(row);
        for (int c = range.first; c < range.end; ++c) At(c).visible = false;
    }
    void Enable(int element, bool enabled) { At(Par_Control_Of_Element(element)).enabled = enabled; }
    // Inclusive, in element-index order: every element whose index lies between the two is
    // switched, whatever row it is on.
    void Enable_Range(int first_element, int last_element, bool enabled) {
        for (int e = first_element; e <= last_element; ++e) Enable(e, enabled);
    }
    // Includes the input's offset, e.g. 68 - 5 = 63 for the TLS server certificate box, while
    // Top_Of_Lead gives the row's own y.
    int Top_Of_Element(int element) { return At(Par_Control_Of_Element(element)).top; }
    int Top_Of_Lead(int row) { return At(Par_Lead_Control(row)).top; }
    void Height_From(int element) {
        const int c = Par_Control_Of_Element(element);
        const Par_Control& control = Par_Controls()[static_cast<std::size_t>(c)];
        // Example: the secondary DNS octets sit at 152 - 3 = 149 and an octet box is 21 high, so
        // the Ethernet-connection panel gets 149 + 21 + header + 12.
        l.panel_height[static_cast<std::size_t>(control.panel)] = At(c).top + control.height + header + 12;
    }

private:
    Par_Place& At(int control) { return l.controls[static_cast<std::size_t>(control)]; }
    int header;
    Par_Layout& l;
};

// Places rows one under the other, Row_Step apart.
class Row_Cursor {
public:
    // Each Place advances by Row_Step only for rows actually placed, so rows hidden in between
    // leave no gap.
    Row_Cursor(Rows& rows_, int first_y) : rows(rows_), y(first_y) {}
    void Place(int row) {
        rows.Place(row, y);
        y += Row_Step;
    }

private:
    Rows& rows;
    int y;
};

// Item indexes of the WiFi_Type list; any other index leaves the Wi-Fi panel unchanged.
constexpr int Access_Point = 0;
constexpr int Client_Mode = 1;

} // namespace

Par_Layout Par_Design_Layout() {
    // Default Par_Place values make every control visible and enabled; panel heights stay 0.
    Par_Layout layout;
    layout.controls.resize(static_cast<std::size_t>(Par_Control_Count()));
    Rows rows(0, layout);
    // Moving rows get top 0 so every control has a defined top before any step positions it.
    for (int r = 0; r < Par_Row_Count; ++r) rows.Place(r, Par_Rows[r].y == Par_Moving ? 0 : Par_Rows[r].y);
    return layout;
}

void RePosition_Object_Ethernet_Connection(const Par_Values&, int header_height, Par_Layout& layout) {
    Rows rows(header_height, layout);
    rows.Height_From(Par("Eth_Conn_Secondary_DNS4"));
    // This model cannot take its Wi-Fi address from DHCP; the DNS boxes stay enabled whatever the
    // DNS option says.
    rows.Enable(Par("Eth_Conn_DHCP_WiFi"), false);
}

void RePosition_Object_OPC_UA_Server(const Par_Values& values, int header_height, Par_Layout& layout) {
    Rows rows(header_height, layout);
    // These rows never move; only the address boxes follow the DHCP_Cable flag, which belongs to
    // the Ethernet-connection panel.
    rows.Height_From(Par("OPC_UA_Server_Port"));
    // The gateway check box and the port stay enabled: only the address comes from DHCP.
    rows.Enable_Range(Par("OPC_UA_Server_IP1"), Par("OPC_UA_Server_GAT4"),
                      !Par_Flag(values, Par("Eth_Conn_DHCP_Cable")));
}

void RePosition_Object_MQTT(const Par_Values& values, int header_height, Par_Layout& layout) {
    Rows rows(header_height, layout);
    constexpr int will_rows[] = {Par_Row_Of("L_MQTT_Will_TopicName"), Par_Row_Of("L_MQTT_Will_Message"),
                                 Par_Row_Of("MQTT_Will_Retained"), Par_Row_Of("L_MQTT_Will_QoS")};
    // v is the y of the publish-connection row: 264 + 28 = 292 below the will QoS row, or 180, the
    // slot of the hidden first will row.
    int v = 0;
    if (Par_Flag(values, Par("MQTT_WillFlag"))) {
        for (int row : will_rows) rows.Show_Fixed(row);
        v = rows.Top_Of_Lead(Par_Row_Of("L_MQTT_Will_QoS")) + Row_Step;
    } else {
        for (int row : will_rows) rows.Hide(row);
        v = Par_Rows[Par_Row_Of("L_MQTT_Will_TopicName")].y;
    }
    rows.Place(Par_Row_Of("MQTT_PublishTopicConnection"), v);
    constexpr int connection_rows[] = {Par_Row_Of("L_MQTT_Connection_TopicName"),
                                       Par_Row_Of("L_MQTT_Connection_Message"),
                                       Par_Row_Of("MQTT_Connection_Retained")};
    // u is the y of the username row: v + 28 when the connection rows are hidden, else v + 112
    // after rows at v + 28, v + 56 and v + 84. With both flags set that is 404, and the password
    // goes at 432.
    int u = v + Row_Step;
    if (Par_Flag(values, Par("MQTT_PublishTopicConnection"))) {
        Row_Cursor cursor(rows, v + Row_Step);
        for (int row : connection_rows) cursor.Place(row);
        u = v + 4 * Row_Step;
    } else {
        for (int row : connection_rows) rows.Hide(row);
    }
    rows.Place(Par_Row_Of("L_MQTT_Username"), u);
    rows.Place(Par_Row_Of("L_MQTT_Password"), u + Row_Step);
    // The asynchronous send time does not apply to this model; its value is kept and saved.
    rows.Hide(Par_Row_Of("L_MQTT_ASync_Send_Time"));
    // Password is the lowest visible row here, since the row after it is always hidden.
    rows.Height_From(Par("MQTT_Password"));
}

void RePosition_Object_Ethernet(const Par_Values& values, int header_height, Par_Layout& layout) {
    Rows rows(header_height, layout);
    rows.Height_From(Par("Ethernet_GAT4"));
    // Depends on a flag of another panel, so that check box must trigger a relayout for these
    // boxes to follow it.
    rows.Enable_Range(Par("Ethernet_IP1"), Par("Ethernet_EN_GAT"),
                      !Par_Flag(values, Par("Eth_Conn_DHCP_Cable")));
}

void RePosition_Object_WiFi(const Par_Values& values, int header_height, Par_Layout& layout) {
    Rows rows(header_height, layout);
    const int type = Par_Item(values, Par("WiFi_Type"));
    // Returning here also skips Height_From, so the panel keeps the height Par_Relayout copied in.
    if (type != Access_Point && type != Client_Mode) return;
    constexpr int address_rows[] = {Par_Row_Of("L_WiFi_IP"), Par_Row_Of("L_WiFi_SM"),
                                    Par_Row_Of("WiFi_EN_Gateway"), Par_Row_Of("WiFi_EN_DNS")};
    constexpr int dhcp_rows[] = {Par_Row_Of("L_WiFi_DHCP_First_IP"), Par_Row_Of("L_WiFi_DHCP_SM"),
                                 Par_Row_Of("L_WiFi_Lease_Time")};
    // First placed row lands at 12 + 28 = 40.
    Row_Cursor cursor(rows, rows.Top_Of_Lead(Par_Row_Of("L_WiFi_Type")) + Row_Step);
    // WPS is not offered by this model; its value is kept and saved.
    rows.Hide(Par_Row_Of("WiFi_EN_WPS"));
    // Access Point: address rows at 40, 68, 96, 124, then port 152, SSID 180 and security type
    // 208. The password row takes 236 only when the security index is not 0; otherwise the DHCP
    // check box moves up into that slot.
    if (type == Access_Point) {
        rows.Hide(Par_Row_Of("WiFi_IP_Auto"));
        for (int row : address_rows) cursor.Place(row);
        cursor.Place(Par_Row_Of("L_WiFi_Port"));
        cursor.Place(Par_Row_Of("L_WiFi_SSID"));
        cursor.Place(Par_Row_Of("L_WiFi_Secure_Type"));
        if (Par_Item(values, Par("WiFi_Secure_Type")) == 0)
            rows.Hide(Par_Row_Of("L_WiFi_Password"));
        else
            cursor.Place(Par_Row_Of("L_WiFi_Password"));
        cursor.Place(Par_Row_Of("WiFi_EN_DHCP"));
        for (int row : dhcp_rows) {
            // The DHCP range rows follow the DHCP check box only while it is ticked; otherwise
            // they are hidden and take no slot.
            if (Par_Flag(values, Par("WiFi_EN_DHCP")))
                cursor.Place(row);
            else
                rows.Hide(row);
        }
        rows.Hide(Par_Row_Of("L_WiFi_Name"));
        cursor.Place(Par_Row_Of("L_WiFi_Max_Client"));
        cursor.Place(Par_Row_Of("L_WiFi_Channel"));
        rows.Height_From(Par("WiFi_Channel"));
        return;
    }
    // Client mode: an unticked IP_Auto shows the four address rows and hides the name row; a
    // ticked one does the reverse.
    cursor.Place(Par_Row_Of("WiFi_IP_Auto"));
    if (!Par_Flag(values, Par("WiFi_IP_Auto"))) {
        for (int row : address_rows) cursor.Place(row);
        rows.Hide(Par_Row_Of("L_WiFi_Name"));
    } else {
        for (int row : address_rows) rows.Hide(row);
        cursor.Place(Par_Row_Of("L_WiFi_Name"));
    }
    cursor.Place(Par_Row_Of("L_WiFi_Port"));
    cursor.Place(Par_Row_Of("L_WiFi_SSID"));
    // Client mode never shows security type, the DHCP server rows, maximum clients or channel, so
    // the password row is the lowest.
    rows.Hide(Par_Row_Of("L_WiFi_Secure_Type"));
    cursor.Place(Par_Row_Of("L_WiFi_Password"));
    rows.Hide(Par_Row_Of("WiFi_EN_DHCP"));
    for (int row : dhcp_rows) rows.Hide(row);
    rows.Hide(Par_Row_Of("L_WiFi_Max_Client"));
    rows.Hide(Par_Row_Of("L_WiFi_Channel"));
    rows.Height_From(Par("WiFi_PWD"));
}

void RePosition_Object_TLS(const Par_Values& values, int header_height, Par_Layout& layout) {
    Rows rows(header_height, layout);
    constexpr int server_auth = Par_Row_Of("TLS_En_Server_Auth");
    constexpr int server_cert = Par_Row_Of("L_TLS_Server_Cert");
    constexpr int client_auth = Par_Row_Of("TLS_En_Client_Auth");
    constexpr int client_rows[] = {Par_Row_Of("L_TLS_Client_Cert"), Par_Row_Of("L_TLS_Client_Cert_Key"),
                                   Par_Row_Of("L_TLS_Client_Cert_Key_Pass")};
    // With TLS off only its own row remains: a 17-high check box at 12 gives a height of 12 + 17 +
    // header + 12.
    if (!Par_Flag(values, Par("TLS_Enable"))) {
        for (int row : {server_auth, server_cert, client_auth}) rows.Hide(row);
        for (int row : client_rows) rows.Hide(row);
        rows.Height_From(Par("TLS_Enable"));
        return;
    }
    rows.Show_Fixed(server_auth);
    int v = 0;
    // v becomes the client-auth row's y: 63 + 28 = 91 below the certificate box, or 40 + 28 = 68
    // when that row is hidden.
    if (Par_Flag(values, Par("TLS_En_Server_Auth"))) {
        rows.Show_Fixed(server_cert);
        v = rows.Top_Of_Element(Par("TLS_Server_Auth_Certificate")) + Row_Step;
    } else {
        rows.Hide(server_cert);
        v = rows.Top_Of_Lead(server_auth) + Row_Step;
    }
    rows.Place(client_auth, v);
    // Height comes from the key password box when the client rows show, else from the client-auth
    // check box itself.
    if (Par_Flag(values, Par("TLS_En_Client_Auth"))) {
        Row_Cursor cursor(rows, v + Row_Step);
        for (int row : client_rows) cursor.Place(row);
        rows.Height_From(Par("TLS_Client_Auth_Key_Password"));
    } else {
        for (int row : client_rows) rows.Hide(row);
        rows.Height_From(Par("TLS_En_Client_Auth"));
    }
}

void RePosition_Object_NTP(const Par_Values&, int header_height, Par_Layout& layout) {
    // NTP rows are fixed, so only the height is set.
    Rows(header_height, layout).Height_From(Par("NTP_Poll_Time"));
}

void RePosition_Objects_R117(const Par_Values& values, int header_height, Par_Layout& layout) {
    RePosition_Object_Ethernet_Connection(values, header_height, layout);
    RePosition_Object_OPC_UA_Server(values, header_height, layout);
    RePosition_Object_MQTT(values, header_height, layout);
    RePosition_Object_Ethernet(values, header_height, layout);
    RePosition_Object_WiFi(values, header_height, layout);
    RePosition_Object_TLS(values, header_height, layout);
    RePosition_Object_NTP(values, header_height, layout);
}

Par_Layout Par_Initial_Layout(int header_height) {
    Par_Layout layout = Par_Design_Layout();
    RePosition_Objects_R117(Par_Defaults(), header_height, layout);
    return layout;
}

Par_Layout Par_Relayout(const Par_Values& values, int header_height, const Par_Layout& previous) {
    Par_Layout layout = Par_Design_Layout();
    // A previous layout of another size, an empty one included, is replaced by the initial layout,
    // so the copy below never indexes past its controls.
    const Par_Layout& wifi_source =
        previous.controls.size() == layout.controls.size() ? previous : Par_Initial_Layout(header_height);
    constexpr auto wifi = static_cast<std::size_t>(Par_Group::WiFi);
    // Only Wi-Fi controls and height are carried over. A type the Wi-Fi step places overwrites
    // them, while any other type keeps them as last shown.
    for (std::size_t c = 0; c < layout.controls.size(); ++c)
        if (static_cast<std::size_t>(Par_Controls()[c].panel) == wifi)
            layout.controls[c] = wifi_source.controls[c];
    layout.panel_height[wifi] = wifi_source.panel_height[wifi];
    // Every other panel starts from the fresh design layout, so nothing from `previous` survives
    // there.
    RePosition_Objects_R117(values, header_height, layout);
    return layout;
}

int Par_First_Field(const Par_Layout& layout, const std::array<bool, Par_Panel_Count>& open) {
    const std::vector<Par_Control>& controls = Par_Controls();
    for (int panel = 0; panel < Par_Panel_Count; ++panel) {
        if (!open[static_cast<std::size_t>(panel)]) continue;
        // Scans in Par_Controls index order within the panel; element >= 0 excludes labels and
        // dots, and both size bounds protect a shorter layout.
        for (std::size_t c = 0; c < controls.size() && c < layout.controls.size(); ++c) {
            const Par_Place& place = layout.controls[c];
            if (controls[c].panel == panel && controls[c].element >= 0 && place.visible && place.enabled)
                return static_cast<int>(c);
        }
    }
    return -1;
}

std::vector<int> Par_Tab_Order(const Par_Layout& layout) {
    const std::vector<Par_Control>& controls = Par_Controls();
    std::vector<int> order;
    // Only controls that edit an element enter; labels and "." labels are never focused.
    for (std::size_t c = 0; c < controls.size(); ++c)
        if (controls[c].element >= 0) order.push_back(static_cast<int>(c));
    // Uses the top of the row's leading control, not the control's own. A row's check box and its
    // inputs, with offsets 0, -3 or -5, then compare equal and are ordered by x instead.
    const auto row_top = [&](int c) {
        const auto lead =
            static_cast<std::size_t>(Par_Lead_Control(controls[static_cast<std::size_t>(c)].row));
        return lead < layout.controls.size() ? layout.controls[lead].top : 0;
    };
    // Stable, so rows with equal tops (e.g. moving rows all at 0 in the design layout) keep their
    // Par_Controls order. In an address row the order is check box 14, then octets 191, 252, 313,
    // 374.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Par_Control& ca = controls[static_cast<std::size_t>(a)];
        const Par_Control& cb = controls[static_cast<std::size_t>(b)];
        if (ca.panel != cb.panel) return ca.panel < cb.panel;
        if (row_top(a) != row_top(b)) return row_top(a) < row_top(b);
        return ca.x < cb.x;
    });
    return order;
}

} // namespace cfr
