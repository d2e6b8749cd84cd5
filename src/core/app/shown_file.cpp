/*
 * Snapshots a file as whether it exists plus the SHA-256 of its bytes, and compares a later
 * snapshot with an earlier one.
 */
#include "core/app/shown_file.h"

#include "core/app/file_util.h"
#include "core/app/identity.h"

#include <optional>

namespace cfr {

Shown_File Take_Shown_File(const std::filesystem::path& path) {
    Shown_File shown;
    shown.existed = File_Exists(path);
    if (!shown.existed) return shown;
    // An existing file that cannot be read keeps an empty hash, so it compares as unchanged
    // against an earlier unreadable read.
    if (const std::optional<std::string> bytes = Read_File(path)) shown.sha256 = Sha256_Hex(*bytes);
    return shown;
}

bool Changed_Since_Shown(const Shown_File& shown, const std::filesystem::path& path) {
    const Shown_File now = Take_Shown_File(path);
    return now.existed != shown.existed || now.sha256 != shown.sha256;
}

} // namespace cfr
