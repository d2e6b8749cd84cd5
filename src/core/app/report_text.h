#pragma once
// How the command line's reports show user texts: escaped in a text report so that one value
// stays on one line, and as JSON strings.

#include <cstddef>
#include <string>
#include <string_view>

namespace cfr {

// Line breaks and tabs as \n, \r, \t, other control characters as \xHH; after `limit`
// characters the rest becomes "...".
std::string Escaped(std::string_view text, std::size_t limit = std::string_view::npos);

// A JSON string literal, quotes included; invalid UTF-8 becomes U+FFFD.
std::string Json_String(std::string_view text);

} // namespace cfr
