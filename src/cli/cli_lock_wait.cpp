/*
 * Lets a command wait for a busy configuration folder and stay cancellable. The Cli_Lock_Wait
 * constructor clears a flag that every instance shares and points SIGINT at a handler that only
 * sets that flag. The folder-locking code is handed the object: it gets the holder's description
 * through Waiting and the flag through Stop_Requested. The destructor puts the previous SIGINT
 * action back. Lock_For_Command does all of this around a single Lock_Folder call.
 */
#include "cli/cli_lock_wait.h"

#include <ostream>

namespace cfr::cli {

namespace {

// A volatile sig_atomic_t is the kind of object a signal handler may write. Every Cli_Lock_Wait
// shares this one flag.
volatile std::sig_atomic_t interrupted = 0;

void On_Interrupt(int) {
    interrupted = 1;
}

} // namespace

// The flag is cleared here, so a Ctrl+C caught by an earlier wait does not cancel this one.
Cli_Lock_Wait::Cli_Lock_Wait(std::string command_, std::string dir_, std::ostream& err_)
    : command(std::move(command_)), dir(std::move(dir_)), err(err_) {
    // Ctrl+C during the wait only stops the wait; the command then ends as cancelled.
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = On_Interrupt;
    // sa_flags stays zero, without SA_RESTART, so a blocking call that SIGINT interrupts fails
    // with EINTR instead of restarting.
    sigemptyset(&action.sa_mask);
    // The previous action is restored only when this one was actually installed.
    installed = ::sigaction(SIGINT, &action, &old_action) == 0;
}

Cli_Lock_Wait::~Cli_Lock_Wait() {
    if (installed) ::sigaction(SIGINT, &old_action, nullptr);
}

void Cli_Lock_Wait::Waiting(const std::optional<Folder_Holder>& holder) {
    // std::endl flushes, so the message appears while the wait is still going on.
    err << "cfr117-cli " << command << ": waiting for " << dir << ": "
        << (holder ? "in use by " + Holder_Description(*holder) : std::string("in use by another program"))
        << " (Ctrl+C cancels)" << std::endl;
}

bool Cli_Lock_Wait::Stop_Requested() {
    return interrupted != 0;
}

// The wait and its handler end with this function, but the lock is returned whether it is held or
// not, so the caller must test Held().
Folder_Lock Lock_For_Command(const std::string& command, const std::string& dir, std::ostream& err) {
    Cli_Lock_Wait wait(command, dir, err);
    Folder_Lock lock = Lock_Folder(dir, &wait);
    if (!lock.Held()) err << "cfr117-cli " << command << ": " << Why_Not_Locked(lock, dir) << "\n";
    return lock;
}

} // namespace cfr::cli
