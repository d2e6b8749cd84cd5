/*
 * Reads, writes and removes the marker file that names who has a folder's configuration open, in
 * the holder text of the folder lock. Other_Opener ignores a marker of this process or of an ended
 * process on this host. Mark_Open replaces the marker atomically, and Unmark_Open removes it only
 * when it is this process's own.
 */
#include "core/app/open_marker.h"

#include "core/app/identity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace cfr {

namespace {

std::string Marker_Path(const std::string& dir) {
    return Join_Path(dir, Open_Marker_File_Name);
}

std::optional<Folder_Holder> Marker_Of(const std::string& dir) {
    const std::optional<std::string> text = Read_File(Marker_Path(dir));
    if (!text) return std::nullopt;
    return Holder_From_Text(*text);
}

// Matches on pid and host only; the user name is not compared.
bool Is_Me(const Folder_Holder& holder) {
    return holder.pid == static_cast<long long>(::getpid()) && holder.host == Current_Who().host;
}

} // namespace

bool Holder_Is_Gone(const Folder_Holder& holder) {
    // A holder on another host, or without a pid, is never counted gone, since its process cannot
    // be checked from here.
    if (holder.host != Current_Who().host || holder.pid <= 0) return false;
    // Signal 0 only checks that the process exists; ESRCH alone means gone, while EPERM means it
    // runs under another user.
    return ::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH;
}

std::optional<Folder_Holder> Other_Opener(const std::string& dir) {
    const std::optional<Folder_Holder> holder = Marker_Of(dir);
    if (!holder || Is_Me(*holder) || Holder_Is_Gone(*holder)) return std::nullopt;
    return holder;
}

Save_Result Mark_Open(const std::string& dir) {
    return Write_File_Atomic(Marker_Path(dir), Holder_Text(This_Holder()));
}

void Unmark_Open(const std::string& dir) {
    const std::optional<Folder_Holder> holder = Marker_Of(dir);
    if (!holder || !Is_Me(*holder)) return;
    // Failure to remove is ignored; the marker is only advisory.
    std::error_code ignored;
    std::filesystem::remove(Marker_Path(dir), ignored);
}

} // namespace cfr
