/*
 * Serialises writers of one folder with an advisory flock on the folder's lock file and records in
 * that file who took it. A process-wide list, guarded by one mutex, keeps the folders this process
 * holds: each entry has a normalised key, an owning thread and a depth. Folder_Lock_Taker::Take
 * first checks that list, so a second take on the owning thread only raises the depth. Otherwise
 * it opens the lock file and polls flock until it succeeds, fails or the Folder_Lock_Wait stops
 * it, then writes the holder text and adds the entry. Release undoes both.
 */
#include "core/app/folder_lock.h"

#include "core/app/file_util.h"
#include "core/app/identity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace cfr {

namespace {

// The folders this process holds locked, and on which thread: a second take on that thread is
// an inner one (flock would make it wait for itself), on another thread it waits as another
// program would.
struct Held_Folder {
    // The folder as Key_Of normalises it, so two spellings of one folder meet in one entry.
    std::string key;
    std::thread::id owner;
    // How many Folder_Lock objects of the owning thread count on this entry: 1 for the outer take,
    // one more for each inner take; Release erases the entry when it reaches 0.
    int depth = 1;
};

// Function-local static built on first call; every read or write of Held_Folders happens under it.
std::mutex& Held_Mutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<Held_Folder>& Held_Folders() {
    static std::vector<Held_Folder> held;
    return held;
}

// weakly_canonical resolves links and ".." for the part of the path that exists; if it fails, the
// lexical form is used, so "cfg/../cfg" still becomes "cfg".
std::string Key_Of(const std::string& dir) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(dir, ec);
    return (ec ? std::filesystem::path(dir).lexically_normal() : canonical).string();
}

std::string Lock_Path(const std::string& dir) {
    return Join_Path(dir, Folder_Lock_File_Name);
}

// pwrite at offset 0 works without moving the file position, and the loop continues after a
// partial write. EINTR is retried, and any other failure gives up quietly, because the lock is
// already held and the text is only informative.
void Write_Holder(int fd) {
    const std::string text = Holder_Text(This_Holder());
    // Written in place: replacing the file would leave the lock on a file nobody else opens. The
    // old name is overwritten rather than truncated first, so that a save does not allocate and
    // free a block of the folder each time; a disk too full for a new block keeps the old name.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<std::size_t>(wrote);
    }
    struct stat info {};
    // Only an older, longer text is cut: an old text of 60 bytes under a new one of 52 loses bytes
    // 52 to 59, so no tail of the previous holder remains; the result of ftruncate is not checked.
    if (::fstat(fd, &info) == 0 && info.st_size > static_cast<off_t>(text.size())) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(text.size()));
    }
}

} // namespace

Folder_Holder This_Holder() {
    const Who who = Current_Who();
    return {who.user, who.host, static_cast<long long>(::getpid()),
            Utc_Time_Text(std::chrono::system_clock::now())};
}

std::string Holder_Text(const Folder_Holder& holder) {
    return "user=" + holder.user + "\nhost=" + holder.host + "\npid=" + std::to_string(holder.pid) +
           "\nsince=" + holder.since + "\n";
}

// Reads one "name=value" line at a time, splitting at the first '=': lines without '=' and unknown
// names are skipped, a repeated name keeps its last value, and a last line without a newline is
// still read.
std::optional<Folder_Holder> Holder_From_Text(std::string_view text) {
    Folder_Holder holder;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, equals);
        const std::string value(line.substr(equals + 1));
        if (name == "user")
            holder.user = value;
        else if (name == "host")
            holder.host = value;
        else if (name == "since")
            holder.since = value;
        else if (name == "pid" && !value.empty() && value.size() < 12 &&
                 std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            holder.pid = std::stoll(value);
    }
    // A text without user and without host names nobody: an empty file gives no holder.
    if (holder.user.empty() && holder.host.empty()) return std::nullopt;
    return holder;
}

std::string Holder_Description(const Folder_Holder& holder) {
    std::string text = (holder.user.empty() ? "someone" : holder.user) + " on " +
                       (holder.host.empty() ? "an unknown host" : holder.host);
    if (holder.pid > 0) text += " (process " + std::to_string(holder.pid) + ")";
    if (!holder.since.empty()) text += " since " + holder.since;
    return text;
}

// The source is left with fd -1 and nested false: its destructor then sees Held() false and
// neither closes the descriptor nor lowers the depth.
Folder_Lock::Folder_Lock(Folder_Lock&& other) noexcept
    : cancelled(other.cancelled), error(std::move(other.error)), fd(other.fd), nested(other.nested),
      key(std::move(other.key)) {
    other.fd = -1;
    other.nested = false;
}

Folder_Lock& Folder_Lock::operator=(Folder_Lock&& other) noexcept {
    if (this != &other) {
        // Lets go of whatever this object held before it takes over the other's descriptor and
        // key.
        Release();
        cancelled = other.cancelled;
        error = std::move(other.error);
        fd = other.fd;
        nested = other.nested;
        key = std::move(other.key);
        other.fd = -1;
        other.nested = false;
    }
    return *this;
}

