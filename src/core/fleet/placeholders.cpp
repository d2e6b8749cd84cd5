/*
 * Finds, checks and fills {{Name}} placeholders in XML text without parsing it into a tree.
 * Scan_Xml splits the bytes into value stretches (element text, CDATA content, quoted attribute
 * values) and the rest. Placeholders are looked for only inside value stretches, so markup,
 * comments and processing instructions are never changed. Find_Placeholder_Spots records each
 * placeholder's offset, length and context. Fill_Placeholder_Spots rebuilds the text from those
 * spots, escaping each value for its context, and writes a whole CDATA section as escaped text
 * when a value cannot stand in it. Find_Stray reports "{{" that begins no usable placeholder, and
 * Set_Root_Child_Text sets one root child's text by its own walk over the tags.
 */
#include "core/fleet/placeholders.h"

#include <algorithm>
#include <functional>

namespace cfr {
namespace {

using Context = Xml_Value_Context;

// Only ASCII letters, digits, underscore and hyphen; any other byte, UTF-8 bytes included, ends a
// name.
bool Name_Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Length of the placeholder starting at xml[at] ("{{" name "}}"), or 0.
std::size_t Placeholder_At(std::string_view xml, std::size_t at, std::size_t end, std::string_view& name) {
    if (xml.compare(at, 2, "{{") != 0) return 0;
    std::size_t i = at + 2;
    while (i < end && i - at - 2 <= Placeholder_Name_Max && Name_Char(xml[i])) ++i;
    // The loop may take one character past the limit, so an overlong name is rejected here rather
    // than cut to a shorter valid one.
    const std::size_t length = i - at - 2;
    // The closing braces must lie before `end`, so a placeholder never spans two stretches. The
    // returned length counts both brace pairs: "{{Ab}}" gives 6.
    if (length == 0 || length > Placeholder_Name_Max || i + 2 > end || xml.compare(i, 2, "}}") != 0) return 0;
    name = xml.substr(at + 2, length);
    return length + 4;
}

// &, < and > are escaped in every escaped context. Quotes, line feed and tab are escaped only in
// attributes, where a reader would normalise raw whitespace to spaces.
void Append_Escaped(std::string& out, std::string_view value, Context context) {
    if (context == Context::CData) {
        // Only values that fit a CDATA section come here (see Fits_CData).
        out.append(value);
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
            // A raw one would reach the reader as a line feed.
            out += "&#13;";
            break;
        case '\t':
            out += context == Context::Attribute ? "&#9;" : "\t";
            break;
        default:
            out.push_back(c);
        }
    }
}

// A CDATA section cannot hold its end marker, and the reader turns a carriage return in it into a
// line feed.
bool Fits_CData(std::string_view value) {
    // "a]]>b" or any value with a carriage return fails, and its section is then written as
    // element text.
    return value.find("]]>") == std::string_view::npos && value.find('\r') == std::string_view::npos;
}

// Bytes of a CDATA section written as element text instead: the reader's line break rule first
// (CR LF and a lone CR are a line feed in the section), then escaped.
void Append_CData_As_Text(std::string& out, std::string_view bytes) {
    // Quotes need no escape in element text. "a\r\nb<" becomes "a\nb&lt;".
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out.push_back(c);
        }
    }
}

// The "{{" in text[begin, end) that start no placeholder whose name `known` takes. "{{{Name}}"
// is a brace before a placeholder.
void Find_Stray(std::string_view text, std::size_t begin, std::size_t end,
                const std::function<bool(std::string_view)>& known, std::vector<Stray_Braces>& found) {
    // `upto` keeps every search inside the stretch, as `end` does for Placeholder_At.
    const std::string_view upto = text.substr(0, end);
    for (std::size_t at = upto.find("{{", begin); at != std::string_view::npos;) {
        std::string_view name;
        // A known placeholder is skipped whole, so braces inside it are never reported.
        if (const std::size_t length = Placeholder_At(text, at, end, name); length != 0 && known(name)) {
            at = upto.find("{{", at + length);
            continue;
        }
        // Moving one byte on re-tests from the second brace: in "{{{x" the stray reported is the
        // "{{" at offset 1, not 0.
        if (at + 2 < end && text[at + 2] == '{') {
            at = upto.find("{{", at + 1);
            continue;
        }
        // What stands there: up to the closing braces when they are near (a name somewhat too
        // long), else a short stretch.
        const std::size_t close = upto.find("}}", at + 2);
        // `close` always lies before `end`, since it is searched in `upto`. When the closing
        // braces are within twice the name limit, the shown text runs through them; otherwise it
        // is at most 24 bytes, cut at the stretch end.
        const std::size_t shown_end =
            close != std::string_view::npos && close - at <= 2 * Placeholder_Name_Max
                ? close + 2
                : std::min(end, at + 24);
        found.push_back({at, std::string(text.substr(at, shown_end - at))});
        at = upto.find("{{", at + 2);
    }
}

