// cfr117-cli: the configurator's work without windows, for scripts and integrators.

#include "cli/commands.h"
#include "core/app/program_dir.h"
#include "core/app/version.h"
#include "core/lang/text_table.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace cfr::cli {

// The built-in table is returned whatever language file the windows load, so a script sees the
// same messages on every computer.
const Shared_State& English_Texts() {
    return Built_In_Texts();
}

// Blocks until `child` ends; `error` is written only when -1 is returned, and is otherwise left as
// the caller passed it.
int Wait_For_Child(int child, std::string_view what, std::string& error) {
    int status = 0;
    // A signal caught while waiting makes waitpid fail with EINTR, which is not a failure of the
    // child, so the wait is simply started again; any other errno ends the wait with its text in
    // `error`.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            error = std::strerror(errno);
            return -1;
        }
    // With no options waitpid reports only children that have terminated, so anything that did not
    // exit normally was killed by a signal: for `what` "helper" and SIGKILL, `error` becomes
    // "helper ended by signal 9".
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    error = std::string(what) + " ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
}

const std::vector<Command>& Commands() {
    // The table is built once, on the first call, and kept for the life of the process; its order
    // is both the order --help prints and the order main searches, so the first entry with a given
    // name is the one that runs.
    static const std::vector<Command> commands = {
        {"compile", "compile PROJECT_DIR",
         "builds PROJECT_DIR/bin/bank1.bin, bank2.bin and bank3.bin from the project files", Compile_Command},
        {"inspect", "inspect DIR [--json]",
         "decodes the bank files of a project or bin folder and reports every inconsistency",
         Inspect_Command},
        {"check", "check PROJECT_DIR", "checks every file of a configuration as its editor does on OK",
         Run_Check},
        {"export", "export PROJECT_DIR opcua|publish|subscribe [FILE]",
         "writes a table of the project as a CSV file (to standard output without FILE)", Export_Command},
        {"import", "import PROJECT_DIR opcua|publish|subscribe FILE",
         "checks every row of a CSV file and replaces that table of the project with them", Import_Command},
        {"map", "map PROJECT_DIR [--json] [--svg FILE]",
         "what uses each byte of the internal data array, and the mapping mistakes (exit 1 on a problem; "
         "FILE: the picture as SVG)",
         Map_Command},
        {"tls", "tls PROJECT_DIR",
         "checks the TLS certificates and key of the project's parameters (1: a problem; 0: warnings at "
         "most)",
         Tls_Command},
        {"broker", "broker PROJECT_DIR [--timeout SECONDS] [--same-client-id]",
         "connects to the MQTT broker with the project's parameters and disconnects (0: connected; 1: not)",
         Broker_Command},
        {"lang", "lang template [FILE] | lang check FILE [--json]",
         "writes a language file with every text in English (to standard output without FILE), or checks "
         "one for translators (1: errors; 2: the file cannot be read)",
         Lang_Command},
        {"twin-model", "twin-model DIR",
         "prints the desk twin's JSON model of the compiled banks of a project or bin folder",
         Twin_Model_Command},
        {"twin",
         "twin PROJECT_DIR --broker URL | --configured-broker [--opcua-port N] [--listen ADDR] [--count N] "
         "[--max-sessions N] [--json] [--same-client-id] [--pki DIR]",
         "runs the compiled configuration on this computer: an OPC UA server and an MQTT client that behave "
         "as the gateway would (Ctrl+C stops it; needs Node.js)",
         Twin_Command},
        {"diff",
         "diff OLD NEW [--json] [--pdf FILE] [--show-secrets] | diff PROJECT_DIR [--address A] [--json] "
         "[--pdf FILE] [--show-secrets]",
         "what changed between two configurations, deployment records or folders of banks, or what the next "
         "update of PROJECT_DIR (of gateway A) changes (0: no difference; 1: differences); --pdf also writes "
         "the change report for a review (painted by the helper cfr117-report-pdf)",
         Diff_Command},
        {"show", "show FILE [--show-secrets]",
         "prints a project file as one line per parameter, variable and rule (for git diff)", Show_Command},
        {"git-setup", "git-setup [REPO_DIR]",
         "makes a git repository ready for configurations: the textconv for git diff, the merge driver "
         "for the project files and history.jsonl, and what git should not keep",
         Git_Setup_Command},
        {"merge", "merge BASE OURS THEIRS",
         "git's merge driver: merges a project file by parameter, variable and rule, or two histories, "
         "into OURS (1: a conflict, named on standard error; OURS untouched)",
         Merge_Command},
        {"history",
         "history PROJECT_DIR [--json] [--verify [--allowed-signers FILE]] | history PROJECT_DIR --redact",
         "the change history of a configuration; --verify checks that no entry was altered, removed or "
         "reordered and names all damage, also damage a later entry recorded; --allowed-signers also "
         "checks every entry's SSH signature; --redact replaces the secrets of an older history by their "
         "fingerprints",
         History_Command},
        {"fleet", "fleet PROJECT_DIR check | compile | twin | status | update [OPTIONS]",
         "many gateways from one configuration and its Fleet.csv: checks every device, compiles each into "
         "PROJECT_DIR/fleet/DEVICE, runs the desk twin of each, says when each was updated and whether it "
         "answers, updates each (1: a device or the table has a problem)",
         Fleet_Command},
    };
    // A reference to the static table, so callers may keep it without copying.
    return commands;
}

} // namespace cfr::cli

