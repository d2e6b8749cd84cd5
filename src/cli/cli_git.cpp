// cfr117-cli git-setup and merge: a repository of configurations made ready for a team, and the
// merge driver git calls for the project files and the history.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/app/text_util.h"
#include "core/diff/config_merge.h"
#include "core/history/history_merge.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <span>

// The process environment, passed to posix_spawnp so git sees the same variables as this program.
extern char** environ;

namespace cfr::cli {

namespace {

// What git keeps of a configuration folder: the project files with their textconv and merge
// driver, the history with the merge driver.
constexpr const char* Attribute_Lines[] = {
    "ParGen.xml diff=cfr117 merge=cfr117",
    "OPC_UA_Server.xml diff=cfr117 merge=cfr117",
    "MQTT_Set_Topic.xml diff=cfr117 merge=cfr117",
    "history.jsonl merge=cfr117",
};
// What it does not: the recorded copies are rebuilt, the lock and the open mark belong to a
// running program, the banks are compiled from the files.
constexpr const char* Ignore_Lines[] = {".history/", ".cfr117.lock", ".cfr117.open", "bin/"};

// Runs git with `arguments`; its exit status and standard output, -1 when it could not start.
int Run_Git(const std::vector<std::string>& arguments, std::string& output, std::string& error) {
    // Only git's standard output is captured; its standard error is not redirected.
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write end of the pipe becomes standard output, and the read end is closed
    // so the child holds no copy of it.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    // posix_spawnp needs mutable char*, so the arguments are copied into `all`, which must outlive
    // the spawn call.
    std::vector<std::string> all{"git"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = ::posix_spawnp(&child, "git", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // posix_spawnp returns an error number, not -1 with errno, hence strerror(started).
    if (started != 0) {
        ::close(pipe_fds[0]);
        error = std::string("git: ") + std::strerror(started);
        return -1;
    }
    char buffer[4096];
    // Reads until end of file, retrying only reads broken by a signal; any other read error ends
    // the loop with what was read so far.
    for (;;) {
        const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(pipe_fds[0]);
    return Wait_For_Child(child, "git", error);
}

// A word for the shell git runs drivers with.
std::string Shell_Quoted(const std::string& text) {
    // Single quotes with each ' written as '\'' : it's becomes 'it'\''s', so a path with spaces or
    // quotes reaches the program as one word.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Adds the lines `file` lacks at its end; true when it holds them all afterwards.
bool Add_Lines(const std::string& path, std::span<const char* const> lines, std::ostream& out,
               std::ostream& err) {
    std::string text;
    // A missing file is treated as empty and is created by the write below.
    if (File_Exists(path)) {
        std::string error;
        const std::optional<std::string> bytes = Read_File(path, &error);
        if (!bytes) {
            err << "cfr117-cli git-setup: " << path << ": " << error << "\n";
            return false;
        }
        text = *bytes;
    }
    std::vector<std::string> have;
    std::size_t start = 0;
    // Existing lines are trimmed before comparing, so a line differing only in surrounding spaces
    // counts as present.
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        have.push_back(Trim(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    std::string added;
    for (const char* line : lines)
        if (std::find(have.begin(), have.end(), line) == have.end()) added += std::string(line) + "\n";
    // When every line is present the file is not rewritten, so running git-setup again changes
    // nothing.
    if (added.empty()) return true;
    // A last line without a newline is ended first, so the first added line does not join it.
    if (!text.empty() && text.back() != '\n') text += '\n';
    const Save_Result saved = Write_File_Atomic(path, text + added);
    if (!saved.ok) {
        err << "cfr117-cli git-setup: " << path << ": " << saved.error << "\n";
        return false;
    }
    // The count is the number of added lines, each ended by one newline.
    out << path << ": added " << std::count(added.begin(), added.end(), '\n') << " lines\n";
    return true;
}

} // namespace

int Git_Setup_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    // At most one argument, neither empty nor starting with "--"; no argument means the current
    // folder.
    if (args.size() > 1 || (args.size() == 1 && (args[0].empty() || args[0].starts_with("--")))) {
        err << "Usage: cfr117-cli git-setup [REPO_DIR]\n";
        return 2;
    }
    const std::string dir = args.empty() ? "." : args[0];
    if (!Directory_Exists(dir)) {
        err << "cfr117-cli git-setup: '" << dir << "' is not a folder\n";
        return 2;
    }
    std::string top;
    std::string error;
    // rev-parse prints the top folder of the work tree; a nonzero status, or -1 when git did not
    // start, means no repository.
    if (Run_Git({"-C", dir, "rev-parse", "--show-toplevel"}, top, error) != 0) {
        err << "cfr117-cli git-setup: '" << dir << "' is not in a git repository"
            << (error.empty() ? "" : " (" + error + ")") << "\n";
        return 1;
    }
    // Trimmed to drop the newline git ends its output with.
    top = Trim(top);
    // The full path of this program, so that git finds it whatever PATH its caller has.
    std::error_code ec;
    // When the link cannot be read, the bare name is used and git must find it on its own PATH.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string program = ec ? std::string("cfr117-cli") : Shell_Quoted(self.string());
    const std::pair<std::string, std::string> settings[] = {
        {"diff.cfr117.textconv", program + " show"},
        {"merge.cfr117.name", "CFR117 configuration merge (by parameter, variable and rule)"},
        {"merge.cfr117.driver", program + " merge %O %A %B"},
    };
    // A setting that already holds the same value is skipped; git config --get prints it with a
    // trailing newline, hence value + "\n".
    for (const auto& [key, value] : settings) {
        std::string ignored;
        std::string current;
        if (Run_Git({"-C", top, "config", "--local", "--get", key}, current, ignored) == 0 &&
            current == value + "\n")
            continue;
        if (Run_Git({"-C", top, "config", "--local", key, value}, ignored, error) != 0) {
            err << "cfr117-cli git-setup: git config " << key << " failed"
                << (error.empty() ? "" : ": " + error) << "\n";
            return 1;
        }
        out << "git config " << key << " " << value << "\n";
    }
    // Configuration written above stays written when one of these files fails.
    if (!Add_Lines(Join_Path(top, ".gitattributes"), Attribute_Lines, out, err)) return 1;
    if (!Add_Lines(Join_Path(top, ".gitignore"), Ignore_Lines, out, err)) return 1;
    out << top << ": ready (textconv and merge driver for the project files and history.jsonl)\n";
    return 0;
}

// Arguments in the order of the driver line "%O %A %B": base, ours, theirs; the result replaces
// ours, as git expects of a merge driver.
int Merge_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    (void)out;
    if (args.size() != 3) {
        err << "Usage: cfr117-cli merge BASE OURS THEIRS\n";
        return 2;
    }
    std::string texts[3];
    for (int i = 0; i < 3; ++i) {
        std::string error;
        const std::optional<std::string> bytes = Read_File(args[static_cast<std::size_t>(i)], &error);
        if (!bytes) {
            err << "cfr117-cli merge: " << args[static_cast<std::size_t>(i)] << ": cannot be read (" << error
                << ")\n";
            return 1;
        }
        texts[i] = *bytes;
    }
    // git hands the driver temporary copies: the kind of file is read from its contents.
    const auto first = [](const std::string& text) {
        const std::string trimmed = Trim(text);
        return trimmed.empty() ? '\0' : trimmed.front();
    };
    // The kind is taken from the first non-blank character of ours, then theirs, then base, so one
    // empty side does not decide it; '{' means history lines, anything else a project file.
    char kind = first(texts[1]);
    if (kind == '\0') kind = first(texts[2]);
    if (kind == '\0') kind = first(texts[0]);
    std::string merged;
    if (kind == '{') {
        // The history merge is given only ours and theirs, not the base.
        const History_Merge result = Merge_History_Text(texts[1], texts[2]);
        if (!result.ok) {
            err << "cfr117-cli merge: history.jsonl: " << result.error << "\n";
            return 1;
        }
        // When the result equals ours, nothing is written and the merge succeeds.
        if (result.same_as_ours) return 0;
        merged = result.bytes;
    } else {
        const File_Merge result = Merge_Project_File(texts[0], texts[1], texts[2]);
        if (!result.error.empty()) {
            err << "cfr117-cli merge: " << result.error << "\n";
            return 1;
        }
        // Conflicts are reported on standard error; a nonzero exit then tells git the file is
        // still in conflict.
        for (const std::string& conflict : result.conflicts)
            err << "cfr117-cli merge: conflict: " << conflict << "\n";
        if (!result.ok) return 1;
        if (result.same_as_ours) return 0;
        merged = result.bytes;
    }
    // Written atomically over ours, the file git takes as the merge result.
    const Save_Result saved = Write_File_Atomic(args[1], merged);
    if (!saved.ok) {
        err << "cfr117-cli merge: " << args[1] << ": " << saved.error << "\n";
        return 1;
    }
    return 0;
}

} // namespace cfr::cli
