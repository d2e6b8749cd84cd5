#pragma once
// Starting the updater and waiting for it to end, at most 150 seconds. The process services, the
// clock and whoever shows the wait come in as interfaces, so tests shorten the limit and count steps.

#include "core/app/clock.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

// How a program ended: its exit code, or the signal that ended it.
struct Program_Exit {
    int code = 0;
    int signal = 0; // not 0: ended by this signal, `code` means nothing
    bool ok() const { return signal == 0 && code == 0; }
};

class Program_Starter {
public:
    struct Started {
        bool ok = false;
        std::int64_t id = 0; // the process id
        std::string error;   // why it did not start
    };
    virtual ~Program_Starter() = default;
    // Starts `program` (a path, never searched for) with `arguments` in the current folder.
    virtual Started Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // True once the program has ended; its remains are collected then and `exit` (when given)
    // tells how it ended.
    virtual bool Has_Ended(std::int64_t id, Program_Exit* exit = nullptr) = 0;
    // The caller stops waiting: the program keeps running and is collected whenever it ends.
    virtual void Leave_Running(std::int64_t id) = 0;
};

// Child processes of this one. A program left running is collected by a detached thread blocked in
// waitpid for that one process, so it never stays behind as a zombie; a double fork would hand it
// to PID 1 instead, which in containers often collects nothing.
class Posix_Program_Starter : public Program_Starter {
public:
    // own_process_group: the program gets a process group of its own, so that Ctrl+C typed to this
    // process (the fleet's update in a terminal) does not interrupt an updater at work.
    explicit Posix_Program_Starter(bool own_process_group_ = false) : own_process_group(own_process_group_) {}
    Started Start(const std::string& program, const std::vector<std::string>& arguments) override;
    bool Has_Ended(std::int64_t id, Program_Exit* exit = nullptr) override;
    void Leave_Running(std::int64_t id) override;

private:
    bool own_process_group;
};

// Told about the wait, so a window can show that the updater runs and for how long.
class Wait_Observer {
public:
    virtual ~Wait_Observer() = default;
    virtual void Wait_Begins() = 0;
    virtual void Waiting(std::int64_t elapsed_ms) = 0; // after every step
    virtual void Wait_Ends() = 0;
};

struct Program_Wait {
    std::int64_t limit_ms = 150000;
    std::int64_t poll_ms = 10;
    // Set by whoever may end the wait early (Stop, a closed window, a signal to the command): the
    // wait ends at the next step and the program goes on by itself.
    const std::atomic<bool>* stop = nullptr;
};

enum class Program_Status {
    Not_Started,
    Ended,
    Still_Running, // the limit passed
    Wait_Stopped,  // the stop request ended the wait
};

struct Program_Run {
    Program_Status status = Program_Status::Not_Started;
    std::int64_t id = 0;
    std::string error; // Not_Started: why
    Program_Exit exit; // Ended: how
};

// Starts NomeSW with the blank-separated words of Parameter as its arguments and waits until it ends
// or the limit has passed, checking every poll step. `tipo` (start hidden) has no meaning here: a
// program on this system shows its own windows. Nothing is ever killed.
Program_Run Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo,
                          Program_Starter& starter, Clock& clock, Wait_Observer* observer,
                          const Program_Wait& wait = {});
// The same with the arguments given one by one, so that one holding a blank stays whole.
Program_Run Run_Program(const std::string& program, const std::vector<std::string>& arguments,
                        Program_Starter& starter, Clock& clock, Wait_Observer* observer,
                        const Program_Wait& wait = {});

// True when the file starts as a DOS or Windows program does ("MZ"): this system runs it only
// through wine, unless it has been set up to run such files by itself.
bool Is_Windows_Program(const std::string& path);

// The first file called `name` that may be executed in the folders of `folders` (separated by
// ':', as in PATH; empty entries are skipped, never taken for the current folder), or "".
std::string Find_On_Path(const std::string& name, std::string_view folders);
// The PATH of this process ("" when it has none).
std::string Program_Search_Path();

} // namespace cfr
