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

} // namespace cfr
