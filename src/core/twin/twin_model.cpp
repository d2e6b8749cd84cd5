/*
 * Turns a decoded device image into the JSON model the desk twin reads. Build_Twin_Model first
 * refuses an image with a missing bank or a consistency problem. It then pulls named fields from
 * banks 1 to 3 through Fields, which keeps only the first missing or bad field as its error and
 * returns 0 or empty text for it, so the build runs to the end and fails once, at the check before
 * the document is assembled. Json_Object and Json_Array turn each variable, subscription and
 * publication into text, nesting them through Raw. Twin_Model_Of_Folder finds the project beside
 * the image so that variables can be given their rows.
 */
#include "core/twin/twin_model.h"

#include "core/app/file_util.h"
#include "core/app/report_text.h"
#include "core/map/data_map.h"
#include "core/map/data_map_read.h"

#include <array>
#include <filesystem>
#include <utility>

namespace cfr {
namespace {

// A JSON object written field by field, in the order the fields are added.
class Json_Object {
public:
    Json_Object& Number(const std::string& key, std::int64_t value) {
        return Raw(key, std::to_string(value));
    }
    Json_Object& Flag(const std::string& key, bool value) { return Raw(key, value ? "true" : "false"); }
    Json_Object& Text(const std::string& key, const std::string& value) {
        return Raw(key, Json_String(value));
    }
    // Every setter ends here. The key is escaped through Json_String but the value is inserted as
    // given, so Text escapes first and Raw takes JSON that is already built, such as a nested
    // object or array. The comma goes before each member but the first, and an object with no
    // members prints as "{}".
    Json_Object& Raw(const std::string& key, const std::string& json) {
        body += (body.empty() ? "" : ", ") + Json_String(key) + ": " + json;
        return *this;
    }
    std::string Str() const { return "{" + body + "}"; }

private:
    std::string body;
};

// Puts the items one per line, two spaces deeper than indent, with the closing bracket at indent.
// For items a and b with an indent of four spaces this gives "[", then "      a,", then "      b",
// then "    ]". An empty list stays on one line as "[]".
std::string Json_Array(const std::vector<std::string>& items, const std::string& indent) {
    if (items.empty()) return "[]";
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ",\n" : "\n") + indent + "  " + items[i];
    return out + "\n" + indent + "]";
}

// Reads the named fields of the decoded banks; the first field that is absent makes the model fail.
class Fields {
public:
    explicit Fields(const Inspection& inspection_) : inspection(inspection_) {}

    // Only the first failure is kept in error. The 0 or empty text returned for an absent field
    // lets the caller keep building, and the caller must check error before trusting anything that
    // was built.
    std::int64_t Number(int bank, const std::string& name) {
        const Inspected_Field* field = inspection.Find(bank, name);
        if (!field || !field->number) {
            Missing(bank, name);
            return 0;
        }
        return *field->number;
    }
    std::string Text(int bank, const std::string& name) {
        const Inspected_Field* field = inspection.Find(bank, name);
        if (!field || !field->text) {
            Missing(bank, name);
            return {};
        }
        return *field->text;
    }
    // The compiler writes format codes 0 to 3 only; another code would leave the twin guessing.
    void Check_Format(const std::string& name, std::uint32_t code) {
        // Twin_MQTT_Format returns empty for any code above 3, which is how an unknown code is
        // detected. As with missing fields, only the first problem is kept, so a bad format never
        // replaces an earlier missing field.
        if (error.empty() && Twin_MQTT_Format(code).empty())
            error = "bank3.bin: " + name + " " + std::to_string(code) + " is no data format code";
    }
    std::string error;

private:
    void Missing(int bank, const std::string& name) {
        if (error.empty()) error = "bank" + std::to_string(bank) + ".bin has no readable field " + name;
    }
    const Inspection& inspection;
};

// The will fields are read even when the will flag is 0, so every one of them must be readable for
// the model to succeed.
std::string Will_Json(Fields& f) {
    return Json_Object()
        .Flag("flag", f.Number(3, "Connect_Data.WillFlag") != 0)
        .Text("topic", f.Text(3, "Will.TopicName"))
        .Text("message", f.Text(3, "Will.WillMessage"))
        .Flag("retained", f.Number(3, "Will.Retained") != 0)
        .Number("qos", f.Number(3, "Will.QoS"))
        .Str();
}

// All TLS fields, including certificate names and the key password, are copied into the model as
// the image holds them, whether TLS is enabled or not.
std::string Tls_Json(Fields& f) {
    return Json_Object()
        .Flag("enabled", f.Number(3, "TLS_Flag") != 0)
        .Flag("server_authentication", f.Number(3, "TLS_Server_Authentication") != 0)
        .Text("server_certificate", f.Text(3, "TLS_Server_Cert"))
        .Flag("client_authentication", f.Number(3, "TLS_Client_Authentication") != 0)
        .Text("client_certificate", f.Text(3, "TLS_Client_Cert"))
        .Text("client_key", f.Text(3, "TLS_Client_Key"))
        .Text("client_key_password", f.Text(3, "TLS_Client_Key_Pass"))
        .Str();
}

} // namespace