namespace {

// Each command takes two lines: its usage, then its summary indented below it.
void Print_Help(std::ostream& out, const char* argv0) {
    out << "Usage: cfr117-cli COMMAND [ARGUMENTS]\n"
           "       cfr117-cli --help | --version\n\n"
           "Commands:\n";
    for (const auto& command : cfr::cli::Commands())
        out << "  " << command.usage << "\n      " << command.summary << "\n";
    // The program folder is found from the folder of argv0's executable, so the help names the
    // PROJECTS folder this copy of the program would use.
    out << "\nExit codes: 0 success, 1 the files or banks have a problem, 2 usage error.\n\n"
           "Program folder of the configurator (configurations in its PROJECTS folder):\n  "
        << cfr::Describe_Program_Dir(cfr::Choose_Program_Dir({}, cfr::Executable_Dir(argv0))) << '\n';
}

} // namespace

int main(int argc, char** argv) {
    // argv[0], the program's own name, is left out, so args[0] is the command or option.
    const cfr::cli::Arguments args(argv + 1, argv + argc);
    // No arguments at all is a usage error: the help goes to standard error and the exit code is
    // 2. An asked-for --help goes to standard output with 0.
    if (args.empty()) {
        Print_Help(std::cerr, argv[0]);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        Print_Help(std::cout, argv[0]);
        return 0;
    }
    // These options are recognised only as the first argument, and they are checked before the
    // command names.
    if (args[0] == "--man") {
        cfr::cli::Print_Manual(std::cout);
        return 0;
    }
    if (args[0] == "--markdown") {
        cfr::cli::Print_Markdown(std::cout);
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << cfr::SW_Code_Text << ' ' << cfr::SW_Version << '\n';
        return 0;
    }
    // The command receives the arguments after its own name, so its args[0] is its first operand;
    // its return value becomes the process's exit code.
    for (const auto& command : cfr::cli::Commands())
        if (args[0] == command.name)
            return command.run(cfr::cli::Arguments(args.begin() + 1, args.end()), std::cout, std::cerr);
    // An unknown name is a usage error, like a missing one: the message and the help both go to
    // standard error.
    std::cerr << "cfr117-cli: unknown command '" << args[0] << "'\n";
    Print_Help(std::cerr, argv[0]);
    return 2;
}
