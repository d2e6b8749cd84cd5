#include "core/app/text_util.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

TEST(Parse_Int, Accepts_Only_Sign_And_Digits_In_32_Bits) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-0", 0},
        {"+5", 5},
        {"-1", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", {}},
        {"99999999999", {}},
        {"", {}},
        {" 7", {}},
        {"7 ", {}},
        {"-", {}},
        {"+", {}},
        {"1e3", {}},
        {"0x10", {}},
        {"٣", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse_Int(c.text), c.value) << '"' << c.text << '"';
}

TEST(Trim, Drops_Blanks_And_Control_Characters_Only_At_The_Ends) {
    EXPECT_EQ(Trim(" \t\r\n a b \x01\x1f"), "a b");
    EXPECT_EQ(Trim("\xC3\xA9 "), "\xC3\xA9");
    EXPECT_EQ(Trim("   "), "");
}

TEST(Utf16, Round_Trip_And_Invalid_Bytes) {
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // A é € 😀
    const std::u16string units = To_Utf16(text);
    ASSERT_EQ(units.size(), 5u); // the emoji takes two code units
    EXPECT_EQ(units[1], u'\u00E9');
    EXPECT_EQ(units[2], u'\u20AC');
    EXPECT_EQ(To_Utf8(units), text);
    EXPECT_EQ(To_Utf16("\xFF"
                       "a\xC3"),
              (std::u16string{0xFFFD, u'a', 0xFFFD}));
    EXPECT_EQ(To_Utf16("\xC0\x80"), (std::u16string{0xFFFD, 0xFFFD})); // overlong form refused
}

TEST(Format_Text, Fills_Placeholders_In_Order) {
    EXPECT_EQ(Format_Text("Error row %d!! Position Must be Between 0 and %d", {3, 2000}),
              "Error row 3!! Position Must be Between 0 and 2000");
}

TEST(Fill_Text, Numbered_Placeholders_In_Any_Order) {
    const struct {
        const char* pattern;
        const char* filled;
    } cases[] = {
        {"%1 port %2", "broker port 1883"},
        {"%2 <- %1, %1 again", "1883 <- broker, broker again"},
        {"100% of %3 and %0 stay", "100% of %3 and %0 stay"}, // no value, no number
        {"ends with %", "ends with %"},
        {"%1%2", "broker1883"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fill_Text(c.pattern, {"broker", "1883"}), c.filled) << c.pattern;
    // A value holding a placeholder is not filled again.
    EXPECT_EQ(Fill_Text("%1 and %2", {"%2", "x"}), "%2 and x");
}

} // namespace
} // namespace cfr
