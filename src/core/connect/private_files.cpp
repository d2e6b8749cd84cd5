/*
 * Creates a fresh mkdtemp folder when constructed and writes each named file into it with an
 * exclusive create at mode 0600. Each created path is recorded so that the destructor unlinks
 * every one and then removes the folder. A failed construction leaves the folder empty, so Write
 * returns empty and the destructor skips the rmdir.
 */
#include "core/connect/private_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cfr {

Private_Files::Private_Files() {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : temp) / "cfr117-tls-XXXXXX").string();
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()))
        folder = pattern;
    else
        error = "cannot create a private folder in " + temp.string() + ": " + std::strerror(errno);
}

Private_Files::~Private_Files() {
    for (const std::filesystem::path& file : files) ::unlink(file.c_str());
    if (!folder.empty()) ::rmdir(folder.c_str());
}

std::string Private_Files::Write(const std::string& name, std::string_view content) {
    if (folder.empty()) return {};
    const std::filesystem::path path = folder / name;
    // O_EXCL and O_NOFOLLOW refuse an existing name or a symbolic link, so a second Write with the
    // same name fails and sets the error.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return {};
    }
    // The path is recorded before writing so the destructor also removes a file that was only
    // partly written.
    files.push_back(path);
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            return {};
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return {};
    }
    return path.string();
}

} // namespace cfr
