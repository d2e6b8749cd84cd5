/*
 * Checks Check_IP_Address against a table of texts: a dotted four-part address passes only with
 * four numbers from 0 to 255, and a passing one hands back each octet's text as typed, with the
 * blanks around it trimmed. A second test shows that octets read before a failure are still handed
 * back.
 */
#include "core/app/ip_address.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

// octets is compared only when ok is true.
struct IP_Case {
    const char* text;
    bool ok;
    std::array<std::string, 4> octets;
};

TEST(Check_IP_Address, Table_Of_Cases) {
    const IP_Case cases[] = {
        {"192.168.2.205", true, {"192", "168", "2", "205"}},
        {" 10 . 0 . 0 . 1 ", true, {"10", "0", "0", "1"}},
        {"0.0.0.0", true, {"0", "0", "0", "0"}},
        {"255.255.255.255", true, {"255", "255", "255", "255"}},
        {"010.001.2.3", true, {"010", "001", "2", "3"}}, // handed back as typed, not normalised
        {"+1.2.3.4", true, {"+1", "2", "3", "4"}},
        {"1.2.3", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1.2.3.4.", false, {}},
        {"256.1.1.1", false, {}},
        {"1.2.3.-1", false, {}},
        {"1..2.3", false, {}},
        {"", false, {}},
        {"abc", false, {}},
        {"a.b.c.d", false, {}},
        {"1.2.3.99999999999", false, {}},
    };
    for (const IP_Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IP_Address_Check result = Check_IP_Address(c.text);
        EXPECT_EQ(result.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(result.octets, c.octets);
        }
    }
}

TEST(Check_IP_Address, Hands_Back_Octets_Found_Before_The_Failure) {
    // "7.8" fails for having only two parts, yet the first part read is still handed back.
    const IP_Address_Check result = Check_IP_Address("7.8");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.octets[0], "7");
}

} // namespace
} // namespace cfr
