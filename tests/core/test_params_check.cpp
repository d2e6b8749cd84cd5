/*
 * Tests the general-parameter validation through three tables. In the first, each case starts from
 * Par_Defaults with the NTP poll time set to "0" and applies changes by element name. It then
 * compares the text index that Controllo_Dati returns, where 0 means accepted. The second sets one
 * element at a time to "x" with every optional check switched on, and expects Check_Par_Values to
 * report both the message and the element it refused. The third builds a layout with Par_Relayout
 * and checks where Par_Failure_Focus sends the focus for a refused element.
 */
#include "core/params/par_gen_check.h"
#include "core/params/par_gen_panels.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace cfr {
namespace {

// One validation scenario. Changes are applied in order over the defaults, looked up by name with
// Find_Par, so a later change to the same element wins. `what` is printed only when the
// expectation fails.
struct Check_Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> changes; // over the defaults with poll time 0
    int expected;                                             // text index, 0 when accepted
};

// Within one case the checks run in a fixed order, and the first failure is the result. For
// example, Ethernet_IP2 at 256 together with an empty poll time expects 1049, not the poll time's
// 1092, so the Ethernet bytes are checked before the poll time.
TEST(Params_Check, Checks_Run_In_Order_And_Stop_At_The_First_Failure) {
    // Boundaries the cases trace: ports 0 and 65535 pass, while 65536, -1, empty and a value past
    // 32 bits fail. Leases 1 and 99999999 pass, while 0 and 100000000 fail. The poll time passes
    // at 10000000 and fails at 10000001. Gateways and DNS bytes are checked only while their
    // enabling flag is "1". The OPC UA address is checked even when DHCP for the cable greys it
    // out. A Wi-Fi type outside the list skips the Wi-Fi address check.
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
        // Each case gets a fresh copy, so changes from one case never reach the next.
        Par_Values values = Par_Defaults();
        // The defaults leave the poll time empty, which the second case shows is refused with
        // 1092. Setting it to "0" first makes the untouched defaults pass with 0.
        values[Par("NTP_Poll_Time")] = "0";
        for (const auto& [element, text] : c.changes)
            values[static_cast<std::size_t>(Find_Par(element))] = text;
        // Controllo_Dati yields only the text index; the next test uses Check_Par_Values to see
        // the refused element as well.
        EXPECT_EQ(Controllo_Dati(values), c.expected) << c.what;
    }
}

// Every refusal names the field it refused, so that the window can take the user there.
TEST(Params_Check, Each_Refusal_Names_Its_Field) {
    // A run of consecutive elements checked one after another. `first` is the first element's
    // name, `count` is how many follow it (4 for the bytes of an address, 1 for a single number),
    // and `message` is the text index of the first. Element first + k is expected to give message
    // + k.
    struct Address {
        const char* first;
        int message;
        int count;
    };
    // The counts add up to 60: fourteen four-byte addresses and four single fields. The order
    // follows the check order of the first test.
    const Address fields[] = {
        {"Eth_Conn_Primary_DNS1", 1170, 4},
        {"Eth_Conn_Secondary_DNS1", 1174, 4},
        {"OPC_UA_Server_IP1", 922, 4},
        {"OPC_UA_Server_SM1", 926, 4},
        {"OPC_UA_Server_GAT1", 930, 4},
        {"OPC_UA_Server_Port", 1136, 1},
        {"Ethernet_IP1", 1048, 4},
        {"Ethernet_SM1", 1052, 4},
        {"Ethernet_GAT1", 1056, 4},
        {"WiFi_IP1", 1066, 4},
        {"WiFi_SM1", 1070, 4},
        {"WiFi_GAT1", 1074, 4},
        {"WiFi_DNS1", 1078, 4},
        {"WiFi_Port", 1082, 1},
        {"WiFi_DHCP_First_IP1", 1083, 4},
        {"WiFi_DHCP_SM1", 1087, 4},
        {"WiFi_Lease_Time", 1091, 1},
        {"NTP_Poll_Time", 1092, 1},
    };
    // Counts the refusals actually tried, so that a shortened table or a wrong count is caught by
    // the total below.
    int named = 0;
    for (const Address& field : fields)
        for (int k = 0; k < field.count; ++k) {
            Par_Values values = Par_Defaults();
            values[Par("NTP_Poll_Time")] = "0";
            // Switches on every optional check, so that the gateway and DNS bytes are validated.
            // The Wi-Fi DHCP rows need no switch, because the first test shows the defaults'
            // Access Point mode still checks the DHCP address, mask and lease.
            for (const char* option : {"Eth_Conn_Enable_DNS", "OPC_UA_Server_EN_GAT", "Ethernet_EN_GAT",
                                       "WiFi_EN_Gateway", "WiFi_EN_DNS"})
                values[static_cast<std::size_t>(Find_Par(option))] = "1";
            // Relies on each run's elements being consecutive in the element table; for example,
            // Find_Par("WiFi_IP1") + 2 is WiFi_IP3.
            const int element = Find_Par(field.first) + k;
            // "x" is refused by every field in the table, whether an address byte, a port, the
            // lease or the poll time, so one value serves all 60 runs.
            values[static_cast<std::size_t>(element)] = "x";
            const Par_Check_Failure failure = Check_Par_Values(values);
            // The message and the element are compared separately, so a refusal that names the
            // right text but the wrong box still fails.
            EXPECT_EQ(failure.message, field.message + k) << field.first << " + " << k;
            EXPECT_EQ(failure.element, element) << field.first << " + " << k;
            ++named;
        }
    EXPECT_EQ(named, 60);
    Par_Values accepted = Par_Defaults();
    accepted[Par("NTP_Poll_Time")] = "0";
    // With nothing refused, the element is -1, meaning there is no field to take the user to.
    EXPECT_EQ(Check_Par_Values(accepted).element, -1);
}

