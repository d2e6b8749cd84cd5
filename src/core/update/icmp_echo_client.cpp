/*
 * Sends ICMP echo requests to a dotted IPv4 address and waits, up to a deadline, for the matching
 * reply. Send parses the address, opens a socket on first use, drops stale replies, builds a
 * request with this client's identifier and the next sequence number, and marks it pending.
 * Receive then reads until Match_Reply accepts a packet from that target carrying that sequence
 * number, or until the deadline passes. Open prefers an unprivileged datagram socket and falls
 * back to a raw one. The kind in use decides whether replies arrive with an IP header and whether
 * the identifier can be checked.
 */
#include "core/update/icmp_echo_client.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cfr {
namespace {

constexpr unsigned char Echo_Request = 8;
constexpr unsigned char Echo_Reply = 0;
// Type, code, checksum, identifier and sequence number take 1, 1, 2, 2 and 2 bytes.
constexpr std::size_t Header_Size = 8;

std::string System_Error(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Internet checksum: big-endian 16-bit words are summed, and an odd last byte counts as the high
// byte of a word padded with zero.
std::uint16_t Checksum(const unsigned char* bytes, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (size % 2) sum += static_cast<std::uint32_t>(bytes[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::uint16_t Read_U16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The steady clock cannot jump, so the deadlines in Receive hold even when the wall clock is set.
std::int64_t Steady_Now_Us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Errors a router or the local stack reports for a gateway that cannot be reached: that is no
// answer, not a failure of the client.
bool Means_No_Answer(int error) {
    return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN ||
           error == ENETDOWN || error == ETIMEDOUT;
}

} // namespace

std::optional<std::uint32_t> Parse_IPv4_Address(std::string_view text, std::string* error) {
    const auto refuse = [&](const std::string& reason) -> std::optional<std::uint32_t> {
        if (error) *error = "'" + std::string(text) + "' " + reason;
        return std::nullopt;
    };
    std::uint32_t address = 0;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.') return refuse("is not a dotted IPv4 address");
            ++pos;
        }
        std::uint32_t value = 0;
        std::size_t digits = 0;
        // The loop reads at most four digits, so a fourth digit is enough to refuse an overlong
        // part such as "1234".
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3) return refuse("is not a dotted IPv4 address");
        if (value > 255) return refuse("has a part above 255");
        address = address << 8 | value;
    }
    if (pos != text.size()) return refuse("is not a dotted IPv4 address");
    if (address >> 24 == 0) return refuse("is no device address (0.x.x.x)");
    if (address >> 24 >= 224) return refuse("is no single device address (multicast or broadcast)");
    return address;
}

Icmp_Echo_Client::Icmp_Echo_Client(Socket_Kind kind) : wanted(kind) {
    // Raw sockets see every echo reply of the host, so each client needs an identifier of its own.
    static std::atomic<unsigned> instances{0};
    // The process id keeps clients in different processes apart, and the counter keeps clients
    // within one process apart; the sum wraps to 16 bits.
    identifier = static_cast<std::uint16_t>(static_cast<unsigned>(::getpid()) * 31u + instances++);
}

Icmp_Echo_Client::~Icmp_Echo_Client() {
    if (fd >= 0) ::close(fd);
}

std::string Icmp_Echo_Client::Open() {
    std::string datagram_error = "not tried";
    // Any and Datagram try the datagram socket first; Raw goes straight to the raw attempt.
    if (wanted != Socket_Kind::Raw) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd >= 0) {
            in_use = Socket_Kind::Datagram;
            return {};
        }
        datagram_error = std::strerror(errno);
    }
    std::string raw_error = "not tried";
    if (wanted != Socket_Kind::Datagram) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd >= 0) {
            in_use = Socket_Kind::Raw;
            // Only echo replies are of interest; failing to filter just means more to skip.
            icmp_filter filter{};
            // A set bit blocks that ICMP type, so every type except echo reply is blocked.
            filter.data = ~(1u << ICMP_ECHOREPLY);
            ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
            return {};
        }
        raw_error = std::strerror(errno);
    }
    // Reached only when every kind allowed by `wanted` has failed; a kind that was not allowed
    // reports "not tried".
    return "no ICMP socket allowed (datagram: " + datagram_error + "; raw: " + raw_error +
           "); see net.ipv4.ping_group_range";
}

