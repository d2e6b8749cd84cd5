/*
 * Loads XML from bytes or a file into a pugixml document with the shared parse options, reads
 * single element texts, and saves documents raw. Each load resets the document first and again
 * after a parse error, so a failed load leaves it empty; saving writes the serialized text through
 * Write_File_Atomic.
 */
#include "core/app/xml_util.h"

#include <sstream>

namespace cfr {

Xml_Load_Result Load_Xml_Text(std::string_view bytes, pugi::xml_document& document) {
    document.reset();
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size(), Xml_Parse_Options);
    if (!parsed) {
        document.reset();
        return {Xml_Load_Status::Not_Well_Formed, parsed.description()};
    }
    return {Xml_Load_Status::Ok, {}};
}

Xml_Load_Result Load_Xml_File(const std::filesystem::path& path, pugi::xml_document& document) {
    document.reset();
    // Existence is tested before reading, so a present but unreadable file reports Unreadable with
    // the read error.
    if (!File_Exists(path)) return {Xml_Load_Status::Missing, {}};
    std::string error;
    const std::optional<std::string> bytes = Read_File(path, &error);
    if (!bytes) return {Xml_Load_Status::Unreadable, error};
    return Load_Xml_Text(*bytes, document);
}

pugi::xml_node First_Node(const pugi::xml_document& document) {
    return document.first_child();
}

std::optional<std::string> Element_Text(pugi::xml_node parent, const char* name) {
    const pugi::xml_node element = parent.child(name);
    if (!element) return std::nullopt;
    const pugi::xml_node text = element.first_child();
    // An element without children, such as <Name/> or <Name></Name>, yields the empty text, not an
    // absent value.
    if (!text) return std::string();
    // One text node, plain or CDATA; text split by a CDATA section, a comment or an element is
    // not a single text and takes the value's default.
    if (text.next_sibling() || (text.type() != pugi::node_pcdata && text.type() != pugi::node_cdata))
        return std::nullopt;
    return std::string(text.value());
}

std::string Xml_To_String(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

Save_Result Save_Xml_File(const pugi::xml_document& document, const std::filesystem::path& path) {
    return Write_File_Atomic(path, Xml_To_String(document));
}

} // namespace cfr
