#pragma once
// Who and when, as the history and the deployment records write them down, and the SHA-256 that
// chains the history and fingerprints the files that went to a gateway.

#include <chrono>
#include <string>
#include <string_view>

namespace cfr {

struct Who {
    std::string user; // login name
    std::string host;
};

// The login name (LOGNAME, USER, then the password database) and the host name; "unknown" when
// the system does not tell.
Who Current_Who();

// "2026-12-13T11:30:05Z"
std::string Utc_Time_Text(std::chrono::system_clock::time_point time);
// "20261213T113005Z": the same, usable in a folder name on every system.
std::string Utc_Stamp_Text(std::chrono::system_clock::time_point time);

// Lower-case hex of the SHA-256 of the bytes.
std::string Sha256_Hex(std::string_view bytes);

} // namespace cfr
