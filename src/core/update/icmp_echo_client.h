#pragma once
// ICMP echo over IPv4 on Linux. An ordinary user gets an ICMP datagram socket where the system
// allows it (net.ipv4.ping_group_range); otherwise a raw socket is tried, which needs CAP_NET_RAW.

#include "core/update/echo_check.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cfr {

// The address of a dotted IPv4 text that an echo request may go to, in host byte order.
// Four parts of 1 to 3 decimal digits up to 255 (a leading zero does not make it octal: "010" is
// 10); no blanks, no names. Refused as well: 0.x.x.x, which Linux would deliver to this very host
// (the boxes' "0.0.0.0" would "find" a gateway), and 224.0.0.0 and above (multicast, reserved,
// broadcast), which are no single device. `error` gets the reason.
std::optional<std::uint32_t> Parse_IPv4_Address(std::string_view text, std::string* error = nullptr);

class Icmp_Echo_Client : public Echo_Client {
public:
    enum class Socket_Kind { Any, Datagram, Raw };
    // Whole ICMP message (8-byte header and data): the address text first, zeros after it.
    static constexpr std::size_t Packet_Size = 1024;

    explicit Icmp_Echo_Client(Socket_Kind kind = Socket_Kind::Any);
    ~Icmp_Echo_Client() override;
    Icmp_Echo_Client(const Icmp_Echo_Client&) = delete;
    Icmp_Echo_Client& operator=(const Icmp_Echo_Client&) = delete;

    std::string Send(const std::string& host, std::string_view data) override;
    Echo_Wait Receive(std::int64_t wait_us) override;

    // The socket kind in use once a socket is open (Any before the first request).
    Socket_Kind Kind_In_Use() const { return in_use; }

private:
    std::string Open();
    // The reply's data size when `bytes` is the echo reply to the request sent last.
    std::optional<std::size_t> Match_Reply(const unsigned char* bytes, std::size_t size,
                                           std::uint32_t source) const;

    int fd = -1;
    Socket_Kind wanted;
    Socket_Kind in_use = Socket_Kind::Any;
    std::uint16_t identifier = 0; // a datagram socket's identifier is chosen by the system
    bool identifier_known = false;
    std::uint16_t sequence = 0;
    std::uint32_t target = 0;
    bool request_sent = false;
};

} // namespace cfr
