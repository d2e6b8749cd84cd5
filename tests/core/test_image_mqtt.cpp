// Bank 3: the MQTT section.

#include "image_test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

using test::Attributes;
using test::Bytes;
using test::Hex_Bytes;
using test::Text_Bytes;

// Compiles projects whose only inputs are MQTT_Set_Topic.xml rows or Par_Gen texts and checks bank
// 3 byte by byte. The bank holds a 212-byte header, then one 0 byte that every empty text points
// at (0xC00D4), then records and their NUL-terminated texts. Each pointer is Base plus an offset,
// so 0xC00D5 is offset 213. Tables of rows, format names and malformed files map to expected
// record fields or error texts. The last test finds the exact byte count at which the bank is
// refused.
constexpr std::uint32_t Base = 0xC0000;
constexpr std::size_t First_Record = 213; // right after the header and the empty-text byte

// The NUL-terminated text a bank 3 pointer leads to.
std::string Text_At(const Bytes& bank, std::uint32_t pointer) {
    std::string text;
    // The loop also stops at the bank's end, so a text without its 0 yields the rest of the bank.
    // A pointer below Base gives a huge index and an empty text.
    for (std::size_t i = pointer - Base; i < bank.size() && bank[i] != 0; ++i)
        text.push_back(static_cast<char>(bank[i]));
    return text;
}

// Worked layout: header 0..211, empty byte at 212, the 49-byte record at 213..261, then T1 at 262,
// a/b at 265 and $VALUE$ at 269, each with its 0. The bank ends at 277.
TEST(Image_MQTT, One_Publish_Row) {
    const test::Compiled image =
        test::Compile({.mqtt = test::MQTT_Set_Topic({test::Publish_Row({{"Topic", "a/b"},
                                                                        {"Retained", "Y"},
                                                                        {"QoS", "1"},
                                                                        {"OnChange", "Y"},
                                                                        {"OnTimer", "N"},
                                                                        {"DataType", "INT"},
                                                                        {"Dimension", "2"},
                                                                        {"Position", "10"},
                                                                        {"Template", "$VALUE$"},
                                                                        {"Mnemonic", "T1"}})},
                                                    {})});
    ASSERT_TRUE(image.result.ok) << image.result.error;
    const Bytes& bank = image.Bank(3);
    ASSERT_EQ(bank.size(), 277u);
    EXPECT_EQ(test::U32_At(bank, 113), 1u);
    EXPECT_EQ(test::U32_At(bank, 117), 0xC00D5u);
    // Description 0xC0106 (offset 262); topic as pointer 0xC0109, length 3 and the same pointer
    // again; Retained 1; QoS 1; input template at the empty byte 0xC00D4; output template 0xC010D;
    // a zero word; Position 10; Dimension 2 and type 1 (INT) as 16-bit values; timer 0; options 1
    // for on-change only.
    EXPECT_EQ(test::Slice(bank, 213, 49),
              Hex_Bytes("06 01 0C 00  09 01 0C 00 03 00 00 00 09 01 0C 00  01  01 00 00 00 "
                        "D4 00 0C 00  0D 01 0C 00  00 00 00 00  0A 00 00 00  02 00  01 00 "
                        "00 00 00 00  01 00 00 00"));
    EXPECT_EQ(test::Slice(bank, 262, 15), Text_Bytes(std::string("T1\0a/b\0$VALUE$\0", 15)));
}