Folder_Lock::~Folder_Lock() {
    Release();
}

// An inner lock has no descriptor and only lowers the depth. An outer lock also closes its
// descriptor, which ends the flock on it.
void Folder_Lock::Release() {
    if (!Held()) return;
    {
        const std::lock_guard<std::mutex> guard(Held_Mutex());
        auto& held = Held_Folders();
        const auto found = std::find_if(held.begin(), held.end(),
                                        [&](const Held_Folder& entry) { return entry.key == key; });
        if (found != held.end() && --found->depth == 0) held.erase(found);
    }
    if (fd >= 0) ::close(fd); // lets go of the lock; the file keeps naming the last holder
    fd = -1;
    nested = false;
}

// Moves the entry with this lock's key to the calling thread, so later takes on this thread become
// inner ones and takes on the old thread wait.
void Folder_Lock::Belongs_To_This_Thread() {
    if (!Held()) return;
    const std::lock_guard<std::mutex> guard(Held_Mutex());
    for (Held_Folder& entry : Held_Folders())
        if (entry.key == key) entry.owner = std::this_thread::get_id();
}

class Folder_Lock_Taker {
public:
    static Folder_Lock Take(const std::string& dir, Folder_Lock_Wait* wait,
                            std::chrono::milliseconds patience, bool try_only);
};

Folder_Lock Folder_Lock_Taker::Take(const std::string& dir, Folder_Lock_Wait* wait,
                                    std::chrono::milliseconds patience, bool try_only) {
    Folder_Lock lock;
    const std::string key = Key_Of(dir);
    const auto me = std::this_thread::get_id();
    {
        const std::lock_guard<std::mutex> guard(Held_Mutex());
        for (Held_Folder& entry : Held_Folders())
            if (entry.key == key && entry.owner == me) {
                ++entry.depth;
                lock.nested = true;
                lock.key = key;
                return lock;
            }
    }
    if (!Directory_Exists(dir)) {
        lock.error = dir + ": not a folder";
        return lock;
    }
    const std::string path = Lock_Path(dir);
    // O_CREAT makes the file with mode 0644 when it is missing, O_NOFOLLOW refuses a symbolic link
    // in its place, and O_CLOEXEC keeps the descriptor, and so the lock, out of programs this
    // process starts.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // Whether the holder text can be written once the lock is taken.
    bool writable = fd >= 0;
    // A folder that is read only may still hold the file: the lock works on it all the same.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        lock.error = path + ": " + std::strerror(errno);
        return lock;
    }
    const auto started = std::chrono::steady_clock::now();
    bool told = false;
    std::optional<Folder_Holder> told_holder;
    auto pause = std::chrono::milliseconds(1);
    // Non-blocking tries so that Stop_Requested can be asked between them; the pause doubles 1, 2,
    // 4, 8, 16 ms and then stays at 20 ms.
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int code = errno;
        if (code == EINTR) continue;
        // For Try_Lock_Folder a lock held elsewhere returns a lock that is not held and has no
        // error; any other failure sets error.
        if (code != EWOULDBLOCK || try_only) {
            ::close(fd);
            if (code != EWOULDBLOCK) lock.error = path + ": " + std::strerror(code);
            return lock;
        }
        if (wait && wait->Stop_Requested()) {
            ::close(fd);
            lock.cancelled = true;
            return lock;
        }
        // Once patience has passed the lock file is read on every round, but Waiting is told only
        // the first time and again when the file names a different holder.
        if (wait && std::chrono::steady_clock::now() - started >= patience) {
            const std::optional<Folder_Holder> holder = Folder_Lock_Holder(dir);
            if (!told || (holder && holder != told_holder)) {
                told = true;
                told_holder = holder;
                wait->Waiting(holder);
            }
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    // Written only after flock succeeds, so the file names the winner and not a program still
    // waiting.
    if (writable) Write_Holder(fd);
    lock.fd = fd;
    lock.key = key;
    const std::lock_guard<std::mutex> guard(Held_Mutex());
    // Recorded last, under the mutex, with depth 1 for this thread.
    Held_Folders().push_back({key, me, 1});
    return lock;
}

Folder_Lock Lock_Folder(const std::string& dir, Folder_Lock_Wait* wait, std::chrono::milliseconds patience) {
    return Folder_Lock_Taker::Take(dir, wait, patience, false);
}

Folder_Lock Try_Lock_Folder(const std::string& dir) {
    // No wait and no patience: try_only makes the first busy answer final.
    return Folder_Lock_Taker::Take(dir, nullptr, {}, true);
}

std::string Why_Not_Locked(const Folder_Lock& lock, const std::string& dir) {
    if (lock.cancelled) return "cancelled while another program held the lock of " + dir;
    return "the folder cannot be locked: " + lock.error;
}

// Read without taking the lock, so the text may name a holder that has already let go.
std::optional<Folder_Holder> Folder_Lock_Holder(const std::string& dir) {
    const std::optional<std::string> text = Read_File(Lock_Path(dir));
    if (!text) return std::nullopt;
    return Holder_From_Text(*text);
}

} // namespace cfr