std::string Twin_OPC_UA_Type(std::uint32_t code) {
    // The index is the type code. Codes 12 and 13, and any code from 15 up, have no name and give
    // empty text.
    static const std::array<const char*, 15> names = {"Boolean", "SByte",  "Byte",  "Int16",  "UInt16",
                                                      "Int32",   "UInt32", "Int64", "UInt64", "Float",
                                                      "Double",  "String", "",      "",       "ByteString"};
    return code < names.size() ? names[code] : "";
}

std::string Twin_MQTT_Format(std::uint32_t code) {
    static const std::array<const char*, 4> names = {"STRING", "INT", "FLOAT", "BASE64"};
    return code < names.size() ? names[code] : "";
}

Twin_Model_Result Build_Twin_Model(const Inspection& inspection, const std::vector<Twin_Row>& rows,
                                   const std::string& fleet_device) {
    Twin_Model_Result result;
    // Missing banks are checked before consistency, so a folder that was never compiled gets the
    // advice to compile instead of a consistency message. Only the first missing bank is named.
    for (const Inspected_Bank& bank : inspection.banks)
        if (!bank.present) {
            result.error = bank.file + " is missing in " + inspection.folder +
                           ": compile the configuration (cfr117-cli compile, or Update Device in the "
                           "configurator) first";
            return result;
        }
    if (!inspection.Consistent()) {
        result.error = "the device image in " + inspection.folder + " is not consistent (" +
                       inspection.problems.front() + "); compile the configuration again";
        return result;
    }
    Fields f(inspection);

    std::vector<std::string> variables;
    // A missing Num_Var reads as 0, which leaves no variables and an error that the check further
    // down reports.
    const std::int64_t n = f.Number(2, "Num_Var");
    // Rows of a list saved after the last compile would name the wrong variables: all or none.
    bool rows_match = std::cmp_equal(rows.size(), n);
    // std::cmp_equal compares the unsigned size with the signed count correctly, so a negative
    // count never matches. A row name may equal the stored name or its Served_Name form. For
    // example, rows {3 "Speed", 5 "Temp"} against a Num_Var of 2 naming the same two variables
    // give rows 3 and 5 to variables 0 and 1.
    for (std::int64_t i = 0; i < n && rows_match; ++i) {
        const std::string& name = rows[static_cast<std::size_t>(i)].name;
        const std::string stored = f.Text(2, "Variables[" + std::to_string(i) + "].Add_Name");
        rows_match = stored == name || stored == Served_Name(name);
    }
    // Stops at the first missing field. The variables built so far are dropped later, because the
    // error makes the whole result fail.
    for (std::int64_t i = 0; i < n && f.error.empty(); ++i) {
        const std::string prefix = "Variables[" + std::to_string(i) + "].";
        const auto code = static_cast<std::uint32_t>(f.Number(2, prefix + "VarType"));
        Json_Object variable;
        // Bit 0 of Options marks a variable that the OPC UA side may write.
        variable.Text("name", f.Text(2, prefix + "Add_Name"))
            .Number("type_code", code)
            .Text("type", Twin_OPC_UA_Type(code))
            .Number("position", f.Number(2, prefix + "Position"))
            .Number("length", f.Number(2, prefix + "Length"))
            .Flag("writable", (f.Number(2, prefix + "Options") & 1) != 0);
        // A row is added only when every row matched, so the twin never gets a mix of numbered and
        // unnumbered variables.
        if (rows_match) variable.Number("row", rows[static_cast<std::size_t>(i)].row);
        variables.push_back(variable.Str());
    }

    std::vector<std::string> subscribe;
    // A subscription takes its topic and QoS from the parallel arrays Topic_Filters and
    // Topic_Filter_QoS, and the rest from Subscribe_Data at the same index.
    const std::int64_t subscribe_count = f.Number(3, "Topic_Filter_Count");
    for (std::int64_t i = 0; i < subscribe_count && f.error.empty(); ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        const std::string prefix = "Subscribe_Data" + index + ".";
        const auto code = static_cast<std::uint32_t>(f.Number(3, prefix + "Type_SubData"));
        f.Check_Format(prefix + "Type_SubData", code);
        subscribe.push_back(Json_Object()
                                .Text("topic", f.Text(3, "Topic_Filters" + index))
                                .Number("qos", f.Number(3, "Topic_Filter_QoS" + index))
                                .Number("position", f.Number(3, prefix + "Position"))
                                .Number("length", f.Number(3, prefix + "Length"))
                                .Number("format_code", code)
                                .Text("format", Twin_MQTT_Format(code))
                                .Text("template", f.Text(3, prefix + "Input_Template"))
                                .Str());
    }

    std::vector<std::string> publish;
    const std::int64_t publish_count = f.Number(3, "Publish_Topic_Count");
    for (std::int64_t i = 0; i < publish_count && f.error.empty(); ++i) {
        const std::string prefix = "Publish_Data[" + std::to_string(i) + "].";
        const auto code = static_cast<std::uint32_t>(f.Number(3, prefix + "Type_Data"));
        f.Check_Format(prefix + "Type_Data", code);
        // Bit 0 of Options publishes on change and bit 2 (value 4) publishes on a timer of
        // timer_ms. Both bits may be set at once.
        const std::int64_t options = f.Number(3, prefix + "Options");
        publish.push_back(Json_Object()
                              .Text("description", f.Text(3, prefix + "Description"))
                              .Text("topic", f.Text(3, prefix + "Publish_Topic"))
                              .Flag("retained", f.Number(3, prefix + "Retained") != 0)
                              .Number("qos", static_cast<std::int32_t>(f.Number(3, prefix + "QoS")))
                              .Number("position", f.Number(3, prefix + "Position"))
                              .Number("length", f.Number(3, prefix + "Length"))
                              .Number("format_code", code)
                              .Text("format", Twin_MQTT_Format(code))
                              .Flag("on_change", (options & 1) != 0)
                              .Flag("on_timer", (options & 4) != 0)
                              .Number("timer_ms", f.Number(3, prefix + "Timer"))
                              .Text("template", f.Text(3, prefix + "Output_Template"))
                              .Str());
    }

    const std::string on_connect = Json_Object()
                                       .Flag("flag", f.Number(3, "onconnectFlag") != 0)
                                       .Text("topic", f.Text(3, "onconnect.topicName"))
                                       .Text("message", f.Text(3, "onconnect.conn_message"))
                                       .Flag("retained", f.Number(3, "onconnect.reteined") != 0)
                                       .Number("qos", f.Number(3, "onconnect.qos"))
                                       .Str();
    const std::string mqtt = Json_Object()
                                 .Text("server", f.Text(3, "Server_Address"))
                                 .Number("port", f.Number(3, "Server_Port"))
                                 .Number("protocol_version", f.Number(3, "Connect_Data.MQTTVersion"))
                                 .Text("client_id", f.Text(3, "Connect_Data.ClientID"))
                                 .Number("keep_alive", f.Number(3, "Connect_Data.KeepAliveInterval"))
                                 .Flag("clean_session", f.Number(3, "Connect_Data.CleanSession") != 0)
                                 .Raw("will", Will_Json(f))
                                 .Text("username", f.Text(3, "Connect_Data.Username"))
                                 .Text("password", f.Text(3, "Connect_Data.Password"))
                                 .Raw("tls", Tls_Json(f))
                                 .Raw("on_connect", on_connect)
                                 .Raw("subscribe", Json_Array(subscribe, "    "))
                                 .Raw("publish", Json_Array(publish, "    "))
                                 .Str();
    const std::string opcua = Json_Object()
                                  .Number("port", f.Number(2, "Port"))
                                  .Raw("variables", Json_Array(variables, "    "))
                                  .Str();
    // Every builder above has run by this point, so f.error holds the first absent or bad field
    // across the banks read so far. Only when it is empty is the model assembled.
    if (!f.error.empty()) {
        result.error = f.error;
        return result;
    }
    // The top level is written by hand with two-space indentation. fleet_device appears only when
    // it was given, and data_array_bytes is the fixed constant, not a value read from the image.
    result.json = "{\n  \"format\": " + std::to_string(Twin_Model_Format) +
                  ",\n  \"folder\": " + Json_String(inspection.folder) +
                  ",\n  \"device_name\": " + Json_String(f.Text(1, "Device_Name")) +
                  (fleet_device.empty() ? "" : ",\n  \"fleet_device\": " + Json_String(fleet_device)) +
                  ",\n  \"data_array_bytes\": " + std::to_string(Data_Array_Bytes) +
                  ",\n  \"opcua\": " + opcua + ",\n  \"mqtt\": " + mqtt + "\n}\n";
    result.ok = true;
    return result;
}

