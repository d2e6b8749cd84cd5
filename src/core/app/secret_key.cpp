/*
 * Provides the keys that fingerprint secrets, plus owner-only file modes. Configuration_Key reads
 * the key file of a configuration folder, or makes one by writing a temporary file and linking it
 * into place. Whenever that fails, it returns the process-wide key from Process_Secret_Key and
 * reports why through `error`. Key_Folder_Of maps a compared path to the folder whose key applies.
 * Restrict_To_Owner tightens the modes of a folder tree.
 */
#include "core/app/secret_key.h"

#include "core/app/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace cfr {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t Key_Bytes = 32;

std::string Random_Bytes(std::size_t count) {
    std::string bytes(count, '\0');
    // Failure throws rather than returning a predictable key.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes for the secret key");
    return bytes;
}

// Two lowercase digits per byte, so 0xA7 becomes "a7" and the 32 key bytes become 64 characters.
std::string Hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

// The key as the file holds it: its hex line; any other content still serves as a key as it is,
// so a file edited by hand never changes into another key without the user knowing.
std::string Key_From_File(const std::string& bytes) {
    std::string line = bytes;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// Loops because write may store only part of the buffer; EINTR is retried, and any other error
// fails.
bool Write_All(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Reads an existing key file, mending its mode; empty when there is none or it is empty.
std::optional<std::string> Existing_Key(const std::string& path, std::string* error) {
    struct stat info {};
    // lstat does not follow links, so a missing file, a symlink or a non-regular file all count as
    // no key.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // A failed chmod is recorded in error, but the key is still read and returned.
    if ((info.st_mode & 07777) != 0600 && ::chmod(path.c_str(), 0600) != 0 && error)
        *error = path + ": " + std::strerror(errno);
    const std::optional<std::string> bytes = Read_File(path, error);
    if (!bytes) return std::nullopt;
    std::string key = Key_From_File(*bytes);
    if (key.empty()) return std::nullopt;
    return key;
}

} // namespace

const Secret_Key& Process_Secret_Key() {
    // The static is made once, on first call, and lives for the whole process.
    static const Secret_Key key{Random_Bytes(Key_Bytes)};
    return key;
}

Secret_Key Configuration_Key(const std::string& dir, std::string* error) {
    const auto fallback = [&](const std::string& why) {
        if (error) *error = why;
        return Process_Secret_Key();
    };
    if (dir.empty() || !Directory_Exists(dir)) return fallback("'" + dir + "' is not a folder");
    const std::string path = Join_Path(dir, Secret_Key_File);
    if (auto key = Existing_Key(path, error)) return {std::move(*key)};
    // Written whole under a unique name, then linked into place: two programs making the key at
    // once both end up with the one that landed first.
    std::string temporary = Join_Path(dir, ".cfr117.key.XXXXXX");
    // mkstemp replaces the XXXXXX in the buffer of temporary with the name it created.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fallback(path + ": " + std::strerror(errno));
    const std::string line = Hex(Random_Bytes(Key_Bytes)) + "\n";
    const bool written = ::fchmod(fd, 0600) == 0 && Write_All(fd, line) && ::fsync(fd) == 0;
    // errno is saved before close, which may overwrite it.
    const int write_errno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return fallback(path + ": " + std::strerror(write_errno));
    }
    // link fails with EEXIST when another program has placed its key first. The temporary is
    // removed either way, and the key is then read back from whatever file stands at path.
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    const int link_errno = errno;
    ::unlink(temporary.c_str());
    if (!linked && link_errno != EEXIST) return fallback(path + ": " + std::strerror(link_errno));
    if (auto key = Existing_Key(path, error)) return {std::move(*key)};
    return fallback(path + ": cannot be read");
}

std::string Key_Folder_Of(const std::string& path) {
    std::error_code ec;
    fs::path at = fs::absolute(fs::path(path), ec).lexically_normal();
    if (ec) return {};
    // A trailing separator leaves no filename, so "/p/Plant/" becomes "/p/Plant".
    if (!at.has_filename()) at = at.parent_path();
    if (fs::is_regular_file(at, ec)) at = at.parent_path();
    if (!fs::is_directory(at, ec)) return {};
    const std::string name = at.filename().string();
    // "/p/Plant/deployments/rec" maps to "/p/Plant", and "/p/Plant/bin/x" also maps to "/p/Plant"
    // after the file step.
    if (at.parent_path().filename() == "deployments") return at.parent_path().parent_path().string();
    if (name == "bin" || name == ".history") return at.parent_path().string();
    return at.string();
}

bool Restrict_To_Owner(const std::string& folder, std::string* error) {
    const auto set = [&](const fs::path& path, mode_t mode) {
        if (::chmod(path.c_str(), mode) == 0) return true;
        if (error) *error = path.string() + ": " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    // A path that is not a folder is left alone and reported as success.
    if (!fs::is_directory(folder, ec)) return true;
    bool ok = set(folder, 0700);
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // symlink_status keeps links from being treated as their targets, so links themselves get
        // no mode change.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(status))
            ok = set(it->path(), 0700) && ok;
        else if (fs::is_regular_file(status))
            ok = set(it->path(), 0600) && ok;
    }
    if (ec) {
        if (error) *error = folder + ": " + ec.message();
        return false;
    }
    return ok;
}

} // namespace cfr
