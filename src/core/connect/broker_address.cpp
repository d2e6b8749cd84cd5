/*
 * Parses the Server URL box into host, optional scheme and optional port, and checks host names.
 * The box is trimmed, a prefix from Schemes is matched ignoring case, and then either a bare host
 * is checked or the URL authority is split into host and port. inet_pton decides what counts as an
 * IPv4 or IPv6 address. Each failure returns early with valid false, but text and blanks are
 * already set.
 */
#include "core/connect/broker_address.h"

#include "core/app/text_util.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>

namespace cfr {
namespace {

struct Scheme {
    std::string_view prefix;
    bool tls;
};
// The TLS flag of the matched prefix fills scheme_tls, which the broker test compares with the TLS
// setting.
constexpr Scheme Schemes[] = {{"mqtt://", false}, {"tcp://", false}, {"mqtts://", true}, {"ssl://", true}};

bool Is_IPv4(const std::string& text) {
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool Is_IPv6(const std::string& text) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

bool Is_Digit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<int> Port_Number(std::string_view text) {
    // Digits only and at most five, so To_Int cannot overflow and signs or blanks are refused; "0"
    // and "65536" then fail the range.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), Is_Digit)) return {};
    const int port = To_Int(text, 0);
    if (port < 1 || port > 65535) return {};
    return port;
}

} // namespace

bool Is_Host_Name(std::string_view text) {
    // One trailing dot is dropped before the length check, so "broker.local." counts as
    // "broker.local".
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    if (text.empty() || text.size() > 253) return false;
    std::string_view last;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view label = text.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
        last = label;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return !std::all_of(last.begin(), last.end(), Is_Digit);
}

Broker_Address Parse_Broker_Address(std::string_view box) {
    Broker_Address address;
    address.text = Trim(box);
    address.blanks = address.text.size() != box.size();
    std::string_view rest = address.text;
    for (const Scheme& scheme : Schemes) {
        // Schemes are case-insensitive.
        if (rest.size() >= scheme.prefix.size() &&
            Upper_Ascii(rest.substr(0, scheme.prefix.size())) == Upper_Ascii(scheme.prefix)) {
            address.scheme = std::string(rest.substr(0, scheme.prefix.size()));
            address.scheme_tls = scheme.tls;
            rest.remove_prefix(scheme.prefix.size());
            break;
        }
    }
    if (address.scheme.empty()) {
        // Without a scheme: a name or an address alone, no port.
        std::string host(rest);
        // A bracketed IPv6 address alone is accepted; brackets around anything else make the box
        // invalid.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
            host = host.substr(1, host.size() - 2);
            if (!Is_IPv6(host)) return address;
        }
        if (Is_IPv4(host) || Is_IPv6(host)) {
            address.numeric = true;
        } else if (!Is_Host_Name(host)) {
            return address;
        }
        address.host = host;
        address.valid = true;
        return address;
    }
    // A URL: the authority, then at most a "/" with nothing after it.
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::string_view port_text;
    bool has_port = false;
    std::string host;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return address;
        host = std::string(rest.substr(1, close - 1));
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return address;
            has_port = true;
            port_text = after.substr(1);
        }
        if (!Is_IPv6(host)) return address;
        address.numeric = true;
    } else {
        // The first colon splits host and port, so an unbracketed IPv6 address fails: the text
        // after its first colon holds another colon and is no port.
        const std::size_t colon = rest.find(':');
        host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos) {
            has_port = true;
            port_text = rest.substr(colon + 1);
        }
        if (Is_IPv4(host)) {
            address.numeric = true;
        } else if (!Is_Host_Name(host)) {
            return address;
        }
    }
    if (has_port) {
        address.port = Port_Number(port_text);
        if (!address.port) return address;
    }
    address.host = host;
    address.valid = true;
    return address;
}

} // namespace cfr