// Subscribe data comes in runs: topic references at 213 (0xC00D5), their texts from 225, the QoS
// words from 229 (0xC00E5), the 27-byte records from 233 (0xC00E9), and the template text last at
// 260. With no publish rules, the publish pointer at 117 is the bare base 0xC0000.
TEST(Image_MQTT, One_Subscribe_Row) {
    const test::Compiled image =
        test::Compile({.mqtt = test::MQTT_Set_Topic({}, {test::Subscribe_Row({{"Topic", "c/d"},
                                                                              {"QoS", "0"},
                                                                              {"DataType", "STRING"},
                                                                              {"Dimension", "8"},
                                                                              {"Position", "0"},
                                                                              {"Template", "$VALUE$"}})})});
    ASSERT_TRUE(image.result.ok) << image.result.error;
    const Bytes& bank = image.Bank(3);
    ASSERT_EQ(bank.size(), 268u);
    EXPECT_EQ(test::U32_At(bank, 97), 1u);
    EXPECT_EQ(test::U32_At(bank, 101), 0xC00D5u);
    EXPECT_EQ(test::U32_At(bank, 105), 0xC00E5u);
    EXPECT_EQ(test::U32_At(bank, 109), 0xC00E9u);
    EXPECT_EQ(test::U32_At(bank, 117), 0xC0000u);
    EXPECT_EQ(test::Slice(bank, 213, 12), Hex_Bytes("E1 00 0C 00 03 00 00 00 E1 00 0C 00"));
    EXPECT_EQ(test::Slice(bank, 225, 4), Text_Bytes(std::string("c/d\0", 4)));
    EXPECT_EQ(test::Slice(bank, 229, 4), Hex_Bytes("00 00 00 00"));
    // Position 0, Length 8 as a 32-bit word, type 0 (STRING), template pointer 0xC0104 (offset
    // 260), a pointer to the empty byte, then zeros.
    EXPECT_EQ(test::Slice(bank, 233, 27),
              Hex_Bytes("00 00 00 00  08 00 00 00  00 00 00 00  04 01 0C 00  D4 00 0C 00 "
                        "00 00 00 00  00 00  00"));
    EXPECT_EQ(test::Slice(bank, 260, 8), Text_Bytes(std::string("$VALUE$\0", 8)));
}

// One publish row and what its record holds (offsets inside the 49-byte record).
struct Publish_Case {
    const char* name;
    Attributes row;
    std::uint8_t retained;
    // In the record, the retained flag is one byte, length and type are 16 bits, and the rest are
    // 32 bits.
    std::uint32_t qos, position, length, type, timer, options;
    std::string output_template;
};

using test::Publish_Row;
using test::Without;

// Time is trimmed but read only when OnTimer is set, and an unreadable Time gives 0. Flags accept
// y in either case but not yes. Options add 1 for on-change and 4 for the timer (5 for both). A
// missing or non-numeric Dimension gives 4. A present Dimension keeps its low 16 bits (70000 -
// 65536 = 4464), while Position -1 keeps 32 bits as 0xFFFFFFFF. A missing DataType gives 0, and
// the plain Publish_Row yields Dimension 2 and type 1.
const Publish_Case Publish_Cases[] = {
    {"timer with blanks around the period",
     Publish_Row({{"OnChange", "N"}, {"OnTimer", "Y"}, {"Time", " 500 "}}), 0, 0, 0, 2, 1, 500, 4, "$VALUE$"},
    {"no timer, any period", Publish_Row({{"OnChange", "N"}, {"OnTimer", "N"}, {"Time", "500"}}), 0, 0, 0, 2,
     1, 0, 0, "$VALUE$"},
    {"flags in any letter case",
     Publish_Row({{"Retained", "y"}, {"OnChange", "y"}, {"OnTimer", "y"}, {"Time", "abc"}}), 1, 0, 0, 2, 1, 0,
     5, "$VALUE$"},
    {"flags missing or other text",
     Without(Without(Publish_Row({{"Retained", "yes"}}), "OnChange"), "OnTimer"), 0, 0, 0, 2, 1, 0, 0,
     "$VALUE$"},
    {"data type trimmed, any case", Publish_Row({{"DataType", " float "}}), 0, 0, 0, 2, 2, 0, 1, "$VALUE$"},
    {"data type Base64", Publish_Row({{"DataType", "Base64"}}), 0, 0, 0, 2, 3, 0, 1, "$VALUE$"},
    {"unknown data type", Publish_Row({{"DataType", "DOUBLE"}}), 0, 0, 0, 2, 0, 0, 1, "$VALUE$"},
    {"missing optional attributes",
     Without(Without(Without(Without(Publish_Row(), "DataType"), "Dimension"), "Position"), "Template"), 0, 0,
     0, 4, 0, 0, 1, "$VALUE$"},
    {"numbers keep their low bits", Publish_Row({{"QoS", "+2"}, {"Dimension", "70000"}, {"Position", "-1"}}),
     0, 2, 0xFFFFFFFF, 4464, 1, 0, 1, "$VALUE$"},
    {"dimension not a number", Publish_Row({{"Dimension", "4 "}}), 0, 0, 0, 4, 1, 0, 1, "$VALUE$"},
    {"publish template loses its line breaks", Publish_Row({{"Template", "{\r\n\"v\": $VALUE$\n}"}}), 0, 0, 0,
     2, 1, 0, 1, "{\"v\": $VALUE$}"},
    {"empty template", Publish_Row({{"Template", ""}}), 0, 0, 0, 2, 1, 0, 1, ""},
};

