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
// stands, so that the reader gets the value exactly: in element text & < > and carriage returns
// (as &#13;, which the reader keeps where it would turn a raw one into a line feed), in attribute
// values also quotes, tabs and line feeds. A CDATA section takes a value as it is, unless the
// value holds "]]>" or a carriage return, which no CDATA section can hold: the whole section is
// then written as escaped element text. Everything else keeps its bytes.
std::string Substitute_Placeholders(std::string_view xml, const Placeholder_Values& values);

// A placeholder found in a file: a fleet finds them once and fills them for every device, so that
// each device's copy costs little more than copying the file.
struct Placeholder_Spot {
    std::size_t at = 0;     // where "{{" starts
    std::size_t length = 0; // up to and with "}}"
    std::string name;
    Xml_Value_Context context = Xml_Value_Context::Text;
    // CData: where its section starts ("<![CDATA[") and ends (after "]]>"); section_end is 0 for a
    // section that is not closed.
    std::size_t section_at = 0;
    std::size_t section_end = 0;
};

// Every placeholder of the file's values, in order.
std::vector<Placeholder_Spot> Find_Placeholder_Spots(std::string_view xml);
// What Substitute_Placeholders makes of `xml`, given the spots found in that same text.
std::string Fill_Placeholder_Spots(std::string_view xml, const std::vector<Placeholder_Spot>& spots,
                                   const Placeholder_Values& values);

// A "{{" in a file's values that starts no placeholder ("{{ Line }}", "{{}}", a name too long):
// it would reach the gateway as it stands. `at` is its offset, `text` what stands there.
struct Stray_Braces {
    std::size_t at = 0;
    std::string text;
};
std::vector<Stray_Braces> Find_Stray_Braces(std::string_view xml);

// The same in a text of its own (a cell); `known` says which names are placeholders there.
std::vector<Stray_Braces> Find_Stray_Braces_In_Text(std::string_view text,
                                                    const std::function<bool(std::string_view)>& known);

// The line (from 1) of an offset in a text.
int Line_At(std::string_view text, std::size_t at);

// The file with the text of the root's first child element `name` set to `value` (escaped as
// element text, carriage returns as &#13;), every other byte kept; the element is added at the
// end of the root when missing. Nothing when the file's first node is no element or the root
// cannot be found whole.
std::optional<std::string> Set_Root_Child_Text(std::string_view xml, std::string_view name,
                                               std::string_view value);

} // namespace cfr
