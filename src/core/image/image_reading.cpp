/*
 * Helpers shared by the project-file readers. Load_Project_File keeps the file's bytes in
 * Project_Document and has pugixml parse them in place, so the document's strings point into those
 * bytes. Root_By_Position is then used on a loaded document to refuse one whose first node is not
 * an element. The rest check a section against Bank_Size, turn text into valid UTF-8 and count
 * element rows, and failures are thrown as Image_Error naming the file or bank.
 */
#include "core/image/image_reading.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/image/bank_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace cfr {

bool Load_Project_File(const std::string& path, Project_Document& file) {
    // The document is cleared first so a missing or unreadable file never leaves an earlier
    // document in place.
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

pugi::xml_node Root_By_Position(const Project_Document& file, const std::string& path) {
    const pugi::xml_node root = First_Node(file.document);
    if (root.type() != pugi::node_element)
        throw Image_Error(File_Label(path) + ": " + Root_Not_First_Reason +
                          " (a comment or declaration comes before it), so none of its values would be read");
    return root;
}

std::string File_Label(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

void Check_Bank_Size(int bank, std::uint64_t size, bool at_least) {
    // A size of exactly Bank_Size, 131072 bytes, still fits, while 131073 throws. Any bank other
    // than 2 is named as the MQTT section.
    if (size <= Bank_Size) return;
    const char* section = bank == 2 ? "OPC UA server section" : "MQTT section";
    throw Image_Error("bank " + std::to_string(bank) + " (" + section + ") would take " +
                      (at_least ? "at least " : "") + std::to_string(size) + " bytes; a bank holds at most " +
                      std::to_string(Bank_Size) + " bytes");
}

bool Is_Ascii(std::string_view text) {
    // Eight bytes at a time: the texts are mostly plain ASCII.
    std::size_t i = 0;
    // A word is rejected when any of its eight bytes has the top bit set; memcpy reads the word
    // without needing alignment.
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
