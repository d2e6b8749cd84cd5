// The Server URL box as the broker test reads it.

#include "core/connect/broker_address.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

TEST(Parse_Broker_Address, Accepted_Forms) {
    const struct {
        const char* box;
        const char* host;
        bool numeric;
        std::optional<bool> scheme_tls;
        std::optional<int> port;
    } cases[] = {
        {"broker.plant.example", "broker.plant.example", false, {}, {}},
        {"broker_1.local.", "broker_1.local.", false, {}, {}},
        {"192.168.1.20", "192.168.1.20", true, {}, {}},
        {"2001:db8::5", "2001:db8::5", true, {}, {}},
        {"[2001:db8::5]", "2001:db8::5", true, {}, {}},
        {"mqtt://broker:1883", "broker", false, false, 1883},
        {"MQTTS://broker.example:8883/", "broker.example", false, true, 8883},
        {"tcp://10.0.0.1", "10.0.0.1", true, false, {}},
        {"ssl://[2001:db8::5]:8883", "2001:db8::5", true, true, 8883},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const Broker_Address address = Parse_Broker_Address(c.box);
        ASSERT_TRUE(address.valid);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.numeric, c.numeric);
        EXPECT_EQ(address.scheme_tls, c.scheme_tls);
        EXPECT_EQ(address.port, c.port);
        EXPECT_FALSE(address.blanks);
    }
}

TEST(Parse_Broker_Address, Refused_Forms) {
    const std::string long_label(64, 'a');
    const std::string refused[] = {"",
                                   "broker:1883", // a port needs a URL
                                   "http://broker",
                                   "mqtt://user:secret@broker",
                                   "mqtt://broker/topic",
                                   "mqtt://broker:0",
                                   "mqtt://broker:65536",
                                   "mqtt://broker:",
                                   "mqtt://broker:18a3",
                                   "mqtt://",
                                   "192.168.1", // a mistyped address, not a name
                                   "10.0.0.256",
                                   "bro ker",
                                   "-broker",
                                   "broker-.plant",
                                   "broker..plant",
                                   long_label + ".plant",
                                   "br\xC3\xBC"
                                   "ker.plant",
                                   "mqtt://[2001:db8::5",
                                   "mqtt://2001:db8::5",
                                   "mqtt://[192.168.1.1]",
                                   "[broker]"};
    for (const std::string& box : refused) EXPECT_FALSE(Parse_Broker_Address(box).valid) << box;
}

TEST(Parse_Broker_Address, Blanks_Around_Are_Noted_And_Dropped) {
    const Broker_Address address = Parse_Broker_Address("  mqtt://broker.plant:1883 \t");
    EXPECT_TRUE(address.valid);
    EXPECT_TRUE(address.blanks);
    EXPECT_EQ(address.text, "mqtt://broker.plant:1883");
    EXPECT_EQ(address.host, "broker.plant");
}

} // namespace
} // namespace cfr