std::string Icmp_Echo_Client::Send(const std::string& host, std::string_view data) {
    // Cleared first, so after any failed Send, Receive reports that no request is pending.
    request_sent = false;
    std::string error;
    const std::optional<std::uint32_t> address = Parse_IPv4_Address(host, &error);
    if (!address) return error;
    if (fd < 0) {
        error = Open();
        if (!error.empty()) return error;
    }
    // Replies that came too late for an earlier request are dropped here rather than matched.
    std::array<unsigned char, 4096> stale{};
    // Stops at the first failed read, which is normally EAGAIN once the queue is empty.
    while (::recv(fd, stale.data(), stale.size(), MSG_DONTWAIT) >= 0) {
    }

    target = *address;
    // The 16-bit counter wraps after 65535, and Match_Reply compares replies against it.
    ++sequence;
    std::array<unsigned char, Packet_Size> packet{};
    packet[0] = Echo_Request;
    packet[4] = static_cast<unsigned char>(identifier >> 8);
    packet[5] = static_cast<unsigned char>(identifier);
    packet[6] = static_cast<unsigned char>(sequence >> 8);
    packet[7] = static_cast<unsigned char>(sequence);
    // Data beyond 1016 bytes is cut off; shorter data leaves zeros up to Packet_Size.
    std::memcpy(packet.data() + Header_Size, data.data(), std::min(data.size(), Packet_Size - Header_Size));
    // Computed while the checksum bytes are still zero, as the checksum requires, and only then
    // written into them.
    const std::uint16_t sum = Checksum(packet.data(), packet.size());
    packet[2] = static_cast<unsigned char>(sum >> 8);
    packet[3] = static_cast<unsigned char>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(target);
    ssize_t sent = -1;
    do {
        sent =
            ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return System_Error(("cannot send an echo request to " + host).c_str(), errno);

    // On a datagram socket the system assigns the identifier when the socket is bound, which the
    // first sendto does, so it can only be read afterwards.
    if (in_use == Socket_Kind::Datagram && !identifier_known) {
        // The system puts the socket's own number into the identifier field of every request.
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
            identifier = ntohs(local.sin_port);
            identifier_known = true;
        }
    }
    request_sent = true;
    return {};
}

std::optional<std::size_t> Icmp_Echo_Client::Match_Reply(const unsigned char* bytes, std::size_t size,
                                                         std::uint32_t source) const {
    // `target` is the address of the last Send, so replies from other hosts never match.
    if (source != target) return std::nullopt;
    std::size_t offset = 0;
    if (in_use == Socket_Kind::Raw) { // a raw socket hands over the IP header too
        if (size < 20) return std::nullopt;
        // The low nibble counts 32-bit words: 0x45 means a 20-byte IP header. A value below 5
        // cannot be valid.
        offset = static_cast<std::size_t>(bytes[0] & 0x0F) * 4;
        if (offset < 20) return std::nullopt;
    }
    if (size < offset + Header_Size) return std::nullopt;
    const unsigned char* icmp = bytes + offset;
    if (icmp[0] != Echo_Reply || icmp[1] != 0) return std::nullopt;
    // Until a datagram socket's identifier is known, only the source and the sequence number
    // identify the reply.
    const bool id_checked = in_use == Socket_Kind::Raw || identifier_known;
    if (id_checked && Read_U16(icmp + 4) != identifier) return std::nullopt;
    if (Read_U16(icmp + 6) != sequence) return std::nullopt;
    // A raw reply to a full request holds 20 + 8 + 1016 bytes and yields 1016.
    return size - offset - Header_Size;
}

Echo_Wait Icmp_Echo_Client::Receive(std::int64_t wait_us) {
    Echo_Wait result;
    if (!request_sent) {
        result.state = Echo_Wait::State::Failure;
        result.error = "no echo request is waiting for a reply";
        return result;
    }
    // A negative wait counts as zero, so one read is still made before the pending result is
    // returned.
    const std::int64_t deadline_us = Steady_Now_Us() + std::max<std::int64_t>(wait_us, 0);
    std::array<unsigned char, 4096> buffer{};
    for (;;) {
        sockaddr_in from{};
        socklen_t from_size = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &from_size);
        if (got >= 0) {
            const auto data =
                Match_Reply(buffer.data(), static_cast<std::size_t>(got), ntohl(from.sin_addr.s_addr));
            if (data) {
                request_sent = false;
                result.state = Echo_Wait::State::Reply;
                result.data_bytes = *data;
                return result;
            }
            // Without this check, a steady stream of foreign packets could keep the loop reading
            // past the deadline.
            if (Steady_Now_Us() >= deadline_us) return result; // busy traffic must not stretch the wait
            continue;
        }
        const int error = errno;
        // An ICMP error reported on the socket means the gateway is unreachable, so reading goes
        // on until the deadline.
        if (error == EINTR || Means_No_Answer(error)) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) {
            result.state = Echo_Wait::State::Failure;
            result.error = System_Error("cannot receive the echo reply", error);
            return result;
        }
        const std::int64_t left_us = deadline_us - Steady_Now_Us();
        // The default result (neither Reply nor Failure) tells the caller the request is still
        // pending.
        if (left_us <= 0) return result; // still pending
        pollfd watch{fd, POLLIN, 0};
        // 1,500,000 µs left becomes 1 s and 500,000,000 ns.
        const timespec timeout{static_cast<time_t>(left_us / 1000000),
                               static_cast<long>(left_us % 1000000) * 1000};
        if (::ppoll(&watch, 1, &timeout, nullptr) < 0 && errno != EINTR) {
            result.state = Echo_Wait::State::Failure;
            result.error = System_Error("cannot wait for the echo reply", errno);
            return result;
        }
    }
}

} // namespace cfr
