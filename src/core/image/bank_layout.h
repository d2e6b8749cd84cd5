#pragma once
// The byte layout of the three banks, each as one table. The compiler writes from these tables
// and the inspector decodes with them, so a field has its offset, size and name in one place.
// All multi-byte values are little-endian and the records are packed.

#include "core/image/image_records.h"

#include <cstdint>
#include <span>
#include <string>

namespace cfr {

// ---- bank 1: the parameter block ----

// Offsets of the parameter block fields that the compiler writes after the initial values.
namespace Block {
inline constexpr std::uint32_t OPC_UA_Server_IP = 0x028;
inline constexpr std::uint32_t OPC_UA_Server_SM = 0x02C;
inline constexpr std::uint32_t OPC_UA_Server_GAT = 0x030;
inline constexpr std::uint32_t Ethernet_IP = 0x184;
inline constexpr std::uint32_t Ethernet_SM = 0x188;
inline constexpr std::uint32_t Ethernet_GAT = 0x18C;
inline constexpr std::uint32_t Address_Flags = 0x4E8; // bit 0 DHCP on the cable, bit 1 DHCP on Wi-Fi
inline constexpr std::uint32_t Device_Name = 0x514;
inline constexpr std::uint32_t Device_Name_Size = 32;
inline constexpr std::uint32_t Secondary_DNS = 0x53C;
inline constexpr std::uint32_t Primary_DNS = 0x58C;
inline constexpr std::uint32_t Bank3_Base = 0x590;
inline constexpr std::uint32_t Bank2_Base = 0x620;
inline constexpr std::uint32_t Version_Text = 0x66C;
inline constexpr std::uint32_t Version_Text_Size = 8;
inline constexpr std::uint32_t Checksum = 0x7FC;
} // namespace Block

enum class Block_Kind {
    U32,     // initial: the number
    U16,     // initial: the number
    Address, // u32 device address; initial: the address
    IPv4,    // initial: the four bytes in dotted order, as 0xAABBCCDD for AA.BB.CC.DD
    Bytes,   // initial: the value of every byte
    Text,    // 8-bit characters, NUL-padded; initial: all 0
};

struct Block_Field {
    std::uint32_t offset;
    std::uint32_t size;
    Block_Kind kind;
    const char* name;
    std::uint32_t initial;
};

// Every named field of the parameter block in offset order; all other bytes are reserved (0).
std::span<const Block_Field> Parameter_Block_Layout();

// ---- banks 2 and 3: records of fixed fields ----

enum class Field_Kind {
    U8,
    U16,
    U32,
    Struct_Id,     // four ASCII letters
    Text_Pointer,  // u32 device address of a NUL-terminated text
    Text_Length,   // u32 length in bytes of the text of the field just before
    Table_Pointer, // u32 device address of a table of records
    String_Ref,    // 12 bytes: u32 pointer, u32 length, u32 the same pointer (all 0 for an empty text)
};

std::uint32_t Field_Size(Field_Kind kind);

template <class Record> struct Layout_Field {
    std::uint32_t offset;
    Field_Kind kind;
    const char* name;
    // The value as stored, for every kind except String_Ref; `base` is the bank's device address.
    std::uint32_t (*value)(const Record& record, std::uint32_t base) = nullptr;
    // The text a Text_Pointer leads to.
    const std::string& (*text)(const Record& record) = nullptr;
    // The reference of a String_Ref.
    const TMQTTString& (*reference)(const Record& record) = nullptr;
};

// Bank 2: the 16-byte header and the 16-byte variable record.
std::span<const Layout_Field<TOPC_UA_Server>> OPC_UA_Header_Layout();
std::span<const Layout_Field<TOPC_UA_Var>> OPC_UA_Variable_Layout();
// Bank 3: the 212-byte header, the 27-byte subscribe record and the 49-byte publish record.
std::span<const Layout_Field<TMQTT>> MQTT_Header_Layout();
std::span<const Layout_Field<TMQTT_Subscribe_Data>> MQTT_Subscribe_Layout();
std::span<const Layout_Field<TMQTT_Publish_Data>> MQTT_Publish_Layout();

// Bytes taken by a layout: the end of its last field.
template <class Record> std::uint32_t Layout_Size(std::span<const Layout_Field<Record>> layout) {
    return layout.empty() ? 0 : layout.back().offset + Field_Size(layout.back().kind);
}

inline constexpr std::uint32_t OPC_UA_Header_Size = 16;
inline constexpr std::uint32_t OPC_UA_Variable_Size = 16;
inline constexpr std::uint32_t MQTT_Header_Size = 212;
inline constexpr std::uint32_t MQTT_Subscribe_Size = 27;
inline constexpr std::uint32_t MQTT_Publish_Size = 49;
inline constexpr std::uint32_t MQTT_String_Ref_Size = 12;
inline constexpr std::uint32_t MQTT_QoS_Size = 4;

} // namespace cfr
