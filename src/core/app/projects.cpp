#include "core/app/projects.h"

#include "core/app/file_util.h"
#include "core/app/text_util.h"

#include <algorithm>
#include <filesystem>

namespace cfr {
namespace {

constexpr int Text_Name_Not_Valid = 105;
constexpr int Text_Name_Exists = 106;
constexpr int Text_Name_Empty = 107;

char Lower_Ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Same_Ignoring_Ascii_Case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower_Ascii(a[i]) != Lower_Ascii(b[i])) return false;
    return true;
}

// Code points of a UTF-8 name with the upper-case letters of ASCII and Latin-1 made lower case;
// bytes that are not UTF-8 stand for themselves, after every code point.
std::u32string Folded_Name(const std::string& name) {
    std::u32string folded;
    folded.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        if (length > 1 && !Is_Valid_Utf8(std::string_view(name).substr(i, static_cast<std::size_t>(length))))
            length = 0;
        if (length == 0) {
            folded.push_back(static_cast<char32_t>(0x110000 + lead));
            ++i;
            continue;
        }
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7)) code += 0x20;
        folded.push_back(code);
        i += static_cast<std::size_t>(length);
    }
    return folded;
}

} // namespace

bool Configuration_Name_Less(const std::string& a, const std::string& b) {
    const std::u32string fa = Folded_Name(a);
    const std::u32string fb = Folded_Name(b);
    // Names that differ only in case ("Plant", "plant") keep one fixed order.
    return fa != fb ? fa < fb : a < b;
}

int Create_New_Project(Shared_State& state, const std::string& name) {
    if (name.empty()) return Text_Name_Empty;
    // A name that would reach outside PROJECTS (a separator, "." or "..") cannot be a folder name there.
    if (!Is_Plain_Name(name)) return Text_Name_Not_Valid;
    const std::string folder = Join_Path(state.Projects_Dir, name);
    std::error_code ec;
    // Only a folder "already exists"; a plain file of that name makes the creation fail below.
    if (std::filesystem::is_directory(folder, ec)) return Text_Name_Exists;
    // One level only: the projects folder itself must already be there.
    if (!std::filesystem::create_directory(folder, ec) || ec) return Text_Name_Not_Valid;
    std::filesystem::create_directories(Join_Path(folder, "bin"), ec);
    state.Active_Project_Name = name;
    state.Active_Project_Dir = folder;
    Set_Files(state);
    return 0;
}

std::vector<std::string> Load_Existing_Configuration(const std::string& projects_dir) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(projects_dir, ec);
    if (ec) return names;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code type_ec;
        if (it->is_directory(type_ec)) names.push_back(it->path().filename().string());
    }
    // The enumeration's own order is the file system's; a user looks a name up alphabetically.
    std::sort(names.begin(), names.end(), Configuration_Name_Less);
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name) {
    // Folder names here tell letter case apart: "Plant" and "plant" are two configurations, and
    // the one that is open must win over its namesake listed before it.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (Same_Ignoring_Ascii_Case(names[i], name)) return static_cast<int>(i);
    return -1;
}

std::string Open_Configuration_Folder_Name(const Shared_State& state) {
    const std::string prefix = state.Projects_Dir + "/";
    if (state.Active_Project_Dir.size() > prefix.size() && state.Active_Project_Dir.starts_with(prefix))
        return state.Active_Project_Dir.substr(prefix.size());
    return {};
}

Open_Conf_Selection Preselect_Open_Conf(const std::vector<std::string>& names, const Shared_State& state) {
    const int found = Search_Open_Conf(names, Open_Configuration_Folder_Name(state));
    if (found >= 0) return {found, names[static_cast<std::size_t>(found)]};
    if (!names.empty()) return {0, names.front()};
    return {};
}

void Open_Project_Named(Shared_State& state, const std::string& name) {
    state.Active_Project_Name = name;
    state.Active_Project_Dir = name.empty() ? std::string() : Join_Path(state.Projects_Dir, name);
    // A name kept from an earlier showing whose folder has gone since opens nothing.
    if (!state.Active_Project_Dir.empty() && !Directory_Exists(state.Active_Project_Dir))
        state.Active_Project_Dir.clear();
    Set_Files(state);
}

void Reopen_Remembered_Project(Shared_State& state) {
    state.Active_Project_Dir.clear();
    if (!state.Active_Project_Name.empty() && Is_Plain_Name(state.Active_Project_Name) &&
        Directory_Exists(Join_Path(state.Projects_Dir, state.Active_Project_Name)))
        state.Active_Project_Dir = Join_Path(state.Projects_Dir, state.Active_Project_Name);
}

bool Check_Open_Project(Shared_State& state) {
    if (state.Active_Project_Dir.empty()) return false;
    if (Directory_Exists(state.Active_Project_Dir)) return true;
    state.Active_Project_Dir.clear();
    Set_Files(state);
    return false;
}

} // namespace cfr
