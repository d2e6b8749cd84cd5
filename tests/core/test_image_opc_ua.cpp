// Bank 2: the OPC UA server section.

#include "image_test_support.h"

#include <gtest/gtest.h>

namespace cfr {
namespace {

using test::Attributes;
using test::Hex_Bytes;

// Compiles projects with OPC UA server rows and checks bank 2, based at 0xA0000. A 16-byte header
// holds the port (16 bits at 0), Num_Var (16 bits at 2), the record pointer and the name-pool
// pointer. Then comes one 16-byte record per row whose Enable is exactly Y, then the pool, opening
// with one 0 byte that empty names point at. Records hold the type code (32 bits), Position and
// Length (16 bits each), options (1 only for an exact Read/Write) and the name pointer. Type names
// must match exactly; anything else gives 0.
TEST(Image_OPC_UA, Type_Codes_Match_Exact_Names_Only) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"Boolean", 0}, {"Signed Byte", 1}, {"Byte", 2},        {"Int16", 3},  {"UInt16", 4},
        {"Int32", 5},   {"UInt32", 6},      {"Int64", 7},       {"UInt64", 8}, {"Float", 9},
        {"Double", 10}, {"String", 11},     {"ByteString", 14}, {"", 0},       {"boolean", 0},
        {"int16", 0},   {" Byte", 0},       {"Word", 0},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(OPC_UA_Type_Code(name), code) << name;
}

TEST(Image_OPC_UA, One_Variable_Record_And_Its_Name) {
    const test::Compiled image = test::Compile({.opc_ua = test::OPC_UA_Server({{{"Enable", "Y"},
                                                                                {"Type", "ByteString"},
                                                                                {"Position", "5"},
                                                                                {"Length", "10"},
                                                                                {"Name", "AB"},
                                                                                {"ReadWrite", "Read/Write"},
                                                                                {"Mnemonic", "ignored"}}})});
    ASSERT_TRUE(image.result.ok) << image.result.error;
    // Port 4840 (E8 12) when Par_Gen sets none, 1 variable, records at 0xA0010, pool at 0xA0020.
    // The record holds type 14, Position 5, Length 10, options 1, and the name at 0xA0021, just
    // past the pool's empty byte. Mnemonic leaves no trace.
    EXPECT_EQ(image.Bank(2), Hex_Bytes("E8 12 01 00 10 00 0A 00 20 00 0A 00 0A 00 00 00 "
                                       "0E 00 00 00 05 00 0A 00 01 00 00 00 21 00 0A 00 "
                                       "00 41 42 00"));
}

struct Variable_Case {
    const char* name;
    std::vector<Attributes> rows;
    std::vector<std::string> records; // the expected 16-byte records, in order
    std::string pool;                 // the expected bytes after the records (empty-text byte first)
};

// With two records the pool starts at offset 48 (0x30), so B lands at 0x31 and E, after B's 0, at
// 0x33. Non-numeric Position and Length give 0 and 1, missing ones 0. 70000 keeps 0x1170 (4464)
// and -1 keeps 0xFFFF. Lower-case read/write gives options 0. é keeps E9 and € keeps AC.
const Variable_Case Variable_Cases[] = {
    {"only rows whose Enable is exactly Y count, in file order",
     {{{"Enable", "N"}, {"Name", "A"}},
      {{"Enable", "Y"}, {"Name", "B"}, {"Type", "Int16"}},
      {{"Enable", "y"}, {"Name", "C"}},
      {{"Name", "D"}},
      {{"Enable", "Y"}, {"Name", "E"}, {"Type", "Float"}}},
     {"03 00 00 00 00 00 00 00 00 00 00 00 31 00 0A 00", "09 00 00 00 00 00 00 00 00 00 00 00 33 00 0A 00"},
     "00 42 00 45 00"},
    {"an empty name points at the empty-text byte and takes no room",
     {{{"Enable", "Y"}, {"Name", ""}}, {{"Enable", "Y"}, {"Name", "X"}}},
     {"00 00 00 00 00 00 00 00 00 00 00 00 30 00 0A 00", "00 00 00 00 00 00 00 00 00 00 00 00 31 00 0A 00"},
     "00 58 00"},
    {"numbers: missing gives 0, not a number gives 0 and 1, 16 bits kept",
     {{{"Enable", "Y"}, {"Position", "abc"}, {"Length", "abc"}},
      {{"Enable", "Y"}},
      {{"Enable", "Y"}, {"Position", "70000"}, {"Length", "-1"}, {"ReadWrite", "read/write"}}},
     {"00 00 00 00 00 00 01 00 00 00 00 00 40 00 0A 00", "00 00 00 00 00 00 00 00 00 00 00 00 40 00 0A 00",
      "00 00 00 00 70 11 FF FF 00 00 00 00 40 00 0A 00"},
     "00"},
    {"names keep the low 8 bits of each UTF-16 unit",
     {{{"Enable", "Y"}, {"Name", "\xC3\xA9\xE2\x82\xAC"}}}, // U+00E9 U+20AC
     {"00 00 00 00 00 00 00 00 00 00 00 00 21 00 0A 00"},
     "00 E9 AC 00"},
};

