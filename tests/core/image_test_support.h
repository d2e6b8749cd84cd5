#pragma once
// Small project folders for the device image tests: the three files built from a few lines,
// compiled with a fresh compiler, and the banks read back as bytes.

#include "core/image/USaveBincc.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cfr::test {

using Bytes = std::vector<std::uint8_t>;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// "06 01 0C 00" -> the four bytes.
inline Bytes Hex_Bytes(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    return bytes;
}

inline Bytes Text_Bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Attribute values keep their line breaks and tabs only as character references; element
// text keeps them as they are.
inline std::string Xml_Escape(const std::string& text, bool attribute = true) {
    std::string out;
    for (const char c : text) {
        if (!attribute && (c == '\n' || c == '\r' || c == '\t')) {
            out.push_back(c);
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// <row A="..." B="..."/>
inline std::string Row(const Attributes& attributes) {
    std::string row = "<row";
    for (const auto& [name, value] : attributes) row += " " + name + "=\"" + Xml_Escape(value) + "\"";
    return row + "/>";
}

// A ParGen.xml as the parameters window writes it, with the given elements only.
inline std::string Par_Gen(const Attributes& elements) {
    std::string xml = "<Par_Gen>";
    for (const auto& [name, value] : elements)
        xml += "<" + name + ">" + Xml_Escape(value, false) + "</" + name + ">";
    return xml + "</Par_Gen><!--SW_VERSION = 1.001-->";
}

inline std::string OPC_UA_Server(const std::vector<Attributes>& rows) {
    std::string xml = "<OPC_UA_Server><OPC_UA_Server_Variables>";
    for (const Attributes& row : rows) xml += Row(row);
    return xml + "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.001-->";
}

inline std::string MQTT_Set_Topic(const std::vector<Attributes>& publish,
                                  const std::vector<Attributes>& subscribe) {
    std::string xml = "<MQTT_Set_Topic><MQTT_Publish>";
    for (const Attributes& row : publish) xml += Row(row);
    xml += "</MQTT_Publish><MQTT_Subscribe>";
    for (const Attributes& row : subscribe) xml += Row(row);
    return xml + "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
}

// `row` with some attributes replaced (or added when the row lacks them).
inline Attributes With(Attributes row, const Attributes& changes) {
    for (const auto& [name, value] : changes) {
        auto it = std::find_if(row.begin(), row.end(),
                               [&](const auto& attribute) { return attribute.first == name; });
        if (it != row.end())
            it->second = value;
        else
            row.emplace_back(name, value);
    }
    return row;
}

// Rows with every attribute the topic editor writes.
inline Attributes Publish_Row(const Attributes& changes = {}) {
    return With({{"Topic", "a/b"},
                 {"Retained", "N"},
                 {"QoS", "0"},
                 {"DataType", "Int"},
                 {"Dimension", "2"},
                 {"Position", "0"},
                 {"IPAddress", ""},
                 {"InputTemplate", ""},
                 {"Template", "$VALUE$"},
                 {"OnChange", "Y"},
                 {"OnTimer", "N"},
                 {"Time", ""},
                 {"Mnemonic", "M"}},
                changes);
}

inline Attributes Subscribe_Row(const Attributes& changes = {}) {
    return With({{"Topic", "c/d"},
                 {"Retained", ""},
                 {"QoS", "0"},
                 {"DataType", "String"},
                 {"Dimension", "8"},
                 {"Position", "0"},
                 {"IPAddress", ""},
                 {"Port", ""},
                 {"EthType", ""},
                 {"InputTemplate", ""},
                 {"Template", "$VALUE$"},
                 {"Mnemonic", "S"}},
                changes);
}

inline Attributes Without(Attributes row, const std::string& name) {
    std::erase_if(row, [&name](const auto& attribute) { return attribute.first == name; });
    return row;
}

// A project folder with any of the three files.
struct Project_Files {
    std::optional<std::string> par_gen = std::nullopt;
    std::optional<std::string> opc_ua = std::nullopt;
    std::optional<std::string> mqtt = std::nullopt;
};

class Image_Project {
public:
    explicit Image_Project(const Project_Files& files = {}) { Write(files); }

    void Write(const Project_Files& files) const {
        if (files.par_gen) Write_Text(dir / "ParGen.xml", *files.par_gen);
        if (files.opc_ua) Write_Text(dir / "OPC_UA_Server.xml", *files.opc_ua);
        if (files.mqtt) Write_Text(dir / "MQTT_Set_Topic.xml", *files.mqtt);
    }
    std::string Path() const { return dir.str(); }
    Image_Files Files() const { return Project_Image_Files(dir.str()); }
    std::filesystem::path Bank_Path(int bank) const {
        return dir / ("bin/bank" + std::to_string(bank) + ".bin");
    }

    Temp_Dir dir;
};

struct Compiled {
    Compile_Result result;
    Bytes banks[3];
    const Bytes& Bank(int number) const { return banks[number - 1]; }
};

inline Compiled Compile_With(USaveBincc& compiler, const Image_Project& project) {
    Compiled compiled;
    compiled.result = compiler.Compile_Device_Image(project.Files());
    for (int bank = 1; bank <= 3; ++bank) {
        const auto bytes = compiler.Bank(bank);
        compiled.banks[bank - 1].assign(bytes.begin(), bytes.end());
    }
    return compiled;
}

inline Compiled Compile(const Project_Files& files) {
    Image_Project project(files);
    USaveBincc compiler;
    return Compile_With(compiler, project);
}

inline Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    if (offset > bytes.size()) return {};
    size = std::min(size, bytes.size() - offset);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

inline std::uint32_t U32_At(const Bytes& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{bytes.at(offset + i)} << (8 * i);
    return value;
}

inline std::uint32_t U16_At(const Bytes& bytes, std::size_t offset) {
    return std::uint32_t{bytes.at(offset)} | std::uint32_t{bytes.at(offset + 1)} << 8;
}

} // namespace cfr::test