// Walks the file, calling `on_value(begin, end, context)` for every stretch of value bytes and
// `on_other(begin, end)` for the rest; together they cover the file in order.
template <class On_Value, class On_Other>
void Scan_Xml(std::string_view xml, On_Value on_value, On_Other on_other) {
    // An unterminated comment, CDATA section, instruction or tag runs to the end of the input, so
    // the callbacks still cover every byte.
    std::size_t i = 0;
    const std::size_t n = xml.size();
    auto skip_to = [&](std::size_t from, std::string_view marker) {
        const std::size_t at = xml.find(marker, from);
        return at == std::string_view::npos ? n : at + marker.size();
    };
    while (i < n) {
        const std::size_t lt = std::min(xml.find('<', i), n);
        // Text before a tag, whitespace between tags included, is a Text value.
        if (lt > i) on_value(i, lt, Context::Text);
        if (lt == n) break;
        if (xml.compare(lt, 4, "<!--") == 0) {
            const std::size_t end = skip_to(lt + 4, "-->");
            on_other(lt, end);
            i = end;
        } else if (xml.compare(lt, 9, "<![CDATA[") == 0) {
            // A section gives three calls: its marker, its content as a CData value and its end
            // marker. Unterminated, the content runs to the end and the end marker call is empty.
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
            // Start of markup not yet handed on. `<a b="x">` gives other `<a b="`, value `x`, then
            // other `">`.
            std::size_t other_from = lt;
            while (j < n && xml[j] != '>') {
                if (xml[j] == '"' || xml[j] == '\'') {
                    const char quote = xml[j];
                    const std::size_t close = std::min(xml.find(quote, j + 1), n);
                    on_other(other_from, j + 1);
                    on_value(j + 1, close, Context::Attribute);
                    other_from = close;
                    // A quote that never closes ends the tag at the end of the input.
                    j = close < n ? close + 1 : n;
                } else {
                    ++j;
                }
            }
            // The tag's stretch includes its ">".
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
    // Without any "{{" the scan is skipped.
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
                // Names in order of first appearance, each once.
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
                Placeholder_Spot spot{at, length, std::string(name), context};
                if (context == Context::CData) {
                    // The stretch starts right after the 9-byte "<![CDATA[", so begin - 9 is its
                    // "<". section_end is after "]]>", or 0 for an unterminated section, whose
                    // spots are then filled in place like others.
                    spot.section_at = begin - 9;
                    spot.section_end = end < xml.size() ? end + 3 : 0;
                }
                spots.push_back(std::move(spot));
                at = upto.find("{{", at + length);
            }
        },
        [](std::size_t, std::size_t) {});
    return spots;
}

