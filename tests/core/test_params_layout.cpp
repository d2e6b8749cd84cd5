/*
 * Tests the general-parameter window layout. Par_Relayout takes the values, a header height and
 * the previous layout, and returns per-control visibility, top and enabled state plus a height per
 * panel. The cases fix the row positions for each combination of options and the greying out by
 * DHCP for the cable. They also cover how panel heights follow the header, the tab order against
 * the rows on screen, one uniquely named box per element, and the chain the dot key follows
 * between address boxes.
 */
#include "core/params/par_gen_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cfr {
namespace {

using Changes = std::vector<std::pair<const char*, const char*>>;

// Header height passed to every layout; each expected panel height includes it once.
constexpr int Header = 24;
// Marker in Expected_Place meaning the control must be hidden; it is only compared against and
// never used as a position.
constexpr int Hidden = -1;

// Applies changes by element name over the defaults without touching the poll time. Later changes
// to the same element win.
Par_Values Values_With(const Changes& changes) {
    Par_Values values = Par_Defaults();
    for (const auto& [element, text] : changes) values[static_cast<std::size_t>(Find_Par(element))] = text;
    return values;
}

// A name not found fails the expectation, and at() then throws on the wrapped negative index,
// which ends the test.
const Par_Place& Place_Of(const Par_Layout& layout, const char* control) {
    const int index = Find_Par_Control(control);
    EXPECT_GE(index, 0) << control;
    return layout.controls.at(static_cast<std::size_t>(index));
}

struct Expected_Place {
    const char* control;
    int top; // Hidden when the control must not be visible
};

// `previous` is needed because Wi-Fi Direct and types outside the list keep the rows of whichever
// mode the previous layout showed.
struct Layout_Case {
    const char* what;
    Changes changes;
    std::vector<Expected_Place> places;
    std::vector<std::pair<Par_Group, int>> heights;
    Changes previous = {}; // values of the layout before this one
};

// A panel's height is the top of its lowest visible control, plus that control's height, plus the
// header and a margin of 12. For example, the default MQTT panel ends at the password box at 233,
// giving 233 + 23 + 24 + 12 = 292.
TEST(Params_Layout, Rows_Move_And_Panels_Fit_Their_Lowest_Visible_Control) {
    using G = Par_Group;
    // Rows are 28 apart, and labels sit 3 below the edit boxes of their row, as with 180 and 177.
    // Turning the will on shows four rows, so the publish-on-connection box moves from 180 to 180
    // + 4 × 28 = 292, and every row below it moves the same way.
    const std::vector<Layout_Case> cases = {
        {"defaults",
         {},
         {{"E_EthConn_Sec_DNS_IP4", 149},
          {"L_Dot_EthConn_Sec_DNS_IP_3", 152},
          {"CB_OPC_UA_Server_En_GAT", 68},
          {"E_OPC_UA_Server_GAT1", 65},
          {"L_Dot_OPC_UA_Server_GAT_1", 69},
          {"L_MQTT_Will_TopicName", Hidden},
          {"CB_MQTT_PublishTopicConnection", 180},
          {"L_MQTT_Username", 208},
          {"E_MQTT_Password", 233},
          {"L_MQTT_ASync_Send_Time", Hidden},
          {"E_MQTT_ASync_Send_Time", Hidden},
          {"CB_WiFi_En_WPS", Hidden},
          {"CB_TLS_Enable", 12},
          {"CB_TLS_En_Server_Auth", Hidden},
          {"E_NTP_Poll_Time", 37}},
         {{G::Eth_Conn, 149 + 21 + Header + 12},
          {G::OPC_UA_Server, 93 + 21 + Header + 12},
          {G::MQTT, 233 + 23 + Header + 12},
          {G::Ethernet, 65 + 21 + Header + 12},
          {G::WiFi, 289 + 22 + Header + 12},
          {G::TLS, 12 + 17 + Header + 12},
          {G::NTP, 37 + 21 + Header + 12}}},
        {"will on",
         {{"MQTT_WillFlag", "1"}},
         {{"L_MQTT_Will_TopicName", 180},
          {"E_MQTT_Will_TopicName", 177},
          {"CB_MQTT_Will_Retained", 236},
          {"CB_MQTT_Will_QoS", 261},
          {"CB_MQTT_PublishTopicConnection", 292},
          {"L_MQTT_Connection_TopicName", Hidden},
          {"CB_MQTT_Connection_Retained", Hidden},
          {"L_MQTT_Username", 320},
          {"E_MQTT_Username", 317},
          {"L_MQTT_Password", 348},
          {"E_MQTT_Password", 345}},
         {{G::MQTT, 345 + 23 + Header + 12}}},
        {"will off, publish on connection",
         {{"MQTT_PublishTopicConnection", "1"}},
         {{"E_MQTT_Will_Message", Hidden},
          {"CB_MQTT_PublishTopicConnection", 180},
          {"L_MQTT_Connection_TopicName", 208},
          {"E_MQTT_Connection_TopicName", 205},
          {"L_MQTT_Connection_Message", 236},
          {"CB_MQTT_Connection_Retained", 264},
          {"L_MQTT_Username", 292},
          {"E_MQTT_Password", 317}},
         {{G::MQTT, 233 + 84 + 23 + Header + 12}}},
        {"Access Point, unsecured, no DHCP",
         {},
         {{"CB_WiFi_IP_Auto", Hidden},
          {"L_WiFi_IP", 40},
          {"CB_WiFi_En_Gat", 96},
          {"E_WiFi_GAT1", 93},
          {"L_Dot_WiFi_GAT_2", 97},
          {"L_WiFi_Port", 152},
          {"L_WiFi_SSID", 180},
          {"CB_WiFi_Secure_Type", 205},
          {"L_WiFi_Password", Hidden},
          {"E_WiFi_Password", Hidden},
          {"CB_WiFi_En_DHCP", 236},
          {"L_WiFi_DHCP_First_IP", Hidden},
          {"L_Dot_WiFi_DHCP_First_IP_1", Hidden},
          {"E_WiFi_Lease_Time", Hidden},
          {"L_WiFi_Name", Hidden},
          {"L_WiFi_Max_Client", 264},
          {"CB_WiFi_Channel", 289}},
         {{G::WiFi, 289 + 22 + Header + 12}}},
        {"Access Point with WPA",
         {{"WiFi_Secure_Type", "1"}},
         {{"L_WiFi_Password", 236},
          {"E_WiFi_Password", 233},
          {"CB_WiFi_En_DHCP", 264},
          {"CB_WiFi_Channel", 317}},
         {{G::WiFi, 317 + 22 + Header + 12}}},
        {"Access Point with WPA and DHCP",
         {{"WiFi_Secure_Type", "1"}, {"WiFi_EN_DHCP", "1"}},
         {{"L_WiFi_DHCP_First_IP", 292},
          {"E_WiFi_DHCP_First_IP4", 289},
          {"L_Dot_WiFi_DHCP_First_IP_3", 292},
          {"L_WiFi_DHCP_SM", 320},
          {"L_WiFi_Lease_Time", 348},
          {"L_WiFi_Max_Client", 376},
          {"CB_WiFi_Channel", 401}},
         {{G::WiFi, 401 + 22 + Header + 12}}},
        {"Client Mode",
         {{"WiFi_Type", "1"}, {"WiFi_EN_DHCP", "1"}},
         {{"CB_WiFi_IP_Auto", 40},
          {"L_WiFi_IP", 68},
          {"L_WiFi_SM", 96},
          {"CB_WiFi_En_Gat", 124},
          {"CB_WiFi_En_DNS", 152},
          {"E_WiFi_DNS4", 149},
          {"L_WiFi_Name", Hidden},
          {"L_WiFi_Port", 180},
          {"L_WiFi_SSID", 208},
          {"L_WiFi_Password", 236},
          {"L_WiFi_Secure_Type", Hidden},
          {"CB_WiFi_Secure_Type", Hidden},
          {"CB_WiFi_En_DHCP", Hidden},
          {"E_WiFi_DHCP_SM1", Hidden},
          {"L_WiFi_Lease_Time", Hidden},
          {"CB_WiFi_Max_Client", Hidden},
          {"L_WiFi_Channel", Hidden}},
         {{G::WiFi, 233 + 21 + Header + 12}}},
        {"Client Mode with the address obtained automatically",
         {{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}},
         {{"CB_WiFi_IP_Auto", 40},
          {"L_WiFi_IP", Hidden},
          {"E_WiFi_IP1", Hidden},
          {"L_Dot_WiFi_IP_1", Hidden},
          {"CB_WiFi_En_Gat", Hidden},
          {"L_Dot_WiFi_DNS_3", Hidden},
          {"L_WiFi_Name", 68},
          {"L_WiFi_Port", 96},
          {"L_WiFi_SSID", 124},
          {"L_WiFi_Password", 152},
          {"E_WiFi_Password", 149}},
         {{G::WiFi, 149 + 21 + Header + 12}}},
        {"Wi-Fi Direct after Access Point keeps the Access Point rows",
         {{"WiFi_Type", "2"}},
         {{"L_WiFi_IP", 40}, {"CB_WiFi_En_DHCP", 236}, {"CB_WiFi_IP_Auto", Hidden}},
         {{G::WiFi, 289 + 22 + Header + 12}}},
        {"Wi-Fi Direct after Client Mode keeps the Client Mode rows",
         {{"WiFi_Type", "2"}, {"WiFi_Secure_Type", "1"}},
         {{"L_WiFi_Name", 68}, {"L_WiFi_Password", 152}, {"L_WiFi_Secure_Type", Hidden}},
         {{G::WiFi, 149 + 21 + Header + 12}},
         {{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}}},
        {"a type outside the list keeps the rows too",
         {{"WiFi_Type", "7"}},
         {{"L_WiFi_Name", 68}},
         {{G::WiFi, 149 + 21 + Header + 12}},
         {{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}}},
        {"TLS off hides the other controls even when they are ticked",
         {{"TLS_En_Server_Auth", "1"}, {"TLS_En_Client_Auth", "1"}},
         {{"CB_TLS_Enable", 12},
          {"CB_TLS_En_Server_Auth", Hidden},
          {"L_TLS_Server_Cert", Hidden},
          {"E_TLS_Server_Cert", Hidden},
          {"CB_TLS_En_Client_Auth", Hidden},
          {"E_TLS_Client_Cert_Key_Pass", Hidden}},
         {{G::TLS, 12 + 17 + Header + 12}}},
        {"TLS without authentication",
         {{"TLS_Enable", "1"}},
         {{"CB_TLS_En_Server_Auth", 40},
          {"L_TLS_Server_Cert", Hidden},
          {"CB_TLS_En_Client_Auth", 68},
          {"L_TLS_Client_Cert", Hidden}},
         {{G::TLS, 68 + 17 + Header + 12}}},
        {"TLS with server authentication",
         {{"TLS_Enable", "1"}, {"TLS_En_Server_Auth", "1"}},
         {{"L_TLS_Server_Cert", 68}, {"E_TLS_Server_Cert", 63}, {"CB_TLS_En_Client_Auth", 91}},
         {{G::TLS, 91 + 17 + Header + 12}}},
        {"TLS with client authentication",
         {{"TLS_Enable", "1"}, {"TLS_En_Client_Auth", "1"}},
         {{"CB_TLS_En_Client_Auth", 68}, {"L_TLS_Client_Cert", 96}, {"E_TLS_Client_Cert", 93}},
         {{G::TLS, 149 + 21 + Header + 12}}},
        {"TLS with both authentications",
         {{"TLS_Enable", "1"}, {"TLS_En_Server_Auth", "1"}, {"TLS_En_Client_Auth", "1"}},
         {{"CB_TLS_Enable", 12},
          {"CB_TLS_En_Server_Auth", 40},
          {"L_TLS_Server_Cert", 68},
          {"E_TLS_Server_Cert", 63},
          {"CB_TLS_En_Client_Auth", 91},
          {"L_TLS_Client_Cert", 119},
          {"E_TLS_Client_Cert", 116},
          {"L_TLS_Client_Cert_Key", 147},
          {"E_TLS_Client_Cert_Key", 144},
          {"L_TLS_Client_Cert_Key_Pass", 175},
          {"E_TLS_Client_Cert_Key_Pass", 172}},
         {{G::TLS, 172 + 21 + Header + 12}}},
    };
    // Two relayouts per case: the first from the initial layout with the previous values, the
    // second from that result with the case's values. This lets a case see rows that depend on the
    // layout it came from.
    for (const Layout_Case& c : cases) {
        const Par_Layout previous = Par_Relayout(Values_With(c.previous), Header, Par_Initial_Layout(Header));
        const Par_Layout layout = Par_Relayout(Values_With(c.changes), Header, previous);
        for (const Expected_Place& expected : c.places) {
            const Par_Place& place = Place_Of(layout, expected.control);
            // Visibility is checked for every listed control, and the top only for those expected
            // on screen, since a hidden control's top is not fixed by these cases.
            EXPECT_EQ(place.visible, expected.top != Hidden) << c.what << ": " << expected.control;
            if (expected.top != Hidden) {
                EXPECT_EQ(place.top, expected.top) << c.what << ": " << expected.control;
            }
        }
        for (const auto& [panel, height] : c.heights)
            EXPECT_EQ(layout.panel_height[static_cast<std::size_t>(panel)], height)
                << c.what << ": panel " << static_cast<int>(panel);
    }
}

TEST(Params_Layout, Dhcp_For_Cable_Greys_Out_The_Addresses_It_Provides) {
    struct Enabled_Case {
        const char* control;
        bool without_dhcp;
        bool with_dhcp;
    };
    // CB_EthConn_En_DHCP_WiFi is disabled either way. The DNS box, the OPC UA gateway switch, the
    // OPC UA port and the Wi-Fi address stay enabled. The OPC UA and Ethernet address, mask and
    // gateway boxes and the Ethernet gateway switch are greyed out once DHCP for the cable is on.
    const std::vector<Enabled_Case> cases = {
        {"CB_EthConn_En_DHCP_WiFi", false, false}, {"E_EthConn_Pri_DNS_IP1", true, true},
        {"E_OPC_UA_Server_IP1", true, false},      {"E_OPC_UA_Server_SM3", true, false},
        {"E_OPC_UA_Server_GAT4", true, false},     {"CB_OPC_UA_Server_En_GAT", true, true},
        {"E_OPC_UA_Server_Port", true, true},      {"E_Ethernet_IP1", true, false},
        {"E_Ethernet_SM4", true, false},           {"CB_Ethernet_En_GAT", true, false},
        {"E_Ethernet_GAT4", true, false},          {"E_WiFi_IP1", true, true},
    };
    const Par_Layout without = Par_Relayout(Par_Defaults(), Header, {});
    // Built from the layout without DHCP. The last line then relays the defaults from the DHCP
    // layout and expects exactly the layout without DHCP, so nothing stays greyed out after
    // unticking.
    const Par_Layout with = Par_Relayout(Values_With({{"Eth_Conn_DHCP_Cable", "1"}}), Header, without);
    for (const Enabled_Case& c : cases) {
        EXPECT_EQ(Place_Of(without, c.control).enabled, c.without_dhcp) << c.control;
        EXPECT_EQ(Place_Of(with, c.control).enabled, c.with_dhcp) << c.control;
    }
    EXPECT_EQ(Par_Relayout(Par_Defaults(), Header, with), without) << "unticking restores every box";
}

// Only panel heights follow the header, one for one: 30 − 20 gives 10 more on every panel, while
// every control keeps its place.
TEST(Params_Layout, Heights_Follow_The_Header_Height) {
    const Par_Layout small = Par_Initial_Layout(20);
    const Par_Layout large = Par_Initial_Layout(30);
    for (std::size_t panel = 0; panel < small.panel_height.size(); ++panel)
        EXPECT_EQ(large.panel_height[panel] - small.panel_height[panel], 10) << panel;
    EXPECT_EQ(small.controls, large.controls);
}

TEST(Params_Panels, Controls_Have_Unique_Names_And_Every_Element_Its_Own_Box) {
    std::set<std::string> names;
    for (const Par_Control& control : Par_Controls())
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
    // The box found through Par_Control_Of_Element for each element must carry the control name
    // that element's row in Par_Elements names.
    for (int element = 0; element < Par_Count; ++element)
        EXPECT_EQ(Par_Controls()[static_cast<std::size_t>(Par_Control_Of_Element(element))].name,
                  Par_Elements[element].control);
}

// Tab follows the rows as they stand on screen, whatever order the row table keeps them in.
TEST(Params_Layout, Tab_Follows_The_Rows_On_Screen) {
    // Collects one panel's visible controls in tab order. Hidden controls and other panels are
    // filtered out, so the lists below show only what the user can reach.
    const auto visible_order = [](const Changes& changes, Par_Group panel) {
        const Par_Layout layout = Par_Relayout(Values_With(changes), Header, {});
        std::vector<std::string> names;
        for (const int control : Par_Tab_Order(layout)) {
            const Par_Control& c = Par_Controls()[static_cast<std::size_t>(control)];
            if (c.panel == static_cast<int>(panel) &&
                layout.controls[static_cast<std::size_t>(control)].visible)
                names.push_back(c.name);
        }
        return names;
    };
    // Access Point with WPA: the password box comes right after the security type. The automatic
    // address box and the DHCP address rows are absent because they are hidden.
    const std::vector<std::string> access_point_wpa = {
        "CB_WiFi_Type",   "E_WiFi_IP1",          "E_WiFi_IP2",      "E_WiFi_IP3",      "E_WiFi_IP4",
        "E_WiFi_SM1",     "E_WiFi_SM2",          "E_WiFi_SM3",      "E_WiFi_SM4",      "CB_WiFi_En_Gat",
        "E_WiFi_GAT1",    "E_WiFi_GAT2",         "E_WiFi_GAT3",     "E_WiFi_GAT4",     "CB_WiFi_En_DNS",
        "E_WiFi_DNS1",    "E_WiFi_DNS2",         "E_WiFi_DNS3",     "E_WiFi_DNS4",     "E_WiFi_Port",
        "E_WiFi_SSID",    "CB_WiFi_Secure_Type", "E_WiFi_Password", "CB_WiFi_En_DHCP", "CB_WiFi_Max_Client",
        "CB_WiFi_Channel"};
    EXPECT_EQ(visible_order({{"WiFi_Secure_Type", "1"}}, Par_Group::WiFi), access_point_wpa);
    // Client Mode with the automatic address: the address, mask, gateway and DNS rows are hidden,
    // and the name box follows the automatic address box directly.
    const std::vector<std::string> client_auto = {"CB_WiFi_Type", "CB_WiFi_IP_Auto", "E_WiFi_Name",
                                                  "E_WiFi_Port",  "E_WiFi_SSID",     "E_WiFi_Password"};
    EXPECT_EQ(visible_order({{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}}, Par_Group::WiFi), client_auto);
    // Moving rows of the MQTT panel: with the will off the rows below move up, in their order.
    const std::vector<std::string> mqtt = {"E_MQTT_Server",
                                           "E_MQTT_Server_Port",
                                           "E_MQTT_Client_ID",
                                           "E_MQTT_Keep_Alive",
                                           "CB_MQTT_Clean_Session",
                                           "CB_MQTT_WillFlag",
                                           "CB_MQTT_PublishTopicConnection",
                                           "E_MQTT_Username",
                                           "E_MQTT_Password"};
    EXPECT_EQ(visible_order({}, Par_Group::MQTT), mqtt);
    // Every input once.
    const std::vector<int> order = Par_Tab_Order(Par_Relayout(Par_Defaults(), Header, {}));
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), order.size());
    EXPECT_EQ(static_cast<int>(order.size()), Par_Count);
}

