#pragma once
// How the command line waits for a configuration folder that another program is saving into:
// after a moment it says on standard error who holds the folder, and Ctrl+C stops the wait
// (the command then ends without writing).

#include "core/app/folder_lock.h"

#include <csignal>
#include <iosfwd>
#include <string>

namespace cfr::cli {

class Cli_Lock_Wait : public Folder_Lock_Wait {
public:
    Cli_Lock_Wait(std::string command, std::string dir, std::ostream& err);
    ~Cli_Lock_Wait() override;
    Cli_Lock_Wait(const Cli_Lock_Wait&) = delete;
    Cli_Lock_Wait& operator=(const Cli_Lock_Wait&) = delete;
    void Waiting(const std::optional<Folder_Holder>& holder) override;
    bool Stop_Requested() override;

private:
    std::string command;
    std::string dir;
    std::ostream& err;
    struct sigaction old_action {};
    bool installed = false;
};

// The folder's lock for a command that saves into it; on failure says why on `err`.
Folder_Lock Lock_For_Command(const std::string& command, const std::string& dir, std::ostream& err);

} // namespace cfr::cli
