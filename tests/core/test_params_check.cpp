#include "params/par_gen_check.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace cfr {
namespace {

struct Check_Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> changes; // over the defaults with poll time 0
    int expected;                                             // text index, 0 when accepted
};

TEST(Params_Check, Checks_Run_In_Order_And_Stop_At_The_First_Failure) {
    const std::vector<Check_Case> cases = {
        {"defaults with a poll time", {}, 0},
        {"fresh configuration: empty poll time", {{"NTP_Poll_Time", ""}}, 1092},
        {"primary DNS unchecked while DNS is off", {{"Eth_Conn_Primary_DNS1", "300"}}, 0},
        {"primary DNS checked while DNS is on",
         {{"Eth_Conn_Enable_DNS", "1"}, {"Eth_Conn_Primary_DNS1", "300"}},
         1170},
        {"secondary DNS byte 4 letters",
         {{"Eth_Conn_Enable_DNS", "1"}, {"Eth_Conn_Secondary_DNS4", "x"}},
         1177},
        {"OPC UA address greyed out by DHCP still checked",
         {{"Eth_Conn_DHCP_Cable", "1"}, {"OPC_UA_Server_IP1", "999"}},
         922},
        {"OPC UA mask byte 4 negative", {{"OPC_UA_Server_SM4", "-1"}}, 929},
        {"OPC UA gateway unchecked while off", {{"OPC_UA_Server_GAT1", "300"}}, 0},
        {"OPC UA gateway checked while on",
         {{"OPC_UA_Server_EN_GAT", "1"}, {"OPC_UA_Server_GAT1", "300"}},
         930},
        {"OPC UA port 10000", {{"OPC_UA_Server_Port", "10000"}}, 1136},
        {"OPC UA port 65535", {{"OPC_UA_Server_Port", "65535"}}, 0},
        {"OPC UA port 0", {{"OPC_UA_Server_Port", "0"}}, 0},
        {"OPC UA port 65536", {{"OPC_UA_Server_Port", "65536"}}, 1136},
        {"OPC UA port -1", {{"OPC_UA_Server_Port", "-1"}}, 1136},
        {"OPC UA port empty", {{"OPC_UA_Server_Port", ""}}, 1136},
        {"OPC UA port beyond 32 bits", {{"OPC_UA_Server_Port", "4294967296"}}, 1136},
        {"Ethernet byte 2 comes before the poll time",
         {{"Ethernet_IP2", "256"}, {"NTP_Poll_Time", ""}},
         1049},
        {"Ethernet gateway unchecked while off", {{"Ethernet_GAT1", "300"}}, 0},
        {"Ethernet gateway checked while on", {{"Ethernet_EN_GAT", "1"}, {"Ethernet_GAT1", "300"}}, 1056},
        {"Wi-Fi address in Access Point", {{"WiFi_IP1", "300"}}, 1066},
        {"Wi-Fi address in Client Mode", {{"WiFi_Type", "1"}, {"WiFi_IP1", "300"}}, 1066},
        {"Wi-Fi address in Client Mode with automatic address",
         {{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}, {"WiFi_IP1", "300"}},
         0},
        {"Wi-Fi address in Wi-Fi Direct",
         {{"WiFi_Type", "2"}, {"WiFi_IP_Auto", "1"}, {"WiFi_IP1", "300"}},
         1066},
        {"Wi-Fi address with a type outside the list", {{"WiFi_Type", "7"}, {"WiFi_IP1", "300"}}, 0},
        {"Wi-Fi mask byte 3", {{"WiFi_SM3", ""}}, 1072},
        {"Wi-Fi gateway unchecked while off", {{"WiFi_GAT3", "256"}}, 0},
        {"Wi-Fi gateway checked while on", {{"WiFi_EN_Gateway", "1"}, {"WiFi_GAT3", "256"}}, 1076},
        {"Wi-Fi DNS checked while on", {{"WiFi_EN_DNS", "1"}, {"WiFi_DNS1", "x"}}, 1078},
        {"Wi-Fi DNS not checked with automatic address",
         {{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}, {"WiFi_EN_DNS", "1"}, {"WiFi_DNS1", "x"}},
         0},
        {"Wi-Fi port 10000", {{"WiFi_Port", "10000"}}, 1082},
        {"Wi-Fi port checked in every mode", {{"WiFi_Type", "1"}, {"WiFi_Port", "70000"}}, 1082},
        {"Access Point without DHCP still checks the lease", {{"WiFi_Lease_Time", ""}}, 1091},
        {"Client Mode with DHCP on checks the DHCP address",
         {{"WiFi_Type", "1"}, {"WiFi_EN_DHCP", "1"}, {"WiFi_DHCP_First_IP1", "256"}},
         1083},
        {"Client Mode with DHCP off skips the DHCP rows",
         {{"WiFi_Type", "1"}, {"WiFi_DHCP_First_IP1", "256"}, {"WiFi_Lease_Time", "0"}},
         0},
        {"DHCP mask byte 4", {{"WiFi_DHCP_SM4", "256"}}, 1090},
        {"lease 0", {{"WiFi_Lease_Time", "0"}}, 1091},
        {"lease 1", {{"WiFi_Lease_Time", "1"}}, 0},
        {"lease 99999999", {{"WiFi_Lease_Time", "99999999"}}, 0},
        {"lease 100000000", {{"WiFi_Lease_Time", "100000000"}}, 1091},
        {"poll time 10000000", {{"NTP_Poll_Time", "10000000"}}, 0},
        {"poll time 10000001", {{"NTP_Poll_Time", "10000001"}}, 1092},
        {"fields without checks", {{"MQTT_Server_Port", "letters"}, {"MQTT_Keep_Alive", "-5"}}, 0},
    };
    for (const Check_Case& c : cases) {
        Par_Values values = Par_Defaults();
        values[Par("NTP_Poll_Time")] = "0";
        for (const auto& [element, text] : c.changes)
            values[static_cast<std::size_t>(Find_Par(element))] = text;
        EXPECT_EQ(Controllo_Dati(values), c.expected) << c.what;
    }
}

} // namespace
} // namespace cfr
