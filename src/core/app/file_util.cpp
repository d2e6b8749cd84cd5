#include "core/app/file_util.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace cfr {
namespace {

std::string System_Error(int code) {
    return std::strerror(code);
}

// ".NAME.<pid>.<random>.tmp" beside NAME: two programs saving the same file at once never share
// a temporary file, and a leftover one of a killed save is hidden and never reused.
std::filesystem::path Temp_Path(const std::filesystem::path& path) {
    static const std::uint64_t process_salt = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    static std::atomic<std::uint64_t> counter{0};
    const std::uint64_t mixed = process_salt ^ (++counter * 0x9E3779B97F4A7C15ULL);
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%ld.%012llx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(mixed & 0xFFFFFFFFFFFFULL));
    std::filesystem::path tmp = path.parent_path();
    tmp /= "." + path.filename().string() + tail;
    return tmp;
}

// Writes a new temporary file for `path` (and flushes it when asked); returns the errno of the
// first failure, or 0. Nothing is left behind on failure.
int Write_Temp(const std::filesystem::path& path, std::filesystem::path& tmp, std::string_view bytes,
               bool flush) {
    int fd = -1;
    // O_EXCL: a name that exists already (however unlikely) is never written through.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = Temp_Path(path);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    // Reserving the blocks first lets the rename over the old file go without the file system
    // first pushing the new data out (ext4 does that for files whose blocks are not yet allocated:
    // it took most of the time of saving the device image). A full disk is refused here already;
    // file systems that cannot reserve simply get the write.
    if (!bytes.empty() && ::fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        const int code = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return code;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return code;
        }
        done += static_cast<std::size_t>(written);
    }
    if (flush && ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return code;
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(tmp.c_str());
        return code;
    }
    return 0;
}

void Sync_Folder(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Save_Result Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes) {
    const Multi_Save_Result result = Write_Files_Atomic({{path, bytes}});
    return {result.ok, result.error};
}

Staged_Files::~Staged_Files() {
    for (const auto& tmp : temps) ::unlink(tmp.c_str());
}

Multi_Save_Result Staged_Files::Stage(const std::vector<File_Content>& files, Durability durability) {
    flush = durability == Durability::Flushed_To_Disk;
    Multi_Save_Result result;
    for (const File_Content& file : files) {
        std::filesystem::path tmp;
        const int code = Write_Temp(file.path, tmp, file.bytes, flush);
        if (code != 0) {
            for (const auto& done : temps) ::unlink(done.c_str());
            temps.clear();
            targets.clear();
            result.ok = false;
            result.failed_path = file.path;
            result.error = System_Error(code);
            return result;
        }
        temps.push_back(tmp);
        targets.push_back(file.path);
    }
    return result;
}

Multi_Save_Result Staged_Files::Put_In_Place() {
    Multi_Save_Result result;
    std::vector<std::filesystem::path> left = std::move(temps);
    temps.clear();
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (::rename(left[i].c_str(), targets[i].c_str()) != 0) {
            const int code = errno;
            for (std::size_t k = i; k < left.size(); ++k) ::unlink(left[k].c_str());
            result.ok = false;
            result.failed_path = targets[i];
            result.error = System_Error(code);
            return result;
        }
    }
    if (flush && !targets.empty()) Sync_Folder(targets.front());
    return result;
}

Multi_Save_Result Write_Files_Atomic(const std::vector<File_Content>& files, Durability durability) {
    Staged_Files staged;
    const Multi_Save_Result written = staged.Stage(files, durability);
    if (!written.ok) return written;
    return staged.Put_In_Place();
}

std::optional<std::string> Read_File(const std::filesystem::path& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = System_Error(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        if (error) *error = System_Error(EISDIR);
        return std::nullopt;
    }
    std::string bytes;
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (error) *error = System_Error(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool File_Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool Directory_Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::string Join_Path(std::string_view folder, std::string_view name) {
    std::string result(folder);
    result += '/';
    result += name;
    return result;
}

bool Is_Plain_Name(std::string_view name) {
    return name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace cfr
