/*
 * Declares the element table as constexpr data, so that Par can turn names into positions at
 * compile time, and declares Par_Values, the array of texts indexed by those same positions. Other
 * modules reach an element only by position and read its text through Par_Flag, Par_Text or
 * Par_Item. Positions also matter beyond lookup: the checks treat runs of neighbouring elements,
 * such as four octets or IP through gateway, as ranges, so inserting or moving rows shifts those
 * ranges.
 */
#pragma once
// The 103 elements of ParGen.xml in file order. This one table drives the reader, the writer, the
// controls of the parameters window (name, kind of box, caption, hint) and the validation.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace cfr {

// The file reader normalises Flag texts to "1" or "0" and Item texts to a decimal integer, and
// keeps the other kinds as text. Octet is one part of an address, Number an integer field, and
// Block the multi-line certificate and key texts.
enum class Par_Kind { Text, Block, Octet, Number, Flag, Item };

// The window's panels, top to bottom; an element's group is the panel that edits it.
enum class Par_Group { Eth_Conn, OPC_UA_Server, MQTT, Ethernet, WiFi, TLS, NTP };
// Must equal the seven Par_Group enumerators; adding a panel means raising it too.
inline constexpr int Par_Panel_Count = 7;

// The control that edits an element.
enum class Par_Box { Edit, Octet, Multi_Line, Check, Drop_Down };

// One row of the table; every member is a constant, so the consteval Par can search the table.
struct Par_Element {
    // The tag ParGen_Document writes is this name, so renaming it changes the file format and
    // makes every Par call that uses the old name fail to compile.
    const char* name; // element name in the file, case-sensitive
    // The kind is independent of the box: in the table, Item rows use Drop_Down, Number rows use
    // Edit, and MQTT_Password is Text shown in a Multi_Line box.
    Par_Kind kind;
    // For flags, the reader reads the WiFi and TLS groups as integers; the checks use the WiFi
    // group to fall back to the Wi-Fi type for focus.
    Par_Group group;
    // An empty default such as NTP_Poll_Time's becomes -1 through To_Int, so that field fails its
    // 0..10000000 check until a number is entered.
    const char* window_default; // shown when the file or the element is missing or unreadable
    const char* control;        // object name of the control
    Par_Box box;
    // Par_Label_Of also uses a check box's caption for every input of a row that this box leads.
    int caption; // text index of a check box's caption; -1 when a label carries the row's caption
    int hint;    // text index of the control's hint
};