TEST(Image_MQTT, Publish_Row_Conversions) {
    for (const Publish_Case& c : Publish_Cases) {
        const test::Compiled image = test::Compile({.mqtt = test::MQTT_Set_Topic({c.row}, {})});
        ASSERT_TRUE(image.result.ok) << c.name << ": " << image.result.error;
        const Bytes& bank = image.Bank(3);
        // Offsets inside the record: +16 Retained, +17 QoS, +21 input template, +25 output
        // template, +33 Position, +37 length, +39 type, +41 timer, +45 options.
        const std::size_t r = First_Record;
        EXPECT_EQ(bank.at(r + 16), c.retained) << c.name;
        EXPECT_EQ(test::U32_At(bank, r + 17), c.qos) << c.name;
        EXPECT_EQ(test::U32_At(bank, r + 33), c.position) << c.name;
        EXPECT_EQ(test::U16_At(bank, r + 37), c.length) << c.name;
        EXPECT_EQ(test::U16_At(bank, r + 39), c.type) << c.name;
        EXPECT_EQ(test::U32_At(bank, r + 41), c.timer) << c.name;
        EXPECT_EQ(test::U32_At(bank, r + 45), c.options) << c.name;
        EXPECT_EQ(Text_At(bank, test::U32_At(bank, r + 25)), c.output_template) << c.name;
        EXPECT_EQ(test::U32_At(bank, r + 21), 0xC00D4u) << c.name; // no input template
    }
}

TEST(Image_MQTT, Subscribe_Row_Conversions) {
    // The second row drops Template, Dimension and DataType to show the defaults: length 4, type
    // 0, template $VALUE$.
    const Attributes rows[] = {
        test::Subscribe_Row({{"DataType", "int"},
                             {"Dimension", "70000"},
                             {"Position", "12"},
                             {"QoS", "2"},
                             {"Template", "line 1\r\nline 2"}}),
        Without(Without(Without(test::Subscribe_Row(), "Template"), "Dimension"), "DataType"),
    };
    const test::Compiled image = test::Compile({.mqtt = test::MQTT_Set_Topic({}, {rows[0], rows[1]})});
    ASSERT_TRUE(image.result.ok) << image.result.error;
    const Bytes& bank = image.Bank(3);
    // The QoS run and the records are found through the header pointers at 105 and 109, since
    // their offsets shift with the lengths of the topic texts before them.
    const std::uint32_t qos = test::U32_At(bank, 105) - Base;
    const std::uint32_t records = test::U32_At(bank, 109) - Base;
    EXPECT_EQ(test::U32_At(bank, qos), 2u);
    EXPECT_EQ(test::U32_At(bank, qos + 4), 0u);
    // Position, Length (32 bits here), Type_SubData; the template keeps its line breaks.
    EXPECT_EQ(test::U32_At(bank, records), 12u);
    // The subscribe length keeps 70000 whole, unlike the 16-bit publish length, which keeps 4464.
    EXPECT_EQ(test::U32_At(bank, records + 4), 70000u);
    EXPECT_EQ(test::U32_At(bank, records + 8), 1u);
    EXPECT_EQ(Text_At(bank, test::U32_At(bank, records + 12)), "line 1\r\nline 2");
    // The second record starts 27 bytes after the first.
    EXPECT_EQ(test::U32_At(bank, records + 27 + 4), 4u);
    EXPECT_EQ(test::U32_At(bank, records + 27 + 8), 0u);
    EXPECT_EQ(Text_At(bank, test::U32_At(bank, records + 27 + 12)), "$VALUE$");
}

// Names are trimmed of blanks, tabs, CR and LF and matched in any case; anything else, even IN T
// or an empty name, gives 0.
TEST(Image_MQTT, Data_Format_Codes_And_Line_Breaks) {
    const std::pair<const char*, std::uint32_t> codes[] = {
        {"STRING", 0}, {"INT", 1},    {"FLOAT", 2}, {"BASE64", 3}, {" float\t", 2},
        {"Base64", 3}, {"DOUBLE", 0}, {"", 0},      {"IN T", 0},   {"\nInt\r", 1},
    };
    for (const auto& [text, code] : codes) EXPECT_EQ(MQTT_Data_Format_Code(text), code) << text;
    // Each CR and each LF is removed on its own, not only CR LF pairs; tabs stay.
    EXPECT_EQ(Strip_Line_Breaks("a\r\nb\rc\nd\te"), "abcd\te");
}

