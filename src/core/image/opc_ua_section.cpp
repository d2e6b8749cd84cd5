// Bank 2: the OPC UA server section, from the enabled rows of OPC_UA_Server.xml.

#include "core/app/text_util.h"
#include "core/image/USaveBincc.h"
#include "core/image/bank_layout.h"
#include "core/image/bank_writer.h"
#include "core/image/image_reading.h"
#include "core/image/row_values.h"

#include <utility>

namespace cfr {
namespace {

// Codes 12 and 13 are never produced.
constexpr std::pair<std::string_view, std::uint32_t> OPC_UA_Type_Codes[] = {
    {"Boolean", 0}, {"Signed Byte", 1}, {"Byte", 2},        {"Int16", 3},  {"UInt16", 4},
    {"Int32", 5},   {"UInt32", 6},      {"Int64", 7},       {"UInt64", 8}, {"Float", 9},
    {"Double", 10}, {"String", 11},     {"ByteString", 14},
};

// An integer attribute; the field keeps the low 16 bits.
std::uint16_t Row_U16(pugi::xml_attribute attribute, Integer_Rule rule) {
    return static_cast<std::uint16_t>(Row_Integer(Attribute_Of(attribute), rule));
}

// The gateway keeps one byte per UTF-16 code unit of a name: its low 8 bits.
std::string Pool_Name(const std::string& name) {
    if (Is_Ascii(name)) return name;
    std::string pool;
    for (const char16_t unit : To_Utf16(name))
        pool.push_back(static_cast<char>(static_cast<std::uint8_t>(unit)));
    return pool;
}

bool Enabled(pugi::xml_node row) {
    return row.type() == pugi::node_element && OPC_UA_Enabled(row.attribute("Enable").value());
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
    Project_Document file;
    if (Load_Project_File(path, file)) {
        // A file without the list element has no variables.
        const pugi::xml_node list = OPC_UA_Variables_Node(file.document);
        std::size_t count = 0;
        for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling())
            if (Enabled(row)) ++count;
        Check_Bank_Size(2, OPC_UA_Header_Size + 1 + std::uint64_t{OPC_UA_Variable_Size} * count, true);
        opc_ua.Variables.reserve(count);
        for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling()) {
            if (!Enabled(row)) continue;
            // Read in the order the editor writes the attributes, each search starting at the last.
            pugi::xml_attribute hint;
            TOPC_UA_Var variable;
            variable.VarType = OPC_UA_Type_Code(row.attribute("Type", hint).value());
            variable.Position = Row_U16(row.attribute("Position", hint), OPC_UA_Position_Rule);
            variable.Length = Row_U16(row.attribute("Length", hint), OPC_UA_Length_Rule);
            variable.Name = row.attribute("Name", hint).value();
            variable.Options = OPC_UA_Writable(row.attribute("ReadWrite", hint).value()) ? 1 : 0;
            variable.Name_Pool = Pool_Name(variable.Name);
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
