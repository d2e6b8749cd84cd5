/*
 * Starts a program as a child process and waits for it through the Program_Starter interface, so
 * that the loop in Run_Program can run against a fake starter and clock. Run_Program starts the
 * program, then on each poll step checks in turn whether it has ended, whether a stop was
 * requested, and whether the limit has passed, and sleeps between steps. When the wait ends early,
 * the program is handed to Leave_Running and is never killed. Helpers detect Windows executables
 * and search a PATH-style folder list.
 */
#include "core/update/program_start.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cfr {

Program_Starter::Started Posix_Program_Starter::Start(const std::string& program,
                                                      const std::vector<std::string>& arguments) {
    Started result;
    // The program path doubles as argv[0]. `words` must outlive the spawn call, because argv
    // points into its strings.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The program starts with no signal blocked and every signal at its default, whatever this
    // process (and Qt in it) has set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (own_process_group) {
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, and that is why
    // `error` is passed to strerror.
    const int error = ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        result.error = std::strerror(error);
        return result;
    }
    result.ok = true;
    result.id = pid;
    return result;
}

bool Posix_Program_Starter::Has_Ended(std::int64_t id, Program_Exit* exit) {
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so this check never blocks.
        const pid_t done = ::waitpid(static_cast<pid_t>(id), &status, WNOHANG);
        if (done == 0) return false;
        if (done > 0) {
            if (exit) {
                if (WIFSIGNALED(status))
                    *exit = {0, WTERMSIG(status)};
                else
                    *exit = {WEXITSTATUS(status), 0};
            }
            return true;
        }
        // Typically ECHILD. `exit` is left untouched in that case, so the caller keeps whatever it
        // held before.
        if (errno != EINTR) return true; // not our child (any more): nothing left to wait for
    }
}

void Posix_Program_Starter::Leave_Running(std::int64_t id) {
    const auto pid = static_cast<pid_t>(id);
    try {
        // The thread blocks until the child ends and collects it. Being detached, it outlives this
        // call.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the ended program stays a zombie until this process ends; it still runs.
    }
}

Program_Run Start_Program(const std::string& NomeSW, const std::string& Parameter, [[maybe_unused]] bool tipo,
                          Program_Starter& starter, Clock& clock, Wait_Observer* observer,
                          const Program_Wait& wait) {
    std::vector<std::string> arguments;
    std::istringstream words(Parameter);
    // Splitting uses the stream's whitespace rule, so quotes are not honoured: "a  \"b c\"" gives
    // a, "b and c".
    for (std::string word; words >> word;) arguments.push_back(word);
    return Run_Program(NomeSW, arguments, starter, clock, observer, wait);
}

Program_Run Run_Program(const std::string& program, const std::vector<std::string>& arguments,
                        Program_Starter& starter, Clock& clock, Wait_Observer* observer,
                        const Program_Wait& wait) {
    Program_Run run;
    const Program_Starter::Started started = starter.Start(program, arguments);
    // No observer call is made when the start fails, so Wait_Begins and Wait_Ends always come in
    // pairs.
    if (!started.ok) {
        run.error = started.error;
        return run;
    }
    run.id = started.id;
    const std::int64_t start_ms = clock.Now_Ms();
    if (observer) observer->Wait_Begins();
    for (;;) {
        // Checked first, so a program that ends during the same step as a stop request or the
        // limit is reported as Ended.
        if (starter.Has_Ended(run.id, &run.exit)) {
            run.status = Program_Status::Ended;
            break;
        }
        if (wait.stop && wait.stop->load()) {
            starter.Leave_Running(run.id);
            run.status = Program_Status::Wait_Stopped;
            break;
        }
        // With the default 150000 ms limit and 10 ms steps, this allows roughly 15000 steps before
        // the program is left running.
        if (clock.Now_Ms() - start_ms >= wait.limit_ms) {
            starter.Leave_Running(run.id);
            run.status = Program_Status::Still_Running;
            break;
        }
        clock.Sleep_Us(wait.poll_ms * 1000);
        if (observer) observer->Waiting(clock.Now_Ms() - start_ms);
    }
    if (observer) observer->Wait_Ends();
    return run;
}

bool Is_Windows_Program(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[2] = {};
    // A missing or shorter-than-two-byte file fails the read and counts as not a Windows program.
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

std::string Find_On_Path(const std::string& name, std::string_view folders) {
    // A name containing a slash is a path, not something to search for, so it yields "".
    if (name.empty() || name.find('/') != std::string::npos) return {};
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // "a::b" visits a, then an empty entry that is skipped, then b; the last entry has no
        // colon after it.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty()) continue;
        const std::string candidate = std::string(folder) + "/" + name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string Program_Search_Path() {
    const char* path = std::getenv("PATH");
    return path ? path : "";
}

} // namespace cfr
