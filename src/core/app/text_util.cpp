/*
 * Stateless byte-level helpers for UTF-8 text: trimming, blank tests, a strict signed 32-bit
 * parser, ASCII upper-casing, UTF-8 and UTF-16 conversion, a UTF-8 validity check, and template
 * filling. Every malformed piece met during conversion becomes U+FFFD rather than an error.
 * To_Utf8 emits each code point through Append_Utf8, and To_Int falls back through Parse_Int.
 */
#include "core/app/text_util.h"

#include <charconv>

namespace cfr {

namespace {

// True when byte i exists and lies in [low, high]; the default range is any continuation byte, and
// Is_Valid_Utf8 narrows it for the byte after E0, ED, F0 and F4.
bool Is_Continuation(std::string_view text, std::size_t i, unsigned char low = 0x80,
                     unsigned char high = 0xBF) {
    if (i >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[i]);
    return c >= low && c <= high;
}

} // namespace

std::string Trim(std::string_view text) {
    // Bytes are compared unsigned, so the bytes 0x80 and up of a UTF-8 sequence are never taken
    // for blanks.
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
    return std::string(text.substr(first, last - first));
}

bool Is_Blank(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x20) return false;
    return true;
}

std::optional<std::int32_t> Parse_Int(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t pos = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos == text.size()) return std::nullopt;
    // Accumulates in 64 bits so the limit test runs before overflow; 2147483648 passes the loop
    // for "-2147483648", and the range test after negation rejects it when positive.
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping here bounds the value for any length: twenty nines stop at the tenth digit.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t To_Int(std::string_view text, std::int32_t fallback) {
    return Parse_Int(text).value_or(fallback);
}

std::string Upper_Ascii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::u16string To_Utf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    // One sequence per loop: the lead byte gives its payload bits, the count of continuation bytes
    // and the smallest code point that length may encode.
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // These defaults cover an invalid lead byte, such as a stray continuation byte or 0xF8 and
        // above: one U+FFFD, one byte consumed.
        char32_t code = 0xFFFD;
        std::size_t length = 1;
        int extra = -1;
        char32_t minimum = 0;
        if (c < 0x80) {
            code = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            extra = 3;
            minimum = 0x10000;
        }
        if (extra > 0) {
            // The whole sequence must fit before the end, so a truncated tail like E2 82 yields
            // U+FFFD.
            bool valid = i + static_cast<std::size_t>(extra) < n;
            for (int k = 1; valid && k <= extra; ++k) {
                const unsigned char cc = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
                if ((cc & 0xC0) != 0x80)
                    valid = false;
                else
                    code = (code << 6) | (cc & 0x3F);
            }
            // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), surrogates and
            // code points past U+10FFFF.
            if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
                valid = false;
            // On failure only the lead byte is consumed, so the following bytes are decoded again
            // as new sequences.
            if (valid)
                length = static_cast<std::size_t>(extra) + 1;
            else
                code = 0xFFFD;
        } else if (extra < 0) {
            code = 0xFFFD;
        }
        // Code points past U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD83D then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

void Append_Utf8(std::string& out, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string To_Utf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        // A high surrogate is combined only with a directly following low one; both units are
        // consumed, and a lone surrogate of either kind becomes U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        Append_Utf8(out, code);
    }
    return out;
}

std::string Format_Text(std::string_view pattern, std::initializer_list<long long> values) {
    std::string out;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Each "%d" takes the next value; once values run out, later "%d" stay as written, so "%d
        // of %d" with {3} gives "3 of %d".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' && next != values.end()) {
            out += std::to_string(*next++);
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

std::string Fill_Text(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only one digit is read, so "%12" is %1 followed by "2", and "%0" is copied unchanged.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto number = static_cast<std::size_t>(pattern[i + 1] - '1');
            // A number past the values given, such as %3 with two values, falls through and is
            // copied literally.
            if (number < values.size()) {
                out += values.begin()[number];
                ++i;
                continue;
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

bool Is_Valid_Utf8(std::string_view text, std::size_t* bad_offset) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        bool valid = false;
        if (c < 0x80) {
            length = 1;
            valid = true;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            valid = Is_Continuation(text, i + 1);
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // After E0 the second byte starts at A0 to forbid overlong forms; after ED it stops at
            // 9F to forbid surrogates.
            const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = c == 0xED ? 0x9F : 0xBF;
            valid = Is_Continuation(text, i + 1, low, high) && Is_Continuation(text, i + 2);
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            // After F0 the second byte starts at 90, after F4 it stops at 8F so nothing passes
            // U+10FFFF; leads F5 and up stay invalid.
            const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
            valid = Is_Continuation(text, i + 1, low, high) && Is_Continuation(text, i + 2) &&
                    Is_Continuation(text, i + 3);
        }
        if (!valid) {
            if (bad_offset) *bad_offset = i;
            return false;
        }
        i += length;
    }
    return true;
}

bool Starts_With(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string English_Count(long long count, std::string_view noun) {
    std::string text = std::to_string(count) + ' ';
    text += noun;
    // Every count but 1 takes the plural, including 0: "0 rows".
    if (count != 1) text += 's';
    return text;
}

std::string English_Count(long long count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? singular : plural);
}

} // namespace cfr
