#pragma once
// The random key of a configuration folder that fingerprints its secrets in reports and histories,
// and the owner-only modes of the folders that hold copies of the project files.

#include <string>

namespace cfr {

inline constexpr const char* Secret_Key_File = ".cfr117.key";

struct Secret_Key {
    std::string bytes; // 32 random bytes
};

// The key of the configuration folder `dir`, made on first need with mode 0600 (and set back to
// 0600 when found otherwise). When the folder cannot hold one (read-only, missing), a key of this
// process serves and `error` says why: fingerprints then hold within one report only.
Secret_Key Configuration_Key(const std::string& dir, std::string* error = nullptr);

// A key of this process alone, for sides that belong to no folder.
const Secret_Key& Process_Secret_Key();

// The configuration folder a compared path belongs to: a project file's folder, a deployment
// record's configuration, a bin folder's configuration. Empty when `path` is no folder or file.
std::string Key_Folder_Of(const std::string& path);

// Makes `folder` readable by its owner only: 0700 for it and the folders in it, 0600 for its files.
// Returns false (and leaves the rest as it is) when a mode cannot be set.
bool Restrict_To_Owner(const std::string& folder, std::string* error = nullptr);

} // namespace cfr
