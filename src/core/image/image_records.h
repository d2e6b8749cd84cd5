#pragma once
// The compiler's working records: what the readers fill from the project files and the bank
// writers lay out. Texts are UTF-8; the _Add and Address fields of the MQTT records are offsets
// inside bank 3, the Add_ fields of the OPC UA records are device addresses.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cfr {

inline constexpr std::uint32_t Bank_Size = 0x20000; // every bank buffer, and the gap between banks 2 and 3
inline constexpr std::uint32_t Bank1_Load_Address = 0x07000;
inline constexpr std::uint32_t Bank2_Load_Address = 0xA0000;
inline constexpr std::uint32_t Bank3_Load_Address = 0xC0000;
inline constexpr std::size_t Parameter_Block_Size = 2048;

using Parameter_Block = std::array<std::uint8_t, Parameter_Block_Size>;

// ---- bank 2 ----

struct TOPC_UA_Var {
    std::uint32_t VarType = 0;
    std::uint16_t Position = 0;
    std::uint16_t Length = 0;
    std::uint32_t Options = 0; // bit 0: writable by OPC UA clients
    std::uint32_t Add_Name = 0;
    std::string Name;      // as read (UTF-8)
    std::string Name_Pool; // as stored: the low 8 bits of each UTF-16 code unit of Name
};

struct TOPC_UA_Server {
    std::uint16_t Port = 4840;
    std::uint16_t Num_Var = 0;
    std::vector<TOPC_UA_Var> Variables;
    std::uint32_t Add_Num_Var = 0;
    std::string NTP; // never filled
    std::uint32_t Add_NTP = 0;
    std::uint32_t NTP_Time = 10;
};

// ---- bank 3 ----

struct TMQTTString {
    std::string CString;
    std::uint32_t Address = 0; // offset in bank 3; 0 for an empty text
    std::int32_t Len = 0;      // UTF-8 bytes without the terminating 0
};

struct TMQTTPacket_WillOption {
    std::array<std::uint8_t, 4> Struct_ID{'M', 'Q', 'T', 'W'};
    std::int32_t Struct_Version = 0;
    TMQTTString TopicName;
    TMQTTString WillMessage;
    std::uint8_t Retained = 0;
    std::uint8_t QoS = 0;
};

struct TMQTTPacket_ConnectData {
    std::array<std::uint8_t, 4> Struct_ID{'M', 'Q', 'T', 'C'};
    std::int32_t Struct_Version = 0;
    std::uint8_t MQTTVersion = 4; // MQTT 3.1.1
    TMQTTString ClientID;
    std::uint16_t KeepAliveInterval = 0;
    std::uint8_t CleanSession = 0;
    std::uint8_t WillFlag = 0;
    TMQTTPacket_WillOption Will;
    TMQTTString Username;
    TMQTTString Password;
};

struct TMQTTPacket_OnConnectOptions {
    TMQTTString topicName;
    TMQTTString conn_message;
    std::uint8_t reteined = 0;
    std::uint8_t qos = 0;
};

struct TMQTT_Subscribe_Data {
    std::uint32_t Position = 0;
    std::uint32_t Length = 0;
    std::uint32_t Type_SubData = 0;
    std::string Input_Template;
    std::uint32_t Input_Template_Add = 0;
    std::string Output_Template; // always empty
    std::uint32_t Output_Template_Add = 0;
    std::uint32_t IP_Address = 0;
    std::uint16_t Port = 0;
    std::uint8_t Proto = 0;
};

struct TMQTT_Publish_Data {
    std::string Description;
    std::uint32_t Desc_Add = 0;
    TMQTTString Publish_Topic;
    std::uint8_t Retained = 0;
    std::int32_t QoS = 0;
    std::string Input_Template; // always empty
    std::uint32_t Input_Template_Add = 0;
    std::string Output_Template;
    std::uint32_t Output_Template_Add = 0;
    std::uint32_t Source_IP_Address = 0;
    std::uint32_t Position = 0;
    std::uint16_t Length = 0;
    std::uint16_t Type_Data = 0;
    std::uint32_t Timer = 0;
    std::uint32_t Options = 0; // bit 0: on change, bit 2: on timer
};

struct TMQTT {
    std::uint32_t Mode = 0;
    std::uint32_t Time_Poll = 0;
    std::string Server_Address;
    std::uint32_t Server_Address_Add = 0;
    std::uint16_t Server_Port = 0;
    TMQTTPacket_ConnectData Connect_Data;
    std::int32_t Topic_Filter_Count = 0;
    std::vector<TMQTTString> Topic_Filters;
    std::uint32_t Topic_Filters_Add = 0;
    std::vector<std::int32_t> Topic_Filter_QoS;
    std::uint32_t Topic_Filter_QoS_Add = 0;
    std::vector<TMQTT_Subscribe_Data> Subscribe_Data;
    std::uint32_t Subscribe_Data_Add = 0;
    std::int32_t Publish_Topic_Count = 0;
    std::vector<TMQTT_Publish_Data> Publish_Data;
    std::uint32_t Publish_Data_Add = 0;
    std::uint32_t TLS_Flag = 0;
    std::uint32_t TLS_Server_Authentication = 0;
    std::string TLS_Server_Cert;
    std::uint32_t TLS_Server_Cert_Len = 0;
    std::uint32_t TLS_Server_Cert_Add = 0;
    std::uint32_t TLS_Client_Authentication = 0;
    std::string TLS_Client_Cert;
    std::uint32_t TLS_Client_Cert_Len = 0;
    std::uint32_t TLS_Client_Cert_Add = 0;
    std::string TLS_Client_Key;
    std::uint32_t TLS_Client_Key_Len = 0;
    std::uint32_t TLS_Client_Key_Add = 0;
    std::uint32_t TLS_Client_Key_Password = 0; // nothing sets it
    std::string TLS_Client_Key_Pass;
    std::uint32_t TLS_Client_Key_Add_Pass = 0;
    std::string NTP_Server_Address;
    std::uint32_t NTP_Server_Address_Add = 0;
    std::uint32_t NTP_Server_Poll = 0;
    // No reader fills these and Init_MQTT leaves them alone: their bytes are always 0.
    std::uint8_t onconnectFlag = 0;
    TMQTTPacket_OnConnectOptions onconnect;
    TMQTTString topic_answer_dali;
};

} // namespace cfr
