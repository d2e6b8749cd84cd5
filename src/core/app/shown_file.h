#pragma once
// What an editor showed of its file. An editor keeps it from the moment it loads the file, so
// that its OK never writes over a change another program made on disk in between unnoticed.

#include <filesystem>
#include <string>

namespace cfr {

struct Shown_File {
    bool existed = false;
    std::string sha256; // of the bytes loaded; empty when the file was not there or not readable
};

// The file as it stands now.
Shown_File Take_Shown_File(const std::filesystem::path& path);

// True when the file on disk is no longer what the editor loaded: other bytes, gone, or there
// now where it was missing.
bool Changed_Since_Shown(const Shown_File& shown, const std::filesystem::path& path);

} // namespace cfr
