/*
 * Turns a data map into the command line's three reports. The text and JSON forms walk the
 * findings and items directly. The SVG form draws one square per byte of the data array, coloured
 * by the byte's use and outlined where the map marks a problem. Each used square gets a tooltip
 * listing its items, and a legend sits below the grid. Every text placed in the SVG passes through
 * Xml_Text, and pugixml saves the document unindented.
 */
#include "core/map/data_map_report.h"

#include "core/app/report_text.h"
#include "core/map/data_map_text.h"

#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

namespace cfr {
namespace {

// Only the low 24 bits count, so anything above them is dropped; e.g. 0x12AB34 gives "#12AB34".
// The buffer holds the hash, six hex digits and the terminating NUL.
std::string Colour_Text(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour & 0xFFFFFF));
    return text;
}

// Text an XML 1.0 reader accepts: control characters other than the line break, and the
// non-characters U+FFFE and U+FFFF, become U+FFFD (the texts are valid UTF-8 already).
std::string Xml_Text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Matches EF BF BE and EF BF BF, the UTF-8 forms of U+FFFE and U+FFFF; the size check
        // keeps the third byte inside the text.
        const bool non_character = text.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < text.size() &&
                                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
        if ((c < 0x20 && c != '\n') || non_character) {
            out += "\xEF\xBF\xBD";
            // Skips the two bytes already covered, so one non-character becomes one U+FFFD. Tabs
            // and carriage returns are replaced too, since the line break is the only character
            // below 0x20 that is kept.
            if (non_character) i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The picture's measures in SVG units.
constexpr int Square = 10;
constexpr int Pitch = 12;
constexpr int Left = 44;
constexpr int Top = 8;
// The legend starts 14 units below the last line of squares; e.g. with 40 lines of squares it
// starts at 8 + 12 * 40 + 14 = 502.
constexpr int Legend_Top = Top + Pitch * (Data_Array_Bytes / Map_Bytes_Per_Line) + 14;
constexpr int Legend_Width = 160;
constexpr int Legend_Per_Line = 4;
constexpr int Legend_Line = 16;
constexpr int Width = Left + Pitch * Map_Bytes_Per_Line + 8;

void Set(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name).set_value(value.c_str());
}
void Set(pugi::xml_node node, const char* name, int value) {
    node.append_attribute(name).set_value(value);
}

pugi::xml_node Square_At(pugi::xml_node svg, const char* kind, int x, int y, std::uint32_t fill,
                         bool problem) {
    pugi::xml_node rect = svg.append_child("rect");
    Set(rect, "class", kind);
    Set(rect, "x", x);
    Set(rect, "y", y);
    Set(rect, "width", Square);
    Set(rect, "height", Square);
    Set(rect, "fill", Colour_Text(fill));
    // A problem byte gets a thicker outline in the problem colour, and every other square gets a
    // thin grey one.
    Set(rect, "stroke", problem ? Colour_Text(Problem_Outline_Colour) : "#A0A0A0");
    Set(rect, "stroke-width", problem ? "1.5" : "0.5");
    return rect;
}

void Text_At(pugi::xml_node svg, int x, int y, const std::string& text, const char* anchor = nullptr) {
    pugi::xml_node node = svg.append_child("text");
    Set(node, "x", x);
    Set(node, "y", y);
    if (anchor) Set(node, "text-anchor", anchor);
    // pugixml escapes markup characters when saving; Xml_Text only replaces characters that XML
    // 1.0 cannot hold at all.
    node.text().set(Xml_Text(text).c_str());
}

} // namespace

std::string Data_Map_Text(const Data_Map& map, const Shared_State& state) {
    std::string out = Summary_Text(map, state) + "\n";
    for (const Map_Finding& finding : map.findings) {
        const Finding_Def& def = Finding_Info(finding.kind);
        out += Escaped(std::string(Level_Name(def.level)) + " " + def.name + ": " +
                       Finding_Line(map, finding, state)) +
               "\n";
    }
    out += "items: " + std::to_string(map.items.size()) + "\n";
    for (const Map_Item& item : map.items)
        out += Escaped(Item_Text(item, state) + ": " + Bytes_Text(item.start, item.End(), state) + ", " +
                       item.type + ", " + Access_Name(item.access)) +
               "\n";
    return out;
}