std::string Fill_Placeholder_Spots(std::string_view xml, const std::vector<Placeholder_Spot>& spots,
                                   const Placeholder_Values& values) {
    std::string out;
    // Room for an eighth more, for escapes and longer values.
    out.reserve(xml.size() + xml.size() / 8);
    std::size_t from = 0;
    for (std::size_t i = 0; i < spots.size();) {
        const Placeholder_Spot& spot = spots[i];
        // Spots come in file order, so all spots of one section are consecutive and share
        // section_at.
        if (spot.context == Context::CData && spot.section_end != 0) {
            // The spots of this section; when one value cannot stand in it, it becomes element text.
            std::size_t last = i;
            bool as_text = false;
            for (; last < spots.size() && spots[last].context == Context::CData &&
                   spots[last].section_at == spot.section_at;
                 ++last)
                if (const auto value = values(spots[last].name); value && !Fits_CData(*value)) as_text = true;
            if (as_text) {
                // Drops "<![CDATA[" and the end marker. `<![CDATA[x{{A}}y]]>` with A = "a\rb"
                // becomes `xa&#13;by`; an unfilled placeholder keeps its own bytes.
                out.append(xml.substr(from, spot.section_at - from));
                std::size_t pos = spot.section_at + 9;
                for (std::size_t k = i; k < last; ++k) {
                    Append_CData_As_Text(out, xml.substr(pos, spots[k].at - pos));
                    if (const auto value = values(spots[k].name))
                        Append_Escaped(out, *value, Context::Text);
                    else
                        Append_CData_As_Text(out, xml.substr(spots[k].at, spots[k].length));
                    pos = spots[k].at + spots[k].length;
                }
                // section_end - 3 is where "]]>" starts.
                Append_CData_As_Text(out, xml.substr(pos, spot.section_end - 3 - pos));
                from = spot.section_end;
                i = last;
                continue;
            }
        }
        ++i;
        const std::optional<std::string_view> value = values(spot.name);
        // `from` stays, so the placeholder's bytes are copied with the next stretch.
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

std::vector<Stray_Braces> Find_Stray_Braces(std::string_view xml) {
    std::vector<Stray_Braces> found;
    if (xml.find("{{") == std::string_view::npos) return found;
    // Every well-formed placeholder counts as known, so only malformed ones inside value stretches
    // are reported.
    const auto any = [](std::string_view) { return true; };
    Scan_Xml(
        xml, [&](std::size_t begin, std::size_t end, Context) { Find_Stray(xml, begin, end, any, found); },
        [](std::size_t, std::size_t) {});
    return found;
}

std::vector<Stray_Braces> Find_Stray_Braces_In_Text(std::string_view text,
                                                    const std::function<bool(std::string_view)>& known) {
    std::vector<Stray_Braces> found;
    // The whole text is one stretch, with no XML scan; `known` decides which names count.
    Find_Stray(text, 0, text.size(), known, found);
    return found;
}

int Line_At(std::string_view text, std::size_t at) {
    const std::string_view before = text.substr(0, std::min(at, text.size()));
    return 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

// Returns nullopt for an unterminated tag, a second top-level element or no root end tag. Only the
// first direct child of the root with that name is set, and its whole content, nested elements
// included, is replaced.
std::optional<std::string> Set_Root_Child_Text(std::string_view xml, std::string_view name,
                                               std::string_view value) {
    std::string text;
    Append_Escaped(text, value, Context::Text);
    const std::size_t n = xml.size();
    auto after = [&](std::size_t from, std::string_view marker) {
        const std::size_t at = xml.find(marker, from);
        return at == std::string_view::npos ? n : at + marker.size();
    };
    // The end of the tag starting at `lt` (after its ">"), quoted attribute values skipped.
    auto tag_end = [&](std::size_t lt) {
        std::size_t j = lt + 1;
        while (j < n && xml[j] != '>') {
            if (xml[j] == '"' || xml[j] == '\'') {
                const std::size_t close = xml.find(xml[j], j + 1);
                j = close == std::string_view::npos ? n : close + 1;
            } else {
                ++j;
            }
        }
        // 0 marks a tag that never ends, since a real end is never 0.
        return j < n ? j + 1 : 0;
    };
    auto tag_name = [&](std::size_t from) {
        std::size_t j = from;
        while (j < n && xml[j] != '>' && xml[j] != '/' && static_cast<unsigned char>(xml[j]) > ' ') ++j;
        return xml.substr(from, j - from);
    };
    // Open elements: 1 inside the root, 2 inside one of its children.
    int depth = 0;
    bool root_seen = false;
    std::size_t content_at = 0; // of the element found, while inside it
    bool inside = false;
    for (std::size_t i = 0; i < n;) {
        const std::size_t lt = xml.find('<', i);
        if (lt == std::string_view::npos) break;
        if (xml.compare(lt, 4, "<!--") == 0) {
            i = after(lt + 4, "-->");
        } else if (xml.compare(lt, 9, "<![CDATA[") == 0) {
            i = after(lt + 9, "]]>");
        } else if (xml.compare(lt, 2, "<?") == 0) {
            i = after(lt + 2, "?>");
        } else if (xml.compare(lt, 2, "<!") == 0) {
            // Other declarations, such as DOCTYPE, are skipped up to their first ">".
            i = after(lt + 2, ">");
        } else if (xml.compare(lt, 2, "</") == 0) {
            const std::size_t end = tag_end(lt);
            if (end == 0) return std::nullopt;
            --depth;
            // Back at depth 1 while inside: this is the found child's end tag, and everything
            // between its start tag and here gives way to the value.
            if (inside && depth == 1) {
                return std::string(xml.substr(0, content_at)) + text + std::string(xml.substr(lt));
            }
            // `<R><a/></R>` with name b and value 1 becomes `<R><a/><b>1</b></R>`.
            if (depth == 0) {
                // The root's end: the element was not there.
                return std::string(xml.substr(0, lt)) + "<" + std::string(name) + ">" + text + "</" +
                       std::string(name) + ">" + std::string(xml.substr(lt));
            }
            i = end;
        } else {
            const std::size_t end = tag_end(lt);
            if (end == 0) return std::nullopt;
            // A tag ending in "/>" is an empty element and opens no depth.
            const bool empty = xml[end - 2] == '/';
            if (depth == 0) {
                if (root_seen) return std::nullopt;
                root_seen = true;
                if (empty) {
                    // <Root/> becomes <Root><Name>value</Name></Root>.
                    const std::string_view root = tag_name(lt + 1);
                    return std::string(xml.substr(0, end - 2)) + "><" + std::string(name) + ">" + text +
                           "</" + std::string(name) + "></" + std::string(root) + ">" +
                           std::string(xml.substr(end));
                }
            } else if (depth == 1 && !inside && tag_name(lt + 1) == name) {
                // Attributes stay: `<Name a="1"/>` becomes `<Name a="1">value</Name>`.
                if (empty)
                    return std::string(xml.substr(0, end - 2)) + ">" + text + "</" + std::string(name) + ">" +
                           std::string(xml.substr(end));
                inside = true;
                content_at = end;
            }
            if (!empty) ++depth;
            i = end;
        }
    }
    // Reached when the input has no element or its root never closes.
    return std::nullopt;
}

} // namespace cfr