Twin_Model_Result Twin_Model_Of_Folder(const std::string& dir, const std::string& fleet_device) {
    // The braces fill ok, json and error in that member order, giving a failed result whose
    // message names the path.
    if (!Directory_Exists(dir)) return {false, "", "'" + dir + "' is not a folder"};
    // DIR is the project folder when it holds the bin folder, else the bin folder inside it.
    std::filesystem::path bin = std::filesystem::path(dir).lexically_normal();
    // lexically_normal keeps a trailing separator as an empty file name, so "proj/bin/" becomes
    // "proj/bin" before its parent "proj" is taken.
    if (bin.filename().empty()) bin = bin.parent_path();
    // When DIR has a bin folder of its own, DIR is the project. Otherwise DIR is treated as the
    // bin folder, and its parent is the project whose data map supplies the rows.
    const std::string project = Directory_Exists(Join_Path(dir, "bin")) ? dir : bin.parent_path().string();
    std::vector<Twin_Row> rows;
    // Only the OPC UA side items of the saved data map become rows, in the map's order.
    // Build_Twin_Model compares them with the image's variables one for one.
    for (const Map_Item& item : Project_Data_Map(project).items)
        if (item.side == Map_Side::OPC_UA) rows.push_back({item.row, item.name});
    return Build_Twin_Model(Inspect_Image_Folder(dir), rows, fleet_device);
}

} // namespace cfr
