#pragma once
// Makes every write past `bytes` into any file of this process fail with "File too large" while
// the object lives (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write returns the error): a
// save then fails in the middle of its temporary file, for root too, as on a full disk.

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace cfr::test {

class File_Size_Limit {
public:
    explicit File_Size_Limit(std::uint64_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_limit);
        old_handler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_limit;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~File_Size_Limit() {
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        ::signal(SIGXFSZ, old_handler);
    }
    File_Size_Limit(const File_Size_Limit&) = delete;
    File_Size_Limit& operator=(const File_Size_Limit&) = delete;

private:
    rlimit old_limit{};
    sighandler_t old_handler = SIG_DFL;
};

} // namespace cfr::test
