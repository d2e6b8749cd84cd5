/*
 * Holds the byte layout of the three banks as constant tables. Block_Fields gives each named field
 * of bank 1's parameter block its offset, size, kind and initial value. One Layout_Field table per
 * record type gives the fields of banks 2 and 3, with accessors into the working records.
 * Bank_Writer's Put_Record walks a table in order and writes each field's value, and
 * Put_Record_Texts walks it again and writes the texts its pointers lead to; the functions at the
 * end only hand out spans of the tables. In every record table each field starts where the one
 * before ends, so Layout_Size of a table equals the header's size constants 16, 16, 212, 27 and
 * 49.
 */
#include "core/image/bank_layout.h"

namespace cfr {
namespace {

using u32 = std::uint32_t;
using K = Field_Kind;
using Text = const std::string&;
using Ref = const TMQTTString&;

// Packs the four Struct_ID letters with the first letter as the lowest byte, so writing the result
// as a little-endian U32 puts the letters back in array order. Example: {'M','Q','T','C'} gives
// 0x4D | 0x51<<8 | 0x54<<16 | 0x43<<24 = 0x4354514D, which is written as the bytes 4D 51 54 43.
u32 Id(const std::array<std::uint8_t, 4>& id) {
    return u32{id[0]} | u32{id[1]} << 8 | u32{id[2]} << 16 | u32{id[3]} << 24;
}

// clang-format off
constexpr Block_Field Block_Fields[] = {
    {0x000, 4, Block_Kind::U32,   "U32_000",           250000},
    {0x004, 4, Block_Kind::U32,   "U32_004",           250000},
    {0x008, 4, Block_Kind::U32,   "U32_008",           0},
    {0x00C, 4, Block_Kind::U32,   "U32_00C",           9600},
    {Block::OPC_UA_Server_IP,  4, Block_Kind::IPv4, "OPC_UA_Server_IP",  0xC0A802CD}, // 192.168.2.205
    {Block::OPC_UA_Server_SM,  4, Block_Kind::IPv4, "OPC_UA_Server_SM",  0xFFFFFF00},
    {Block::OPC_UA_Server_GAT, 4, Block_Kind::IPv4, "OPC_UA_Server_GAT", 0xFFFFFFFF},
    {0x034, 2, Block_Kind::U16,   "Application_Port",  10000}, // the updater's port on the device
    {0x036, 2, Block_Kind::U16,   "U16_036",           10001},
    {0x038, 2, Block_Kind::U16,   "U16_038",           10001},
    {0x03A, 2, Block_Kind::U16,   "U16_03A",           0},
    {Block::Ethernet_IP,       4, Block_Kind::IPv4, "Ethernet_IP",       0},
    {Block::Ethernet_SM,       4, Block_Kind::IPv4, "Ethernet_SM",       0},
    {Block::Ethernet_GAT,      4, Block_Kind::IPv4, "Ethernet_GAT",      0},
    {0x1B4, 8, Block_Kind::Bytes, "Bytes_1B4",         8},
    {Block::Address_Flags,     2, Block_Kind::U16,  "Address_Flags",     0},
    {Block::Device_Name, Block::Device_Name_Size, Block_Kind::Text, "Device_Name", 0},
    {Block::Secondary_DNS,     4, Block_Kind::IPv4, "Secondary_DNS",     0},
    {Block::Primary_DNS,       4, Block_Kind::IPv4, "Primary_DNS",       0},
    {Block::Bank3_Base,        4, Block_Kind::Address, "Bank3_Base",        0},
    {Block::Bank2_Base,        4, Block_Kind::Address, "Bank2_Base",        0},
    {Block::Version_Text, Block::Version_Text_Size, Block_Kind::Text, "Version_Text", 0},
    {Block::Checksum,          4, Block_Kind::U32,  "Checksum",          0},
};
// clang-format on

const Layout_Field<TOPC_UA_Server> OPC_UA_Header[] = {
    {0, K::U16, "Port", [](const TOPC_UA_Server& s, u32) -> u32 { return s.Port; }},
    {2, K::U16, "Num_Var", [](const TOPC_UA_Server& s, u32) -> u32 { return s.Num_Var; }},
    {4, K::Table_Pointer, "Add_Num_Var", [](const TOPC_UA_Server& s, u32) -> u32 { return s.Add_Num_Var; }},
    {8, K::Text_Pointer, "Add_NTP", [](const TOPC_UA_Server& s, u32) -> u32 { return s.Add_NTP; },
     [](const TOPC_UA_Server& s) -> Text { return s.NTP; }},
    {12, K::U32, "NTP_Time", [](const TOPC_UA_Server& s, u32) -> u32 { return s.NTP_Time; }},
};

// Add_Name is returned without the base because the OPC UA records already hold device addresses,
// while the MQTT tables below add the base to offsets inside bank 3. The text written for this
// pointer is Name_Pool, the stored 8-bit form, not the UTF-8 Name, so one byte is placed per
// UTF-16 code unit. The fields are U32, U16, U16, U32 and a pointer, ending at 16 bytes.
const Layout_Field<TOPC_UA_Var> OPC_UA_Variable[] = {
    {0, K::U32, "VarType", [](const TOPC_UA_Var& v, u32) -> u32 { return v.VarType; }},
    {4, K::U16, "Position", [](const TOPC_UA_Var& v, u32) -> u32 { return v.Position; }},
    {6, K::U16, "Length", [](const TOPC_UA_Var& v, u32) -> u32 { return v.Length; }},
    {8, K::U32, "Options", [](const TOPC_UA_Var& v, u32) -> u32 { return v.Options; }},
    {12, K::Text_Pointer, "Add_Name", [](const TOPC_UA_Var& v, u32) -> u32 { return v.Add_Name; },
     [](const TOPC_UA_Var& v) -> Text { return v.Name_Pool; }},
};

using M = TMQTT;
// The offsets run without gaps from 0 to 212, and each String_Ref takes 12 bytes, so ClientID at
// 23 is followed by KeepAliveInterval at 35. Pointer accessors add `b`, the bank's device address,
// to the bank-3 offsets the record holds. String_Ref entries leave value and text null because the
// writers only call reference for that kind, and Put_MQTT_String adds the base itself while
// keeping 0 for an unplaced text. Signed counts and versions are cast to u32, which keeps their
// two's-complement bits. Put_Record_Texts writes texts in this table's order, and Table_Pointer
// entries add none.
const Layout_Field<M> MQTT_Header[] = {
    {0, K::U32, "Mode", [](const M& m, u32) -> u32 { return m.Mode; }},
    {4, K::U32, "Time_Poll", [](const M& m, u32) -> u32 { return m.Time_Poll; }},
    {8, K::Text_Pointer, "Server_Address", [](const M& m, u32 b) -> u32 { return b + m.Server_Address_Add; },
     [](const M& m) -> Text { return m.Server_Address; }},
    {12, K::U16, "Server_Port", [](const M& m, u32) -> u32 { return m.Server_Port; }},
    {14, K::Struct_Id, "Connect_Data.Struct_ID",
     [](const M& m, u32) -> u32 { return Id(m.Connect_Data.Struct_ID); }},
    {18, K::U32, "Connect_Data.Struct_Version",
     [](const M& m, u32) -> u32 { return static_cast<u32>(m.Connect_Data.Struct_Version); }},
    {22, K::U8, "Connect_Data.MQTTVersion",
     [](const M& m, u32) -> u32 { return m.Connect_Data.MQTTVersion; }},
    {23, K::String_Ref, "Connect_Data.ClientID", nullptr, nullptr,
     [](const M& m) -> Ref { return m.Connect_Data.ClientID; }},
    {35, K::U16, "Connect_Data.KeepAliveInterval",
     [](const M& m, u32) -> u32 { return m.Connect_Data.KeepAliveInterval; }},
    {37, K::U8, "Connect_Data.CleanSession",
     [](const M& m, u32) -> u32 { return m.Connect_Data.CleanSession; }},
    {38, K::U8, "Connect_Data.WillFlag", [](const M& m, u32) -> u32 { return m.Connect_Data.WillFlag; }},
    {39, K::Struct_Id, "Will.Struct_ID",
     [](const M& m, u32) -> u32 { return Id(m.Connect_Data.Will.Struct_ID); }},
    {43, K::U32, "Will.Struct_Version",
     [](const M& m, u32) -> u32 { return static_cast<u32>(m.Connect_Data.Will.Struct_Version); }},
    {47, K::String_Ref, "Will.TopicName", nullptr, nullptr,
     [](const M& m) -> Ref { return m.Connect_Data.Will.TopicName; }},
    {59, K::String_Ref, "Will.WillMessage", nullptr, nullptr,
     [](const M& m) -> Ref { return m.Connect_Data.Will.WillMessage; }},
    {71, K::U8, "Will.Retained", [](const M& m, u32) -> u32 { return m.Connect_Data.Will.Retained; }},
    {72, K::U8, "Will.QoS", [](const M& m, u32) -> u32 { return m.Connect_Data.Will.QoS; }},
    {73, K::String_Ref, "Connect_Data.Username", nullptr, nullptr,
     [](const M& m) -> Ref { return m.Connect_Data.Username; }},
    {85, K::String_Ref, "Connect_Data.Password", nullptr, nullptr,
     [](const M& m) -> Ref { return m.Connect_Data.Password; }},
    {97, K::U32, "Topic_Filter_Count",
     [](const M& m, u32) -> u32 { return static_cast<u32>(m.Topic_Filter_Count); }},
    {101, K::Table_Pointer, "Topic_Filters",
     [](const M& m, u32 b) -> u32 { return b + m.Topic_Filters_Add; }},
    {105, K::Table_Pointer, "Topic_Filter_QoS",
     [](const M& m, u32 b) -> u32 { return b + m.Topic_Filter_QoS_Add; }},
    {109, K::Table_Pointer, "Subscribe_Data",
     [](const M& m, u32 b) -> u32 { return b + m.Subscribe_Data_Add; }},
    {113, K::U32, "Publish_Topic_Count",
     [](const M& m, u32) -> u32 { return static_cast<u32>(m.Publish_Topic_Count); }},
    {117, K::Table_Pointer, "Publish_Data", [](const M& m, u32 b) -> u32 { return b + m.Publish_Data_Add; }},
    {121, K::U32, "TLS_Flag", [](const M& m, u32) -> u32 { return m.TLS_Flag; }},
    {125, K::U32, "TLS_Server_Authentication",
     [](const M& m, u32) -> u32 { return m.TLS_Server_Authentication; }},
    {129, K::Text_Pointer, "TLS_Server_Cert",
     [](const M& m, u32 b) -> u32 { return b + m.TLS_Server_Cert_Add; },
     [](const M& m) -> Text { return m.TLS_Server_Cert; }},
    {133, K::Text_Length, "TLS_Server_Cert_Len",
     [](const M& m, u32) -> u32 { return m.TLS_Server_Cert_Len; }},
    {137, K::U32, "TLS_Client_Authentication",
     [](const M& m, u32) -> u32 { return m.TLS_Client_Authentication; }},
    {141, K::Text_Pointer, "TLS_Client_Cert",
     [](const M& m, u32 b) -> u32 { return b + m.TLS_Client_Cert_Add; },
     [](const M& m) -> Text { return m.TLS_Client_Cert; }},
    {145, K::Text_Length, "TLS_Client_Cert_Len",
     [](const M& m, u32) -> u32 { return m.TLS_Client_Cert_Len; }},
    {149, K::Text_Pointer, "TLS_Client_Key",
     [](const M& m, u32 b) -> u32 { return b + m.TLS_Client_Key_Add; },
     [](const M& m) -> Text { return m.TLS_Client_Key; }},
    {153, K::Text_Length, "TLS_Client_Key_Len", [](const M& m, u32) -> u32 { return m.TLS_Client_Key_Len; }},
    {157, K::U32, "TLS_Client_Key_Password",
     [](const M& m, u32) -> u32 { return m.TLS_Client_Key_Password; }},
    {161, K::Text_Pointer, "TLS_Client_Key_Pass",
     [](const M& m, u32 b) -> u32 { return b + m.TLS_Client_Key_Add_Pass; },
     [](const M& m) -> Text { return m.TLS_Client_Key_Pass; }},
    {165, K::Text_Pointer, "NTP_Server_Address",
     [](const M& m, u32 b) -> u32 { return b + m.NTP_Server_Address_Add; },
     [](const M& m) -> Text { return m.NTP_Server_Address; }},
    {169, K::U32, "NTP_Server_Poll", [](const M& m, u32) -> u32 { return m.NTP_Server_Poll; }},
    {173, K::U8, "onconnectFlag", [](const M& m, u32) -> u32 { return m.onconnectFlag; }},
    {174, K::String_Ref, "onconnect.topicName", nullptr, nullptr,
     [](const M& m) -> Ref { return m.onconnect.topicName; }},
    {186, K::String_Ref, "onconnect.conn_message", nullptr, nullptr,
     [](const M& m) -> Ref { return m.onconnect.conn_message; }},
    {198, K::U8, "onconnect.reteined", [](const M& m, u32) -> u32 { return m.onconnect.reteined; }},
    {199, K::U8, "onconnect.qos", [](const M& m, u32) -> u32 { return m.onconnect.qos; }},
    {200, K::String_Ref, "topic_answer_dali", nullptr, nullptr,
     [](const M& m) -> Ref { return m.topic_answer_dali; }},
};

using S = TMQTT_Subscribe_Data;
// This record is 27 bytes: six 4-byte fields reach offset 24, followed by the U16 Port and the U8
// Proto. Position and Length take 4 bytes here, while the publish record stores Length in 2.
// Output_Template is always empty in the working record, so Put_Pool_String writes no text for it,
// although its pointer field is still written.
const Layout_Field<S> MQTT_Subscribe[] = {
    {0, K::U32, "Position", [](const S& s, u32) -> u32 { return s.Position; }},
    {4, K::U32, "Length", [](const S& s, u32) -> u32 { return s.Length; }},
    {8, K::U32, "Type_SubData", [](const S& s, u32) -> u32 { return s.Type_SubData; }},
    {12, K::Text_Pointer, "Input_Template", [](const S& s, u32 b) -> u32 { return b + s.Input_Template_Add; },
     [](const S& s) -> Text { return s.Input_Template; }},
    {16, K::Text_Pointer, "Output_Template",
     [](const S& s, u32 b) -> u32 { return b + s.Output_Template_Add; },
     [](const S& s) -> Text { return s.Output_Template; }},
    {20, K::U32, "IP_Address", [](const S& s, u32) -> u32 { return s.IP_Address; }},
    {24, K::U16, "Port", [](const S& s, u32) -> u32 { return s.Port; }},
    {26, K::U8, "Proto", [](const S& s, u32) -> u32 { return s.Proto; }},
};

using P = TMQTT_Publish_Data;
// This record is 49 bytes with no alignment padding. Publish_Topic's 12-byte reference fills
// offsets 4 to 15, which puts the U32 QoS at the odd offset 17 and every later U32 off a 4-byte
// boundary. QoS is signed in the record and cast to u32 for writing. Input_Template is always
// empty, so after each record only Description, the topic and Output_Template add texts.
const Layout_Field<P> MQTT_Publish[] = {
    {0, K::Text_Pointer, "Description", [](const P& p, u32 b) -> u32 { return b + p.Desc_Add; },
     [](const P& p) -> Text { return p.Description; }},
    {4, K::String_Ref, "Publish_Topic", nullptr, nullptr, [](const P& p) -> Ref { return p.Publish_Topic; }},
    {16, K::U8, "Retained", [](const P& p, u32) -> u32 { return p.Retained; }},
    {17, K::U32, "QoS", [](const P& p, u32) -> u32 { return static_cast<u32>(p.QoS); }},
    {21, K::Text_Pointer, "Input_Template", [](const P& p, u32 b) -> u32 { return b + p.Input_Template_Add; },
     [](const P& p) -> Text { return p.Input_Template; }},
    {25, K::Text_Pointer, "Output_Template",
     [](const P& p, u32 b) -> u32 { return b + p.Output_Template_Add; },
     [](const P& p) -> Text { return p.Output_Template; }},
    {29, K::U32, "Source_IP_Address", [](const P& p, u32) -> u32 { return p.Source_IP_Address; }},
    {33, K::U32, "Position", [](const P& p, u32) -> u32 { return p.Position; }},
    {37, K::U16, "Length", [](const P& p, u32) -> u32 { return p.Length; }},
    {39, K::U16, "Type_Data", [](const P& p, u32) -> u32 { return p.Type_Data; }},
    {41, K::U32, "Timer", [](const P& p, u32) -> u32 { return p.Timer; }},
    {45, K::U32, "Options", [](const P& p, u32) -> u32 { return p.Options; }},
};

} // namespace

// Gives the width of one stored field: String_Ref is three u32 words (pointer, length, pointer),
// and every kind that holds a u32 or a device address takes 4 bytes. Layout_Size adds this width
// to the last field's offset; for example, topic_answer_dali at 200 plus 12 gives the 212-byte
// MQTT header.
std::uint32_t Field_Size(Field_Kind kind) {
    switch (kind) {
    case K::U8:
        return 1;
    case K::U16:
        return 2;
    case K::String_Ref:
        return 12;
    case K::U32:
    case K::Struct_Id:
    case K::Text_Pointer:
    case K::Text_Length:
    case K::Table_Pointer:
        return 4;
    }
    // This line is reached only for a value outside the enumerators, because each enumerator
    // returns above; a field of such a kind would count as taking no bytes.
    return 0;
}

// Each accessor returns a span over a namespace-scope array, so the span stays valid for the whole
// program and nothing is copied. Its length is the array's entry count, fixed at compile time.
std::span<const Block_Field> Parameter_Block_Layout() {
    return Block_Fields;
}
std::span<const Layout_Field<TOPC_UA_Server>> OPC_UA_Header_Layout() {
    return OPC_UA_Header;
}
std::span<const Layout_Field<TOPC_UA_Var>> OPC_UA_Variable_Layout() {
    return OPC_UA_Variable;
}
std::span<const Layout_Field<TMQTT>> MQTT_Header_Layout() {
    return MQTT_Header;
}
std::span<const Layout_Field<TMQTT_Subscribe_Data>> MQTT_Subscribe_Layout() {
    return MQTT_Subscribe;
}
std::span<const Layout_Field<TMQTT_Publish_Data>> MQTT_Publish_Layout() {
    return MQTT_Publish;
}

} // namespace cfr
