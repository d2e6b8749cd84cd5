#include "core/fleet/placeholders.h"

#include <algorithm>

namespace cfr {
namespace {

using Context = Xml_Value_Context;

bool Name_Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Length of the placeholder starting at xml[at] ("{{" name "}}"), or 0.
std::size_t Placeholder_At(std::string_view xml, std::size_t at, std::size_t end, std::string_view& name) {
    if (xml.compare(at, 2, "{{") != 0) return 0;
    std::size_t i = at + 2;
    while (i < end && i - at - 2 <= Placeholder_Name_Max && Name_Char(xml[i])) ++i;
    const std::size_t length = i - at - 2;
    if (length == 0 || length > Placeholder_Name_Max || i + 2 > end || xml.compare(i, 2, "}}") != 0) return 0;
    name = xml.substr(at + 2, length);
    return length + 4;
}

void Append_Escaped(std::string& out, std::string_view value, Context context) {
    if (context == Context::CData) {
        // "]]>" would end the section: close it after "]]" and open a new one before ">".
        std::size_t from = 0;
        for (std::size_t at = value.find("]]>"); at != std::string_view::npos; at = value.find("]]>", from)) {
            out.append(value.substr(from, at + 2 - from));
            out += "]]><![CDATA[";
            from = at + 2;
        }
        out.append(value.substr(from));
        return;
    }
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += context == Context::Attribute ? "&quot;" : "\"";
            break;
        case '\'':
            out += context == Context::Attribute ? "&apos;" : "'";
            break;
        case '\n':
            out += context == Context::Attribute ? "&#10;" : "\n";
            break;
        case '\r':
            out += context == Context::Attribute ? "&#13;" : "\r";
            break;
        case '\t':
            out += context == Context::Attribute ? "&#9;" : "\t";
            break;
        default:
            out.push_back(c);
        }
    }
}

// Walks the file, calling `on_value(begin, end, context)` for every stretch of value bytes and
// `on_other(begin, end)` for the rest; together they cover the file in order.
template <class On_Value, class On_Other>
void Scan_Xml(std::string_view xml, On_Value on_value, On_Other on_other) {
    std::size_t i = 0;
    const std::size_t n = xml.size();
    auto skip_to = [&](std::size_t from, std::string_view marker) {
        const std::size_t at = xml.find(marker, from);
        return at == std::string_view::npos ? n : at + marker.size();
    };
    while (i < n) {
        const std::size_t lt = std::min(xml.find('<', i), n);
        if (lt > i) on_value(i, lt, Context::Text);
        if (lt == n) break;
        if (xml.compare(lt, 4, "<!--") == 0) {
            const std::size_t end = skip_to(lt + 4, "-->");
            on_other(lt, end);
            i = end;
        } else if (xml.compare(lt, 9, "<![CDATA[") == 0) {
            const std::size_t close = std::min(xml.find("]]>", lt + 9), n);
            on_other(lt, lt + 9);
            on_value(lt + 9, close, Context::CData);
            const std::size_t end = std::min(close + 3, n);
            on_other(close, end);
            i = end;
        } else if (xml.compare(lt, 2, "<?") == 0) {
            const std::size_t end = skip_to(lt + 2, "?>");
            on_other(lt, end);
            i = end;
        } else {
            // A tag (or a declaration such as DOCTYPE): quoted stretches are attribute values.
            std::size_t j = lt + 1;
            std::size_t other_from = lt;
            while (j < n && xml[j] != '>') {
                if (xml[j] == '"' || xml[j] == '\'') {
                    const char quote = xml[j];
                    const std::size_t close = std::min(xml.find(quote, j + 1), n);
                    on_other(other_from, j + 1);
                    on_value(j + 1, close, Context::Attribute);
                    other_from = close;
                    j = close < n ? close + 1 : n;
                } else {
                    ++j;
                }
            }
            const std::size_t end = std::min(j + 1, n);
            on_other(other_from, end);
            i = end;
        }
    }
}

} // namespace

bool Is_Placeholder_Name(std::string_view name) {
    return !name.empty() && name.size() <= Placeholder_Name_Max &&
           std::all_of(name.begin(), name.end(), Name_Char);
}

std::vector<std::string> Placeholders_In(std::string_view xml) {
    std::vector<std::string> names;
    if (xml.find("{{") == std::string_view::npos) return names;
    Scan_Xml(
        xml,
        [&](std::size_t begin, std::size_t end, Context) {
            // Searched within the stretch only: a search to the end of the file for every value
            // would read the file again for each attribute.
            const std::string_view upto = xml.substr(0, end);
            for (std::size_t at = upto.find("{{", begin); at != std::string_view::npos;
                 at = upto.find("{{", at + 1)) {
                std::string_view name;
                if (Placeholder_At(xml, at, end, name) == 0) continue;
                if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
            }
        },
        [](std::size_t, std::size_t) {});
    return names;
}

std::vector<Placeholder_Spot> Find_Placeholder_Spots(std::string_view xml) {
    std::vector<Placeholder_Spot> spots;
    if (xml.find("{{") == std::string_view::npos) return spots;
    Scan_Xml(
        xml,
        [&](std::size_t begin, std::size_t end, Context context) {
            // Searched within the stretch only: a search to the end of the file for every value
            // would read the file again for each attribute.
            const std::string_view upto = xml.substr(0, end);
            for (std::size_t at = upto.find("{{", begin); at != std::string_view::npos;) {
                std::string_view name;
                const std::size_t length = Placeholder_At(xml, at, end, name);
                if (length == 0) {
                    at = upto.find("{{", at + 1);
                    continue;
                }
                spots.push_back({at, length, std::string(name), context});
                at = upto.find("{{", at + length);
            }
        },
        [](std::size_t, std::size_t) {});
    return spots;
}

std::string Fill_Placeholder_Spots(std::string_view xml, const std::vector<Placeholder_Spot>& spots,
                                   const Placeholder_Values& values) {
    std::string out;
    out.reserve(xml.size() + xml.size() / 8);
    std::size_t from = 0;
    for (const Placeholder_Spot& spot : spots) {
        const std::optional<std::string_view> value = values(spot.name);
        if (!value) continue; // the placeholder stays as it is
        out.append(xml.substr(from, spot.at - from));
        Append_Escaped(out, *value, spot.context);
        from = spot.at + spot.length;
    }
    out.append(xml.substr(from));
    return out;
}

std::string Substitute_Placeholders(std::string_view xml, const Placeholder_Values& values) {
    return Fill_Placeholder_Spots(xml, Find_Placeholder_Spots(xml), values);
}

} // namespace cfr