std::string Data_Map_Json(const Data_Map& map, const Shared_State& state) {
    std::string out = "{\"bytes\": " + std::to_string(Data_Array_Bytes) + ", \"items\": [";
    for (std::size_t i = 0; i < map.items.size(); ++i) {
        const Map_Item& item = map.items[i];
        // The comma goes before every entry but the first, so no array ends in a trailing comma.
        out += std::string(i ? "," : "") + "\n  {\"side\": \"" + Side_Name(item.side) +
               "\", \"row\": " + std::to_string(item.row) + ", \"name\": " + Json_String(item.name) +
               ", \"type\": " + Json_String(item.type) + ", \"start\": " + std::to_string(item.start) +
               ", \"length\": " + std::to_string(item.length) + ", \"access\": \"" +
               Access_Name(item.access) + "\"}";
    }
    out += "\n], \"findings\": [";
    for (std::size_t f = 0; f < map.findings.size(); ++f) {
        const Map_Finding& finding = map.findings[f];
        const Finding_Def& def = Finding_Info(finding.kind);
        out += std::string(f ? "," : "") + "\n  {\"kind\": \"" + def.name + "\", \"level\": \"" +
               Level_Name(def.level) + "\", \"items\": [";
        for (std::size_t k = 0; k < finding.items.size(); ++k) {
            // finding.items holds indices into map.items; the JSON names each item by its side and
            // row instead of by that index.
            const Map_Item& item = map.items[static_cast<std::size_t>(finding.items[k])];
            out += std::string(k ? ", " : "") + "[\"" + Side_Name(item.side) + "\", " +
                   std::to_string(item.row) + "]";
        }
        out += "], \"start\": " + std::to_string(finding.start) +
               ", \"end\": " + std::to_string(finding.end) +
               ", \"message\": " + Json_String(Finding_Message(finding, state)) + "}";
    }
    return out + "\n]}\n";
}

std::string Data_Map_Svg(const Data_Map& map, const Shared_State& state) {
    const std::span<const Byte_Use_Def> legend = Byte_Use_Legend();
    const int legend_entries = static_cast<int>(legend.size()) + 1; // and the problem outline
    // Legend rows are the entry count rounded up to four per line; e.g. 7 entries need 2 rows, so
    // the height is Legend_Top + 32 + 8.
    const int height =
        Legend_Top + Legend_Line * ((legend_entries + Legend_Per_Line - 1) / Legend_Per_Line) + 8;

    pugi::xml_document document;
    pugi::xml_node svg = document.append_child("svg");
    Set(svg, "xmlns", "http://www.w3.org/2000/svg");
    Set(svg, "width", Width);
    Set(svg, "height", height);
    Set(svg, "viewBox", "0 0 " + std::to_string(Width) + " " + std::to_string(height));
    Set(svg, "font-family", "sans-serif");
    Set(svg, "font-size", 9);
    svg.append_child("title").text().set(Xml_Text(state.Text(1323)).c_str());
    // A white rectangle under everything, so the picture is not transparent where no square is
    // drawn.
    pugi::xml_node background = svg.append_child("rect");
    Set(background, "width", "100%");
    Set(background, "height", "100%");
    Set(background, "fill", "#FFFFFF");

    for (int line = 0; line * Map_Bytes_Per_Line < Data_Array_Bytes; ++line)
        Text_At(svg, Left - 6, Top + line * Pitch + Square - 1, std::to_string(line * Map_Bytes_Per_Line),
                "end");
    // The items of every byte at once (Items_At asks every item for one byte).
    std::vector<std::vector<int>> users(Data_Array_Bytes);
    // Each item adds its index to every byte of its span, with the last bound exclusive. A byte
    // shared by overlapping items therefore lists all of them, in map order.
    for (std::size_t i = 0; i < map.items.size(); ++i) {
        const Byte_Span span = Bytes_In_Array(map.items[i]);
        for (int b = span.first; b < span.last; ++b)
            users[static_cast<std::size_t>(b)].push_back(static_cast<int>(i));
    }
    for (int byte = 0; byte < Data_Array_Bytes; ++byte) {
        const auto b = static_cast<std::size_t>(byte);
        pugi::xml_node rect = Square_At(svg, "byte", Left + (byte % Map_Bytes_Per_Line) * Pitch,
                                        Top + (byte / Map_Bytes_Per_Line) * Pitch,
                                        Byte_Use_Info(map.uses[b]).colour, map.problem[b]);
        // Unused bytes get no tooltip; the others list their items through Byte_Tip, cut off after
        // its default count.
        if (map.uses[b] != Byte_Use::Unused)
            rect.append_child("title").text().set(Xml_Text(Byte_Tip(map, byte, users[b], state)).c_str());
    }

    for (int entry = 0; entry < legend_entries; ++entry) {
        const bool problem = entry == legend_entries - 1;
        const int x = 8 + (entry % Legend_Per_Line) * Legend_Width;
        const int y = Legend_Top + (entry / Legend_Per_Line) * Legend_Line;
        // The last entry shows the outline alone. It borrows the first use's colour, is drawn with
        // the problem outline, and is labelled with the problem text.
        const auto& use = legend[static_cast<std::size_t>(problem ? 0 : entry)];
        Square_At(svg, "legend", x, y, use.colour, problem);
        Text_At(svg, x + Square + 5, y + Square - 1, state.Text(problem ? Problem_Legend_Text : use.text));
    }

    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return out.str();
}

} // namespace cfr
