#include "core/app/settings.h"

#include "core/app/xml_util.h"

namespace cfr {
namespace {

constexpr const char* Default_Device_IP = "192.168.2.205";
constexpr const char* Default_Language = "English";

struct Option_Flag {
    const char* element;
    bool Shared_State::*flag;
};

// The four options, all children of lastinternet, in file order.
constexpr Option_Flag Option_Flags[] = {
    {"enable_internet", &Shared_State::Enable_Internet},
    {"enable_update", &Shared_State::Enable_Update},
    {"enable_jump_field_tables", &Shared_State::Enable_Jump_Field_Tables},
    {"Double_Click_Auto_Size", &Shared_State::Double_Click_Auto_Size},
};

void Apply_Defaults(Shared_State& state) {
    state.Active_Project_Name.clear();
    state.Active_Project_Dir.clear();
    state.Device_IP_Address = Default_Device_IP;
    state.Language_Name = Default_Language;
    for (const Option_Flag& option : Option_Flags) state.*option.flag = false;
    state.History_Signing_Key.clear();
}

// The root is the first element at document level. A leading declaration or comment is passed
// over, which reads files written by other tools; the element's name is not checked.
pugi::xml_node Settings_Root(const pugi::xml_document& document) {
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) return node;
    return {};
}

} // namespace

std::string Settings_File(const Shared_State& state) {
    return Join_Path(state.Program_Dir, "Tessaro.xml");
}

void Read_Settings(Shared_State& state) {
    Apply_Defaults(state);
    // Not well-formed or unreadable: the program must still start, so it is treated as missing.
    if (!File_Exists(Settings_File(state))) return;
    if (const std::optional<std::string> bytes = Read_File(Settings_File(state)))
        Read_Settings_Text(*bytes, state);
}

void Read_Settings_Text(std::string_view bytes, Shared_State& state) {
    Apply_Defaults(state);
    pugi::xml_document document;
    if (Load_Xml_Text(bytes, document).status != Xml_Load_Status::Ok) return;
    const pugi::xml_node root = Settings_Root(document);
    if (!root) return;
    if (auto name = Element_Text(root.child("lastproj"), "projectname")) state.Active_Project_Name = *name;
    if (auto address = Element_Text(root.child("lastipadd"), "ipaddress")) state.Device_IP_Address = *address;
    if (auto language = Element_Text(root.child("lastlang"), "language")) state.Language_Name = *language;
    const pugi::xml_node options = root.child("lastinternet");
    for (const Option_Flag& option : Option_Flags) {
        const auto text = Element_Text(options, option.element);
        state.*option.flag = text && *text == "1";
    }
    if (auto key = Element_Text(root.child("lasthistory"), "signingkey")) state.History_Signing_Key = *key;
}

std::string Settings_Document(const Shared_State& state) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Conf_Settings");
    root.append_child("lastproj").append_child("projectname").text().set(state.Active_Project_Name.c_str());
    root.append_child("lastipadd").append_child("ipaddress").text().set(state.Device_IP_Address.c_str());
    root.append_child("lastlang").append_child("language").text().set(state.Language_Name.c_str());
    pugi::xml_node options = root.append_child("lastinternet");
    for (const Option_Flag& option : Option_Flags)
        options.append_child(option.element).text().set(state.*option.flag ? "1" : "0");
    // Written only when a key is named, so that a file without one stays as it always was.
    if (!state.History_Signing_Key.empty())
        root.append_child("lasthistory")
            .append_child("signingkey")
            .text()
            .set(state.History_Signing_Key.c_str());
    return Xml_To_String(document);
}

Save_Result Save_Setting(const Shared_State& state) {
    return Write_File_Atomic(Settings_File(state), Settings_Document(state));
}

} // namespace cfr
