#pragma once
// XML reading and writing shared by every file of the configurator.
// Readers keep comments and declarations as nodes, so "the first node of the document" is the
// first thing in the file, as the files' own rules expect. Writers save raw, without declaration.

#include "core/app/file_util.h"

#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace cfr {

// The reason given when a file read with its first node as the root has a comment or declaration
// in front of the root element.
inline constexpr const char* Root_Not_First_Reason = "the first node is not the root element";

constexpr unsigned Xml_Parse_Options =
    pugi::parse_default | pugi::parse_comments | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

enum class Xml_Load_Status { Ok, Missing, Unreadable, Not_Well_Formed };

struct Xml_Load_Result {
    Xml_Load_Status status = Xml_Load_Status::Missing;
    std::string error; // reason for Unreadable or Not_Well_Formed
};

// Missing when the path is not a regular file.
Xml_Load_Result Load_Xml_File(const std::filesystem::path& path, pugi::xml_document& document);
Xml_Load_Result Load_Xml_Text(std::string_view bytes, pugi::xml_document& document);

// The document's first node, by position (it may be a comment or a declaration).
pugi::xml_node First_Node(const pugi::xml_document& document);

// Text of the first child element named `name`, when that element holds a single text (one text
// or one CDATA section, nothing else); an empty element gives the empty text.
std::optional<std::string> Element_Text(pugi::xml_node parent, const char* name);

// Whole document as the file bytes: raw, no declaration, UTF-8.
std::string Xml_To_String(const pugi::xml_document& document);

Save_Result Save_Xml_File(const pugi::xml_document& document, const std::filesystem::path& path);

} // namespace cfr
