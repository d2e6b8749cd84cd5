// Bank 2: the OPC UA server section, from the enabled rows of OPC_UA_Server.xml.

#include "app/text_util.h"
#include "image/USaveBincc.h"
#include "image/bank_layout.h"
#include "image/bank_writer.h"
#include "image/image_reading.h"

#include <utility>

namespace cfr {
namespace {

// Codes 12 and 13 are never produced.
constexpr std::pair<std::string_view, std::uint32_t> OPC_UA_Type_Codes[] = {
    {"Boolean", 0}, {"Signed Byte", 1}, {"Byte", 2},        {"Int16", 3},  {"UInt16", 4},
    {"Int32", 5},   {"UInt32", 6},      {"Int64", 7},       {"UInt64", 8}, {"Float", 9},
    {"Double", 10}, {"String", 11},     {"ByteString", 14},
};

// An integer attribute: `missing` when absent, `fallback` when not an integer; the field keeps
// the low 16 bits.
std::uint16_t Row_U16(pugi::xml_node row, const char* name, std::int32_t missing, std::int32_t fallback) {
    const pugi::xml_attribute attribute = row.attribute(name);
    return static_cast<std::uint16_t>(attribute ? To_Int(attribute.value(), fallback) : missing);
}

bool Enabled(pugi::xml_node row) {
    return row.type() == pugi::node_element && std::string_view(row.attribute("Enable").value()) == "Y";
}

} // namespace

std::uint32_t OPC_UA_Type_Code(std::string_view type_name) {
    for (const auto& [name, code] : OPC_UA_Type_Codes)
        if (name == type_name) return code;
    return 0;
}

void USaveBincc::Init_OPC_UA_Server() {
    opc_ua = TOPC_UA_Server{};
}

void USaveBincc::Read_OPC_UA_Variables(const std::string& path, std::uint32_t base) {
    pugi::xml_document document;
    if (Load_Project_File(path, document)) {
        // A file without the list element has no variables.
        const pugi::xml_node list = document.child("OPC_UA_Server").child("OPC_UA_Server_Variables");
        std::size_t count = 0;
        for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling())
            if (Enabled(row)) ++count;
        Check_Bank_Size(2, OPC_UA_Header_Size + 1 + std::uint64_t{OPC_UA_Variable_Size} * count, true);
        opc_ua.Variables.reserve(count);
        for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling()) {
            if (!Enabled(row)) continue;
            TOPC_UA_Var variable;
            variable.VarType = OPC_UA_Type_Code(row.attribute("Type").value());
            variable.Position = Row_U16(row, "Position", 0, 0);
            variable.Length = Row_U16(row, "Length", 0, 1);
            variable.Options = std::string_view(row.attribute("ReadWrite").value()) == "Read/Write" ? 1 : 0;
            variable.Name = row.attribute("Name").value();
            // The gateway keeps one byte per UTF-16 code unit: its low 8 bits.
            for (const char16_t unit : To_Utf16(variable.Name))
                variable.Name_Pool.push_back(static_cast<char>(static_cast<std::uint8_t>(unit)));
            opc_ua.Variables.push_back(std::move(variable));
        }
        opc_ua.Num_Var = static_cast<std::uint16_t>(count);
    }

    // Device addresses, in the order Put_OPC_UA_Section writes the bytes.
    const std::uint64_t n = opc_ua.Variables.size();
    const std::uint64_t empty = std::uint64_t{base} + OPC_UA_Header_Size + OPC_UA_Variable_Size * n;
    std::uint64_t next = empty + 1;
    opc_ua.Add_Num_Var = base + OPC_UA_Header_Size;
    opc_ua.Add_NTP = static_cast<std::uint32_t>(empty);
    for (TOPC_UA_Var& variable : opc_ua.Variables) {
        if (variable.Name_Pool.empty()) {
            variable.Add_Name = static_cast<std::uint32_t>(empty);
        } else {
            variable.Add_Name = static_cast<std::uint32_t>(next);
            next += variable.Name_Pool.size() + 1;
        }
    }
    Check_Bank_Size(2, next - base);
    opc_ua_size = static_cast<std::size_t>(next - base);
}

std::size_t USaveBincc::Put_OPC_UA_Section(std::size_t position, std::span<std::uint8_t> buffer) const {
    Bank_Writer writer(buffer, position);
    Put_Record(writer, OPC_UA_Header_Layout(), opc_ua, 0);
    for (const TOPC_UA_Var& variable : opc_ua.Variables)
        Put_Record(writer, OPC_UA_Variable_Layout(), variable, 0);
    writer.U8(0); // the empty-text byte
    for (const TOPC_UA_Var& variable : opc_ua.Variables) Put_Pool_String(writer, variable.Name_Pool);
    return writer.Position();
}

} // namespace cfr
