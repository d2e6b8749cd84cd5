#pragma once
// How the compiler reads the values of a table row that place it in the gateway's internal data
// array: which OPC UA rows are enabled, and the number conversions with their defaults. The data
// map reads rows through the same functions, so that it shows the positions the device gets.

#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string_view>

namespace cfr {

// An attribute's text; empty optional when the row has no such attribute.
using Attribute_Text = std::optional<std::string_view>;
Attribute_Text Attribute_Of(pugi::xml_attribute attribute);

// An integer attribute: `missing` when absent, `fallback` when its text is not an integer.
struct Integer_Rule {
    std::int32_t missing;
    std::int32_t fallback;
};
std::int32_t Row_Integer(Attribute_Text text, Integer_Rule rule);

inline constexpr Integer_Rule OPC_UA_Position_Rule{0, 0};
inline constexpr Integer_Rule OPC_UA_Length_Rule{0, 1};
inline constexpr Integer_Rule MQTT_Position_Rule{0, 0};
inline constexpr Integer_Rule MQTT_Dimension_Rule{4, 4};

// An OPC UA row is in the device image when its Enable is exactly "Y" (missing: not).
bool OPC_UA_Enabled(std::string_view enable);
// Writable by OPC UA clients when ReadWrite is exactly "Read/Write".
bool OPC_UA_Writable(std::string_view read_write);

// The list of rows of OPC_UA_Server.xml: among the top-level nodes the element OPC_UA_Server, in
// it OPC_UA_Server_Variables; empty when either is missing (a list without variables).
pugi::xml_node OPC_UA_Variables_Node(const pugi::xml_document& document);

} // namespace cfr
