#pragma once
// The bytes of the version request and the reading of the server's response. The request is
// HTTP/1.0, so the server sends one response and closes the connection.

#include <cstddef>
#include <string>
#include <string_view>

namespace cfr {

// A version answer is a few bytes; a longer response is not the version service.
inline constexpr std::size_t Http_Response_Limit = 64 * 1024;
inline constexpr const char* Http_User_Agent = "CFR117/1.001";

// "GET target HTTP/1.0" with the Host, Accept and User-Agent headers; no cookies.
std::string Http_Get_Request(std::string_view target, std::string_view host, std::string_view accept);

struct Http_Response {
    enum class State { Incomplete, Complete, Failed };
    State state = State::Incomplete;
    std::string body; // when Complete
};

// Reads the bytes received so far. `closed`: the server has closed the connection, so nothing
// more will come. Only a 2xx status gives a body; a Content-Length is honoured.
Http_Response Parse_Http_Response(std::string_view bytes, bool closed);

} // namespace cfr
