/*
 * Implements the row readers declared in row_values.h: an attribute becomes an optional text, the
 * text becomes an integer by an Integer_Rule, and the OPC UA Enable and ReadWrite texts become yes
 * or no.
 */
#include "core/image/row_values.h"

#include "core/app/text_util.h"

namespace cfr {

// A present attribute with an empty value still yields a text, so Row_Integer can tell "absent"
// (rule.missing) from "present but not a number" (rule.fallback).
Attribute_Text Attribute_Of(pugi::xml_attribute attribute) {
    if (!attribute) return std::nullopt;
    return std::string_view(attribute.value());
}

// With MQTT_Dimension_Rule a missing Dimension gives 4, and the text is handed to To_Int with 4 as
// its fallback.
std::int32_t Row_Integer(Attribute_Text text, Integer_Rule rule) {
    return text ? To_Int(*text, rule.fallback) : rule.missing;
}

// Case matters here, so "y" leaves a row out, unlike the MQTT tables, where Row_Reader::Is_Yes
// also takes "y".
bool OPC_UA_Enabled(std::string_view enable) {
    return enable == "Y";
}

bool OPC_UA_Writable(std::string_view read_write) {
    return read_write == "Read/Write";
}

// In pugixml, child() of a missing or empty node returns an empty node, so both missing elements
// end in the same empty list, whose first_child() is empty too.
pugi::xml_node OPC_UA_Variables_Node(const pugi::xml_document& document) {
    return document.child("OPC_UA_Server").child("OPC_UA_Server_Variables");
}

} // namespace cfr