namespace par_table {
using K = Par_Kind;
using G = Par_Group;
using B = Par_Box;

// The rows follow the file's order. Every Flag is edited by a Check box and has a caption, and
// every other row has -1. The four octets of each address are consecutive, which the checks need.
// The OPC UA and Ethernet gateway flags follow their octets, while the Wi-Fi gateway and DNS flags
// precede theirs.
inline constexpr Par_Element Elements[] = {
    {"Eth_Conn_Device_Name", K::Text, G::Eth_Conn, "", "E_EthConn_Device_Name", B::Edit, -1, 1153},
    {"Eth_Conn_DHCP_Cable", K::Flag, G::Eth_Conn, "0", "CB_EthConn_En_DHCP_Cable", B::Check, 1154, 1155},
    {"Eth_Conn_DHCP_WiFi", K::Flag, G::Eth_Conn, "0", "CB_EthConn_En_DHCP_WiFi", B::Check, 1156, 1157},
    {"Eth_Conn_Enable_DNS", K::Flag, G::Eth_Conn, "0", "CB_EthConn_Enable_DNS", B::Check, 1158, 1159},
    {"Eth_Conn_Primary_DNS1", K::Octet, G::Eth_Conn, "8", "E_EthConn_Pri_DNS_IP1", B::Octet, -1, 1161},
    {"Eth_Conn_Primary_DNS2", K::Octet, G::Eth_Conn, "8", "E_EthConn_Pri_DNS_IP2", B::Octet, -1, 1162},
    {"Eth_Conn_Primary_DNS3", K::Octet, G::Eth_Conn, "8", "E_EthConn_Pri_DNS_IP3", B::Octet, -1, 1163},
    {"Eth_Conn_Primary_DNS4", K::Octet, G::Eth_Conn, "8", "E_EthConn_Pri_DNS_IP4", B::Octet, -1, 1164},
    {"Eth_Conn_Secondary_DNS1", K::Octet, G::Eth_Conn, "8", "E_EthConn_Sec_DNS_IP1", B::Octet, -1, 1166},
    {"Eth_Conn_Secondary_DNS2", K::Octet, G::Eth_Conn, "8", "E_EthConn_Sec_DNS_IP2", B::Octet, -1, 1167},
    {"Eth_Conn_Secondary_DNS3", K::Octet, G::Eth_Conn, "8", "E_EthConn_Sec_DNS_IP3", B::Octet, -1, 1168},
    {"Eth_Conn_Secondary_DNS4", K::Octet, G::Eth_Conn, "8", "E_EthConn_Sec_DNS_IP4", B::Octet, -1, 1169},
    {"OPC_UA_Server_IP1", K::Octet, G::OPC_UA_Server, "192", "E_OPC_UA_Server_IP1", B::Octet, -1, 408},
    {"OPC_UA_Server_IP2", K::Octet, G::OPC_UA_Server, "168", "E_OPC_UA_Server_IP2", B::Octet, -1, 409},
    {"OPC_UA_Server_IP3", K::Octet, G::OPC_UA_Server, "0", "E_OPC_UA_Server_IP3", B::Octet, -1, 410},
    {"OPC_UA_Server_IP4", K::Octet, G::OPC_UA_Server, "10", "E_OPC_UA_Server_IP4", B::Octet, -1, 411},
    {"OPC_UA_Server_SM1", K::Octet, G::OPC_UA_Server, "255", "E_OPC_UA_Server_SM1", B::Octet, -1, 413},
    {"OPC_UA_Server_SM2", K::Octet, G::OPC_UA_Server, "255", "E_OPC_UA_Server_SM2", B::Octet, -1, 414},
    {"OPC_UA_Server_SM3", K::Octet, G::OPC_UA_Server, "255", "E_OPC_UA_Server_SM3", B::Octet, -1, 415},
    {"OPC_UA_Server_SM4", K::Octet, G::OPC_UA_Server, "0", "E_OPC_UA_Server_SM4", B::Octet, -1, 416},
    {"OPC_UA_Server_GAT1", K::Octet, G::OPC_UA_Server, "192", "E_OPC_UA_Server_GAT1", B::Octet, -1, 419},
    {"OPC_UA_Server_GAT2", K::Octet, G::OPC_UA_Server, "168", "E_OPC_UA_Server_GAT2", B::Octet, -1, 420},
    {"OPC_UA_Server_GAT3", K::Octet, G::OPC_UA_Server, "0", "E_OPC_UA_Server_GAT3", B::Octet, -1, 421},
    {"OPC_UA_Server_GAT4", K::Octet, G::OPC_UA_Server, "1", "E_OPC_UA_Server_GAT4", B::Octet, -1, 422},
    {"OPC_UA_Server_EN_GAT", K::Flag, G::OPC_UA_Server, "0", "CB_OPC_UA_Server_En_GAT", B::Check, 417, 418},
    {"OPC_UA_Server_Port", K::Number, G::OPC_UA_Server, "4840", "E_OPC_UA_Server_Port", B::Edit, -1, 1135},
    {"MQTT_Server_URL", K::Text, G::MQTT, "", "E_MQTT_Server", B::Edit, -1, 425},
    {"MQTT_Server_Port", K::Number, G::MQTT, "1883", "E_MQTT_Server_Port", B::Edit, -1, 427},
    {"MQTT_Client_ID", K::Text, G::MQTT, "", "E_MQTT_Client_ID", B::Edit, -1, 429},
    {"MQTT_Keep_Alive", K::Number, G::MQTT, "", "E_MQTT_Keep_Alive", B::Edit, -1, 431},
    {"MQTT_Clean_Session", K::Flag, G::MQTT, "0", "CB_MQTT_Clean_Session", B::Check, 432, 433},
    {"MQTT_WillFlag", K::Flag, G::MQTT, "0", "CB_MQTT_WillFlag", B::Check, 434, 435},
    {"MQTT_Will_Topic_Name", K::Text, G::MQTT, "", "E_MQTT_Will_TopicName", B::Edit, -1, 437},
    {"MQTT_Will_Message", K::Text, G::MQTT, "", "E_MQTT_Will_Message", B::Edit, -1, 439},
    {"MQTT_Will_Retained", K::Flag, G::MQTT, "0", "CB_MQTT_Will_Retained", B::Check, 440, 441},
    {"MQTT_Will_QoS", K::Item, G::MQTT, "0", "CB_MQTT_Will_QoS", B::Drop_Down, -1, 443},
    {"MQTT_PublishTopicConnection", K::Flag, G::MQTT, "0", "CB_MQTT_PublishTopicConnection", B::Check, 1143,
     1144},
    {"MQTT_Connection_Topic_Name", K::Text, G::MQTT, "", "E_MQTT_Connection_TopicName", B::Edit, -1, 1146},
    {"MQTT_Connection_Message", K::Text, G::MQTT, "", "E_MQTT_Connection_Message", B::Edit, -1, 1148},
    {"MQTT_Connection_Retained", K::Flag, G::MQTT, "0", "CB_MQTT_Connection_Retained", B::Check, 1149, 1150},
    {"MQTT_Username", K::Text, G::MQTT, "", "E_MQTT_Username", B::Edit, -1, 445},
    {"MQTT_Password", K::Text, G::MQTT, "", "E_MQTT_Password", B::Multi_Line, -1, 447},
    {"MQTT_ASync_Send_Time", K::Number, G::MQTT, "", "E_MQTT_ASync_Send_Time", B::Edit, -1, 449},
    {"Ethernet_IP1", K::Octet, G::Ethernet, "192", "E_Ethernet_IP1", B::Octet, -1, 452},
    {"Ethernet_IP2", K::Octet, G::Ethernet, "168", "E_Ethernet_IP2", B::Octet, -1, 453},
    {"Ethernet_IP3", K::Octet, G::Ethernet, "0", "E_Ethernet_IP3", B::Octet, -1, 454},
    {"Ethernet_IP4", K::Octet, G::Ethernet, "5", "E_Ethernet_IP4", B::Octet, -1, 455},
    {"Ethernet_SM1", K::Octet, G::Ethernet, "255", "E_Ethernet_SM1", B::Octet, -1, 457},
    {"Ethernet_SM2", K::Octet, G::Ethernet, "255", "E_Ethernet_SM2", B::Octet, -1, 458},
    {"Ethernet_SM3", K::Octet, G::Ethernet, "255", "E_Ethernet_SM3", B::Octet, -1, 459},
    {"Ethernet_SM4", K::Octet, G::Ethernet, "0", "E_Ethernet_SM4", B::Octet, -1, 460},
    {"Ethernet_GAT1", K::Octet, G::Ethernet, "192", "E_Ethernet_GAT1", B::Octet, -1, 463},
    {"Ethernet_GAT2", K::Octet, G::Ethernet, "168", "E_Ethernet_GAT2", B::Octet, -1, 464},
    {"Ethernet_GAT3", K::Octet, G::Ethernet, "0", "E_Ethernet_GAT3", B::Octet, -1, 465},
    {"Ethernet_GAT4", K::Octet, G::Ethernet, "1", "E_Ethernet_GAT4", B::Octet, -1, 466},
    {"Ethernet_EN_GAT", K::Flag, G::Ethernet, "0", "CB_Ethernet_En_GAT", B::Check, 461, 462},
    {"WiFi_Type", K::Item, G::WiFi, "0", "CB_WiFi_Type", B::Drop_Down, -1, 475},
    {"WiFi_IP_Auto", K::Flag, G::WiFi, "0", "CB_WiFi_IP_Auto", B::Check, 479, 480},
    {"WiFi_IP1", K::Octet, G::WiFi, "192", "E_WiFi_IP1", B::Octet, -1, 482},
    {"WiFi_IP2", K::Octet, G::WiFi, "168", "E_WiFi_IP2", B::Octet, -1, 483},
    {"WiFi_IP3", K::Octet, G::WiFi, "0", "E_WiFi_IP3", B::Octet, -1, 484},
    {"WiFi_IP4", K::Octet, G::WiFi, "11", "E_WiFi_IP4", B::Octet, -1, 485},
    {"WiFi_SM1", K::Octet, G::WiFi, "255", "E_WiFi_SM1", B::Octet, -1, 487},
    {"WiFi_SM2", K::Octet, G::WiFi, "255", "E_WiFi_SM2", B::Octet, -1, 488},
    {"WiFi_SM3", K::Octet, G::WiFi, "255", "E_WiFi_SM3", B::Octet, -1, 489},
    {"WiFi_SM4", K::Octet, G::WiFi, "0", "E_WiFi_SM4", B::Octet, -1, 490},
    {"WiFi_EN_Gateway", K::Flag, G::WiFi, "0", "CB_WiFi_En_Gat", B::Check, 491, 492},
    {"WiFi_GAT1", K::Octet, G::WiFi, "192", "E_WiFi_GAT1", B::Octet, -1, 493},
    {"WiFi_GAT2", K::Octet, G::WiFi, "168", "E_WiFi_GAT2", B::Octet, -1, 494},
    {"WiFi_GAT3", K::Octet, G::WiFi, "0", "E_WiFi_GAT3", B::Octet, -1, 495},
    {"WiFi_GAT4", K::Octet, G::WiFi, "1", "E_WiFi_GAT4", B::Octet, -1, 496},
    {"WiFi_EN_DNS", K::Flag, G::WiFi, "0", "CB_WiFi_En_DNS", B::Check, 497, 498},
    {"WiFi_DNS1", K::Octet, G::WiFi, "8", "E_WiFi_DNS1", B::Octet, -1, 499},
    {"WiFi_DNS2", K::Octet, G::WiFi, "8", "E_WiFi_DNS2", B::Octet, -1, 500},
    {"WiFi_DNS3", K::Octet, G::WiFi, "8", "E_WiFi_DNS3", B::Octet, -1, 501},
    {"WiFi_DNS4", K::Octet, G::WiFi, "8", "E_WiFi_DNS4", B::Octet, -1, 502},
    {"WiFi_Port", K::Number, G::WiFi, "502", "E_WiFi_Port", B::Edit, -1, 504},
    {"WiFi_EN_WPS", K::Flag, G::WiFi, "0", "CB_WiFi_En_WPS", B::Check, 505, 506},
    {"WiFi_SSID", K::Text, G::WiFi, "", "E_WiFi_SSID", B::Edit, -1, 508},
    {"WiFi_PWD", K::Text, G::WiFi, "", "E_WiFi_Password", B::Edit, -1, 510},
    {"WiFi_Secure_Type", K::Item, G::WiFi, "0", "CB_WiFi_Secure_Type", B::Drop_Down, -1, 512},
    {"WiFi_EN_DHCP", K::Flag, G::WiFi, "0", "CB_WiFi_En_DHCP", B::Check, 517, 518},
    {"WiFi_DHCP_First_IP1", K::Octet, G::WiFi, "192", "E_WiFi_DHCP_First_IP1", B::Octet, -1, 520},
    {"WiFi_DHCP_First_IP2", K::Octet, G::WiFi, "168", "E_WiFi_DHCP_First_IP2", B::Octet, -1, 521},
    {"WiFi_DHCP_First_IP3", K::Octet, G::WiFi, "0", "E_WiFi_DHCP_First_IP3", B::Octet, -1, 522},
    {"WiFi_DHCP_First_IP4", K::Octet, G::WiFi, "200", "E_WiFi_DHCP_First_IP4", B::Octet, -1, 523},
    {"WiFi_DHCP_SM1", K::Octet, G::WiFi, "255", "E_WiFi_DHCP_SM1", B::Octet, -1, 525},
    {"WiFi_DHCP_SM2", K::Octet, G::WiFi, "255", "E_WiFi_DHCP_SM2", B::Octet, -1, 526},
    {"WiFi_DHCP_SM3", K::Octet, G::WiFi, "255", "E_WiFi_DHCP_SM3", B::Octet, -1, 527},
    {"WiFi_DHCP_SM4", K::Octet, G::WiFi, "0", "E_WiFi_DHCP_SM4", B::Octet, -1, 528},
    {"WiFi_Lease_Time", K::Number, G::WiFi, "86400", "E_WiFi_Lease_Time", B::Edit, -1, 530},
    {"WiFi_Name", K::Text, G::WiFi, "", "E_WiFi_Name", B::Edit, -1, 532},
    {"WiFi_Max_Client", K::Item, G::WiFi, "0", "CB_WiFi_Max_Client", B::Drop_Down, -1, 534},
    {"WiFi_Channel", K::Item, G::WiFi, "1", "CB_WiFi_Channel", B::Drop_Down, -1, 536},
    {"TLS_Enable", K::Flag, G::TLS, "0", "CB_TLS_Enable", B::Check, 550, 551},
    {"TLS_En_Server_Auth", K::Flag, G::TLS, "0", "CB_TLS_En_Server_Auth", B::Check, 552, 553},
    {"TLS_Server_Auth_Certificate", K::Block, G::TLS, "", "E_TLS_Server_Cert", B::Multi_Line, -1, 555},
    {"TLS_En_Client_Auth", K::Flag, G::TLS, "0", "CB_TLS_En_Client_Auth", B::Check, 556, 557},
    {"TLS_Client_Auth_Certificate", K::Block, G::TLS, "", "E_TLS_Client_Cert", B::Multi_Line, -1, 559},
    {"TLS_Client_Auth_Key", K::Block, G::TLS, "", "E_TLS_Client_Cert_Key", B::Multi_Line, -1, 561},
    {"TLS_Client_Auth_Key_Password", K::Text, G::TLS, "", "E_TLS_Client_Cert_Key_Pass", B::Edit, -1, 563},
    {"NTP_Server_URL", K::Text, G::NTP, "", "E_NTP_Server_URL", B::Edit, -1, 566},
    {"NTP_Poll_Time", K::Number, G::NTP, "", "E_NTP_Poll_Time", B::Edit, -1, 568},
};
} // namespace par_table

