// The bank inspector: a compiled project decodes back to its inputs, and damaged banks are
// reported, never read past their end.

#include "core/image/bank_inspector.h"
#include "image_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <variant>

namespace cfr {
namespace {

using test::Attributes;
using test::Publish_Row;
using test::Subscribe_Row;

// Compiles a project that sets values in all three banks, passes the bank bytes to Inspect_Banks,
// and looks up each decoded field by bank number and name to compare it with the project's inputs.
// Damages then spoils a fresh copy of the banks in one way at a time, and expects a problem text
// starting with a given prefix plus the matching count line in the text report. Banks filled with
// 0xFF at many sizes must still produce a report. Certificate is used both as an input and as an
// expected value, and the text report shows it only by its length.
const std::string Certificate =
    "-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIU\n-----END CERTIFICATE-----\n";

// Covers every area the inspector decodes: multi-byte UTF-8 names, a disabled OPC UA row that must
// not be counted (hence Num_Var 3 below), an empty OPC UA name, a publish row on a timer, and
// subscribe rows with and without a template.
test::Project_Files Rich_Project() {
    return {
        .par_gen = test::Par_Gen({{"Eth_Conn_Device_Name", "Gateway-\xC3\xA9"},
                                  {"Eth_Conn_DHCP_Cable", "1"},
                                  {"Eth_Conn_Enable_DNS", "1"},
                                  {"Eth_Conn_Primary_DNS1", "1"},
                                  {"Eth_Conn_Primary_DNS2", "2"},
                                  {"Eth_Conn_Primary_DNS3", "3"},
                                  {"Eth_Conn_Primary_DNS4", "4"},
                                  {"OPC_UA_Server_IP1", "10"},
                                  {"OPC_UA_Server_IP2", "0"},
                                  {"OPC_UA_Server_IP3", "0"},
                                  {"OPC_UA_Server_IP4", "7"},
                                  {"OPC_UA_Server_GAT4", "254"},
                                  {"OPC_UA_Server_EN_GAT", "1"},
                                  {"OPC_UA_Server_Port", "4841"},
                                  {"MQTT_Server_URL", "broker.example"},
                                  {"MQTT_Server_Port", "8883"},
                                  {"MQTT_Client_ID", "client-\xC3\xA9"},
                                  {"MQTT_Keep_Alive", "60"},
                                  {"MQTT_Clean_Session", "1"},
                                  {"MQTT_WillFlag", "1"},
                                  {"MQTT_Will_Topic_Name", "will/t"},
                                  {"MQTT_Will_Message", "bye"},
                                  {"MQTT_Will_Retained", "1"},
                                  {"MQTT_Will_QoS", "2"},
                                  {"MQTT_Username", "user"},
                                  {"MQTT_Password", "pa ss"},
                                  {"MQTT_ASync_Send_Time", "20"},
                                  {"TLS_Enable", "1"},
                                  {"TLS_En_Server_Auth", "1"},
                                  {"TLS_Server_Auth_Certificate", Certificate},
                                  {"TLS_En_Client_Auth", "1"},
                                  {"TLS_Client_Auth_Certificate", "client cert"},
                                  {"TLS_Client_Auth_Key", "key"},
                                  {"TLS_Client_Auth_Key_Password", "kp"},
                                  {"NTP_Server_URL", "pool.ntp.example"},
                                  {"NTP_Poll_Time", "3600"}}),
        .opc_ua = test::OPC_UA_Server({
            {{"Enable", "Y"}, {"Type", "Float"}, {"Position", "4"}, {"Length", "4"}, {"Name", "Temperature"}},
            {{"Enable", "N"}, {"Type", "Int16"}, {"Name", "Off"}},
            {{"Enable", "Y"},
             {"Type", "String"},
             {"Position", "100"},
             {"Length", "32"},
             {"Name", ""},
             {"ReadWrite", "Read/Write"}},
            {{"Enable", "Y"},
             {"Type", "ByteString"},
             {"Position", "8"},
             {"Length", "10"},
             {"Name", "Caf\xC3\xA9"}},
        }),
        .mqtt = test::MQTT_Set_Topic(
            {Publish_Row({{"Topic", "plant/temp"},
                          {"QoS", "1"},
                          {"Retained", "Y"},
                          {"Mnemonic", "Temperature"},
                          {"Template", "{\"v\": $VALUE$}"},
                          {"Position", "4"},
                          {"DataType", "Float"},
                          {"Dimension", "4"}}),
             Publish_Row({{"Topic", "plant/state"},
                          {"QoS", "2"},
                          {"Mnemonic", ""},
                          {"OnChange", "N"},
                          {"OnTimer", "Y"},
                          {"Time", "1000"}})},
            {Subscribe_Row({{"Topic", "plant/set/#"}, {"QoS", "1"}, {"Position", "200"}}),
             Subscribe_Row(
                 {{"Topic", "plant/cmd"}, {"Template", ""}, {"DataType", "Int"}, {"Dimension", "2"}})}),
    };
}

// Copies each compiled bank into its own string, bank N at index N-1. A test can then shorten,
// edit or drop (reset) one bank without touching the compiled image; every slot starts filled.
std::array<std::optional<std::string>, 3> Bank_Bytes(const test::Compiled& image) {
    std::array<std::optional<std::string>, 3> banks;
    for (int bank = 1; bank <= 3; ++bank)
        banks[bank - 1] = std::string(image.Bank(bank).begin(), image.Bank(bank).end());
    return banks;
}

// One expected inspector field: its bank (1 to 3), the name the inspector gives it, and the value.
// Numbers are compared with the field's number; texts are compared with its text or, when it has
// none, with how it is shown.
struct Decoded {
    int bank;
    const char* name;
    std::variant<std::int64_t, std::string> value; // a number, or the text (or dotted address) shown
};

// Values follow from Rich_Project. Variables[1] is the String row because the disabled Int16 row
// is skipped, and its Options 1 comes from Read/Write. VarType 9, 11 and 14 are Float, String and
// ByteString. Publish_Data[1].Options 4 is a timer without on-change. Time_Poll 20 is
// MQTT_ASync_Send_Time. Subscribe_Data[0] has no Template, yet decodes to $VALUE$. Fields such as
// Secondary_DNS and Ethernet_GAT are set by no line of Rich_Project, so they pin values the
// compile supplies on its own.
const Decoded Round_Trip[] = {
    {1, "Device_Name", "Gateway-\xC3\xA9"},
    {1, "Address_Flags", 1},
    {1, "Primary_DNS", "1.2.3.4"},
    {1, "Secondary_DNS", "8.8.4.4"},
    {1, "OPC_UA_Server_IP", "10.0.0.7"},
    {1, "OPC_UA_Server_GAT", "192.168.0.254"},
    {1, "Ethernet_GAT", "255.255.255.255"},
    {1, "Version_Text", "1.001"},
    {1, "Bank2_Base", 0xA0000},
    {1, "Bank3_Base", 0xC0000},
    {2, "Port", 4841},
    {2, "Num_Var", 3},
    {2, "Variables[0].VarType", 9},
    {2, "Variables[0].Position", 4},
    {2, "Variables[0].Add_Name", "Temperature"},
    {2, "Variables[1].VarType", 11},
    {2, "Variables[1].Length", 32},
    {2, "Variables[1].Options", 1},
    {2, "Variables[1].Add_Name", ""},
    {2, "Variables[2].VarType", 14},
    {2, "Variables[2].Add_Name", "Caf\xC3\xA9"},
    {3, "Mode", 2},
    {3, "Time_Poll", 20},
    {3, "Server_Address", "broker.example"},
    {3, "Server_Port", 8883},
    {3, "Connect_Data.Struct_ID", "MQTC"},
    {3, "Connect_Data.ClientID", "client-\xC3\xA9"},
    {3, "Connect_Data.KeepAliveInterval", 60},
    {3, "Connect_Data.CleanSession", 1},
    {3, "Connect_Data.WillFlag", 1},
    {3, "Will.TopicName", "will/t"},
    {3, "Will.WillMessage", "bye"},
    {3, "Will.Retained", 1},
    {3, "Will.QoS", 2},
    {3, "Connect_Data.Username", "user"},
    {3, "Connect_Data.Password", "pa ss"},
    {3, "TLS_Flag", 1},
    {3, "TLS_Server_Cert", Certificate},
    {3, "TLS_Server_Cert_Len", static_cast<std::int64_t>(Certificate.size())},
    {3, "TLS_Client_Cert", "client cert"},
    {3, "TLS_Client_Key", "key"},
    {3, "TLS_Client_Key_Pass", "kp"},
    {3, "NTP_Server_Address", "pool.ntp.example"},
    {3, "NTP_Server_Poll", 3600},
    {3, "Topic_Filter_Count", 2},
    {3, "Topic_Filters[0]", "plant/set/#"},
    {3, "Topic_Filters[1]", "plant/cmd"},
    {3, "Topic_Filter_QoS[0]", 1},
    {3, "Subscribe_Data[0].Position", 200},
    {3, "Subscribe_Data[0].Input_Template", "$VALUE$"},
    {3, "Subscribe_Data[1].Type_SubData", 1},
    {3, "Subscribe_Data[1].Input_Template", ""},
    {3, "Publish_Topic_Count", 2},
    {3, "Publish_Data[0].Description", "Temperature"},
    {3, "Publish_Data[0].Publish_Topic", "plant/temp"},
    {3, "Publish_Data[0].Retained", 1},
    {3, "Publish_Data[0].QoS", 1},
    {3, "Publish_Data[0].Type_Data", 2},
    {3, "Publish_Data[0].Output_Template", "{\"v\": $VALUE$}"},
    {3, "Publish_Data[1].Description", ""},
    {3, "Publish_Data[1].Publish_Topic", "plant/state"},
    {3, "Publish_Data[1].Timer", 1000},
    {3, "Publish_Data[1].Options", 4},
};

TEST(Image_Inspector, Reports_Escape_Line_Breaks_Tabs_Quotes_And_Control_Characters) {
    // A subscribe template keeps its line breaks in the image.
    const test::Compiled image = test::Compile(
        {.mqtt = test::MQTT_Set_Topic({}, {test::Subscribe_Row({{"Template", "a\r\n\x01\t\"b\\"}})})});
    ASSERT_TRUE(image.result.ok) << image.result.error;
    const Inspection inspection = Inspect_Banks(Bank_Bytes(image));
    EXPECT_NE(Inspection_Text(inspection).find("a\\r\\n\\x01\\t\"b\\"), std::string::npos);
    EXPECT_NE(Inspection_Json(inspection).find("\"a\\r\\n\\u0001\\t\\\"b\\\\\""), std::string::npos);
}

TEST(Image_Inspector, A_Compiled_Project_Decodes_To_Its_Inputs) {
    const test::Compiled image = test::Compile(Rich_Project());
    ASSERT_TRUE(image.result.ok) << image.result.error;
    const Inspection inspection = Inspect_Banks(Bank_Bytes(image));
    // On failure the whole problem list is printed, not just the first entry.
    EXPECT_TRUE(inspection.Consistent()) << ::testing::PrintToString(inspection.problems);
    for (const Decoded& d : Round_Trip) {
        // Find gives nullptr when no field of that bank has that name; ASSERT_NE ends the test
        // there, before the pointer is dereferenced.
        const Inspected_Field* field = inspection.Find(d.bank, d.name);
        ASSERT_NE(field, nullptr) << d.name;
        if (const auto* number = std::get_if<std::int64_t>(&d.value)) {
            EXPECT_EQ(field->number, *number) << d.name;
        } else {
            // Fields without text, such as the dotted addresses, are compared by their shown form;
            // for example, DNS parts 1, 2, 3, 4 show as 1.2.3.4.
            EXPECT_EQ(field->text.value_or(field->shown), std::get<std::string>(d.value)) << d.name;
        }
    }
    const std::string json = Inspection_Json(inspection);
    // The publish template {"v": $VALUE$} must appear as a JSON string with its inner quotes
    // escaped.
    EXPECT_NE(json.find("\"text\": \"{\\\"v\\\": $VALUE$}\""), std::string::npos);
    EXPECT_NE(json.find("\"consistent\": true"), std::string::npos);
    const std::string text = Inspection_Text(inspection);
    EXPECT_NE(text.find("No inconsistency found."), std::string::npos);
    // The certificate is shown only by its byte count, not by its text.
    EXPECT_NE(text.find("(" + std::to_string(Certificate.size()) + " bytes)"),
              std::string::npos); // shortened
}

// Little-endian write into a bank's bytes.
void Put(std::string& bank, std::size_t offset, std::uint32_t value, int size = 4) {
    // at() throws std::out_of_range rather than writing past a shortened bank. Only the low size
    // bytes of value are written, e.g. size 2 and value 1000 write E8 03.
    for (int i = 0; i < size; ++i)
        bank.at(offset + static_cast<std::size_t>(i)) = static_cast<char>(value >> (8 * i));
}
// Each byte is widened through unsigned char, so 0xFF adds 0xFF at its place instead of a
// sign-extended value.
std::uint32_t Get(const std::string& bank, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(bank.at(offset + static_cast<std::size_t>(i)))}
                 << (8 * i);
    return value;
}

// One way of spoiling the banks: apply edits the copied banks in place, and problem is the start
// of a report the inspector must give for it.
struct Damage {
    const char* name;
    std::function<void(std::array<std::optional<std::string>, 3>&)> apply;
    const char* problem;
};

// Offsets follow the compiled layout. Bank 2's header is 16 bytes, so 16 + 12 is the first
// variable record's name pointer. Bank 3 holds Topic_Filter_Count at 97, Publish_Topic_Count at
// 113, the client identifier's pointer, length and second pointer at 23, 27 and 31, and
// TLS_Server_Cert_Len at 133. 0xE0000 is 0xC0000 + 131072, the first address past bank 3.
// 0xFFFFFFFF read as a signed count is -1. The reserved-byte and base-address cases also add 1 to
// the word at 0x7FC.
const Damage Damages[] = {
    {"a changed parameter", [](auto& b) { (*b[0])[0x28] ^= 1; }, "bank1.bin: checksum mismatch"},
    {"a short bank 1", [](auto& b) { b[0]->resize(2000); }, "bank1.bin: is 2000 bytes, not 2048"},
    {"a reserved byte set", [](auto& b) { (*b[0])[0x100] = 1, Put(*b[0], 0x7FC, Get(*b[0], 0x7FC) + 1); },
     "bank1.bin: reserved bytes 0x100..0x100 are not 0"},
    {"a wrong base address",
     [](auto& b) { Put(*b[0], 0x620, 0xB0000), Put(*b[0], 0x7FC, Get(*b[0], 0x7FC) + 0x01); },
     "bank1.bin: the base address at 0x620 is 0xB0000"},
    {"a name pointer into a name", [](auto& b) { Put(*b[1], 16 + 12, Get(*b[1], 16 + 12) + 1); },
     "bank2.bin: Variables[0].Add_Name points to"},
    {"too many variables", [](auto& b) { Put(*b[1], 2, 1000, 2); }, "bank2.bin: Num_Var 1000 does not fit"},
    {"a short bank 2", [](auto& b) { b[1]->resize(10); }, "bank2.bin: is 10 bytes, shorter than"},
    {"a pointer outside bank 3", [](auto& b) { Put(*b[2], 8, 0xE0000); },
     "bank3.bin: Server_Address points to 0xE0000, outside the bank"},
    {"too many publish rules", [](auto& b) { Put(*b[2], 113, 100); },
     "bank3.bin: Publish_Topic_Count 100 does not fit"},
    {"a negative count", [](auto& b) { Put(*b[2], 97, 0xFFFFFFFF); }, "bank3.bin: a count is negative"},
    {"a wrong reference length", [](auto& b) { Put(*b[2], 23 + 4, Get(*b[2], 23 + 4) + 1); },
     "bank3.bin: Connect_Data.ClientID declares"},
    {"two different pointers", [](auto& b) { Put(*b[2], 23 + 8, Get(*b[2], 23) + 1); },
     "bank3.bin: Connect_Data.ClientID holds two different pointers"},
    {"a wrong certificate length", [](auto& b) { Put(*b[2], 133, Get(*b[2], 133) + 1); },
     "bank3.bin: TLS_Server_Cert_Len is"},
    {"an unterminated last text", [](auto& b) { b[2]->back() = 'x'; },
     "bank3.bin: the publish texts are not terminated"},
    {"a short bank 3", [](auto& b) { b[2]->resize(100); }, "bank3.bin: is 100 bytes, shorter than"},
    {"a missing bank 3", [](auto& b) { b[2].reset(); }, "bank3.bin: missing"},
};

// Every damage starts from fresh copies of the same compiled image, so no case's edits reach the
// next.
TEST(Image_Inspector, Damaged_Banks_Are_Reported) {
    const test::Compiled image = test::Compile(Rich_Project());
    ASSERT_TRUE(image.result.ok) << image.result.error;
    for (const Damage& damage : Damages) {
        std::array<std::optional<std::string>, 3> banks = Bank_Bytes(image);
        damage.apply(banks);
        const Inspection inspection = Inspect_Banks(banks);
        EXPECT_FALSE(inspection.Consistent()) << damage.name;
        // Only a prefix is matched, and other problems may be reported too; the tail of some
        // messages, such as where a pointer leads, is not pinned.
        const bool found = std::any_of(inspection.problems.begin(), inspection.problems.end(),
                                       [&](const std::string& p) { return p.starts_with(damage.problem); });
        EXPECT_TRUE(found) << damage.name << ": " << ::testing::PrintToString(inspection.problems);
        // The count line is singular for one problem and plural otherwise, e.g. "\n3
        // inconsistencies:\n" for three.
        const std::string count =
            inspection.problems.size() == 1
                ? "\n1 inconsistency:\n"
                : "\n" + std::to_string(inspection.problems.size()) + " inconsistencies:\n";
        EXPECT_NE(Inspection_Text(inspection).find(count), std::string::npos) << damage.name;
    }
}

// 0 and 1 are below any header. 16 and 17 are bank 2's header size and one past it, 212 and 213
// are bank 3's header size and its first record, and 5000 exceeds bank 1's 2048. No size is 2048,
// so bank 1's length alone already makes every inspection inconsistent.
TEST(Image_Inspector, Garbage_Is_Decoded_Without_Reading_Past_The_Bytes) {
    // Every size around the fixed parts, filled with 0xFF: counts and pointers that make no sense.
    for (const std::size_t size : {0u, 1u, 16u, 17u, 100u, 212u, 213u, 300u, 5000u}) {
        const std::string bytes(size, '\xFF');
        // The same bytes stand in for all three banks, so every count and pointer reads as all
        // ones.
        const Inspection inspection = Inspect_Banks({bytes, bytes, bytes});
        EXPECT_FALSE(inspection.Consistent()) << size;
        // Even bytes that decode to nothing sensible must still give a JSON report.
        EXPECT_FALSE(Inspection_Json(inspection).empty());
    }
}

} // namespace
} // namespace cfr
