/*
 * Picks the folder where the configurator keeps its data, names it for --help, and makes sure it
 * exists before use. Executable_Dir finds the program's own folder. The two-argument
 * Choose_Program_Dir gathers the environment and falls back to the user database for the home
 * folder, then hands off to the pure chooser, which applies a fixed order of precedence and
 * creates nothing. Describe_Program_Dir and Prepare_Program_Dir both test for an empty dir first,
 * so an unusable home never reaches the file system. Shipped_Language_Dir reads the same portable
 * marker to find the languages installed with the program.
 */
#include "core/app/program_dir.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cfr {
namespace {

namespace fs = std::filesystem;

// When absolute() fails, the path comes back as given and unnormalised; otherwise "conf/../data"
// run from /home/u becomes /home/u/data.
fs::path Absolute(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.lexically_normal();
}

// A null pointer, an empty value and a relative path all count as not set.
bool Is_Absolute(const char* value) {
    return value && *value && fs::path(value).is_absolute();
}

// Creates `dir` and its missing parents, each private to the user.
std::error_code Create_Private_Dirs(const fs::path& dir) {
    std::error_code ec;
    // Existing folders are accepted at once, so parents that already exist keep whatever modes
    // they have.
    if (fs::is_directory(dir, ec)) return {};
    // Parents are made first, each with 0700. The recursion stops at the root, where parent_path()
    // equals the path itself, or at a relative path with no parent.
    if (dir.has_parent_path() && dir.parent_path() != dir)
        if (const std::error_code parent = Create_Private_Dirs(dir.parent_path())) return parent;
    // EEXIST is tolerated because another process may have made the folder meanwhile; the next
    // check still rejects a plain file standing in the way.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
    if (!fs::is_directory(dir, ec)) return ec ? ec : std::make_error_code(std::errc::not_a_directory);
    return {};
}

} // namespace

Program_Dir_Choice Choose_Program_Dir(const Program_Dir_Inputs& inputs) {
    // --program-dir wins even when the portable marker is present.
    if (!inputs.option.empty()) return {Absolute(inputs.option), Program_Dir_Source::Option};
    std::error_code ec;
    // An error while checking for the marker counts as the marker being absent.
    if (!inputs.executable_dir.empty() && fs::exists(inputs.executable_dir / Portable_Marker, ec))
        return {Absolute(inputs.executable_dir), Program_Dir_Source::Portable};
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (Is_Absolute(inputs.xdg_data_home))
        return {fs::path(inputs.xdg_data_home).lexically_normal() / Data_Folder_Name,
                Program_Dir_Source::Xdg_Data_Home};
    if (Is_Absolute(inputs.home))
        return {fs::path(inputs.home).lexically_normal() / ".local" / "share" / Data_Folder_Name,
                Program_Dir_Source::Home};
    // An empty dir means no folder at all; the Home source has no meaning here.
    return {{}, Program_Dir_Source::Home};
}

Program_Dir_Choice Choose_Program_Dir(const std::string& option, const fs::path& executable_dir) {
    Program_Dir_Inputs inputs{option, executable_dir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
    // HOME is replaced from the user database when it is unset or relative; if getpwuid fails, the
    // chooser may end with an empty dir.
    if (!Is_Absolute(inputs.home))
        if (const passwd* user = ::getpwuid(::getuid())) inputs.home = user->pw_dir;
    return Choose_Program_Dir(inputs);
}

std::string Describe_Program_Dir(const Program_Dir_Choice& choice) {
    if (choice.dir.empty()) return "none: neither XDG_DATA_HOME nor the home folder is known";
    std::string why;
    switch (choice.source) {
    case Program_Dir_Source::Option:
        why = "given by --program-dir";
        break;
    case Program_Dir_Source::Portable:
        why = std::string("portable copy: ") + Portable_Marker + " stands beside the program";
        break;
    case Program_Dir_Source::Xdg_Data_Home:
        why = "$XDG_DATA_HOME/CFR117";
        break;
    case Program_Dir_Source::Home:
        why = "~/.local/share/CFR117";
        break;
    }
    return choice.dir.string() + " (" + why + ")";
}

std::string Prepare_Program_Dir(const Program_Dir_Choice& choice) {
    if (choice.dir.empty())
        return "The configurator cannot keep its configurations anywhere: neither XDG_DATA_HOME nor the "
               "home folder is known.";
    std::error_code ec;
    // An existing folder is accepted whatever its source.
    if (fs::is_directory(choice.dir, ec)) return {};
    // These two sources are never created, so a mistyped --program-dir reports an error instead.
    if (choice.source == Program_Dir_Source::Option || choice.source == Program_Dir_Source::Portable)
        return "The program folder " + choice.dir.string() + " does not exist.";
    if (const std::error_code failed = Create_Private_Dirs(choice.dir))
        return "The folder for the configurations, " + choice.dir.string() +
               ", cannot be created: " + failed.message() + ".";
    return {};
}

fs::path Executable_Dir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, argv0 made absolute is used instead.
    if (ec) exe = fs::absolute(argv0 ? argv0 : "", ec);
    return exe.parent_path();
}

fs::path Shipped_Language_Dir(const fs::path& executable_dir) {
    std::error_code ec;
    if (fs::exists(executable_dir / Portable_Marker, ec)) return executable_dir / "LANGUAGE";
    // Installed layout: /usr/bin gives /usr/share/cfr117/LANGUAGE.
    return (executable_dir / ".." / "share" / "cfr117" / "LANGUAGE").lexically_normal();
}

} // namespace cfr