TEST(Image_OPC_UA, Variables_From_The_Enabled_Rows) {
    for (const Variable_Case& c : Variable_Cases) {
        const test::Compiled image = test::Compile({.opc_ua = test::OPC_UA_Server(c.rows)});
        ASSERT_TRUE(image.result.ok) << c.name << ": " << image.result.error;
        const test::Bytes& bank = image.Bank(2);
        const std::size_t n = c.records.size();
        // The record pointer is always 0xA0010, right after the header; the pool pointer moves 16
        // bytes per record.
        EXPECT_EQ(test::U16_At(bank, 2), n) << c.name;
        EXPECT_EQ(test::U32_At(bank, 4), 0xA0010u) << c.name;
        EXPECT_EQ(test::U32_At(bank, 8), 0xA0010u + 16 * n) << c.name;
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(test::Slice(bank, 16 + 16 * i, 16), Hex_Bytes(c.records[i]))
                << c.name << " record " << i;
        // Everything after the records, to the bank's end, is the name pool.
        EXPECT_EQ(test::Slice(bank, 16 + 16 * n, bank.size()), Hex_Bytes(c.pool)) << c.name;
    }
}

TEST(Image_OPC_UA, A_File_Without_Its_Lists_Has_No_Variables) {
    for (const char* file : {"<OPC_UA_Server/>",
                             "<Other><OPC_UA_Server_Variables><row Enable=\"Y\"/>"
                             "</OPC_UA_Server_Variables></Other>",
                             "<!--c--><OPC_UA_Server><OPC_UA_Server_Variables><row Enable=\"Y\" Name=\"V\"/>"
                             "</OPC_UA_Server_Variables></OPC_UA_Server>"}) {
        const test::Compiled image = test::Compile({.opc_ua = file});
        ASSERT_TRUE(image.result.ok) << file;
        // The root is looked up by name among the top-level nodes, so a comment before it is fine.
        const bool has_variable = std::string_view(file).starts_with("<!--");
        // 17 is the header plus the empty byte; 35 adds one record and V with its 0. A root named
        // Other yields no variables.
        EXPECT_EQ(image.Bank(2).size(), has_variable ? 35u : 17u) << file;
    }
}

TEST(Image_OPC_UA, Port_Comes_From_Par_Gen) {
    const test::Compiled image = test::Compile({.par_gen = test::Par_Gen({{"OPC_UA_Server_Port", "4841"}})});
    // The port is the first 16-bit word of bank 2.
    EXPECT_EQ(test::U16_At(image.Bank(2), 0), 4841u);
}

TEST(Image_OPC_UA, A_Section_Too_Large_For_Its_Bank_Is_Refused) {
    // 8200 records of 16 bytes do not fit into 131072 bytes; neither do fewer with long names.
    std::vector<Attributes> many(8200, Attributes{{"Enable", "Y"}});
    // 8200 × 16 = 131200 bytes of records, and three 50000-byte names with their 0s take 150003;
    // both exceed 131072.
    std::vector<Attributes> long_names(3, Attributes{{"Enable", "Y"}, {"Name", std::string(50000, 'n')}});
    for (const auto& rows : {many, long_names}) {
        const test::Compiled image = test::Compile({.opc_ua = test::OPC_UA_Server(rows)});
        EXPECT_FALSE(image.result.ok);
        EXPECT_TRUE(image.result.error.starts_with("bank 2 (OPC UA server section) would take "))
            << image.result.error;
        EXPECT_NE(image.result.error.find("131072"), std::string::npos) << image.result.error;
    }
    // 8000 disabled rows and one enabled are fine.
    std::vector<Attributes> disabled(8000, Attributes{{"Enable", "N"}});
    disabled.push_back({{"Enable", "Y"}});
    // Disabled rows take no room: one nameless variable makes a 16 + 16 + 1 = 33-byte bank.
    EXPECT_TRUE(test::Compile({.opc_ua = test::OPC_UA_Server(disabled)}).result.ok);
}

} // namespace
} // namespace cfr
