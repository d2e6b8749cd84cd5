#pragma once
// Shared by the fuzz targets: invariants that must hold for any input abort the run when broken.

#include "core/app/file_util.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unistd.h>

#define FUZZ_ASSERT(condition)                                                                               \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__);          \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace cfr::fuzz {

inline std::string_view As_Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The project folder of this process, inside $CFR117_FUZZ_DIR (make fuzz gives a scratch folder
// it removes afterwards: libFuzzer ends a timed run without the atexit handlers), else in memory
// when the machine offers a tmpfs, removed at a normal exit.
inline const std::filesystem::path& Project_Dir(const char* target) {
    static const std::filesystem::path folder = [target] {
        const char* scratch = std::getenv("CFR117_FUZZ_DIR");
        std::filesystem::path base = scratch && *scratch ? std::filesystem::path(scratch)
                                     : cfr::Directory_Exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        base /= std::string("cfr117-") + target + "-" + std::to_string(::getpid());
        std::filesystem::create_directories(base);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return base;
    }();
    return folder;
}

// Writes the input's parts, split at a line "=FILE=", as the named files of `folder`; an empty or
// absent part is a file that does not exist.
inline void Write_Project_Files(const std::filesystem::path& folder, std::string_view input,
                                std::initializer_list<const char*> names) {
    constexpr std::string_view Marker = "\n=FILE=\n";
    for (const char* name : names) {
        const std::size_t end = input.find(Marker);
        const std::string_view part = input.substr(0, end);
        const std::filesystem::path path = folder / name;
        std::filesystem::remove(path);
        if (!part.empty()) FUZZ_ASSERT(cfr::Write_File_Atomic(path, part).ok);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + Marker.size());
    }
}

} // namespace cfr::fuzz
