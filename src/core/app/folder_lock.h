#pragma once
// One writer at a time per configuration folder: an advisory lock (flock) on .cfr117.lock in the
// folder. A save and its history entry take it together, so two programs saving into one folder
// (the window and a script, two people on a shared folder) never interleave. The system releases
// the lock when its holder dies, so a dead holder's lock is simply taken over. The file itself
// only says who holds the lock, or held it last (user, host, pid, since): it is written after the
// lock is taken and never removed, because a removed file would let two programs lock two files.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cfr {

inline constexpr const char* Folder_Lock_File_Name = ".cfr117.lock";

// Who holds a folder's lock or has a configuration open.
struct Folder_Holder {
    std::string user;
    std::string host;
    long long pid = 0;
    std::string since; // "2026-12-13T11:30:05Z"
    bool operator==(const Folder_Holder&) const = default;
};

// This process, now.
Folder_Holder This_Holder();
// "user=...\nhost=...\npid=...\nsince=...\n" and back; empty when the text names nobody.
std::string Holder_Text(const Folder_Holder& holder);
std::optional<Folder_Holder> Holder_From_Text(std::string_view text);
// "anna on plc-pc-3 (process 4711) since 2026-12-13T11:30:05Z", for messages in English.
std::string Holder_Description(const Folder_Holder& holder);

// What a program waiting for the lock tells its user and asks of them. Waiting is called once the
// wait has lasted `Folder_Lock_Patience` and again when another program holds it; holder is
// empty when the lock file does not say (yet). Both are called on the waiting thread.
class Folder_Lock_Wait {
public:
    virtual ~Folder_Lock_Wait() = default;
    virtual void Waiting(const std::optional<Folder_Holder>& holder) = 0;
    virtual bool Stop_Requested() = 0;
};

inline constexpr std::chrono::milliseconds Folder_Lock_Patience{1000};

// The lock while the object lives. A thread that holds a folder's lock may take it again (a save
// that records its history takes it twice); the inner one does nothing.
class Folder_Lock {
public:
    Folder_Lock() = default;
    Folder_Lock(Folder_Lock&& other) noexcept;
    Folder_Lock& operator=(Folder_Lock&& other) noexcept;
    Folder_Lock(const Folder_Lock&) = delete;
    Folder_Lock& operator=(const Folder_Lock&) = delete;
    ~Folder_Lock();

    bool Held() const { return fd >= 0 || nested; }
    bool cancelled = false; // the wait was stopped
    std::string error;      // why the lock is not held ("" when held or cancelled)

    // A lock taken on one thread and used on another (the windows wait on a worker): the thread
    // calling this becomes the one whose inner takes do nothing.
    void Belongs_To_This_Thread();
    void Release();

private:
    friend class Folder_Lock_Taker;
    int fd = -1;
    bool nested = false;
    std::string key;
};

// Takes the lock of `dir`, waiting as long as another program holds it; `wait` (may be null) hears
// about a wait longer than `patience` and can stop it. Without a folder or a lock file that can be
// opened, error says why.
Folder_Lock Lock_Folder(const std::string& dir, Folder_Lock_Wait* wait = nullptr,
                        std::chrono::milliseconds patience = Folder_Lock_Patience);

// Tries once; not held (and no error) when another program holds the lock.
Folder_Lock Try_Lock_Folder(const std::string& dir);

// Why `lock` is not held, for a message: the error, or that the wait for `dir` was stopped.
std::string Why_Not_Locked(const Folder_Lock& lock, const std::string& dir);

// Who the lock file says holds the lock of `dir` (it may be a holder that has since let go).
std::optional<Folder_Holder> Folder_Lock_Holder(const std::string& dir);

} // namespace cfr
