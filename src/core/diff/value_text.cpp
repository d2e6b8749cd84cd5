#include "core/diff/value_text.h"

#include <cstdio>

namespace cfr {

namespace {

// Values shorter than this are shown whole; the context kept on each side of a difference.
constexpr std::size_t Long_Value = 40;
constexpr std::size_t Context = 12;
constexpr std::string_view Ellipsis = "...";

bool Is_Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The largest position <= at that starts a character.
std::size_t Back_To_Start(std::string_view text, std::size_t at) {
    while (at > 0 && at < text.size() && Is_Continuation(text[at])) --at;
    return at;
}

bool Needs_Quotes(std::string_view value) {
    return !value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '"');
}

void Append_Escaped(std::string& out, std::string_view text, bool quoted) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += quoted ? "\\\"" : "\"";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char code[8];
                std::snprintf(code, sizeof code, "\\x%02X",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += code;
            } else {
                out.push_back(c);
            }
        }
    }
}

// `value` shown from `start` to `end` (byte positions on character starts), "..." for each part
// left out; quoted as the whole value would be.
std::string Shown(std::string_view value, std::size_t start, std::size_t end) {
    const bool quoted = Needs_Quotes(value);
    std::string out = quoted ? "\"" : "";
    if (start > 0) out += Ellipsis;
    Append_Escaped(out, value.substr(start, end - start), quoted);
    if (end < value.size()) out += Ellipsis;
    if (quoted) out += '"';
    return out;
}

} // namespace

std::string Value_Text(std::string_view value, std::size_t limit) {
    const std::size_t end = limit < value.size() ? Back_To_Start(value, limit) : value.size();
    return Shown(value, 0, end);
}

Value_Pair_Text Value_Pair(std::string_view old_value, std::string_view new_value, std::size_t limit) {
    if (old_value == new_value || old_value.empty() || new_value.empty() ||
        (old_value.size() < Long_Value && new_value.size() < Long_Value))
        return {Value_Text(old_value, limit), Value_Text(new_value, limit)};
    const std::size_t shorter = std::min(old_value.size(), new_value.size());
    std::size_t prefix = 0;
    while (prefix < shorter && old_value[prefix] == new_value[prefix]) ++prefix;
    prefix = Back_To_Start(old_value, prefix);
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           old_value[old_value.size() - 1 - suffix] == new_value[new_value.size() - 1 - suffix])
        ++suffix;
    // The shared end starts on a character in both values (they hold the same bytes there).
    while (suffix > 0 && Is_Continuation(old_value[old_value.size() - suffix])) --suffix;
    const std::size_t start =
        prefix > Context + Ellipsis.size() ? Back_To_Start(old_value, prefix - Context) : 0;
    const auto end_of = [&](std::string_view value) {
        if (suffix <= Context + Ellipsis.size()) return value.size();
        return Back_To_Start(value, value.size() - suffix + Context);
    };
    return {Shown(old_value, start, end_of(old_value)), Shown(new_value, start, end_of(new_value))};
}

} // namespace cfr
