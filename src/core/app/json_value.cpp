/*
 * Parses JSON by recursive descent over a string_view with one cursor, at. Parse_Value chooses by
 * the first character, objects and arrays recurse with depth plus one up to Max_Depth, and the
 * first failure keeps its reason and position. Run accepts a value only when nothing but blanks
 * follows it. The Json_Value accessors find a member by a linear search and give the fallback on a
 * missing member or a wrong type.
 */
#include "core/app/json_value.h"

#include "core/app/text_util.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace cfr {

// Linear search in file order: when a file repeats a name, the first one wins.
const Json_Value* Json_Value::Member(std::string_view name) const {
    for (const Json_Member& member : members)
        if (member.name == name) return &member.value;
    return nullptr;
}

std::string Json_Value::String(std::string_view name, std::string_view fallback) const {
    const Json_Value* value = Member(name);
    return value && value->type == Type::String ? value->text : std::string(fallback);
}

double Json_Value::Number(std::string_view name, double fallback) const {
    const Json_Value* value = Member(name);
    return value && value->type == Type::Number ? value->number : fallback;
}

long long Json_Value::Integer(std::string_view name, long long low, long long high,
                              long long fallback) const {
    const Json_Value* value = Member(name);
    if (!value || value->type != Type::Number) return fallback;
    const double given = value->number;
    // Compared as doubles first: only a number within the range is converted.
    if (!(given >= static_cast<double>(low) && given <= static_cast<double>(high))) return fallback;
    if (given != std::floor(given)) return fallback;
    return static_cast<long long>(given);
}

bool Json_Value::Bool(std::string_view name, bool fallback) const {
    const Json_Value* value = Member(name);
    return value && value->type == Type::Bool ? value->boolean : fallback;
}

namespace {

// The top value has depth 0 and each array or object level adds one; a value at depth 65 is
// refused.
constexpr int Max_Depth = 64;

class Parser {
public:
    explicit Parser(std::string_view input) : text(input) {}

    Json_Parse_Result Run() {
        Json_Parse_Result result;
        Json_Value value;
        Skip_Blanks();
        if (Parse_Value(value, 0)) {
            Skip_Blanks();
            if (at == text.size()) {
                result.value = std::move(value);
                return result;
            }
            Fail("unexpected text after the value");
        }
        // The position is 1-based: for "[1,]" the ']' at index 3 is taken for a number, fails with
        // "value expected" and is reported at character 4.
        result.error = error + " at character " + std::to_string(error_at + 1);
        return result;
    }

private:
    // Only the first failure is kept; later calls keep the innermost reason and where it happened.
    bool Fail(const char* reason) {
        if (error.empty()) {
            error = reason;
            error_at = at;
        }
        return false;
    }

    void Skip_Blanks() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }

    bool Literal(std::string_view word) {
        // substr stops at the end of the text, so a short input such as "tr" fails instead of
        // reading past it.
        if (text.substr(at, word.size()) != word) return Fail("unknown word");
        at += word.size();
        return true;
    }

    bool Parse_Value(Json_Value& value, int depth) {
        if (depth > Max_Depth) return Fail("nested too deeply");
        if (at >= text.size()) return Fail("value expected");
        switch (text[at]) {
        case '{':
            return Parse_Object(value, depth);
        case '[':
            return Parse_Array(value, depth);
        case '"':
            value.type = Json_Value::Type::String;
            return Parse_String(value.text);
        case 't':
            // true sets boolean before it checks the word; false leaves the default; null leaves
            // the type Null.
            value.type = Json_Value::Type::Bool;
            value.boolean = true;
            return Literal("true");
        case 'f':
            value.type = Json_Value::Type::Bool;
            return Literal("false");
        case 'n':
            return Literal("null");
        default:
            return Parse_Number(value);
        }
    }

    // Takes every digit, sign, dot and exponent letter in a row, then needs from_chars to use all
    // of them: "1-2" is taken whole, stops at '-', and fails. A character that cannot start any
    // value gives an empty span and "value expected".
    bool Parse_Number(Json_Value& value) {
        const std::size_t start = at;
        if (at < text.size() && text[at] == '-') ++at;
        while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.' ||
                                    text[at] == 'e' || text[at] == 'E' || text[at] == '+' || text[at] == '-'))
            ++at;
        const char* first = text.data() + start;
        const char* last = text.data() + at;
        if (first == last) return Fail("value expected");
        double number = 0;
        const auto [end, problem] = std::from_chars(first, last, number);
        if (problem != std::errc() || end != last) {
            // Points the error at the number's first character, not past it.
            at = start;
            return Fail("not a number");
        }
        value.type = Json_Value::Type::Number;
        value.number = number;
        return true;
    }

    // Four hex digits, most significant first, into code: "00e9" gives 0xE9; fewer than four left
    // fails without reading past the end.
    bool Hex4(std::uint32_t& code) {
        if (at + 4 > text.size()) return Fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }

    bool Parse_String(std::string& out) {
        ++at; // the opening quote
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"') return true;
            // Bytes from 0x20 up are copied unchanged, so UTF-8 text passes through as it is; raw
            // control characters are refused.
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character falls through to "unterminated string".
            if (at >= text.size()) break;
            const char escape = text[at++];
            switch (escape) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t code = 0;
                if (!Hex4(code)) return false;
                std::u16string units(1, static_cast<char16_t>(code));
                if (code >= 0xD800 && code < 0xDC00 && text.substr(at, 2) == "\\u") {
                    at += 2;
                    if (!Hex4(code)) return false;
                    units += static_cast<char16_t>(code);
                }
                out += To_Utf8(units);
                break;
            }
            default:
                // Steps back so the error points at the unknown escape letter.
                --at;
                return Fail("unknown escape");
            }
        }
        return Fail("unterminated string");
    }

    bool Parse_Array(Json_Value& value, int depth) {
        value.type = Json_Value::Type::Array;
        ++at;
        Skip_Blanks();
        // "[]" is accepted at once; otherwise every ',' must be followed by a value, so "[1,]"
        // fails.
        if (at < text.size() && text[at] == ']') {
            ++at;
            return true;
        }
        for (;;) {
            Json_Value item;
            Skip_Blanks();
            if (!Parse_Value(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
            Skip_Blanks();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == ']') {
                ++at;
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }

    // Members are appended in file order, a repeated name included; each name must be a quoted
    // string followed by ':'.
    bool Parse_Object(Json_Value& value, int depth) {
        value.type = Json_Value::Type::Object;
        ++at;
        Skip_Blanks();
        if (at < text.size() && text[at] == '}') {
            ++at;
            return true;
        }
        for (;;) {
            Skip_Blanks();
            if (at >= text.size() || text[at] != '"') return Fail("member name expected");
            std::string name;
            if (!Parse_String(name)) return false;
            Skip_Blanks();
            if (at >= text.size() || text[at] != ':') return Fail("':' expected");
            ++at;
            Skip_Blanks();
            Json_Value member;
            if (!Parse_Value(member, depth + 1)) return false;
            value.members.push_back({std::move(name), std::move(member)});
            Skip_Blanks();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == '}') {
                ++at;
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }

    // Not owned: the input must outlive the parser, which Parse_Json meets by running it within
    // one expression.
    std::string_view text;
    std::size_t at = 0;
    std::string error;
    std::size_t error_at = 0;
};

} // namespace

Json_Parse_Result Parse_Json(std::string_view text) {
    return Parser(text).Run();
}

} // namespace cfr
