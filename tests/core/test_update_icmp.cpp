// Echo requests over the network go to 127.0.0.1 only; every other address in here is refused by
// the client before a socket is touched.

#include "core/update/echo_check.h"
#include "core/update/icmp_echo_client.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

// Each usable text must parse to its four parts packed most significant first, for example 192,
// 168, 2, 205 giving 0xC0A802CD, with an empty error; each unusable text must give a false result
// and an error that quotes the text.
TEST(Parse_IPv4_Address, Table_Of_Cases) {
    const std::pair<const char*, std::uint32_t> usable[] = {
        {"127.0.0.1", 0x7F000001},       {"192.168.2.205", 0xC0A802CD},
        {"192.168.002.205", 0xC0A802CD}, // leading zeros are decimal, not octal
        {"010.0.0.9", 0x0A000009},       {"223.255.255.254", 0xDFFFFFFE},
    };
    for (const auto& [text, address] : usable) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_EQ(Parse_IPv4_Address(text, &error), address);
        EXPECT_EQ(error, "");
    }
    // Refused are an out-of-range part, non-digits, empty, missing or extra parts, surrounding or
    // inner spaces, a sign, host names, and whole address ranges: any first part 0, 224 to 239,
    // 240 and up, and 255.255.255.255.
    const char* unusable[] = {"300.1.1.1",  "a.b.c.d",   "1..2.3",    "1.2.3",          "1.2.3.4.5",
                              "1.2.3.4.",   " 1.2.3.4",  "1.2.3.4 ",  "1.2. 3.4",       "+1.2.3.4",
                              "0001.2.3.4", "",          "localhost", "0.0.0.0",        "0.1.2.3",
                              "224.0.0.1",  "239.1.2.3", "240.0.0.1", "255.255.255.255"};
    for (const char* text : unusable) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(Parse_IPv4_Address(text, &error));
        // Requiring the text inside the error keeps the message useful when several addresses are
        // tried in one run.
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
}

// A refused address makes Send return its error before any socket is chosen, so Kind_In_Use stays
// Any and a later Receive, even with a zero wait, reports Failure.
TEST(Icmp_Echo_Client, Unusable_Addresses_Fail_Without_A_Socket) {
    for (const char* text : {"300.1.1.1", "a.b.c.d", "1..2.3", "gateway.local", "0.0.0.0"}) {
        SCOPED_TRACE(text);
        Icmp_Echo_Client client;
        EXPECT_FALSE(client.Send(text, text).empty());
        EXPECT_EQ(client.Kind_In_Use(), Icmp_Echo_Client::Socket_Kind::Any);
        EXPECT_EQ(client.Receive(0).state, Echo_Wait::State::Failure);
    }
}

// The loopback address answers with the 1016 data bytes of the 1024-byte request.
Echo_Wait Ping_Loopback(Icmp_Echo_Client& client, std::string& send_error) {
    // The address serves both as the host and as the data carried in the request.
    send_error = client.Send("127.0.0.1", "127.0.0.1");
    // A default Echo_Wait is returned on a send error, so callers must check send_error before the
    // wait.
    if (!send_error.empty()) return {};
    Echo_Wait wait;
    // Polling stops at the first state other than Pending, or after 100 calls.
    for (int step = 0; step < 100 && wait.state == Echo_Wait::State::Pending; ++step)
        wait = client.Receive(10'000);
    return wait;
}

TEST(Icmp_Echo_Client, Loopback_Answers_With_Each_Socket_Kind_The_System_Allows) {
    using Kind = Icmp_Echo_Client::Socket_Kind;
    int allowed = 0;
    for (const Kind kind : {Kind::Datagram, Kind::Raw}) {
        SCOPED_TRACE(kind == Kind::Datagram ? "datagram socket" : "raw socket");
        Icmp_Echo_Client client(kind);
        std::string error;
        const Echo_Wait first = Ping_Loopback(client, error);
        // A refused kind is skipped before counting, so only kinds the system allows count toward
        // the skip check below.
        if (error.find("no ICMP socket allowed") != std::string::npos) continue;
        ++allowed;
        ASSERT_EQ(error, "");
        EXPECT_EQ(client.Kind_In_Use(), kind);
        ASSERT_EQ(first.state, Echo_Wait::State::Reply) << first.error;
        // The reply's data is the request minus the 8-byte echo header.
        EXPECT_EQ(first.data_bytes, Icmp_Echo_Client::Packet_Size - 8);
        // The same client goes on with the next sequence number.
        const Echo_Wait second = Ping_Loopback(client, error);
        EXPECT_EQ(second.state, Echo_Wait::State::Reply);
    }
    if (allowed == 0)
        GTEST_SKIP() << "this system allows neither an ICMP datagram socket (net.ipv4.ping_group_range) "
                        "nor a raw socket (CAP_NET_RAW)";
}

// The pump does nothing, so Send_Ping runs against the real loopback with only the steady clock
// moving it on; two requests and ping_res 1 mean the second answer ended the check.
TEST(Icmp_Echo_Client, Send_Ping_Finds_The_Loopback_Address) {
    Icmp_Echo_Client client;
    Steady_Clock clock;
    struct No_Events : Event_Pump {
        void Process_Pending() override {}
    } events;
    const Ping_Result result = Send_Ping("127.0.0.1", client, clock, events);
    if (result.error.find("no ICMP socket allowed") != std::string::npos)
        GTEST_SKIP() << "this system allows no ICMP socket: " << result.error;
    EXPECT_TRUE(result.answered) << result.error;
    EXPECT_EQ(result.ping_res, 1);
    EXPECT_EQ(result.requests, 2);
}

} // namespace
} // namespace cfr
