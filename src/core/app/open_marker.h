#pragma once
// Which configurator has a configuration open: .cfr117.open in its folder names the user, host,
// process and time, as office programs mark an open document. It only lets a second configurator
// ask before two people edit the same files; the folder lock keeps the saves themselves apart.

#include "core/app/file_util.h"
#include "core/app/folder_lock.h"

#include <optional>
#include <string>

namespace cfr {

inline constexpr const char* Open_Marker_File_Name = ".cfr117.open";

// Another configurator that has `dir` open, as its marker says; none when there is no marker,
// when it is this process's own, or when it names a process on this host that has ended (left
// behind by a crash).
std::optional<Folder_Holder> Other_Opener(const std::string& dir);

// Marks `dir` as opened by this process (atomically replacing any marker).
Save_Result Mark_Open(const std::string& dir);

// Removes the marker of `dir` when it is this process's own; another's is left alone.
void Unmark_Open(const std::string& dir);

// True when the holder names a process on this host that no longer runs.
bool Holder_Is_Gone(const Folder_Holder& holder);

} // namespace cfr
