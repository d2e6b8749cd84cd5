// Bank 3: the MQTT section, from the connection values of ParGen.xml and the two topic tables of
// MQTT_Set_Topic.xml.

#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/image/USaveBincc.h"
#include "core/image/bank_layout.h"
#include "core/image/bank_writer.h"
#include "core/image/image_reading.h"
#include "core/image/row_values.h"

#include <utility>

namespace cfr {
namespace {

// One row of a topic table, with the file, list and row number that every message names.
class Row_Reader {
public:
    Row_Reader(pugi::xml_node row_, const std::string& file_, const char* list_, std::size_t number_)
        : row(row_), file(file_), list(list_), number(number_) {}

    // An attribute the row cannot do without.
    std::string_view Required(const char* name) const {
        const pugi::xml_attribute attribute = Find(name);
        if (!attribute) Fail(name, "is missing");
        return attribute.value();
    }
    // A QoS: present and an integer, else the compile ends (the editor saves an empty QoS when
    // none was chosen).
    std::int32_t QoS() const {
        const std::string_view text = Required("QoS");
        if (text.empty()) Fail("QoS", "is empty");
        const std::optional<std::int32_t> value = Parse_Int(text);
        if (!value) Fail("QoS", Quoted(text) + "is not an integer");
        return *value;
    }
    std::optional<std::string_view> Optional(const char* name) const {
        const pugi::xml_attribute attribute = Find(name);
        if (!attribute) return std::nullopt;
        return std::string_view(attribute.value());
    }
    std::int32_t Integer(const char* name, Integer_Rule rule) const {
        return Row_Integer(Attribute_Of(Find(name)), rule);
    }
    // "Y" in any letter case.
    bool Yes(const char* name) const { return Is_Yes(Find(name).value()); }
    std::uint32_t Data_Format(const char* name) const { return MQTT_Data_Format_Code(Find(name).value()); }

    static bool Is_Yes(std::string_view text) { return text == "Y" || text == "y"; }

private:
    // Attributes are read in the order the editor writes them, so each search starts where the
    // previous one ended.
    pugi::xml_attribute Find(const char* name) const { return row.attribute(name, hint); }

    [[noreturn]] void Fail(const char* attribute, const std::string& what) const {
        throw Image_Error(file + ": " + list + " row " + std::to_string(number) + ": " + attribute + " " +
                          what);
    }
    // A short printable value is worth showing in the message; anything else is not.
    static std::string Quoted(std::string_view text) {
        if (text.size() > 24) return {};
        for (const char c : text)
            if (c < 0x20 || c > 0x7E) return {};
        return "\"" + std::string(text) + "\" ";
    }

