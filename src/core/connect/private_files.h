#pragma once
// TLS material for libraries that read it from files: a new folder only this user can open, files
// only this user can read, and all of it removed when the object ends, whatever happened meanwhile.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

class Private_Files {
public:
    Private_Files(); // Ok() tells whether the folder could be made
    ~Private_Files();
    Private_Files(const Private_Files&) = delete;
    Private_Files& operator=(const Private_Files&) = delete;

    bool Ok() const { return !folder.empty(); }
    const std::string& Error() const { return error; }
    const std::filesystem::path& Folder() const { return folder; }

    // The path of a new file `name` holding `content` (mode 0600); empty on failure, with Error() set.
    std::string Write(const std::string& name, std::string_view content);

private:
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;
    std::string error;
};

} // namespace cfr
