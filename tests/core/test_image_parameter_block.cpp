// Bank 1 and the reading of ParGen.xml into all three banks.

#include "image_test_support.h"

#include <gtest/gtest.h>
#include <numeric>

namespace cfr {
namespace {

using test::Bytes;
using test::Hex_Bytes;

// Packs four ints into an address's four bytes in the order given; the cast to uint8_t keeps each
// value modulo 256, so an out-of-range argument is not rejected.
Bytes IP(int a, int b, int c, int d) {
    return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
            static_cast<std::uint8_t>(d)};
}
// Builds the little-endian form of value in size bytes, low byte first: LE(10000, 2) gives 0x10
// 0x27, and LE(0xC0000, 4) gives 00 00 0C 00.
Bytes LE(std::uint32_t value, int size) {
    Bytes bytes;
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

// Compiles a project with no input files and compares every byte of all three banks, so any change
// to a default or to the layout fails here.
TEST(Image_Parameter_Block, Project_Without_Files_Gives_The_Initial_Image) {
    const test::Compiled image = test::Compile({});
    ASSERT_TRUE(image.result.ok) << image.result.error;

    // Bank 1: the initial values, the two base addresses, no version text, checksum 3480.
    Bytes expected(2048, 0);
    // Overwrites expected at offset; expected starts as 2048 zeros, so every byte not put here
    // must come out as 0.
    const auto put = [&expected](std::size_t offset, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put(0x000, LE(250000, 4));
    put(0x004, LE(250000, 4));
    put(0x00C, LE(9600, 4));
    put(0x028, IP(192, 168, 2, 205));
    put(0x02C, IP(255, 255, 255, 0));
    put(0x030, IP(255, 255, 255, 255));
    put(0x034, LE(10000, 2));
    put(0x036, LE(10001, 2));
    put(0x038, LE(10001, 2));
    // Eight bytes, each holding 8, starting at 0x1B4.
    put(0x1B4, Bytes(8, 8));
    put(0x590, LE(0xC0000, 4));
    put(0x620, LE(0xA0000, 4));
    // Read little-endian, 98 0D 00 00 is 0x0D98 = 3480; the ParGen test requires this word to
    // equal the sum of bytes 0 to 0x7FB.
    put(0x7FC, Hex_Bytes("98 0D 00 00"));
    EXPECT_EQ(image.Bank(1), expected);

    // Bank 2 is 17 bytes; its first two, E8 12, are 4840 little-endian, the same value the ParGen
    // table expects at bank 2 offset 0 when no port is given.
    EXPECT_EQ(image.Bank(2), Hex_Bytes("E8 12 00 00 10 00 0A 00 10 00 0A 00 0A 00 00 00 00"));

    // Bank 3: the 212-byte header and the empty-text byte.
    Bytes header(213, 0);
    // Same as put, but into the 213-byte bank 3 expectation.
    const auto put3 = [&header](std::size_t offset, const Bytes& bytes) {
        std::copy(bytes.begin(), bytes.end(), header.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    // 0xC00D4 is 0xC0000 plus 0xD4, which is 212, the header's length; these six fields hold that
    // sum, while the four below hold 0xC0000 itself, the value bank 1 holds at 0x590.
    for (std::size_t offset : {8, 129, 141, 149, 161, 165}) put3(offset, LE(0xC00D4, 4));
    for (std::size_t offset : {101, 105, 109, 117}) put3(offset, LE(0xC0000, 4));
    put3(14, Hex_Bytes("4D 51 54 43"));
    // A single byte of 4 at offset 22.
    put3(22, {4});
    put3(39, Hex_Bytes("4D 51 54 57"));
    // The whole bank is compared, so bank 3 must end right after the empty-text byte at offset
    // 212.
    EXPECT_EQ(image.Bank(3), header);
}

// One check: the bytes a bank must hold from offset on; only that slice is compared, so the rest
// of the bank may hold anything.
struct Expected_Bytes {
    int bank;
    std::size_t offset;
    Bytes bytes;
};

// A ParGen.xml text and the slices it must produce; name is printed with every failure so the
// failing case can be found in the table.
struct Par_Gen_Case {
    const char* name;
    std::string file;
    std::vector<Expected_Bytes> expected;
};

// Forty distinct characters, so a cut copy shows exactly which were kept: the device name field at
// 0x514 keeps the first 31, and the byte at 0x533 (0x514 + 31) is 0.
const std::string Forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";

// Where each value of ParGen.xml lands, its conversion and its default.
const Par_Gen_Case Par_Gen_Cases[] = {
    {"root without children",
     test::Par_Gen({}),
     {{1, 0x028, IP(192, 168, 0, 10)},
      {1, 0x02C, IP(255, 255, 255, 0)},
      {1, 0x030, IP(255, 255, 255, 255)},
      {1, 0x184, IP(192, 168, 0, 10)},
      {1, 0x188, IP(255, 255, 255, 0)},
      {1, 0x18C, IP(255, 255, 255, 255)},
      {1, 0x58C, IP(0, 0, 0, 0)},
      {1, 0x53C, IP(0, 0, 0, 0)},
      {1, 0x4E8, LE(0, 2)},
      {1, 0x514, Bytes(32, 0)},
      {1, 0x66C, Hex_Bytes("31 2E 30 30 31 00 00 00")}, // "1.001"
      {2, 0, LE(4840, 2)},
      {3, 0, LE(2, 4)},     // Mode
      {3, 4, LE(10, 4)},    // send time
      {3, 12, LE(1883, 2)}, // MQTT server port
      {3, 35, LE(0, 2)},    // keep alive
      {3, 169, LE(1000, 4)}}},
    {"DNS enabled without DNS elements",
     test::Par_Gen({{"Eth_Conn_Enable_DNS", "1"}}),
     {{1, 0x58C, IP(8, 8, 8, 8)}, {1, 0x53C, IP(8, 8, 4, 4)}}},
    {"DNS read only when enabled",
     test::Par_Gen(
         {{"Eth_Conn_Enable_DNS", "true"}, {"Eth_Conn_Primary_DNS1", "1"}, {"Eth_Conn_Secondary_DNS1", "1"}}),
     {{1, 0x58C, IP(0, 0, 0, 0)}, {1, 0x53C, IP(0, 0, 0, 0)}}},
    {"DNS values",
     test::Par_Gen({{"Eth_Conn_Enable_DNS", "1"},
                    {"Eth_Conn_Primary_DNS1", "1"},
                    {"Eth_Conn_Primary_DNS4", "2"},
                    {"Eth_Conn_Secondary_DNS2", "9"}}),
     {{1, 0x58C, IP(1, 8, 8, 2)}, {1, 0x53C, IP(8, 9, 4, 4)}}},
    {"disabled gateways are 255.255.255.255",
     test::Par_Gen({{"OPC_UA_Server_GAT1", "10"},
                    {"OPC_UA_Server_GAT2", "0"},
                    {"OPC_UA_Server_GAT3", "0"},
                    {"OPC_UA_Server_GAT4", "1"},
                    {"OPC_UA_Server_EN_GAT", "0"},
                    {"Ethernet_GAT1", "10"},
                    {"Ethernet_EN_GAT", " 1"}}),
     {{1, 0x030, IP(255, 255, 255, 255)}, {1, 0x18C, IP(255, 255, 255, 255)}}},
    {"enabled gateways keep their numbers and defaults",
     test::Par_Gen({{"OPC_UA_Server_GAT1", "10"},
                    {"OPC_UA_Server_EN_GAT", "1"},
                    {"Ethernet_GAT4", "254"},
                    {"Ethernet_EN_GAT", "1"}}),
     {{1, 0x030, IP(10, 168, 0, 1)}, {1, 0x18C, IP(192, 168, 0, 254)}}},
    {"device name of 40 characters keeps 31 and a 0",
     test::Par_Gen({{"Eth_Conn_Device_Name", Forty}}),
     {{1, 0x514, Bytes(Forty.begin(), Forty.begin() + 31)}, {1, 0x533, {0}}}},
    {"device name characters keep their low 8 bits",
     test::Par_Gen({{"Eth_Conn_Device_Name", "a\xC3\xA9\xE2\x82\xAC"}}), // a, U+00E9, U+20AC
     {{1, 0x514, Hex_Bytes("61 E9 AC 00")}}},
    {"integers keep their low bits",
     test::Par_Gen({{"OPC_UA_Server_IP1", "256"},
                    {"OPC_UA_Server_IP2", "-1"},
                    {"OPC_UA_Server_IP3", "300"},
                    {"OPC_UA_Server_Port", "70000"},
                    {"MQTT_Keep_Alive", "-2"},
                    {"NTP_Poll_Time", "-1"}}),
     {{1, 0x028, IP(0, 255, 44, 10)},
      {2, 0, LE(4464, 2)},
      {3, 35, LE(65534, 2)},
      {3, 169, LE(0xFFFFFFFF, 4)}}},
    {"numbers: no blanks, optional sign, 32-bit range",
     test::Par_Gen({{"OPC_UA_Server_IP1", "99999999999"},
                    {"OPC_UA_Server_IP2", "-0"},
                    {"OPC_UA_Server_IP3", "+5"},
                    {"OPC_UA_Server_IP4", " 7"},
                    {"MQTT_Server_Port", ""},
                    {"MQTT_ASync_Send_Time", "0x10"}}),
     {{1, 0x028, IP(192, 0, 5, 10)}, {3, 12, LE(1883, 2)}, {3, 4, LE(10, 4)}}},
    {"DHCP flags, only the exact text 1 sets them",
     test::Par_Gen({{"Eth_Conn_DHCP_Cable", "1"}, {"Eth_Conn_DHCP_WiFi", "1"}}),
     {{1, 0x4E8, LE(3, 2)}}},
    {"DHCP flag written as true is not set",
     test::Par_Gen({{"Eth_Conn_DHCP_Cable", "true"}, {"Eth_Conn_DHCP_WiFi", "1"}}),
     {{1, 0x4E8, LE(2, 2)}}},
    {"an element holding markup falls back alone",
     "<Par_Gen><OPC_UA_Server_Port>48<b/>41</OPC_UA_Server_Port><MQTT_Server_Port>1900</MQTT_Server_Port>"
     "</Par_Gen>",
     {{2, 0, LE(4840, 2)}, {3, 12, LE(1900, 2)}}},
    {"MQTT numbers into bank 3",
     test::Par_Gen({{"MQTT_Clean_Session", "1"},
                    {"MQTT_WillFlag", "257"},
                    {"MQTT_Will_Retained", "1"},
                    {"MQTT_Will_QoS", "2"},
                    {"TLS_Enable", "1"},
                    {"TLS_En_Server_Auth", "1"},
                    {"TLS_En_Client_Auth", "01"}}),
     {{3, 37, {1}},
      {3, 38, {1}},
      {3, 71, {1}},
      {3, 72, {2}},
      {3, 121, LE(1, 4)},
      {3, 125, LE(1, 4)},
      {3, 137, LE(1, 4)}}},
};

// Worked numbers from the table: port 70000 keeps 70000 - 65536 = 4464, an octet of 300 becomes 44
// and -1 becomes 255; texts that are not a plain signed 32-bit number, such as " 7", "0x10", "" or
// "99999999999", leave the field at its default, so IP1 to IP4 give 192.0.5.10.
TEST(Image_Parameter_Block, Par_Gen_Values_Land_Where_They_Belong) {
    for (const Par_Gen_Case& c : Par_Gen_Cases) {
        // Each case compiles a fresh project with only this ParGen.xml given, so every other input
        // is the same in all cases.
        const test::Compiled image = test::Compile({.par_gen = c.file});
        // ASSERT leaves the whole test, so the cases after a failing compile are not run.
        ASSERT_TRUE(image.result.ok) << c.name << ": " << image.result.error;
        // Only the listed slices are compared; a gateway with EN_GAT other than the exact number 1
        // (" 1" included) must read 255.255.255.255.
        for (const Expected_Bytes& e : c.expected)
            EXPECT_EQ(test::Slice(image.Bank(e.bank), e.offset, e.bytes.size()), e.bytes)
                << c.name << ": bank " << e.bank << " at " << e.offset;
        // Whatever the values, the checksum is the plain sum of the 2044 bytes before it.
        const Bytes& bank1 = image.Bank(1);
        // U32_At at 0x7FC needs the full 2048 bytes, so the size is asserted before the checksum
        // is read.
        ASSERT_EQ(bank1.size(), 2048u) << c.name;
        // Summing from 0u makes the total unsigned; 2044 bytes of at most 255 come to at most
        // 521220, so it cannot overflow.
        EXPECT_EQ(test::U32_At(bank1, 0x7FC), std::accumulate(bank1.begin(), bank1.begin() + 0x7FC, 0u))
            << c.name;
    }
}

// A compiler that first built a large image must then give a small image byte for byte the same as
// a fresh compiler does, and a fresh compiler must give the same bytes twice.
TEST(Image_Parameter_Block, Compiling_Again_Gives_The_Same_Bytes_Whatever_Came_Before) {
    // A large image first, then a small one with the same compiler: the reused buffers must not
    // leak a byte of the first into the second.
    test::Image_Project large({.par_gen = test::Par_Gen({{"MQTT_Server_URL", std::string(3000, 'x')},
                                                         {"Eth_Conn_Device_Name", "gateway"}}),
                               .opc_ua = test::OPC_UA_Server({{{"Enable", "Y"}, {"Name", "Speed"}}}),
                               .mqtt = test::MQTT_Set_Topic({test::Publish_Row()}, {test::Subscribe_Row()})});
    // Its URL is one character against 3000, so any byte left over from the large image's longer
    // text would show.
    test::Image_Project small({.par_gen = test::Par_Gen({{"MQTT_Server_URL", "b"}})});
    USaveBincc reused;
    // The large compile must succeed, or the buffers would never have held the large image.
    ASSERT_TRUE(test::Compile_With(reused, large).result.ok);
    const test::Compiled again = test::Compile_With(reused, small);
    USaveBincc fresh;
    // The reference for both comparisons below.
    const test::Compiled first = test::Compile_With(fresh, small);
    const test::Compiled twice = test::Compile_With(fresh, small);
    // All three banks are checked, not only the one holding the URL.
    for (int bank = 1; bank <= 3; ++bank) {
        EXPECT_EQ(again.Bank(bank), first.Bank(bank)) << bank;
        EXPECT_EQ(twice.Bank(bank), first.Bank(bank)) << bank;
    }
}

// Each malformed ParGen.xml, including empty text and bytes that are not text, must fail with a
// message that names the file.
TEST(Image_Parameter_Block, Broken_Par_Gen_Ends_The_Compile_Naming_The_File) {
    for (const std::string& file : {std::string("<Par_Gen><a></Par_Gen>"), std::string(""),
                                    std::string("not xml at all"), std::string("\x01\x02\xFF\xFE", 4)}) {
        test::Image_Project project({.par_gen = file});
        USaveBincc compiler;
        const Compile_Result result = compiler.Compile_Device_Image(project.Files());
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.starts_with("ParGen.xml: the file is not well-formed XML")) << result.error;
        // After the failure no bank 1 data is left.
        EXPECT_TRUE(compiler.Bank(1).empty());
        // Saving then fails, and no bank file appears on disk.
        EXPECT_FALSE(compiler.Save_Device_Image(project.Path()).ok);
        EXPECT_FALSE(std::filesystem::exists(project.Bank_Path(1)));
    }
}

} // namespace
} // namespace cfr