TEST(Image_MQTT, Texts_From_Par_Gen) {
    const std::string certificate = "-----BEGIN CERTIFICATE-----\nMIIB\r\n-----END CERTIFICATE-----\n";
    const test::Compiled image =
        test::Compile({.par_gen = test::Par_Gen(
                           {{"MQTT_Client_ID", "\xC3\xA9"}, {"TLS_Server_Auth_Certificate", certificate}})});
    ASSERT_TRUE(image.result.ok) << image.result.error;
    const Bytes& bank = image.Bank(3);
    // The client identifier is the first text after the empty-text byte (no server address).
    EXPECT_EQ(test::Slice(bank, 23, 12), Hex_Bytes("D5 00 0C 00 02 00 00 00 D5 00 0C 00"));
    // The reference at 23 holds pointer 0xC00D5, length 2 (é takes two UTF-8 bytes) and the
    // pointer again.
    EXPECT_EQ(test::Slice(bank, 213, 3), Hex_Bytes("C3 A9 00"));
    // XML reading turns CR LF into LF; everything else of the certificate is kept.
    const std::string stored = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
    EXPECT_EQ(Text_At(bank, test::U32_At(bank, 129)), stored);
    EXPECT_EQ(test::U32_At(bank, 133), stored.size());
    // 0xC00D8 is offset 216: the certificate follows the three bytes C3 A9 00 at 213.
    EXPECT_EQ(test::U32_At(bank, 129), 0xC00D8u);
    // The certificate is the last text, so the bank ends with its 0.
    EXPECT_EQ(bank.size(), 216 + stored.size() + 1);
}

// A file's full text and the prefix its compile error must start with.
struct Error_Case {
    const char* name;
    std::string file;
    std::string error;
};

std::string Publish(const std::vector<Attributes>& rows) {
    return test::MQTT_Set_Topic(rows, {});
}
std::string Subscribe(const std::vector<Attributes>& rows) {
    return test::MQTT_Set_Topic({}, rows);
}

// Rows count from 1 within each list. QoS must be a bare, in-range integer, so a leading blank or
// 99999999999 is refused, while Dimension and Time are read leniently. Publish rows are checked
// before subscribe rows, and comments and whitespace between rows are not rows.
const Error_Case Error_Cases[] = {
    {"empty publish QoS",
     Publish({test::Publish_Row(), test::Publish_Row(), test::Publish_Row({{"QoS", ""}})}),
     "MQTT_Set_Topic.xml: publish row 3: QoS is empty"},
    {"empty subscribe QoS", Subscribe({test::Subscribe_Row(), test::Subscribe_Row({{"QoS", ""}})}),
     "MQTT_Set_Topic.xml: subscribe row 2: QoS is empty"},
    {"QoS with a blank", Publish({test::Publish_Row({{"QoS", " 1"}})}),
     "MQTT_Set_Topic.xml: publish row 1: QoS \" 1\" is not an integer"},
    {"QoS not a number", Subscribe({test::Subscribe_Row({{"QoS", "high"}})}),
     "MQTT_Set_Topic.xml: subscribe row 1: QoS \"high\" is not an integer"},
    {"QoS out of range", Subscribe({test::Subscribe_Row({{"QoS", "99999999999"}})}),
     "MQTT_Set_Topic.xml: subscribe row 1: QoS \"99999999999\" is not an integer"},
    {"publish without Topic", Publish({Without(test::Publish_Row(), "Topic")}),
     "MQTT_Set_Topic.xml: publish row 1: Topic is missing"},
    {"publish without Retained", Publish({Without(test::Publish_Row(), "Retained")}),
     "MQTT_Set_Topic.xml: publish row 1: Retained is missing"},
    {"publish without QoS", Publish({Without(test::Publish_Row(), "QoS")}),
     "MQTT_Set_Topic.xml: publish row 1: QoS is missing"},
    {"publish without Mnemonic", Publish({Without(test::Publish_Row(), "Mnemonic")}),
     "MQTT_Set_Topic.xml: publish row 1: Mnemonic is missing"},
    {"subscribe without Topic", Subscribe({Without(test::Subscribe_Row(), "Topic")}),
     "MQTT_Set_Topic.xml: subscribe row 1: Topic is missing"},
    {"publish rows come first",
     test::MQTT_Set_Topic({Without(test::Publish_Row(), "Topic")}, {Without(test::Subscribe_Row(), "Topic")}),
     "MQTT_Set_Topic.xml: publish row 1: Topic is missing"},
    {"comments and blanks are no rows",
     "<MQTT_Set_Topic><MQTT_Publish> " + test::Row(test::Publish_Row()) + "<!-- note -->\n" +
         test::Row(test::Publish_Row({{"QoS", ""}})) + "</MQTT_Publish></MQTT_Set_Topic>",
     "MQTT_Set_Topic.xml: publish row 2: QoS is empty"},
    {"not well-formed", "<MQTT_Set_Topic><MQTT_Publish>",
     "MQTT_Set_Topic.xml: the file is not well-formed XML"},
};

