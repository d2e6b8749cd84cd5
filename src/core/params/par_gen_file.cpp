#include "core/params/par_gen_file.h"

#include "core/app/text_util.h"
#include "core/app/version.h"

namespace cfr {
namespace {

// The cable-side groups took their flags as exactly "1"; the Wi-Fi and TLS groups convert to an
// integer first, so "01" is on there. Stored files rely on both readings.
bool Flag_Read_As_Integer(Par_Group group) {
    return group == Par_Group::WiFi || group == Par_Group::TLS;
}

std::string Read_Value(const Par_Element& element, const std::string& text) {
    switch (element.kind) {
    case Par_Kind::Flag:
        if (Flag_Read_As_Integer(element.group)) {
            const auto number = Parse_Int(text);
            return number ? (*number == 1 ? "1" : "0") : element.window_default;
        }
        return text == "1" ? "1" : "0";
    case Par_Kind::Item:
        // Any integer is kept, also outside the list: the window shows no selection for it and
        // writes it back unchanged.
        return std::to_string(To_Int(text, To_Int(element.window_default, 0)));
    default:
        return text;
    }
}

// Elements the window accepts from older files and never writes; they override the primary DNS
// and its enable flag when present.
void Apply_Dns_Overrides(pugi::xml_node root, Par_Values& values) {
    static constexpr const char* dns[] = {"OPC_UA_Server_DNS1", "OPC_UA_Server_DNS2", "OPC_UA_Server_DNS3",
                                          "OPC_UA_Server_DNS4"};
    constexpr int primary = Par("Eth_Conn_Primary_DNS1");
    for (int k = 0; k < 4; ++k)
        if (auto text = Element_Text(root, dns[k])) values[primary + k] = *text;
    if (auto text = Element_Text(root, "OPC_UA_Server_EN_DNS"))
        values[Par("Eth_Conn_Enable_DNS")].assign(1, *text == "1" ? '1' : '0');
}

} // namespace

Par_Values Read_ParGen_Document(const pugi::xml_document& document) {
    Par_Values values = Par_Defaults();
    // The root is taken by position: a comment or declaration in front of it means no values.
    const pugi::xml_node root = First_Node(document);
    if (root.type() != pugi::node_element) return values;
    for (int i = 0; i < Par_Count; ++i) {
        // The window always shows DHCP for Wi-Fi off, whatever the file says.
        if (i == Par("Eth_Conn_DHCP_WiFi")) continue;
        const Par_Element& element = Par_Elements[i];
        if (auto text = Element_Text(root, element.name))
            values[static_cast<std::size_t>(i)] = Read_Value(element, *text);
    }
    Apply_Dns_Overrides(root, values);
    return values;
}

namespace {

Par_Read_Result Read_Loaded(const Xml_Load_Result& loaded, const pugi::xml_document& document) {
    Par_Read_Result result;
    result.status = loaded.status;
    result.error = loaded.error;
    result.values = loaded.status == Xml_Load_Status::Ok ? Read_ParGen_Document(document) : Par_Defaults();
    result.root_not_first =
        loaded.status == Xml_Load_Status::Ok && First_Node(document).type() != pugi::node_element;
    return result;
}

} // namespace

std::string Read_Problem(const Par_Read_Result& read) {
    if (read.status == Xml_Load_Status::Unreadable || read.status == Xml_Load_Status::Not_Well_Formed)
        return read.error;
    return read.root_not_first ? Root_Not_First_Reason : "";
}

bool Par_File_Read_Whole(const Par_Read_Result& read) {
    return read.status == Xml_Load_Status::Missing ||
           (read.status == Xml_Load_Status::Ok && !read.root_not_first);
}

Par_Read_Result Read_ParGen_File(const std::filesystem::path& path) {
    pugi::xml_document document;
    const Xml_Load_Result loaded = Load_Xml_File(path, document);
    return Read_Loaded(loaded, document);
}

Par_Read_Result Read_ParGen_Text(std::string_view bytes) {
    pugi::xml_document document;
    const Xml_Load_Result loaded = Load_Xml_Text(bytes, document);
    return Read_Loaded(loaded, document);
}

std::string ParGen_Document(const Par_Values& values) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(ParGen_Root);
    document.append_child(pugi::node_comment).set_value(File_Version_Comment);
    for (int i = 0; i < Par_Count; ++i)
        root.append_child(Par_Elements[i].name).text().set(values[static_cast<std::size_t>(i)].c_str());
    return Xml_To_String(document);
}

Save_Result Save_ParGen_File(const std::filesystem::path& path, const Par_Values& values) {
    return Write_File_Atomic(path, ParGen_Document(values));
}

} // namespace cfr
