/*
 * Validates the parameter values against a fixed, ordered list of steps, each a condition on other
 * fields plus the numeric fields it then range-checks. Check_Par_Values walks the list and stops
 * at the first refusal, giving its message and element; Controllo_Dati keeps only the message, and
 * Check_Par_Element runs the same list for a single element. Par_Failure_Focus then maps the
 * failed element to a reachable control of a Par_Layout, falling back to the options that govern
 * it. The step list is built once, on first use, from element positions resolved at compile time.
 */
#include "core/params/par_gen_check.h"

#include "core/app/text_util.h"

#include <vector>

namespace cfr {
namespace {

// One range on a field's integer value, both bounds inclusive, with the text index reported when
// the value falls outside it.
struct Field_Check {
    int element;
    int minimum;
    int maximum;
    int message;
    bool port = false; // 10000 is taken by the device itself
};

// One step: a condition on the other fields and the fields it checks, top to bottom.
struct Check_Step {
    bool (*applies)(const Par_Values&);
    std::vector<Field_Check> fields;
};

constexpr int Access_Point = 0;
constexpr int Client_Mode = 1;
constexpr int WiFi_Direct = 2;

// Four octets of one address with four consecutive messages.
std::vector<Field_Check> Octets(int first_element, int first_message) {
    std::vector<Field_Check> fields;
    // For example, Octets(Par("Ethernet_IP1"), 1048) checks Ethernet_IP1 to IP4 in 0..255 with
    // messages 1048 to 1051; it relies on the four octets being neighbours in the table.
    for (int k = 0; k < 4; ++k) fields.push_back({first_element + k, 0, 255, first_message + k});
    return fields;
}

std::vector<Field_Check> Join(std::vector<Field_Check> a, const std::vector<Field_Check>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool Always(const Par_Values&) {
    return true;
}

bool WiFi_Address_Checked(const Par_Values& v) {
    const int type = Par_Item(v, Par("WiFi_Type"));
    // Client mode with an automatic address skips the Wi-Fi address checks; so does any other
    // WiFi_Type, including -1 for text that is not an integer.
    return type == Access_Point || type == WiFi_Direct ||
           (type == Client_Mode && !Par_Flag(v, Par("WiFi_IP_Auto")));
}

const std::vector<Check_Step>& Check_Steps() {
    // Order decides which failure is reported: the first failing field of the first applying step
    // wins, so moving a step changes the message the user sees.
    static const std::vector<Check_Step> steps = {
        {[](const Par_Values& v) { return Par_Flag(v, Par("Eth_Conn_Enable_DNS")); },
         Join(Octets(Par("Eth_Conn_Primary_DNS1"), 1170), Octets(Par("Eth_Conn_Secondary_DNS1"), 1174))},
        {Always, Join(Octets(Par("OPC_UA_Server_IP1"), 922), Octets(Par("OPC_UA_Server_SM1"), 926))},
        {[](const Par_Values& v) { return Par_Flag(v, Par("OPC_UA_Server_EN_GAT")); },
         Octets(Par("OPC_UA_Server_GAT1"), 930)},
        {Always, {{Par("OPC_UA_Server_Port"), 0, 65535, 1136, true}}},
        {Always, Join(Octets(Par("Ethernet_IP1"), 1048), Octets(Par("Ethernet_SM1"), 1052))},
        {[](const Par_Values& v) { return Par_Flag(v, Par("Ethernet_EN_GAT")); },
         Octets(Par("Ethernet_GAT1"), 1056)},
        {WiFi_Address_Checked, Join(Octets(Par("WiFi_IP1"), 1066), Octets(Par("WiFi_SM1"), 1070))},
        {[](const Par_Values& v) { return WiFi_Address_Checked(v) && Par_Flag(v, Par("WiFi_EN_Gateway")); },
         Octets(Par("WiFi_GAT1"), 1074)},
        {[](const Par_Values& v) { return WiFi_Address_Checked(v) && Par_Flag(v, Par("WiFi_EN_DNS")); },
         Octets(Par("WiFi_DNS1"), 1078)},
        {Always, {{Par("WiFi_Port"), 0, 65535, 1082, true}}},
        {[](const Par_Values& v) {
             // In access-point mode the DHCP range and lease time are checked even when
             // WiFi_EN_DHCP is off.
             return Par_Item(v, Par("WiFi_Type")) == Access_Point || Par_Flag(v, Par("WiFi_EN_DHCP"));
         },
         Join(Join(Octets(Par("WiFi_DHCP_First_IP1"), 1083), Octets(Par("WiFi_DHCP_SM1"), 1087)),
              {{Par("WiFi_Lease_Time"), 1, 99999999, 1091}})},
        {Always, {{Par("NTP_Poll_Time"), 0, 10000000, 1092}}},
    };
    return steps;
}

bool Passes(const Par_Values& values, const Field_Check& check) {
    // Empty text, letters or a number beyond 32 bits count as -1, outside every range.
    const int value = To_Int(Par_Text(values, check.element), -1);
    // Bounds are inclusive: a lease time of 0 fails, and 1 or 99999999 passes.
    if (value < check.minimum || value > check.maximum) return false;
    // A port may take any value in 0..65535 except 10000.
    return !(check.port && value == 10000);
}

} // namespace

Par_Check_Failure Check_Par_Values(const Par_Values& values) {
    for (const Check_Step& step : Check_Steps()) {
        if (!step.applies(values)) continue;
        for (const Field_Check& check : step.fields)
            if (!Passes(values, check)) return {check.message, check.element};
    }
    return {};
}

int Controllo_Dati(const Par_Values& values) {
    return Check_Par_Values(values).message;
}

namespace {

bool In(int element, std::string_view first, std::string_view last) {
    // Inclusive range of table positions, so it covers every element that lies between first and
    // last in the table.
    return element >= Find_Par(first) && element <= Find_Par(last);
}

// The options that hide or grey out a checked field, nearest first.
std::vector<int> Governing_Options(int element) {
    // The IP, mask and gateway octets of the OPC UA and Ethernet panels; the enable flags that
    // follow GAT4 lie outside these ranges.
    if (In(element, "OPC_UA_Server_IP1", "OPC_UA_Server_GAT4") ||
        In(element, "Ethernet_IP1", "Ethernet_GAT4"))
        return {Par("Eth_Conn_DHCP_Cable")};
    if (In(element, "WiFi_IP1", "WiFi_DNS4")) return {Par("WiFi_IP_Auto"), Par("WiFi_Type")};
    if (In(element, "WiFi_DHCP_First_IP1", "WiFi_Lease_Time")) return {Par("WiFi_EN_DHCP"), Par("WiFi_Type")};
    // Any other Wi-Fi field, such as WiFi_Port, falls back to the Wi-Fi type alone; fields of
    // other panels get no fallback and yield -1 when their own box is not reachable.
    if (Par_Elements[element].group == Par_Group::WiFi) return {Par("WiFi_Type")};
    return {};
}

} // namespace

int Par_Failure_Focus(const Par_Layout& layout, int element) {
    // Guards the Par_Elements lookup in Governing_Options against positions outside the table.
    if (element < 0 || element >= Par_Count) return -1;
    const auto reachable = [&layout](int control) {
        const auto c = static_cast<std::size_t>(control);
        // A control must exist in the layout, be visible and be enabled; -1 converts to a huge
        // size_t and so fails the size test.
        return c < layout.controls.size() && layout.controls[c].visible && layout.controls[c].enabled;
    };
    // Example: WiFi_IP1 hidden by the automatic address leads first to its own box, then to
    // WiFi_IP_Auto's control, then to WiFi_Type's.
    if (const int own = Par_Control_Of_Element(element); reachable(own)) return own;
    for (const int option : Governing_Options(element))
        if (const int control = Par_Control_Of_Element(option); reachable(control)) return control;
    return -1;
}

int Check_Par_Element(const Par_Values& values, int element) {
    for (const Check_Step& step : Check_Steps()) {
        if (!step.applies(values)) continue;
        // Only steps whose condition holds are searched, so an element named in no step, or only
        // in steps that do not apply, gives 0.
        for (const Field_Check& check : step.fields)
            if (check.element == element && !Passes(values, check)) return check.message;
    }
    return 0;
}

} // namespace cfr
