// cfr117-cli twin-model DIR and cfr117-cli twin PROJECT_DIR ...: the desk twin. The model is built
// here from the decoded banks; node then runs the twin's program on it, in place of this process,
// so that Ctrl+C, a terminate from the configurator's window and the exit code all reach the twin
// itself.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/app/program_dir.h"
#include "core/twin/twin_launch.h"
#include "core/twin/twin_model.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace cfr::cli {
namespace {

constexpr const char* Twin_Usage =
    "Usage: cfr117-cli twin PROJECT_DIR --broker URL | --configured-broker [--opcua-port N] [--listen ADDR]\n"
    "                       [--count N] [--max-sessions N] [--json] [--same-client-id] [--pki DIR]\n";

// The first `name` on PATH that can be run.
std::string Find_On_Path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// The model as an unnamed file: written, unlinked at once and handed over open, so that nothing is
// left in the temporary folder whatever way the twin ends. -1 on failure, with errno set.
int Model_File(const std::string& json) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/cfr117-twin-model-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return -1;
    unlink(name.c_str());
    std::size_t done = 0;
    while (done < json.size()) {
        const ssize_t wrote = write(fd, json.data() + done, json.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            close(fd);
            errno = saved;
            return -1;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (lseek(fd, 0, SEEK_SET) < 0) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

} // namespace

int Twin_Model_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1 || args[0].starts_with("--")) {
        err << "Usage: cfr117-cli twin-model DIR\n";
        return 2;
    }
    // A folder that is not there is a wrong argument, as for every other command.
    if (!Directory_Exists(args[0])) {
        err << "cfr117-cli twin-model: '" << args[0] << "' is not a folder\n";
        return 2;
    }
    const Twin_Model_Result model = Twin_Model_Of_Folder(args[0]);
    if (!model.ok) {
        err << "cfr117-cli twin-model: " << model.error << '\n';
        return 1;
    }
    out << model.json;
    return 0;
}

int Twin_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    const Twin_Options_Result parsed = Parse_Twin_Options(args);
    if (!parsed.options) {
        err << "cfr117-cli twin: " << parsed.error << '\n' << Twin_Usage;
        return 2;
    }
    Twin_Options options = *parsed.options;
    if (!Directory_Exists(options.project_dir)) {
        err << "cfr117-cli twin: '" << options.project_dir << "' is not a folder\n";
        return 2;
    }
    const Twin_Model_Result model = Twin_Model_Of_Folder(options.project_dir);
    if (!model.ok) {
        err << "cfr117-cli twin: " << model.error << '\n';
        return 1;
    }
    return Exec_Twin({model.json}, options, out, err, "twin");
}

int Exec_Twin(const std::vector<std::string>& models, Twin_Options options, std::ostream& out,
              std::ostream& err, const char* command) {
    const std::string prefix = std::string("cfr117-cli ") + command + ": ";
    if (models.empty()) {
        err << prefix << "no model to run\n";
        return 1;
    }
    const std::filesystem::path exe_dir = Executable_Dir("cfr117-cli");
    const std::filesystem::path twin_dir = Find_Twin_Dir(exe_dir, std::getenv("CFR117_TWIN_DIR"));
    if (twin_dir.empty()) {
        err << prefix << "the twin's program is not installed (looked for "
            << Twin_Entry(exe_dir.parent_path() / "twin").string() << " and "
            << Twin_Entry(exe_dir.parent_path() / "lib" / "cfr117" / "twin").string()
            << "); build it with make build, or install the cfr117 package\n";
        return 1;
    }
    const std::string node = Find_On_Path("node");
    if (node.empty()) {
        err << prefix
            << "node (Node.js 18 or later) is not installed; install it with: "
               "sudo apt-get install nodejs\n";
        return 1;
    }
    if (options.pki_dir.empty()) {
        const Program_Dir_Choice program = Choose_Program_Dir({}, exe_dir);
        if (const std::string problem = Prepare_Program_Dir(program); !problem.empty()) {
            err << prefix << problem << '\n';
            return 1;
        }
        options.pki_dir = Twin_Pki_Dir(program.dir).string();
    }
    // Each model an open file descriptor that node inherits; one --model per gateway.
    std::vector<int> fds;
    for (const std::string& json : models) {
        const int fd = Model_File(json);
        if (fd < 0) {
            err << prefix << "the model cannot be handed to the twin (" << std::strerror(errno) << ")\n";
            for (const int open_fd : fds) close(open_fd);
            return 1;
        }
        fds.push_back(fd);
    }
    std::vector<std::string> node_args = {node};
    const auto rest = Twin_Node_Arguments(twin_dir, "/dev/fd/" + std::to_string(fds.front()), options);
    node_args.insert(node_args.end(), rest.begin(), rest.end());
    for (std::size_t i = 1; i < fds.size(); ++i) {
        node_args.push_back("--model");
        node_args.push_back("/dev/fd/" + std::to_string(fds[i]));
    }
    std::vector<char*> argv;
    for (std::string& arg : node_args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    out.flush();
    err.flush();
    std::fflush(nullptr);
    execv(node.c_str(), argv.data());
    err << prefix << node << " cannot be started (" << std::strerror(errno) << ")\n";
    for (const int fd : fds) close(fd);
    return 1;
}

} // namespace cfr::cli
