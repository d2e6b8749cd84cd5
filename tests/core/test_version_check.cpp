/*
 * Checks the version check: Conv_Version reads a server answer like "VER. 1.002" as one digit
 * before the separator times 1000 plus exactly three digits after it, or -1. Newer_Version_Answer
 * trims the answer and reports whether it is newer than the running version, and Check_Version
 * asks the server through an Http_Client. Server_Url and Update_Link_Markup build page addresses
 * and an HTML link whose text is escaped.
 */
#include "core/options/version_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cfr {
namespace {

TEST(Version_Check, Conv_Version) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"VER. 1.002", 1002},    {"1.001", 1001},     {"VER.   2.500  ", 2500},
        {"VER. 1x002", 1002},    {"VER. 10.001", -1}, {"VER. 1.0", -1},
        {"VER. 1.00", -1},       {"VER.", -1},        {"", -1},
        {"garbage", -1},         {"VER. a.bcd", -1},  {"VER. \xC3\xA9.001", -1},
        {"VER. 1.\xC3\xA9", -1}, {"VER. 0.000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Conv_Version(c.text), c.value) << c.text;
}

// The std::string literals keep the embedded NUL characters, so the whole text reaches
// Conv_Version.
TEST(Version_Check, A_Sign_Is_No_Version_Digit) {
    using namespace std::string_literals;
    // The last one came from the fuzzer: trimmed of its NULs it read as -900.
    for (const std::string& text : {"VER. -.999"s, "VER. +.999"s, "VER. -1.23"s,
                                    "\0\0-\0"
                                    "90000eeeee0000000000*0!\0\0"
                                    "5"s})
        EXPECT_EQ(Conv_Version(text), -1) << text;
}

TEST(Version_Check, Only_A_Newer_Version_Is_Reported) {
    const struct {
        const char* answer;
        bool newer;
    } cases[] = {
        {"VER. 1.002", true},   {" VER. 2.000\r\n", true}, {"VER. 1.001", false}, {"VER. 1.000", false},
        {"VER. 0.000", false},  {"ver. 0.000", false},     {"", false},           {"  \r\n", false},
        {"VER. 10.001", false}, {"VER. 1.0", false},       {"VER.", false},       {"garbage", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Newer_Version_Answer(c.answer), c.newer) << c.answer;
}

// Records each request's address and accept header and returns the set answer.
class Recording_Http : public Http_Client {
public:
    std::string Get(const std::string& url, const std::string& accept) override {
        requests.push_back({url, accept});
        return answer;
    }
    std::string answer;
    std::vector<std::pair<std::string, std::string>> requests;
};

TEST(Version_Check, Asks_The_Version_Service_Of_The_Server) {
    Recording_Http http;
    http.answer = "VER. 1.002";
    // With or without a trailing slash on the server address, the request address has no doubled
    // slash.
    EXPECT_TRUE(Check_Version(http, "http://127.0.0.1:8080/"));
    http.answer = "";
    EXPECT_FALSE(Check_Version(http, "http://127.0.0.1:8080"));
    ASSERT_EQ(http.requests.size(), 2U);
    for (const auto& [url, accept] : http.requests) {
        EXPECT_EQ(url, "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=CFR117");
        EXPECT_EQ(accept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    }
}

TEST(Version_Check, Page_Addresses_And_Link) {
    EXPECT_EQ(Server_Url("http://www.kelvor.example", Home_Page_Path),
              "http://www.kelvor.example/HOME/default.asp?frompg=CFR117");
    // The link text's <, > and & are escaped, and the page path is joined to the server without a
    // doubled slash.
    EXPECT_EQ(Update_Link_Markup("http://127.0.0.1:9/", "New <Version> & more"),
              "<a href=\"http://127.0.0.1:9/Home/download/download.asp#GWR117\">New &lt;Version&gt; &amp; "
              "more</a>");
}

} // namespace
} // namespace cfr
