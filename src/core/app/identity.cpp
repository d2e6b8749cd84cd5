/*
 * Tells who and when for records: the login name and host name with "unknown" fallbacks, UTC times
 * as text in two formats, and the lower-case hex SHA-256 of a byte string.
 */
#include "core/app/identity.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace cfr {

Who Current_Who() {
    Who who;
    // The first of LOGNAME and USER that is set and not empty wins; the password database is asked
    // only when neither is.
    for (const char* name : {"LOGNAME", "USER"})
        if (const char* value = std::getenv(name); value && *value) {
            who.user = value;
            break;
        }
    if (who.user.empty())
        if (const passwd* entry = ::getpwuid(::getuid())) who.user = entry->pw_name;
    char host[256] = {};
    // One byte less than the zeroed buffer is offered, so the text still ends in a NUL when the
    // name fills it.
    if (::gethostname(host, sizeof host - 1) == 0) who.host = host;
    if (who.user.empty()) who.user = "unknown";
    if (who.host.empty()) who.host = "unknown";
    return who;
}

namespace {

std::string Format_Utc(std::chrono::system_clock::time_point time, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    // gmtime_r gives UTC into a local tm, without the shared static of gmtime.
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

} // namespace

std::string Utc_Time_Text(std::chrono::system_clock::time_point time) {
    return Format_Utc(time, "%Y-%m-%dT%H:%M:%SZ");
}

std::string Utc_Stamp_Text(std::chrono::system_clock::time_point time) {
    return Format_Utc(time, "%Y%m%dT%H%M%SZ");
}

std::string Sha256_Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    // Each byte becomes two digits, high nibble first: a byte 0x3c gives "3c".
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

} // namespace cfr