// A failed compile leaves bank 3 empty.
TEST(Image_MQTT, Compile_Ending_Errors_Say_What_And_Where) {
    for (const Error_Case& c : Error_Cases) {
        const test::Compiled image = test::Compile({.mqtt = c.file});
        EXPECT_FALSE(image.result.ok) << c.name;
        EXPECT_TRUE(image.result.error.starts_with(c.error)) << c.name << ": " << image.result.error;
        EXPECT_TRUE(image.Bank(3).empty()) << c.name;
    }
}

// A missing list counts as empty; 97 holds the subscribe count and 113 the publish count.
TEST(Image_MQTT, Missing_Lists_Are_Empty) {
    const std::string row = test::Row(test::Subscribe_Row());
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"<MQTT_Set_Topic/>", 0},
        {"<MQTT_Set_Topic><MQTT_Subscribe>" + row + "</MQTT_Subscribe></MQTT_Set_Topic>", 1},
    };
    for (const auto& [file, subscribe_rows] : cases) {
        const test::Compiled image = test::Compile({.mqtt = file});
        ASSERT_TRUE(image.result.ok) << file << ": " << image.result.error;
        EXPECT_EQ(test::U32_At(image.Bank(3), 97), subscribe_rows) << file;
        EXPECT_EQ(test::U32_At(image.Bank(3), 113), 0u) << file;
    }
}

TEST(Image_MQTT, A_Section_Too_Large_For_Its_Bank_Is_Refused) {
    // One publish row without other texts takes 213 + 49 bytes plus its topic and a 0.
    const auto one_topic = [](std::size_t length) {
        return test::Compile(
            {.mqtt = Publish({test::Publish_Row(
                 {{"Topic", std::string(length, 't')}, {"Template", ""}, {"Mnemonic", ""}})})});
    };
    // A topic of 131072 - 263 = 130809 bytes gives 213 + 49 + 130809 + 1 = 131072, exactly one
    // bank; one byte more gives 131073. The empty Template and Mnemonic point at the shared empty
    // byte and take no room.
    const test::Compiled full = one_topic(131072 - 263);
    ASSERT_TRUE(full.result.ok) << full.result.error;
    EXPECT_EQ(full.Bank(3).size(), 131072u);
    const test::Compiled over = one_topic(131072 - 262);
    EXPECT_FALSE(over.result.ok);
    EXPECT_EQ(over.result.error,
              "bank 3 (MQTT section) would take 131073 bytes; a bank holds at most 131072 bytes");

    // The editor's limit of 1024 rules with long topics overflows the bank too.
    std::vector<Attributes> rows(
        1024, test::Publish_Row({{"Topic", std::string(64, 'x')}, {"Mnemonic", "sixteen-chars-xx"}}));
    // Each row needs a 49-byte record, the 64-character topic with its 0 and the 16-character
    // mnemonic with its 0. If every row keeps its own texts, 1024 × 131 = 134144 bytes pass 131072
    // before the header counts.
    const test::Compiled many = test::Compile({.mqtt = Publish(rows)});
    EXPECT_FALSE(many.result.ok);
    EXPECT_TRUE(many.result.error.starts_with("bank 3 (MQTT section) would take")) << many.result.error;
}

} // namespace
} // namespace cfr
