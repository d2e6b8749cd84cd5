#include "image/image_reading.h"

#include "app/file_util.h"
#include "app/text_util.h"
#include "app/xml_util.h"
#include "image/bank_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace cfr {
namespace {

bool Is_Continuation(std::string_view text, std::size_t i, unsigned char low = 0x80,
                     unsigned char high = 0xBF) {
    if (i >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[i]);
    return c >= low && c <= high;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past U+10FFFF.
bool Is_Valid_Utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        bool valid = false;
        if (c < 0x80) {
            length = 1;
            valid = true;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            valid = Is_Continuation(text, i + 1);
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = c == 0xED ? 0x9F : 0xBF;
            valid = Is_Continuation(text, i + 1, low, high) && Is_Continuation(text, i + 2);
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
            valid = Is_Continuation(text, i + 1, low, high) && Is_Continuation(text, i + 2) &&
                    Is_Continuation(text, i + 3);
        }
        if (!valid) return false;
        i += length;
    }
    return true;
}

} // namespace

bool Load_Project_File(const std::string& path, Project_Document& file) {
    file.document.reset();
    if (!File_Exists(path)) return false;
    std::string error;
    std::optional<std::string> bytes = Read_File(path, &error);
    if (!bytes) throw Image_Error(File_Label(path) + ": the file cannot be read (" + error + ")");
    file.bytes = std::move(*bytes);
    const pugi::xml_parse_result parsed =
        file.document.load_buffer_inplace(file.bytes.data(), file.bytes.size(), Xml_Parse_Options);
    if (!parsed) {
        file.document.reset();
        // Parsing in place rewrote the bytes: count the lines in the file as it is on disk.
        const std::string original = Read_File(path).value_or("");
        const auto offset =
            std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0)), original.size());
        const auto line =
            1 + std::count(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
        throw Image_Error(File_Label(path) + ": the file is not well-formed XML (line " +
                          std::to_string(line) + ": " + parsed.description() + ")");
    }
    return true;
}

std::string File_Label(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

void Check_Bank_Size(int bank, std::uint64_t size, bool at_least) {
    if (size <= Bank_Size) return;
    const char* section = bank == 2 ? "OPC UA server section" : "MQTT section";
    throw Image_Error("bank " + std::to_string(bank) + " (" + section + ") would take " +
                      (at_least ? "at least " : "") + std::to_string(size) + " bytes; a bank holds at most " +
                      std::to_string(Bank_Size) + " bytes");
}

bool Is_Ascii(std::string_view text) {
    // Eight bytes at a time: the texts are mostly plain ASCII.
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

std::string Valid_Utf8(std::string text) {
    if (Is_Ascii(text) || Is_Valid_Utf8(text)) return text;
    return To_Utf8(To_Utf16(text));
}

std::size_t Count_Rows(pugi::xml_node list) {
    std::size_t count = 0;
    for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling())
        if (row.type() == pugi::node_element) ++count;
    return count;
}

} // namespace cfr
