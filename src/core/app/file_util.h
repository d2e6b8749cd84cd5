#pragma once
// Whole-file reading and atomic writing. A save never leaves a half-written file behind: the bytes go to a
// temporary file of its own beside NAME (".NAME.<pid>.<random>.tmp"), are flushed, then replace NAME.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

struct Save_Result {
    bool ok = true;
    std::string error; // the system's reason when ok is false
};

Save_Result Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes);

// Several files replaced together: every temporary file is written first, and the renames happen
// only when all of them succeeded. On failure no target file is touched.
struct File_Content {
    std::filesystem::path path;
    std::string_view bytes;
};
struct Multi_Save_Result {
    bool ok = true;
    std::filesystem::path failed_path; // the file that could not be written
    std::string error;
};
// What the user typed is flushed to the disk before it replaces the old file. Files the program
// derives again at every use (the device image) are only replaced atomically: a crash of the
// program still leaves the old or the new file whole, and the next compile writes them anew.
enum class Durability { Flushed_To_Disk, Rebuilt_On_Demand };

Multi_Save_Result Write_Files_Atomic(const std::vector<File_Content>& files,
                                     Durability durability = Durability::Flushed_To_Disk);

// The same in two steps, for a writer that prepares files before it knows it keeps them: Stage
// writes every temporary file (none is left when one fails), Put_In_Place renames them over their
// places in the order staged. What was staged and not put in place is removed at the end.
class Staged_Files {
public:
    Staged_Files() = default;
    Staged_Files(const Staged_Files&) = delete;
    Staged_Files& operator=(const Staged_Files&) = delete;
    ~Staged_Files();
    Multi_Save_Result Stage(const std::vector<File_Content>& files,
                            Durability durability = Durability::Flushed_To_Disk);
    Multi_Save_Result Put_In_Place();

private:
    std::vector<std::filesystem::path> temps;
    std::vector<std::filesystem::path> targets;
    bool flush = true;
};

// Whole file as bytes; empty optional when it cannot be opened or read (error says why).
std::optional<std::string> Read_File(const std::filesystem::path& path, std::string* error = nullptr);

bool File_Exists(const std::filesystem::path& path);
bool Directory_Exists(const std::filesystem::path& path);

// Joins a folder and a name with the platform's separator.
std::string Join_Path(std::string_view folder, std::string_view name);

// False for a name that, joined to a folder, would lead out of it: "." and "..", and names
// holding a path separator or a NUL.
bool Is_Plain_Name(std::string_view name);

} // namespace cfr
