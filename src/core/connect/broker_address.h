#pragma once
// The Server URL box as the broker test reads it: a host name, an IPv4 or IPv6 address, or a URL
// mqtt://, mqtts://, tcp:// or ssl:// with an optional port (an IPv6 address in brackets there).

#include <optional>
#include <string>
#include <string_view>

namespace cfr {

struct Broker_Address {
    bool valid = false;
    std::string text;               // the box without blanks around it
    bool blanks = false;            // the box had blanks around the address
    std::string host;               // name or address; an IPv6 address without brackets
    bool numeric = false;           // the host is an IPv4 or IPv6 address, never looked up
    std::string scheme;             // "mqtts://" as written; empty without a scheme
    std::optional<bool> scheme_tls; // what the scheme says about TLS
    std::optional<int> port;        // the URL's port
};

Broker_Address Parse_Broker_Address(std::string_view box);

// Letters, digits, "-" and "_" in labels of 1 to 63 characters, at most 253 in all, an optional
// final dot; a label never starts or ends with "-", and the last is not all digits (that would be
// a mistyped address, which the system resolver reads in old forms such as "10.1").
bool Is_Host_Name(std::string_view text);

} // namespace cfr
