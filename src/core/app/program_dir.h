#pragma once
// Where the configurator keeps what it makes: MASTER/, PROJECTS/, LANGUAGE/, Tessaro.xml, the
// updater's job file and the updater itself. Never the build folder, never a system folder.

#include <filesystem>
#include <optional>
#include <string>

namespace cfr {

// Beside the executable, this file makes a portable copy: everything stays beside the program.
inline constexpr const char* Portable_Marker = "cfr117.portable";
// The program folder's name under the user's data folder.
inline constexpr const char* Data_Folder_Name = "CFR117";

enum class Program_Dir_Source { Option, Portable, Xdg_Data_Home, Home };

struct Program_Dir_Choice {
    std::filesystem::path dir; // empty when no folder can be named (no usable home)
    Program_Dir_Source source = Program_Dir_Source::Home;
};

// What the process knows when it chooses: --program-dir (empty when not given), the folder of the
// executable, and the environment (null for an unset variable).
struct Program_Dir_Inputs {
    std::string option;
    std::filesystem::path executable_dir;
    const char* xdg_data_home = nullptr;
    const char* home = nullptr;
};

// --program-dir DIR; else the executable's folder when the portable marker stands in it; else
// $XDG_DATA_HOME/CFR117 when that variable holds an absolute path; else $HOME/.local/share/CFR117.
// Relative paths are made absolute against the current folder. Nothing is created.
Program_Dir_Choice Choose_Program_Dir(const Program_Dir_Inputs& inputs);

// The choice for this process: the environment, and the home folder from the user database when
// HOME is unset.
Program_Dir_Choice Choose_Program_Dir(const std::string& option, const std::filesystem::path& executable_dir);

// One line for --help: the folder and why it is the one.
std::string Describe_Program_Dir(const Program_Dir_Choice& choice);

// Makes sure the chosen folder exists. The folder named by --program-dir must exist already (a typo
// must not create folders in odd places); the portable folder exists by definition; the data
// folder is created with its parents (0700, as the data folders of a user are). Empty on success,
// else a sentence that names the folder and the system's reason.
std::string Prepare_Program_Dir(const Program_Dir_Choice& choice);

// The folder of the languages that come with the program: where it is installed,
// <prefix>/share/cfr117/LANGUAGE beside <prefix>/bin (the build folder has the same layout); in a
// portable copy, the LANGUAGE folder beside the executable. Nothing is created.
std::filesystem::path Shipped_Language_Dir(const std::filesystem::path& executable_dir);

// The folder of the running executable (/proc/self/exe, else argv[0] made absolute).
std::filesystem::path Executable_Dir(const char* argv0);

} // namespace cfr