// Where the focus goes after a refusal: the refused box when it is shown and enabled, else the
// option that hides or greys it out, so the user is never left at a box that cannot be reached.
TEST(Params_Check, The_Focus_Goes_To_The_Refused_Box_Or_The_Option_Hiding_It) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> changes;
        const char* element;
        const char* focus; // control name, nullptr for none
    } cases[] = {
        {"poll time of a new configuration", {}, "NTP_Poll_Time", "E_NTP_Poll_Time"},
        {"OPC UA port", {}, "OPC_UA_Server_Port", "E_OPC_UA_Server_Port"},
        {"Wi-Fi lease shown with DHCP on", {{"WiFi_EN_DHCP", "1"}}, "WiFi_Lease_Time", "E_WiFi_Lease_Time"},
        {"OPC UA address greyed out by DHCP for the cable",
         {{"Eth_Conn_DHCP_Cable", "1"}},
         "OPC_UA_Server_IP1",
         "CB_EthConn_En_DHCP_Cable"},
        {"Ethernet gateway greyed out by DHCP for the cable",
         {{"Eth_Conn_DHCP_Cable", "1"}},
         "Ethernet_GAT4",
         "CB_EthConn_En_DHCP_Cable"},
        {"lease hidden in an Access Point without DHCP", {}, "WiFi_Lease_Time", "CB_WiFi_En_DHCP"},
        {"DHCP address hidden in Client Mode", {{"WiFi_Type", "1"}}, "WiFi_DHCP_First_IP1", "CB_WiFi_Type"},
        {"Wi-Fi address hidden by the automatic address",
         {{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}},
         "WiFi_SM2",
         "CB_WiFi_IP_Auto"},
    };
    for (const auto& c : cases) {
        // No check runs here. The values only shape the layout, and the refused element is passed
        // straight to Par_Failure_Focus, so the empty default poll time can stay as it is.
        Par_Values values = Par_Defaults();
        for (const auto& [element, text] : c.changes)
            values[static_cast<std::size_t>(Find_Par(element))] = text;
        // The layout comes from an empty previous layout with a header of 24. Its visibility and
        // enabled state per control decide between the refused box and the option that hides or
        // greys it.
        const Par_Layout layout = Par_Relayout(values, 24, {});
        // For example, the OPC UA address greyed out by DHCP for the cable expects
        // CB_EthConn_En_DHCP_Cable. The DHCP address hidden in Client Mode expects CB_WiFi_Type.
        EXPECT_EQ(Par_Failure_Focus(layout, Find_Par(c.element)), Find_Par_Control(c.focus)) << c.what;
    }
    // Nothing shown that could take the user there.
    Par_Layout hidden = Par_Relayout(Par_Defaults(), 24, {});
    // Hiding every control removes both the box and the option, so -1 is expected.
    for (Par_Place& place : hidden.controls) place.visible = false;
    EXPECT_EQ(Par_Failure_Focus(hidden, Par("WiFi_Lease_Time")), -1);
}

} // namespace
} // namespace cfr