    pugi::xml_node row;
    mutable pugi::xml_attribute hint;
    const std::string& file;
    const char* list;
    std::size_t number;
};

constexpr std::string_view Default_Template = "$VALUE$";

TMQTT_Publish_Data Read_Publish_Row(const Row_Reader& row) {
    TMQTT_Publish_Data data;
    data.Publish_Topic.CString = Valid_Utf8(Strip_Line_Breaks(row.Required("Topic")));
    data.Retained = Row_Reader::Is_Yes(row.Required("Retained")) ? 1 : 0;
    data.QoS = row.QoS();
    data.Type_Data = static_cast<std::uint16_t>(row.Data_Format("DataType"));
    data.Length = static_cast<std::uint16_t>(row.Integer("Dimension", MQTT_Dimension_Rule));
    data.Position = static_cast<std::uint32_t>(row.Integer("Position", MQTT_Position_Rule));
    data.Output_Template = Valid_Utf8(Strip_Line_Breaks(row.Optional("Template").value_or(Default_Template)));
    if (row.Yes("OnChange")) data.Options |= 1;
    if (row.Yes("OnTimer")) data.Options |= 4;
    if (data.Options & 4) {
        // The period may carry blanks around (or inside) the digits.
        std::string time(row.Optional("Time").value_or(""));
        std::erase(time, ' ');
        data.Timer = static_cast<std::uint32_t>(To_Int(time, 0));
    }
    data.Description = Valid_Utf8(std::string(row.Required("Mnemonic")));
    return data;
}

void Read_Subscribe_Row(const Row_Reader& row, TMQTT& mqtt) {
    TMQTTString filter;
    filter.CString = Valid_Utf8(Strip_Line_Breaks(row.Required("Topic")));
    const std::int32_t qos = row.QoS();
    TMQTT_Subscribe_Data data;
    data.Type_SubData = row.Data_Format("DataType");
    data.Length = static_cast<std::uint32_t>(row.Integer("Dimension", MQTT_Dimension_Rule));
    data.Position = static_cast<std::uint32_t>(row.Integer("Position", MQTT_Position_Rule));
    // Received messages are matched against the template as it stands, line breaks included.
    data.Input_Template = Valid_Utf8(std::string(row.Optional("Template").value_or(Default_Template)));
    mqtt.Topic_Filters.push_back(std::move(filter));
    mqtt.Topic_Filter_QoS.push_back(qos);
    mqtt.Subscribe_Data.push_back(std::move(data));
}

} // namespace

std::string Strip_Line_Breaks(std::string_view text) {
    std::string result(text);
    if (text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos)
        std::erase_if(result, [](char c) { return c == '\n' || c == '\r'; });
    return result;
}

std::uint32_t MQTT_Data_Format_Code(std::string_view text) {
    // Trimmed of blanks and control characters, letters a to z compared in upper case.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    const auto is = [text](std::string_view upper) {
        if (text.size() != upper.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((text[i] >= 'a' && text[i] <= 'z' ? text[i] - 'a' + 'A' : text[i]) != upper[i]) return false;
        return true;
    };
    if (is("INT")) return 1;
    if (is("FLOAT")) return 2;
    if (is("BASE64")) return 3;
    return 0; // STRING, and anything unknown
}

void USaveBincc::Init_MQTT() {
    // Everything back to its start value except the on-connect fields, which nothing ever sets.
    TMQTT fresh;
    fresh.onconnectFlag = mqtt.onconnectFlag;
    fresh.onconnect = std::move(mqtt.onconnect);
    fresh.topic_answer_dali = std::move(mqtt.topic_answer_dali);
    mqtt = std::move(fresh);
}

void USaveBincc::Read_MQTT_Topics(const std::string& path) {
    Project_Document file;
    if (Load_Project_File(path, file)) {
        const std::string label = File_Label(path);
        // A list element that is missing is a list without rows.
        const pugi::xml_node root = Root_By_Position(file, path);
        const pugi::xml_node publish = root.child("MQTT_Publish");
        const pugi::xml_node subscribe = root.child("MQTT_Subscribe");
        // The fixed records alone may already be too many for the bank: say so before reading on.
        const std::uint64_t m = Count_Rows(publish);
        const std::uint64_t n = Count_Rows(subscribe);
        Check_Bank_Size(3,
                        MQTT_Header_Size + 1 + m * MQTT_Publish_Size +
                            n * (MQTT_String_Ref_Size + MQTT_QoS_Size + MQTT_Subscribe_Size),
                        true);
        mqtt.Publish_Data.reserve(m);
        mqtt.Topic_Filters.reserve(n);
        mqtt.Topic_Filter_QoS.reserve(n);
        mqtt.Subscribe_Data.reserve(n);
        std::size_t number = 0;
        for (pugi::xml_node row = publish.first_child(); row; row = row.next_sibling())
            if (row.type() == pugi::node_element)
                mqtt.Publish_Data.push_back(Read_Publish_Row(Row_Reader(row, label, "publish", ++number)));
        mqtt.Publish_Topic_Count = static_cast<std::int32_t>(mqtt.Publish_Data.size());
        number = 0;
        for (pugi::xml_node row = subscribe.first_child(); row; row = row.next_sibling())
            if (row.type() == pugi::node_element)
                Read_Subscribe_Row(Row_Reader(row, label, "subscribe", ++number), mqtt);
        mqtt.Topic_Filter_Count = static_cast<std::int32_t>(mqtt.Subscribe_Data.size());
    }
    Assign_MQTT_Offsets();
}

// Gives every text of bank 3 its offset, in exactly the order Put_MQTT_Section writes them.
void USaveBincc::Assign_MQTT_Offsets() {
    constexpr std::uint32_t empty = MQTT_Header_Size; // the empty-text byte right after the header
    std::uint64_t next = empty + 1;
    // A plain pointer: the text's place, or the empty-text byte for an empty text.
    const auto pointer = [&next](const std::string& text) -> std::uint32_t {
        if (text.empty()) return empty;
        const std::uint64_t offset = next;
        next += text.size() + 1;
        return static_cast<std::uint32_t>(offset);
    };
    // A string reference: an empty text has address 0 and length 0.
    const auto reference = [&pointer](TMQTTString& text) {
        text.Len = static_cast<std::int32_t>(text.CString.size());
        text.Address = text.CString.empty() ? 0 : pointer(text.CString);
    };
    const auto size = [](const std::string& text) { return static_cast<std::uint32_t>(text.size()); };

    TMQTTPacket_ConnectData& connect = mqtt.Connect_Data;
    mqtt.Server_Address_Add = pointer(mqtt.Server_Address);
    reference(connect.ClientID);
    reference(connect.Will.TopicName);
    reference(connect.Will.WillMessage);
    reference(connect.Username);
    reference(connect.Password);
    mqtt.TLS_Server_Cert_Add = pointer(mqtt.TLS_Server_Cert);
    mqtt.TLS_Server_Cert_Len = size(mqtt.TLS_Server_Cert);
    mqtt.TLS_Client_Cert_Add = pointer(mqtt.TLS_Client_Cert);
    mqtt.TLS_Client_Cert_Len = size(mqtt.TLS_Client_Cert);
    mqtt.TLS_Client_Key_Add = pointer(mqtt.TLS_Client_Key);
    mqtt.TLS_Client_Key_Len = size(mqtt.TLS_Client_Key);
    mqtt.TLS_Client_Key_Add_Pass = pointer(mqtt.TLS_Client_Key_Pass);
    mqtt.NTP_Server_Address_Add = pointer(mqtt.NTP_Server_Address);
    reference(mqtt.onconnect.topicName);
    reference(mqtt.onconnect.conn_message);
    reference(mqtt.topic_answer_dali);

    const std::uint64_t n = mqtt.Subscribe_Data.size();
    mqtt.Topic_Filters_Add = mqtt.Topic_Filter_QoS_Add = mqtt.Subscribe_Data_Add = 0;
    mqtt.Topic_Filter_Count = static_cast<std::int32_t>(n);
    if (n > 0) {
        mqtt.Topic_Filters_Add = static_cast<std::uint32_t>(next);
        next += MQTT_String_Ref_Size * n;
        for (TMQTTString& filter : mqtt.Topic_Filters) reference(filter);
        mqtt.Topic_Filter_QoS_Add = static_cast<std::uint32_t>(next);
        next += MQTT_QoS_Size * n;
        mqtt.Subscribe_Data_Add = static_cast<std::uint32_t>(next);
        next += MQTT_Subscribe_Size * n;
        for (TMQTT_Subscribe_Data& data : mqtt.Subscribe_Data) {
            data.Input_Template_Add = pointer(data.Input_Template);
            data.Output_Template_Add = pointer(data.Output_Template);
        }
    }

    const std::uint64_t m = mqtt.Publish_Data.size();
    mqtt.Publish_Data_Add = 0;
    mqtt.Publish_Topic_Count = static_cast<std::int32_t>(m);
    if (m > 0) {
        mqtt.Publish_Data_Add = static_cast<std::uint32_t>(next);
        next += MQTT_Publish_Size * m;
        for (TMQTT_Publish_Data& data : mqtt.Publish_Data) {
            data.Desc_Add = pointer(data.Description);
            reference(data.Publish_Topic);
            data.Input_Template_Add = pointer(data.Input_Template);
            data.Output_Template_Add = pointer(data.Output_Template);
        }
    }
    Check_Bank_Size(3, next);
    mqtt_size = static_cast<std::size_t>(next);
}

std::size_t USaveBincc::Put_MQTT_Section(std::uint32_t base, std::size_t position,
                                         std::span<std::uint8_t> buffer) const {
    Bank_Writer writer(buffer, position);
    Put_Record(writer, MQTT_Header_Layout(), mqtt, base);
    writer.U8(0); // the empty-text byte
    Put_Record_Texts(writer, MQTT_Header_Layout(), mqtt);
    for (const TMQTTString& filter : mqtt.Topic_Filters) cfr::Put_MQTT_String(writer, filter, base);
    for (const TMQTTString& filter : mqtt.Topic_Filters) cfr::Put_Pool_String(writer, filter.CString);
    for (const std::int32_t qos : mqtt.Topic_Filter_QoS) writer.U32(static_cast<std::uint32_t>(qos));
    for (const auto& data : mqtt.Subscribe_Data) Put_Record(writer, MQTT_Subscribe_Layout(), data, base);
    for (const auto& data : mqtt.Subscribe_Data) Put_Record_Texts(writer, MQTT_Subscribe_Layout(), data);
    for (const auto& data : mqtt.Publish_Data) Put_Record(writer, MQTT_Publish_Layout(), data, base);
    for (const auto& data : mqtt.Publish_Data) Put_Record_Texts(writer, MQTT_Publish_Layout(), data);
    return writer.Position();
}

std::size_t Put_Pool_String(std::string_view text, std::size_t position, std::span<std::uint8_t> buffer) {
    Bank_Writer writer(buffer, position);
    Put_Pool_String(writer, text);
    return writer.Position();
}

std::size_t Put_MQTT_String(const TMQTTString& text, std::uint32_t base, std::size_t position,
                            std::span<std::uint8_t> buffer) {
    Bank_Writer writer(buffer, position);
    Put_MQTT_String(writer, text, base);
    return writer.Position();
}

} // namespace cfr
