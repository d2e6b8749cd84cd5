// Bank 1: the 2048-byte parameter block, and the reading of ParGen.xml into the device image.

#include "core/app/text_util.h"
#include "core/app/version.h"
#include "core/app/xml_util.h"
#include "core/image/USaveBincc.h"
#include "core/image/bank_layout.h"
#include "core/image/bank_writer.h"
#include "core/image/image_reading.h"

#include <algorithm>
#include <array>

namespace cfr {
namespace {

using Octets = std::array<std::uint8_t, 4>;
// Shared by both gateway slots, the OPC UA server's and the Ethernet one, whenever their enable
// flag is off.
constexpr Octets No_Gateway = {255, 255, 255, 255};

// The compiler's reading of ParGen.xml: each element on its own, silently falling back to its
// default when it is missing, holds more than text, or does not convert.
class ParGen_Reader {
public:
    // Holds only a pugixml handle into the loaded document, so the reader must not outlive the
    // Project_Document it came from.
    explicit ParGen_Reader(pugi::xml_node root_) : root(root_) {}

    // Signed decimal (no blanks); the caller keeps the low bits its field has room for.
    std::int32_t Integer(const char* name, std::int32_t fallback) const {
        // A missing element returns the fallback at once; otherwise the text and the same fallback
        // go to To_Int.
        const std::optional<std::string> text = Element_Text(root, name);
        return text ? To_Int(*text, fallback) : fallback;
    }
    // Only the exact text "1" counts as on; a missing element, "true" or " 1" all read as off.
    bool Flag(const char* name) const { return Element_Text(root, name) == std::optional<std::string>("1"); }
    // A missing element becomes empty text before Valid_Utf8 sees it.
    std::string Text(const char* name) const { return Valid_Utf8(Element_Text(root, name).value_or("")); }
    // Four elements PREFIX1 .. PREFIX4, the leftmost byte of the dotted form first.
    Octets Address(const std::string& prefix, const Octets& fallback) const {
        // For prefix "Ethernet_IP" the elements Ethernet_IP1 to Ethernet_IP4 fill octets 0 to 3.
        // Each octet falls back on its own, and the cast keeps the low 8 bits, so 300 becomes 44.
        Octets octets{};
        for (std::size_t i = 0; i < 4; ++i)
            octets[i] = static_cast<std::uint8_t>(
                Integer((prefix + static_cast<char>('1' + i)).c_str(), fallback[i]));
        return octets;
    }

private:
    pugi::xml_node root;
};

// Least significant byte first, and only `size` bytes: size 2 with value 3 writes 03 00. offset +
// size must lie within the block.
void Put_Bytes(Parameter_Block& block, std::uint32_t offset, std::uint32_t size, std::uint32_t value_le) {
    for (std::uint32_t i = 0; i < size; ++i)
        block[offset + i] = static_cast<std::uint8_t>(value_le >> (8 * i));
}

// Copied as they stand, so the first octet of the dotted form lands at `offset`, the same order
// the IPv4 case of Init_Parameter_Block uses.
void Put_Octets(Parameter_Block& block, std::uint32_t offset, const Octets& octets) {
    std::copy(octets.begin(), octets.end(), block.begin() + offset);
}

} // namespace

void USaveBincc::Init_Parameter_Block() {
    // Zeroing first leaves every byte that no layout field covers at 0.
    block.fill(0);
    for (const Block_Field& field : Parameter_Block_Layout()) {
        switch (field.kind) {
        case Block_Kind::U32:
        case Block_Kind::U16:
        case Block_Kind::Address:
            Put_Bytes(block, field.offset, field.size, field.initial);
            break;
        case Block_Kind::IPv4:
            // Here `initial` holds the address with its first octet in the top byte, so 0x0A000001
            // writes 0A 00 00 01, the reverse of the little-endian kinds above.
            for (std::uint32_t i = 0; i < 4; ++i)
                block[field.offset + i] = static_cast<std::uint8_t>(field.initial >> (24 - 8 * i));
            break;
        case Block_Kind::Bytes:
        case Block_Kind::Text:
            // The low byte of `initial` is repeated across the whole field, so an initial of 0
            // gives an all-zero text.
            std::fill_n(block.begin() + field.offset, field.size, static_cast<std::uint8_t>(field.initial));
            break;
        }
    }
}

void USaveBincc::Put_Version_Text() {
    // The whole slot is cleared first, so a shorter version leaves zeros after it.
    std::fill_n(block.begin() + Block::Version_Text, Block::Version_Text_Size, 0);
    const std::string_view version = SW_Version;
    std::copy_n(version.begin(), std::min<std::size_t>(version.size(), Block::Version_Text_Size),
                block.begin() + Block::Version_Text);
}

void USaveBincc::Read_ParGen(const std::string& path) {
    Project_Document file;
    // On a failed load nothing below runs, not even the version text, and the block, mqtt and
    // opc_ua keep their Init values.
    if (!Load_Project_File(path, file)) return;
    const ParGen_Reader par(Root_By_Position(file, path));
    Put_Version_Text();

    // Host name: at most 31 UTF-16 code units, one byte each (the low 8 bits); the 32nd byte stays 0.
    const std::u16string name = To_Utf16(par.Text("Eth_Conn_Device_Name"));
    const std::size_t name_length = std::min<std::size_t>(name.size(), Block::Device_Name_Size - 1);
    // Bytes past name_length are not touched here; they keep what Init_Parameter_Block put there.
    for (std::size_t i = 0; i < name_length; ++i)
        block[Block::Device_Name + i] = static_cast<std::uint8_t>(name[i]);

    // Bit 0 is the cable, bit 1 is WiFi, so both on store 03 00.
    std::uint32_t flags = 0;
    if (par.Flag("Eth_Conn_DHCP_Cable")) flags |= 1;
    if (par.Flag("Eth_Conn_DHCP_WiFi")) flags |= 2;
    Put_Bytes(block, Block::Address_Flags, 2, flags);

    // With DNS off, both DNS slots keep their Init_Parameter_Block values, not the fallbacks given
    // here.
    if (par.Flag("Eth_Conn_Enable_DNS")) {
        Put_Octets(block, Block::Primary_DNS, par.Address("Eth_Conn_Primary_DNS", {8, 8, 8, 8}));
        Put_Octets(block, Block::Secondary_DNS, par.Address("Eth_Conn_Secondary_DNS", {8, 8, 4, 4}));
    }

    Put_Octets(block, Block::OPC_UA_Server_IP, par.Address("OPC_UA_Server_IP", {192, 168, 0, 10}));
    Put_Octets(block, Block::OPC_UA_Server_SM, par.Address("OPC_UA_Server_SM", {255, 255, 255, 0}));
    const Octets opc_ua_gateway = par.Address("OPC_UA_Server_GAT", {192, 168, 0, 1});
    Put_Octets(block, Block::OPC_UA_Server_GAT,
               par.Flag("OPC_UA_Server_EN_GAT") ? opc_ua_gateway : No_Gateway); // disabled: 255.255.255.255
    // The port goes to opc_ua, not to the block, and keeps its low 16 bits: 70000 becomes 4464.
    opc_ua.Port = static_cast<std::uint16_t>(par.Integer("OPC_UA_Server_Port", 4840));

    // The texts kept in mqtt get their bank 3 offsets only later, in Assign_MQTT_Offsets, which
    // Read_MQTT_Topics calls, so this must run before that.
    mqtt.NTP_Server_Address = par.Text("NTP_Server_URL");
    mqtt.NTP_Server_Poll = static_cast<std::uint32_t>(par.Integer("NTP_Poll_Time", 1000));
    // Set whatever the file holds.
    mqtt.Mode = 2;
    mqtt.Server_Address = par.Text("MQTT_Server_URL");
    mqtt.Server_Port = static_cast<std::uint16_t>(par.Integer("MQTT_Server_Port", 1883));
    TMQTTPacket_ConnectData& connect = mqtt.Connect_Data;
    connect.ClientID.CString = par.Text("MQTT_Client_ID");
    connect.KeepAliveInterval = static_cast<std::uint16_t>(par.Integer("MQTT_Keep_Alive", 0));
    // These one-byte fields keep the low 8 bits, so 256 becomes 0.
    connect.CleanSession = static_cast<std::uint8_t>(par.Integer("MQTT_Clean_Session", 0));
    connect.WillFlag = static_cast<std::uint8_t>(par.Integer("MQTT_WillFlag", 0));
    connect.Will.TopicName.CString = par.Text("MQTT_Will_Topic_Name");
    connect.Will.WillMessage.CString = par.Text("MQTT_Will_Message");
    connect.Will.Retained = static_cast<std::uint8_t>(par.Integer("MQTT_Will_Retained", 0));
    connect.Will.QoS = static_cast<std::uint8_t>(par.Integer("MQTT_Will_QoS", 0));
    connect.Username.CString = par.Text("MQTT_Username");
    connect.Password.CString = par.Text("MQTT_Password");
    mqtt.Time_Poll = static_cast<std::uint32_t>(par.Integer("MQTT_ASync_Send_Time", 10));

    Put_Octets(block, Block::Ethernet_IP, par.Address("Ethernet_IP", {192, 168, 0, 10}));
    Put_Octets(block, Block::Ethernet_SM, par.Address("Ethernet_SM", {255, 255, 255, 0}));
    const Octets ethernet_gateway = par.Address("Ethernet_GAT", {192, 168, 0, 1});
    Put_Octets(block, Block::Ethernet_GAT, par.Flag("Ethernet_EN_GAT") ? ethernet_gateway : No_Gateway);

    // The TLS switches are stored as read, not limited to 0 and 1.
    mqtt.TLS_Flag = static_cast<std::uint32_t>(par.Integer("TLS_Enable", 0));
    mqtt.TLS_Server_Authentication = static_cast<std::uint32_t>(par.Integer("TLS_En_Server_Auth", 0));
    mqtt.TLS_Server_Cert = par.Text("TLS_Server_Auth_Certificate");
    mqtt.TLS_Client_Authentication = static_cast<std::uint32_t>(par.Integer("TLS_En_Client_Auth", 0));
    mqtt.TLS_Client_Cert = par.Text("TLS_Client_Auth_Certificate");
    mqtt.TLS_Client_Key = par.Text("TLS_Client_Auth_Key");
    mqtt.TLS_Client_Key_Pass = par.Text("TLS_Client_Auth_Key_Password");
}

// Call this only after the last write to the block, since the checksum covers every byte before
// Block::Checksum.
std::size_t USaveBincc::Put_Parameter_Block(std::size_t position, std::span<std::uint8_t> buffer) {
    // A plain sum of the bytes before it: at most 2044 * 255, so it never wraps.
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < Block::Checksum; ++i) sum += block[i];
    Put_Block_U32(Block::Checksum, sum);
    Bank_Writer writer(buffer, position);
    // The whole block is copied, including the checksum just stored. The position returned lies
    // just past it.
    writer.Bytes(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
    return writer.Position();
}

void USaveBincc::Put_Block_U32(std::uint32_t offset, std::uint32_t value) {
    Put_Bytes(block, offset, 4, value);
}

std::uint32_t USaveBincc::Block_U32(std::uint32_t offset) const {
    // Reads back in the byte order Put_Block_U32 writes, so a value stored there reads back
    // unchanged.
    return std::uint32_t{block[offset]} | std::uint32_t{block[offset + 1]} << 8 |
           std::uint32_t{block[offset + 2]} << 16 | std::uint32_t{block[offset + 3]} << 24;
}

} // namespace cfr
