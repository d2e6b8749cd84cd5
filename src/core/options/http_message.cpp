#include "core/options/http_message.h"

#include "core/app/text_util.h"

namespace cfr {
namespace {

Http_Response Failed() {
    return {Http_Response::State::Failed, {}};
}

// Status line "HTTP/1.x NNN reason": the status code, or -1.
int Status_Code(std::string_view line) {
    if (!line.starts_with("HTTP/")) return -1;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || line.size() < blank + 4) return -1;
    const std::string_view code = line.substr(blank + 1, 3);
    if (line.size() > blank + 4 && line[blank + 4] != ' ') return -1;
    for (const char c : code)
        if (c < '0' || c > '9') return -1;
    return To_Int(code, -1);
}

// The value of header `name` (case-insensitive) in the header block, if present.
bool Header_Value(std::string_view headers, std::string_view name, std::string& value) {
    const std::string wanted = Upper_Ascii(name);
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find('\n', start);
        if (end == std::string_view::npos) end = headers.size();
        const std::string_view line = headers.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && Upper_Ascii(Trim(line.substr(0, colon))) == wanted) {
            value = Trim(line.substr(colon + 1));
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

std::string Http_Get_Request(std::string_view target, std::string_view host, std::string_view accept) {
    std::string request = "GET ";
    request += target.empty() ? std::string_view("/") : target;
    request += " HTTP/1.0\r\nHost: ";
    request += host;
    request += "\r\nAccept: ";
    request += accept;
    request += "\r\nUser-Agent: ";
    request += Http_User_Agent;
    request += "\r\n\r\n";
    return request;
}

Http_Response Parse_Http_Response(std::string_view bytes, bool closed) {
    if (bytes.size() > Http_Response_Limit) return Failed();
    // Servers end the header block with CR LF CR LF; a bare LF LF is read the same way.
    std::size_t header_end = bytes.find("\r\n\r\n");
    std::size_t body_start = header_end + 4;
    if (const std::size_t lf = bytes.find("\n\n"); lf != std::string_view::npos && lf < header_end) {
        header_end = lf;
        body_start = lf + 2;
    }
    if (header_end == std::string_view::npos) {
        // Not even a status line can be right: stop early rather than wait for the time limit.
        const std::string_view start = bytes.substr(0, 5);
        if (closed || !std::string_view("HTTP/").starts_with(start)) return Failed();
        return {};
    }
    const std::string_view head = bytes.substr(0, header_end);
    const std::size_t line_end = head.find('\n');
    const int status = Status_Code(Trim(head.substr(0, line_end)));
    if (status < 200 || status > 299) return Failed();
    const std::string_view headers = line_end == std::string_view::npos ? "" : head.substr(line_end + 1);
    std::string value;
    // A chunked body is not allowed in an answer to HTTP/1.0; it is not the version service.
    if (Header_Value(headers, "Transfer-Encoding", value)) return Failed();
    const std::string_view body = bytes.substr(body_start);
    if (Header_Value(headers, "Content-Length", value)) {
        const std::optional<std::int32_t> length = Parse_Int(value);
        if (!length || *length < 0 || value.front() == '-' || value.front() == '+') return Failed();
        const auto wanted = static_cast<std::size_t>(*length);
        if (body.size() >= wanted)
            return {Http_Response::State::Complete, std::string(body.substr(0, wanted))};
        return closed ? Failed() : Http_Response{};
    }
    if (closed) return {Http_Response::State::Complete, std::string(body)};
    return {};
}

} // namespace cfr
