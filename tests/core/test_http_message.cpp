/*
 * Checks the GET request text the options code sends and how the bytes received so far are judged.
 * Http_Get_Request is compared byte for byte: HTTP/1.0, Host, Accept and a fixed User-Agent, and
 * no cookie header. Parse_Http_Response takes the bytes and whether the connection has closed.
 * Each case states the expected state, Complete, Incomplete or Failed, and the body.
 */
#include "core/options/http_message.h"

#include <gtest/gtest.h>

#include <string>

namespace cfr {
namespace {

TEST(Http_Message, Get_Request_Is_Http_1_0_Without_Cookies) {
    EXPECT_EQ(Http_Get_Request("/a?b=c", "127.0.0.1:8080", "text/html"),
              "GET /a?b=c HTTP/1.0\r\nHost: 127.0.0.1:8080\r\nAccept: text/html\r\n"
              "User-Agent: CFR117/1.001\r\n\r\n");
    // An empty path is sent as "/".
    EXPECT_TRUE(Http_Get_Request("", "h", "a").starts_with("GET / HTTP/1.0\r\n"));
}

TEST(Http_Message, Reading_Responses) {
    using State = Http_Response::State;
    // Without Content-Length the body is complete only once the connection closes. With it, the
    // body is cut to that length (4 gives "VER."), and a short body is Incomplete while open and
    // Failed once closed. A non-numeric or negative length fails, as do non-2xx codes, four-digit
    // codes, chunked encoding and text that cannot begin a status line. Bare LF line ends and
    // lower-case header names are read. A body as long as Http_Response_Limit fails.
    const struct {
        std::string bytes;
        bool closed;
        State state;
        std::string body;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nVER. 1.002", true, State::Complete, "VER. 1.002"},
        {"HTTP/1.1 200 OK\r\n\r\nVER. 1.002", false, State::Incomplete, ""},
        {"HTTP/1.1 200 OK\r\ncontent-length: 10\r\n\r\nVER. 1.002", false, State::Complete, "VER. 1.002"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nVER. 1.002", false, State::Complete, "VER."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nVER. 1.002", false, State::Incomplete, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nVER. 1.002", true, State::Failed, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\nVER. 1.002", true, State::Failed, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", true, State::Failed, ""},
        {"HTTP/1.0 200 OK\n\nVER. 1.002", true, State::Complete, "VER. 1.002"},
        {"HTTP/1.0 204 No Content\r\n\r\n", true, State::Complete, ""},
        {"HTTP/1.0 404 Not Found\r\n\r\nVER. 1.002", true, State::Failed, ""},
        {"HTTP/1.0 404 Not Found\r\n\r\n", false, State::Failed, ""},
        {"HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\n", true, State::Failed, ""},
        {"HTTP/1.0 500\r\n\r\n", true, State::Failed, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nVER. \r\n", true, State::Failed, ""},
        {"HTTP/1.0 2000 OK\r\n\r\nx", true, State::Failed, ""},
        {"HTTP/1.0 200 OK\r\n", false, State::Incomplete, ""},
        {"HTTP/1.0 200 OK\r\n", true, State::Failed, ""},
        {"HTT", false, State::Incomplete, ""},
        {"VER. 1.002", false, State::Failed, ""},
        {"", true, State::Failed, ""},
        {"HTTP/1.0 200 OK\r\n\r\n" + std::string(Http_Response_Limit, 'x'), true, State::Failed, ""},
    };
    for (const auto& c : cases) {
        const Http_Response response = Parse_Http_Response(c.bytes, c.closed);
        // Only the first 80 bytes are printed because the last case is longer than
        // Http_Response_Limit.
        EXPECT_EQ(response.state, c.state) << c.bytes.substr(0, 80);
        EXPECT_EQ(response.body, c.body) << c.bytes.substr(0, 80);
    }
}

} // namespace
} // namespace cfr
