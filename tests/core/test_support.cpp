/*
 * Implements the test helpers: a self-removing temporary folder, exact byte file writing and
 * reading, and running a program with its output captured. Run_Program builds on the others,
 * sending the child's standard output and error into files in a Temp_Dir of its own and reading
 * them back after the child ends.
 */
#include "test_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cfr::test {

Temp_Dir::Temp_Dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cfr117-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable buffer;
    // dir is taken from it only after success.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    dir = pattern;
}

Temp_Dir::~Temp_Dir() {
    // Every call takes this error code, so the destructor never throws; a failure ends the loop or
    // leaves files behind.
    std::error_code ec;
    // Folders made read-only by a test must become writable again before they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(dir, ec);
}

void Write_Text(const std::filesystem::path& path, const std::string& bytes) {
    // Binary and truncating, so the file holds exactly the given bytes with no line ending
    // changes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Read_Text(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Run_Result Run_Cli(const std::vector<std::string>& args) {
    return Run_Program(CFR117_CLI_PATH, args);
}

Run_Result Run_Program(const std::string& program, const std::vector<std::string>& args) {
    const Temp_Dir output;
    const std::string out_path = (output / "out").string();
    const std::string err_path = (output / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptors 1 and 2 are opened on the two files, so no pipe is needed and the
    // output is read only after the child has ended.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argv pointers point into all, which lives until this function returns, well after the
    // spawn.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Run_Result result;
    // posix_spawn does not search PATH, so program must be a path; if spawning fails or the child
    // ends by a signal, exit_code stays -1 and the outputs read as whatever the files hold, empty
    // when they were never made.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = Read_Text(out_path);
    result.err = Read_Text(err_path);
    return result;
}

} // namespace cfr::test
