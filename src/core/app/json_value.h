#pragma once
// A small JSON reader for the files the history and the deployment records write themselves
// (history.jsonl lines, record.json). It refuses anything it does not understand with a reason and
// never reads past its input; nesting is bounded so that a hostile line cannot exhaust the stack.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

struct Json_Member;

struct Json_Value {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json_Value> items;
    std::vector<Json_Member> members; // in file order

    const Json_Value* Member(std::string_view name) const;
    // The member's text, or `fallback` when it is missing or not a string.
    std::string String(std::string_view name, std::string_view fallback = {}) const;
    // The member's number, or `fallback`.
    double Number(std::string_view name, double fallback = 0) const;
    // The member's number when it is whole and from `low` to `high`, else `fallback`: a count or a
    // position read from a file never becomes a value its type cannot hold.
    long long Integer(std::string_view name, long long low, long long high, long long fallback = 0) const;
    bool Bool(std::string_view name, bool fallback = false) const;
};

struct Json_Member {
    std::string name;
    Json_Value value;
};

struct Json_Parse_Result {
    std::optional<Json_Value> value;
    std::string error; // what is wrong and at which character
};

Json_Parse_Result Parse_Json(std::string_view text);

} // namespace cfr
