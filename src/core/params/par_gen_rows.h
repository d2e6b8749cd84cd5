#pragma once
// The rows of the seven parameter panels, top to bottom. A row is led by a label or by a check
// box and carries the inputs of one or more elements; the controls of the window are built from
// these rows and the element table.

#include "core/params/par_gen_elements.h"

namespace cfr {

inline constexpr int Par_Moving = -1; // y of a row that the relayout places

struct Par_Row {
    Par_Group panel;
    const char* label; // leading label; nullptr when the check box `check` leads the row
    int caption;       // text index of that label
    int check;         // element of the leading check box, or -1
    int first_input;   // first input element of the row, or -1
    int inputs;        // inputs on the row: 4 for an address, else 0 or 1
    int y;             // top of the leading control inside its panel, or Par_Moving
    int input_offset;  // top of the inputs relative to the leading control
};

namespace par_rows {

consteval Par_Row Label_Row(Par_Group panel, const char* label, int caption, std::string_view input,
                            int inputs, int y = Par_Moving, int input_offset = -3) {
    return {panel, label, caption, -1, Par(input), inputs, y, input_offset};
}

consteval Par_Row Check_Row(Par_Group panel, std::string_view check, int y = Par_Moving,
                            std::string_view first_input = {}, int inputs = 0) {
    return {panel, nullptr, -1, Par(check), first_input.empty() ? -1 : Par(first_input), inputs, y, -3};
}

using G = Par_Group;

inline constexpr Par_Row Rows[] = {
    Label_Row(G::Eth_Conn, "L_EthConn_Device_Name", 1152, "Eth_Conn_Device_Name", 1, 12),
    Check_Row(G::Eth_Conn, "Eth_Conn_DHCP_Cable", 40),
    Check_Row(G::Eth_Conn, "Eth_Conn_DHCP_WiFi", 68),
    Check_Row(G::Eth_Conn, "Eth_Conn_Enable_DNS", 96),
    Label_Row(G::Eth_Conn, "L_EthConn_Primary_DNS", 1160, "Eth_Conn_Primary_DNS1", 4, 124),
    Label_Row(G::Eth_Conn, "L_EthConn_Secondary_DNS", 1165, "Eth_Conn_Secondary_DNS1", 4, 152),

    Label_Row(G::OPC_UA_Server, "L_OPC_UA_Server_IP", 407, "OPC_UA_Server_IP1", 4, 12),
    Label_Row(G::OPC_UA_Server, "L_OPC_UA_Server_SM", 412, "OPC_UA_Server_SM1", 4, 40),
    Check_Row(G::OPC_UA_Server, "OPC_UA_Server_EN_GAT", 68, "OPC_UA_Server_GAT1", 4),
    Label_Row(G::OPC_UA_Server, "L_OPC_UA_Server_Port", 1134, "OPC_UA_Server_Port", 1, 96),

    Label_Row(G::MQTT, "L_MQTT_Server", 424, "MQTT_Server_URL", 1, 12),
    Label_Row(G::MQTT, "L_MQTT_Server_Port", 426, "MQTT_Server_Port", 1, 40),
    Label_Row(G::MQTT, "L_MQTT_Client_ID", 428, "MQTT_Client_ID", 1, 68),
    Label_Row(G::MQTT, "L_MQTT_Keep_Alive", 430, "MQTT_Keep_Alive", 1, 96),
    Check_Row(G::MQTT, "MQTT_Clean_Session", 124),
    Check_Row(G::MQTT, "MQTT_WillFlag", 152),
    Label_Row(G::MQTT, "L_MQTT_Will_TopicName", 436, "MQTT_Will_Topic_Name", 1, 180),
    Label_Row(G::MQTT, "L_MQTT_Will_Message", 438, "MQTT_Will_Message", 1, 208),
    Check_Row(G::MQTT, "MQTT_Will_Retained", 236),
    Label_Row(G::MQTT, "L_MQTT_Will_QoS", 442, "MQTT_Will_QoS", 1, 264),
    Check_Row(G::MQTT, "MQTT_PublishTopicConnection"),
    Label_Row(G::MQTT, "L_MQTT_Connection_TopicName", 1145, "MQTT_Connection_Topic_Name", 1),
    Label_Row(G::MQTT, "L_MQTT_Connection_Message", 1147, "MQTT_Connection_Message", 1),
    Check_Row(G::MQTT, "MQTT_Connection_Retained"),
    Label_Row(G::MQTT, "L_MQTT_Username", 444, "MQTT_Username", 1),
    Label_Row(G::MQTT, "L_MQTT_Password", 446, "MQTT_Password", 1),
    Label_Row(G::MQTT, "L_MQTT_ASync_Send_Time", 448, "MQTT_ASync_Send_Time", 1),

    Label_Row(G::Ethernet, "L_Ethernet_IP", 451, "Ethernet_IP1", 4, 12),
    Label_Row(G::Ethernet, "L_Ethernet_SM", 456, "Ethernet_SM1", 4, 40),
    Check_Row(G::Ethernet, "Ethernet_EN_GAT", 68, "Ethernet_GAT1", 4),

    Label_Row(G::WiFi, "L_WiFi_Type", 474, "WiFi_Type", 1, 12),
    Check_Row(G::WiFi, "WiFi_IP_Auto"),
    Label_Row(G::WiFi, "L_WiFi_IP", 481, "WiFi_IP1", 4),
    Label_Row(G::WiFi, "L_WiFi_SM", 486, "WiFi_SM1", 4),
    Check_Row(G::WiFi, "WiFi_EN_Gateway", Par_Moving, "WiFi_GAT1", 4),
    Check_Row(G::WiFi, "WiFi_EN_DNS", Par_Moving, "WiFi_DNS1", 4),
    Label_Row(G::WiFi, "L_WiFi_Port", 503, "WiFi_Port", 1),
    Check_Row(G::WiFi, "WiFi_EN_WPS"),
    Label_Row(G::WiFi, "L_WiFi_SSID", 507, "WiFi_SSID", 1),
    Label_Row(G::WiFi, "L_WiFi_Password", 509, "WiFi_PWD", 1),
    Label_Row(G::WiFi, "L_WiFi_Secure_Type", 511, "WiFi_Secure_Type", 1),
    Check_Row(G::WiFi, "WiFi_EN_DHCP"),
    Label_Row(G::WiFi, "L_WiFi_DHCP_First_IP", 519, "WiFi_DHCP_First_IP1", 4),
    Label_Row(G::WiFi, "L_WiFi_DHCP_SM", 524, "WiFi_DHCP_SM1", 4),
    Label_Row(G::WiFi, "L_WiFi_Lease_Time", 529, "WiFi_Lease_Time", 1),
    Label_Row(G::WiFi, "L_WiFi_Name", 531, "WiFi_Name", 1),
    Label_Row(G::WiFi, "L_WiFi_Max_Client", 533, "WiFi_Max_Client", 1),
    Label_Row(G::WiFi, "L_WiFi_Channel", 535, "WiFi_Channel", 1),

    Check_Row(G::TLS, "TLS_Enable", 12),
    Check_Row(G::TLS, "TLS_En_Server_Auth", 40),
    // The server certificate box sits 5 above its label, not 3 like every other row.
    Label_Row(G::TLS, "L_TLS_Server_Cert", 554, "TLS_Server_Auth_Certificate", 1, 68, -5),
    Check_Row(G::TLS, "TLS_En_Client_Auth"),
    Label_Row(G::TLS, "L_TLS_Client_Cert", 558, "TLS_Client_Auth_Certificate", 1),
    Label_Row(G::TLS, "L_TLS_Client_Cert_Key", 560, "TLS_Client_Auth_Key", 1),
    Label_Row(G::TLS, "L_TLS_Client_Cert_Key_Pass", 562, "TLS_Client_Auth_Key_Password", 1),

    Label_Row(G::NTP, "L_NTP_Server_URL", 565, "NTP_Server_URL", 1, 12),
    Label_Row(G::NTP, "L_NTP_Poll_Time", 567, "NTP_Poll_Time", 1, 40),
};

} // namespace par_rows

inline constexpr auto& Par_Rows = par_rows::Rows;
inline constexpr int Par_Row_Count = static_cast<int>(std::size(Par_Rows));

// Row led by the label or check box element `lead` (a label name or an element name).
consteval int Par_Row_Of(std::string_view lead) {
    for (int i = 0; i < Par_Row_Count; ++i) {
        const Par_Row& row = Par_Rows[i];
        if (row.label ? std::string_view(row.label) == lead
                      : std::string_view(Par_Elements[row.check].name) == lead)
            return i;
    }
    throw "unknown parameter row";
}

} // namespace cfr
