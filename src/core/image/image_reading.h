#pragma once
// What the compiler's three readers share: loading a project file (absent is fine, broken ends
// the compile), the file name used in messages, and the size check of a section.

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace cfr {

// A project file parsed in place: the document's texts point into `bytes`.
struct Project_Document {
    std::string bytes;
    pugi::xml_document document;
};

// False when the file does not exist (the reader's defaults stand). Throws Image_Error, naming
// the file, when it exists but cannot be read or is not well-formed XML.
bool Load_Project_File(const std::string& path, Project_Document& file);

// The root of a file read by position: its first node. A comment or declaration in front of the
// root element would have every value of the file ignored and the device built from defaults
// (for ParGen.xml, addresses the plant may not reach), so that ends the compile instead.
pugi::xml_node Root_By_Position(const Project_Document& file, const std::string& path);

// The file's own name, as messages show it ("MQTT_Set_Topic.xml").
std::string File_Label(const std::string& path);

// Throws Image_Error when a section of `size` bytes would not fit its bank buffer.
void Check_Bank_Size(int bank, std::uint64_t size, bool at_least = false);

bool Is_Ascii(std::string_view text);

// The text as valid UTF-8: invalid byte sequences become U+FFFD, as the editors show them.
std::string Valid_Utf8(std::string text);

// The element children of a list element, in document order (comments and blanks are no rows).
std::size_t Count_Rows(pugi::xml_node list);

} // namespace cfr
