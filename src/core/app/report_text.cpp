/*
 * Escapes user text for the command line's text and JSON reports. Both formats share the short
 * escapes for line breaks and tabs; other bytes below 0x20 get their own hex form in each. Bytes
 * of 0x80 and above pass through unchanged.
 */
#include "core/app/report_text.h"

#include "core/app/text_util.h"

#include <cstdio>

namespace cfr {
namespace {

// The escape both report formats share for a line break or a tab; null for any other character.
const char* Short_Escape(char c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

bool Is_Control(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}

} // namespace

std::string Escaped(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t shown = 0;
    for (const char c : text) {
        // The limit counts bytes. With limit 3, "abcd" gives "abc..."; "abc" itself stays "abc"
        // with no dots.
        if (shown++ == limit) {
            out += "...";
            break;
        }
        if (const char* escape = Short_Escape(c)) {
            out += escape;
        } else if (Is_Control(c)) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += code;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Json_String(std::string_view text) {
    // Text that is not valid UTF-8 is re-encoded through To_Utf16 and To_Utf8 before escaping.
    const std::string valid = Is_Valid_Utf8(text) ? std::string(text) : To_Utf8(To_Utf16(text));
    std::string out = "\"";
    for (const char c : valid) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (const char* escape = Short_Escape(c)) {
            out += escape;
        } else if (Is_Control(c)) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += code;
        } else {
            out.push_back(c);
        }
    }
    return out + "\"";
}

} // namespace cfr