// A reference to the array, so std::size yields its length at compile time.
inline constexpr auto& Par_Elements = par_table::Elements;
inline constexpr int Par_Count = static_cast<int>(std::size(Par_Elements));
// Adding or removing a row stops the build here until the count is updated.
static_assert(Par_Count == 103);

// Position of an element in the table; a name that is not there stops the build.
consteval int Par(std::string_view name) {
    // A linear search that runs during constant evaluation only, so it has no cost at run time.
    for (int i = 0; i < Par_Count; ++i)
        if (std::string_view(Par_Elements[i].name) == name) return i;
    // A throw cannot occur in constant evaluation, so a misspelt name such as Par("WiFi_Typ") is a
    // compile error rather than a run-time exception.
    throw "unknown ParGen.xml element";
}

// Position of an element at run time, or -1.
int Find_Par(std::string_view name);

// The window's state: one text per element, in table order. Flags hold "1" or "0"; items hold the
// position of the selected entry as decimal text.
using Par_Values = std::array<std::string, Par_Count>;

// Each element's window_default: for example WiFi_Port gets "502" and MQTT_Keep_Alive gets "".
Par_Values Par_Defaults();

// Only exactly "1" is on: "01", "true" or "" read as off. The element must lie in 0..Par_Count-1,
// as every Par result does.
inline bool Par_Flag(const Par_Values& values, int element) {
    return values[static_cast<std::size_t>(element)] == "1";
}
// Returns a reference into values, valid while that array lives and that text is not reassigned.
inline const std::string& Par_Text(const Par_Values& values, int element) {
    return values[static_cast<std::size_t>(element)];
}
// For example, "2" gives 2, while "" and "x" give -1.
int Par_Item(const Par_Values& values, int element); // -1 when not an integer

} // namespace cfr