// The dot key moves from one byte to the next, and from the last byte of an address to the first
// of the next address in the same chain. A chain's end gives -1. Ethernet_IP1 and Ethernet_SM4 are
// expected to give -1 as well.
TEST(Params_Panels, The_Dot_Key_Hands_The_Focus_Along_Each_Chain) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Eth_Conn_Primary_DNS1", "Eth_Conn_Primary_DNS2"},
        {"Eth_Conn_Primary_DNS4", "Eth_Conn_Secondary_DNS1"},
        {"Eth_Conn_Secondary_DNS4", nullptr},
        {"OPC_UA_Server_IP4", "OPC_UA_Server_SM1"},
        {"OPC_UA_Server_SM4", "OPC_UA_Server_GAT1"},
        {"OPC_UA_Server_GAT4", nullptr},
        {"Ethernet_IP1", nullptr},
        {"Ethernet_SM4", nullptr},
        {"WiFi_SM4", "WiFi_GAT1"},
        {"WiFi_GAT4", "WiFi_DNS1"},
        {"WiFi_DNS4", nullptr},
        {"WiFi_DHCP_First_IP4", "WiFi_DHCP_SM1"},
        {"WiFi_DHCP_SM4", nullptr},
    };
    // A nullptr target stands for no successor and is compared with -1.
    for (const auto& [from, to] : cases)
        EXPECT_EQ(Par_Dot_Successor(Find_Par(from)), to ? Find_Par(to) : -1) << from;
}

} // namespace
} // namespace cfr
