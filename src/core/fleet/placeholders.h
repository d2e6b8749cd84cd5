#pragma once
// Placeholders {{Name}} in the texts of a configuration's XML files: in element text, attribute
// values and CDATA sections (what the readers see as values), never in tags, comments or
// processing instructions. A name holds letters, digits, "_" and "-".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr std::size_t Placeholder_Name_Max = 64;

// Where a value stands, which says how it is escaped.
enum class Xml_Value_Context { Text, Attribute, CData };

bool Is_Placeholder_Name(std::string_view name);

// The names of the placeholders in a file's values, each once, in order of first appearance.
std::vector<std::string> Placeholders_In(std::string_view xml);

// The value of a placeholder, or nothing when it has none (the placeholder then stays).
using Placeholder_Values = std::function<std::optional<std::string_view>(std::string_view name)>;

// The file with every placeholder that has a value replaced by that value, escaped for where it
// stands: in element text & < >, in attribute values also quotes, tabs and line breaks (as
// character references, so that they survive the reader); in CDATA the end marker is split.
// Everything else keeps its bytes.
std::string Substitute_Placeholders(std::string_view xml, const Placeholder_Values& values);

// A placeholder found in a file: a fleet finds them once and fills them for every device, so that
// each device's copy costs little more than copying the file.
struct Placeholder_Spot {
    std::size_t at = 0;     // where "{{" starts
    std::size_t length = 0; // up to and with "}}"
    std::string name;
    Xml_Value_Context context = Xml_Value_Context::Text;
};

// Every placeholder of the file's values, in order.
std::vector<Placeholder_Spot> Find_Placeholder_Spots(std::string_view xml);
// What Substitute_Placeholders makes of `xml`, given the spots found in that same text.
std::string Fill_Placeholder_Spots(std::string_view xml, const std::vector<Placeholder_Spot>& spots,
                                   const Placeholder_Values& values);

} // namespace cfr
