// Whatever the project files hold, the compile gives the documented defaults or a message naming
// the file or the bank: never a crash, a hang or a write past a buffer (the ASan build runs this).

#include "image_test_support.h"

#include <gtest/gtest.h>
#include <random>

namespace cfr {
namespace {

using test::Attributes;

// Fills 4096 bytes from a Mersenne Twister with the fixed seed 117, so every run feeds the same
// noise.
std::string Binary_Noise() {
    std::mt19937 random(117);
    std::string bytes(4096, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Wraps inner in depth nested <a> elements between open and close. For example, open "<R>", inner
// "x", close "</R>" and depth 2 give "<R><a><a>x</a></a></R>".
std::string Deep(const std::string& open, const std::string& inner, const std::string& close, int depth) {
    std::string xml = open;
    for (int i = 0; i < depth; ++i) xml += "<a>";
    xml += inner;
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml + close;
}

// A topic file whose one publish row holds elements nested very deep.
std::string Deep_Row(int depth) {
    std::string row = test::Row(test::Publish_Row());
    // Once the two characters are dropped, ">" reopens the row so the nested elements become its
    // children; the closing string then ends it with "</row>".
    row.erase(row.size() - 2); // "/>"
    return Deep("<MQTT_Set_Topic><MQTT_Publish>" + row + ">", "", "</row></MQTT_Publish></MQTT_Set_Topic>",
                depth);
}

// Every byte from 1 to 31, with NUL left out; this includes tab, LF and CR.
std::string Control_Characters() {
    std::string text;
    for (char c = 1; c < 0x20; ++c) text.push_back(c);
    return text;
}

enum class File { ParGen, OPC_UA, MQTT };

// One case: which project file gets the content, while the other two keep the Project_Files
// defaults.
struct Bad_Input {
    const char* name;
    File file;
    std::string content;
    const char* error; // the start of the expected message; empty when the compile succeeds
};

std::vector<Bad_Input> Bad_Inputs() {
    const std::string not_well_formed = "the file is not well-formed XML";
    // Ten thousand rows each, enough that the expected message is the one about the bank size.
    const std::vector<Attributes> many_variables(10000, Attributes{{"Enable", "Y"}, {"Name", "v"}});
    const std::vector<Attributes> many_rules(10000, test::Publish_Row());
    const std::string controls = Control_Characters();
    // Nesting of 100000 levels must compile rather than overflow a stack. The unclosed case is cut
    // to 200000 bytes so it ends mid-tag. An 8 MiB device name (8 << 20) compiles. A 200000-byte
    // broker address makes bank 3 take 200214 bytes, 214 more than the address.
    return {
        {"empty ParGen", File::ParGen, "", "ParGen.xml: the file is not well-formed XML"},
        {"empty variables", File::OPC_UA, "", "OPC_UA_Server.xml: the file is not well-formed XML"},
        {"empty topics", File::MQTT, "", "MQTT_Set_Topic.xml: the file is not well-formed XML"},
        {"text, not XML", File::ParGen, "Par_Gen = 1", "ParGen.xml: the file is not well-formed XML"},
        {"binary variables", File::OPC_UA, Binary_Noise(),
         "OPC_UA_Server.xml: the file is not well-formed XML"},
        {"binary topics", File::MQTT, Binary_Noise(), "MQTT_Set_Topic.xml: the file is not well-formed XML"},
        {"only a comment", File::MQTT, "<!-- nothing -->",
         "MQTT_Set_Topic.xml: the file is not well-formed XML"},
        // Read by position, these roots would be a comment and a declaration: every value of the
        // file would be ignored.
        {"comment before the ParGen root", File::ParGen,
         "<!--x--><Par_Gen><OPC_UA_Server_IP1>10</OPC_UA_Server_IP1></Par_Gen>",
         "ParGen.xml: the first node is not the root element"},
        {"declaration before the topics root", File::MQTT,
         "<?xml version=\"1.0\"?>" + test::MQTT_Set_Topic({test::Publish_Row()}, {}),
         "MQTT_Set_Topic.xml: the first node is not the root element"},
        {"deep ParGen", File::ParGen,
         Deep("<Par_Gen>", "<MQTT_Server_Port>1</MQTT_Server_Port>", "</Par_Gen>", 100000), ""},
        {"deep inside a row", File::MQTT, Deep_Row(100000), ""},
        {"deep unclosed", File::OPC_UA, Deep("<OPC_UA_Server>", "", "", 50000).substr(0, 200000),
         "OPC_UA_Server.xml: the file is not well-formed XML"},
        {"10 000 enabled variables", File::OPC_UA, test::OPC_UA_Server(many_variables),
         "bank 2 (OPC UA server section) would take at least"},
        {"10 000 publish rules", File::MQTT, test::MQTT_Set_Topic(many_rules, {}),
         "bank 3 (MQTT section) would take at least"},
        {"10 000 subscribe rules", File::MQTT,
         test::MQTT_Set_Topic({}, std::vector<Attributes>(10000, test::Subscribe_Row())),
         "bank 3 (MQTT section) would take at least"},
        {"huge device name", File::ParGen,
         test::Par_Gen({{"Eth_Conn_Device_Name", std::string(8 << 20, 'x')}}), ""},
        {"huge broker address", File::ParGen, test::Par_Gen({{"MQTT_Server_URL", std::string(200000, 'x')}}),
         "bank 3 (MQTT section) would take 200214 bytes"},
        {"control characters everywhere", File::MQTT,
         test::MQTT_Set_Topic({test::Publish_Row({{"Topic", controls},
                                                  {"Mnemonic", controls},
                                                  {"Template", controls},
                                                  {"Retained", controls},
                                                  {"OnTimer", "Y"},
                                                  {"Time", controls},
                                                  {"Dimension", controls},
                                                  {"DataType", controls}})},
                              {test::Subscribe_Row({{"Topic", controls}, {"Template", controls}})}),
         ""},
        {"control characters in a QoS", File::MQTT,
         test::MQTT_Set_Topic({test::Publish_Row({{"QoS", controls}})}, {}),
         "MQTT_Set_Topic.xml: publish row 1: QoS is not an integer"},
        {"odd numbers in variables", File::OPC_UA,
         test::OPC_UA_Server({{{"Enable", "Y"}, {"Position", "99999999999"}, {"Length", "-0"}},
                              {{"Enable", "Y"}, {"Position", "+5"}, {"Length", " 7"}}}),
         ""},
        {"invalid UTF-8 in a topic", File::MQTT,
         test::MQTT_Set_Topic({test::Publish_Row({{"Topic", "a\xFF\xC3"}})}, {}), ""},
    };
}

// The ternary picks which of the three strings in files receives the content.
TEST(Image_Bad_Input, Every_File_Gets_A_Default_Or_A_Clear_Message) {
    for (const Bad_Input& input : Bad_Inputs()) {
        test::Project_Files files;
        (input.file == File::ParGen   ? files.par_gen
         : input.file == File::OPC_UA ? files.opc_ua
                                      : files.mqtt) = input.content;
        const test::Compiled image = test::Compile(files);
        // An empty error means the compile must succeed and bank 1 must keep its 2048 bytes.
        // Otherwise the message is matched by its start only, so the size after "at least" may
        // vary.
        if (*input.error == '\0') {
            EXPECT_TRUE(image.result.ok) << input.name << ": " << image.result.error;
            EXPECT_EQ(image.Bank(1).size(), 2048u) << input.name;
        } else {
            EXPECT_FALSE(image.result.ok) << input.name;
            EXPECT_TRUE(image.result.error.starts_with(input.error))
                << input.name << ": " << image.result.error;
        }
    }
}

// Compiles the odd values from the first test again and checks which bytes they became.
TEST(Image_Bad_Input, Odd_Values_Get_Their_Defaults) {
    const std::string controls = Control_Characters();
    const test::Compiled image = test::Compile(
        {.opc_ua = test::OPC_UA_Server({{{"Enable", "Y"}, {"Position", "99999999999"}, {"Length", "-0"}},
                                        {{"Enable", "Y"}, {"Position", "+5"}, {"Length", " 7"}}}),
         .mqtt = test::MQTT_Set_Topic({test::Publish_Row({{"Topic", "a\xFF\xC3"},
                                                          {"Template", controls},
                                                          {"OnTimer", "Y"},
                                                          {"Time", controls},
                                                          {"Dimension", controls}})},
                                      {})});
    ASSERT_TRUE(image.result.ok) << image.result.error;
    const test::Bytes& bank2 = image.Bank(2);
    EXPECT_EQ(test::Slice(bank2, 16 + 4, 4),
              test::Hex_Bytes("00 00 00 00")); // Position default 0, Length -0 = 0
    // Position "+5" is read as 5 and shows as "05 00", so the pairs are little-endian. Length " 7"
    // is rejected for its leading space and falls back to "01 00".
    EXPECT_EQ(test::Slice(bank2, 32 + 4, 4), test::Hex_Bytes("05 00 01 00")); // +5, and " 7" is no number
    const test::Bytes& bank3 = image.Bank(3);
    // The first publish row is read from offset 213 of bank 3. Control characters in Dimension and
    // Time leave their defaults, 4 and 0.
    EXPECT_EQ(test::U16_At(bank3, 213 + 37), 4u); // Dimension default
    EXPECT_EQ(test::U32_At(bank3, 213 + 41), 0u); // Time default
    // Line breaks leave the publish template, other control characters stay; a broken UTF-8
    // sequence becomes U+FFFD as the editors show it.
    const std::string pool(bank3.begin() + 213 + 49, bank3.end());
    std::string kept = controls;
    // Of the 31 control characters, the 29 left after removing LF and CR are what the template
    // keeps.
    std::erase(kept, '\n');
    std::erase(kept, '\r');
    // The 10 bytes are: "M", NUL, "a", then one U+FFFD (EF BF BD) for each broken byte \xFF and
    // \xC3, then NUL. The kept template follows and a final NUL ends it; each string ends with a
    // NUL.
    EXPECT_EQ(pool, std::string("M\0a\xEF\xBF\xBD\xEF\xBF\xBD\0", 10) + kept + std::string(1, '\0'));
}

} // namespace
} // namespace cfr
