// cfr117-cli diff, show and history: what changed between two configurations (or what the next
// update would change), a project file as one line per setting for git, and the change history.

#include "cli/cli_lock_wait.h"
#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/app/ip_address.h"
#include "core/app/program_dir.h"
#include "core/app/report_text.h"
#include "core/app/text_util.h"
#include "core/diff/change_report.h"
#include "core/diff/config_diff.h"
#include "core/diff/diff_report.h"
#include "core/diff/project_files.h"
#include "core/history/history.h"
#include "core/history/history_redact.h"
#include "core/history/history_sign.h"
#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"
#include "core/update/deployments.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <ostream>

namespace cfr::cli {

namespace {

// A side of the report as the reviewer knows it: a deployment record by its time and user, a
// configuration folder by its last history entry.
Report_Side Report_Side_Of(const std::string& path) {
    // The side starts with the path and an empty time and user. These stay empty for anything that
    // is neither a deployment folder nor a folder, such as a single project file, and for a folder
    // whose history has no entry.
    Report_Side side{path, "", ""};
    // The deployment test comes first in the else-if chain, so a path that passes both tests is
    // described by its deployment record and its history is never read.
    if (Is_Deployment_Folder(path)) {
        const Deployment_Record record = Read_Deployment_Record(path);
        side.time = record.time;
        side.user = record.user;
    } else if (Directory_Exists(path)) {
        const History_Read history = Read_History(path);
        // back() on an empty vector is undefined, hence the guard. The last entry in read order
        // gives the time and the user.
        if (!history.entries.empty()) {
            side.time = history.entries.back().time;
            side.user = history.entries.back().user;
        }
    }
    return side;
}

// Runs `program` with `arguments`, hands it `input` on its standard input through a pipe (never
// through a file others could read) and waits for it; its exit status, or -1 when it could not start.
int Run_And_Wait(const std::string& program, const std::vector<std::string>& arguments,
                 std::string_view input, std::string& error) {
    // argv holds pointers into the strings of `all`. They are taken only after `all` is complete,
    // because a later insert could move the strings. They stay valid because `all` lives until the
    // function returns. posix_spawn wants non-const char pointers, hence data().
    std::vector<char*> argv;
    // The program path becomes argv[0], followed by the arguments in order. Write_Pdf's call, for
    // example, gives the painter's path, `-` and the PDF path.
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    for (std::string& argument : all) argv.push_back(argument.data());
    // posix_spawn reads argv up to a null pointer.
    argv.push_back(nullptr);
    int pipe_ends[2];
    // Both ends are close-on-exec, so neither is inherited as it is. The child gets the read end
    // only through the dup2 below, and that copy on standard input does not carry the flag. If the
    // write end were inherited, the painter would hold its own input open and never see the input
    // end.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // This file action runs in the child before the program starts and makes the pipe's read end
    // its standard input.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
    pid_t child = 0;
    // posix_spawn uses the path as given, with no PATH search, and passes this process's
    // environment. It reports failure through its return value, not through errno.
    const int started = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The file actions are only needed during the spawn, so they are released whether it worked or
    // not. The parent then drops its copy of the read end, which only the child reads from.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[0]);
    // Without a child the write end has no reader, so it is closed at once. The error text comes
    // from the code the spawn returned.
    if (started != 0) {
        ::close(pipe_ends[1]);
        error = std::strerror(started);
        return -1;
    }
    // A painter that stops reading early must not end this program with SIGPIPE: its exit status says why.
    struct sigaction ignore {};
    // `before` receives the current SIGPIPE action so it can be put back once the input is
    // written. While SIGPIPE is ignored, writing to a painter that has exited fails with EPIPE
    // instead of ending this process.
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    // write may take only part of the input, so `done` advances by what it took until all of
    // `input` is in the pipe. An empty input writes nothing, and the painter sees the end of its
    // input at once.
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t wrote = ::write(pipe_ends[1], input.data() + done, input.size() - done);
        // A write interrupted by a signal before it wrote anything is tried again.
        if (wrote < 0 && errno == EINTR) continue;
        // Any other failure, such as EPIPE from a painter that stopped reading, drops the rest of
        // the input. The painter's exit status then tells the outcome.
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    ::close(pipe_ends[1]);
    ::sigaction(SIGPIPE, &before, nullptr);
    // The write end is closed before the wait, so a painter that reads until its input ends can
    // finish. Waiting with the write end still open would leave both processes waiting on each
    // other.
    return Wait_For_Child(child, "the report painter", error);
}

// The change report as PDF, painted by cfr117-report-pdf beside this program (the command line
// itself links no Qt). Empty when written, else why not.
std::string Write_Pdf(const std::string& pdf, const Change_Report& report) {
    // Beside this program in the build tree, in ../lib/cfr117 where it is installed.
    const std::filesystem::path exe_dir = Executable_Dir("cfr117-cli");
    // The first place tried is the folder of the running program.
    std::filesystem::path painter = exe_dir / "cfr117-report-pdf";
    // access with X_OK asks whether the file exists and may be executed. Only when it may not is
    // the second place tried: lib/cfr117 under the parent folder, so a program in .../bin looks in
    // .../lib/cfr117.
    if (::access(painter.c_str(), X_OK) != 0)
        painter = exe_dir.parent_path() / "lib" / "cfr117" / "cfr117-report-pdf";
    // When neither place holds an executable, the message names the second place, because
    // `painter` now holds that path.
    if (::access(painter.c_str(), X_OK) != 0)
        return "cfr117-report-pdf is missing: the PDF report needs it beside cfr117-cli or in " +
               painter.parent_path().string();
    std::string error;
    // The painter gets `-` and the PDF path as its arguments. The report layout, built with the
    // English texts and turned into JSON, goes to its standard input.
    const int status = Run_And_Wait(painter.string(), {"-", pdf},
                                    Report_Layout_Json(Change_Report_Layout(report, English_Texts())), error);
    // Exit status 0 means success and gives the empty string that callers test for.
    if (status == 0) return {};
    // A negative status is Run_And_Wait's -1 for a pipe or spawn that failed, and `error` says
    // why.
    if (status < 0) return painter.string() + ": " + error;
    // Any other status is a painter failure and is named with its exit code, for example
    // `report.pdf: cannot be written (cfr117-report-pdf exit 3)`.
    return pdf + ": cannot be written (" + painter.filename().string() + " exit " + std::to_string(status) +
           ")";
}

// An address in any spelling ("192.168.000.010", " 192.168.0.10") as one number; none when it is
// not an IPv4 address.
std::optional<std::uint32_t> Address_Number(std::string_view text) {
    // The text is checked and split into octets first. Any text the check rejects gives no number.
    const IP_Address_Check check = Check_IP_Address(text);
    if (!check.ok) return std::nullopt;
    // The octets are folded most significant first. The octets 192, 168, 0 and 10 give
    // ((192·256+168)·256+0)·256+10 = 3232235530, so two spellings with the same octet values give
    // the same number.
    std::uint32_t number = 0;
    for (const std::string& octet : check.octets)
        number = (number << 8) | static_cast<std::uint32_t>(To_Int(octet, 0));
    return number;
}

// The newest deployment record of the gateway at `address`, however either spelled it.
std::optional<Deployment_Record> Last_Update_Of(const std::string& dir, std::uint32_t address) {
    const std::vector<Deployment_Record> records = Read_Deployments(dir);
    // Records are walked from the end, so the last match in the order Read_Deployments returns
    // wins. A record whose address does not parse yields no number and never equals `address`.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (Address_Number(it->address) == address) return *it;
    return std::nullopt;
}

} // namespace

namespace {

// Entries made from the command line are signed with the key CFR117_SIGNING_KEY names.
History_Stamp Command_Stamp() {
    // Without the environment variable the stamp carries no signing key. With it, the stamp holds
    // the variable's text unchanged.
    History_Stamp stamp;
    if (const char* key = std::getenv(Signing_Key_Variable)) stamp.signing_key = key;
    return stamp;
}

// Reports a history outcome on `err` only: a failure or a warning is printed and nothing is
// returned, so the calling command's exit code never depends on it.
void Tell(const History_Result& result, std::string_view command, std::ostream& err) {
    if (!result.ok)
        err << "cfr117-cli " << command << ": the history could not be recorded: " << result.error << "\n";
    else if (!result.warning.empty())
        err << "cfr117-cli " << command << ": warning: " << result.warning << "\n";
}

} // namespace

// Records changes made outside the program into the folder's history, under the command's name
// with ` (command line)` added. The wait object lives for the whole call, so its SIGINT handler is
// in place exactly while the history is written.
void Note_History(const std::string& project_dir, std::string_view command, std::ostream& err) {
    Cli_Lock_Wait wait(std::string(command), project_dir, err);
    Tell(Note_Outside_Changes(project_dir, std::string(command) + " (command line)", Command_Stamp(), false,
                              &wait),
         command, err);
}

// As in Note_History, the wait holds its SIGINT handler for this call only. `files` and `before`
// are passed on to Record_Save unchanged.
void Record_History(const std::string& project_dir, std::string_view command, const std::vector<int>& files,
                    std::ostream& err, const std::array<std::optional<std::string>, 3>* before) {
    Cli_Lock_Wait wait(std::string(command), project_dir, err);
    Tell(Record_Save(project_dir, std::string(command) + " (command line)", files, Command_Stamp(), before,
                     &wait),
         command, err);
}

// Settles the two sides, where a lone folder is compared with a deployment record. It prints the
// differences as text or JSON and can also paint a PDF. It exits 0 for no difference, 1 for a
// difference, and 2 for a usage error, a failure, or a side that was read only in part.
int Diff_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> sides;
    bool json = false;
    std::optional<std::string> pdf;
    std::optional<std::string> address;
    Secret_Handling secrets;
    bool usage_error = false;
    // Each option counts once. A second --json, --show-secrets, --pdf or --address, an unknown
    // option, an empty argument or a third side all end in a usage error. --pdf and --address take
    // the next argument, which must exist and not be empty, and skip past it with ++i.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json" && !json)
            json = true;
        else if (arg == "--show-secrets" && !secrets.show)
            secrets.show = true;
        else if (arg == "--pdf" && !pdf && i + 1 < args.size() && !args[i + 1].empty())
            pdf = args[++i];
        else if (arg == "--address" && !address && i + 1 < args.size() && !args[i + 1].empty())
            address = args[++i];
        else if (!arg.empty() && !arg.starts_with("--") && sides.size() < 2)
            sides.push_back(arg);
        else
            usage_error = true;
    }
    // --address applies only to a lone project folder, so it is refused when two sides are given.
    if (usage_error || sides.empty() || (address && sides.size() == 2)) {
        err << "Usage: cfr117-cli diff OLD NEW [--json] [--pdf FILE] [--show-secrets] | diff PROJECT_DIR "
               "[--address A] [--json] [--pdf FILE] [--show-secrets]\n";
        return 2;
    }
    // With one side, the deployment record's folder is put in front below, so sides[0] is always
    // OLD and sides[1] is always NEW.
    if (sides.size() == 1) {
        // What the next update would change: the configuration against its last deployment.
        const std::string dir = sides[0];
        if (!Directory_Exists(dir)) {
            err << "cfr117-cli diff: '" << dir << "' is not a folder\n";
            return 2;
        }
        std::optional<Deployment_Record> last;
        if (address) {
            // The gateway's own last update, as the update dialog compares with.
            const std::optional<std::uint32_t> number = Address_Number(*address);
            if (!number) {
                err << "cfr117-cli diff: '" << *address << "' is not an IPv4 address\n";
                return 2;
            }
            last = Last_Update_Of(dir, *number);
            if (!last) {
                // Trim only tidies the address for the message; the match itself used the number.
                err << "cfr117-cli diff: " << dir << " has no deployment record for " << Trim(*address)
                    << ": that gateway was never updated from here\n";
                return 2;
            }
        } else {
            last = Last_Deployment(dir);
            if (!last) {
                err << "cfr117-cli diff: " << dir
                    << " has no deployment record: it was never updated from here\n";
                return 2;
            }
            // The newest record may be another gateway's than the reader thinks of: name it.
            err << "cfr117-cli diff: compared with the last update of any gateway, " << last->address
                << " at " << last->time << " (--address A compares with the last update of gateway A)\n";
        }
        // Both branches above return when no record is found, so `last` holds a value here.
        sides.insert(sides.begin(), last->folder);
    }
    std::string error;
    // A non-empty `error` means no comparison was made. `problems`, by contrast, lists parts that
    // could not be read while the rest was still compared.
    const Config_Diff diff = Diff_Paths(sides[0], sides[1], error, secrets);
    if (!error.empty()) {
        err << "cfr117-cli diff: " << error << "\n";
        return 2;
    }
    // Problems go to standard error before the report, and they still make the exit code 2 further
    // down.
    for (const std::string& problem : diff.problems) err << "cfr117-cli diff: " << problem << "\n";
    if (json) {
        out << Diff_Json(diff, English_Texts());
    } else {
        // The header names OLD and NEW in the manner of a unified diff.
        out << "--- " << sides[0] << "\n+++ " << sides[1] << "\n";
        // A copy without the problems is printed, since they have already gone to standard error.
        // `diff` itself keeps them for the PDF and the exit code.
        Config_Diff shown = diff;
        shown.problems.clear(); // already on standard error
        out << Diff_Text(shown, English_Texts());
    }
    if (pdf) {
        Change_Report report;
        // The report is titled by NEW's last path component. For `PROJECTS/Plant/`,
        // lexically_normal keeps the trailing separator, so the file name is empty and the parent
        // path's name `Plant` is used instead.
        report.configuration = std::filesystem::path(sides[1]).lexically_normal().filename().string();
        if (report.configuration.empty())
            report.configuration =
                std::filesystem::path(sides[1]).lexically_normal().parent_path().filename().string();
        // Each side takes its time and user from its deployment record or its history, when it has
        // one.
        report.before = Report_Side_Of(sides[0]);
        report.after = Report_Side_Of(sides[1]);
        report.changes = diff.changes;
        report.problems = diff.problems;
        // A PDF that cannot be written ends the command with 2, even though the text or JSON
        // report has already been printed.
        if (const std::string problem = Write_Pdf(*pdf, report); !problem.empty()) {
            err << "cfr117-cli diff: the PDF report was not written: " << problem << "\n";
            return 2;
        }
    }
    // A partial comparison outranks a difference: when there are problems, the exit code is 2 even
    // if changes were found.
    if (!diff.problems.empty()) return 2;
    return diff.Empty() ? 0 : 1;
}

// Prints a project file as one line per setting. It exits 0 for any file that exists and 2 only
// for a usage error or a missing file.
int Show_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::string path;
    bool show_secrets = false;
    bool usage_error = false;
    // One path and at most one --show-secrets are accepted. Anything else, including an empty
    // argument or a second path, is a usage error.
    for (const std::string& arg : args) {
        if (arg == "--show-secrets" && !show_secrets)
            show_secrets = true;
        else if (path.empty() && !arg.empty() && !arg.starts_with("--"))
            path = arg;
        else
            usage_error = true;
    }
    if (usage_error || path.empty()) {
        err << "Usage: cfr117-cli show FILE [--show-secrets]\n";
        return 2;
    }
    if (!File_Exists(path)) {
        err << "cfr117-cli show: '" << path << "' is not a file\n";
        return 2;
    }
    const Configuration_View view = Read_Configuration_File(path);
    if (!view.problems.empty()) {
        // git diff runs this on every version of the file: one it cannot read is still shown.
        for (const std::string& problem : view.problems) err << "cfr117-cli show: " << problem << "\n";
        std::string error;
        // The raw bytes are printed instead of setting lines, and the exit code stays 0 so that
        // git diff goes on. If even the raw read fails, nothing reaches standard output.
        if (const std::optional<std::string> bytes = Read_File(path, &error)) out << *bytes;
        return 0;
    }
    // A secret is shown as its fingerprint, under the key of the file's configuration, unless asked.
    std::optional<Secret_Key> folder_key;
    // Each value is printed quoted by Json_String, and a secret is replaced by its fingerprint
    // unless --show-secrets was given. The configuration key is looked up at the first secret and
    // reused for every later one, so a file with no secret never looks it up.
    const auto shown = [&](bool secret, const std::string& value) {
        if (show_secrets || !secret) return Json_String(value);
        if (!folder_key) folder_key = Configuration_Key(Key_Folder_Of(path));
        return Json_String(Secret_Fingerprint(value, *folder_key));
    };
    // Parameters come in element order, and only those the file itself holds are printed. A
    // parameter counts as secret because of its element name or because its value holds a private
    // key.
    if (view.params_present)
        for (int i = 0; i < Par_Count; ++i)
            if (view.param_in_file[static_cast<std::size_t>(i)]) {
                const std::string& value = view.params[static_cast<std::size_t>(i)];
                out << "param " << Par_Elements[i].name << " = "
                    << shown(Is_Secret_Element(Par_Elements[i].name) || Holds_Private_Key(value), value)
                    << "\n";
            }
    // Each line is named by its key, not its row, so that a row inserted or removed changes one
    // line; a key that repeats is numbered by its occurrence.
    const auto rows = [&](const char* what, const Diff_Table& table,
                          std::initializer_list<std::string_view> keys) {
        // Key columns are collected in the order of `keys`, so a publish line names its topic
        // before its position. A key that the table lacks is left out of the name.
        std::vector<std::size_t> key_fields;
        for (std::string_view key : keys)
            for (std::size_t f = 0; f < table.fields.size(); ++f)
                if (key == table.fields[f]) key_fields.push_back(f);
        // Counts each composed name so that repeats can be numbered.
        std::map<std::string, int> seen;
        for (const Diff_Row& row : table.rows) {
            std::string name;
            // The first key is joined with a space and later keys with ` @`. A row with Topic
            // `a/b` and Position `10` is named `publish "a/b" @"10"`.
            for (std::size_t k = 0; k < key_fields.size(); ++k) {
                const std::string& key = row.values[key_fields[k]];
                name += (k ? " @" : " ") + shown(Holds_Private_Key(key), key);
            }
            out << what << name;
            // The first row with a given name gets no number. The second row with the same name
            // gets ` #2`, the third ` #3`.
            if (const int count = ++seen[name]; count > 1) out << " #" << count;
            out << ':';
            // Every other field follows as field=value, in the table's column order.
            for (std::size_t f = 0; f < table.fields.size(); ++f)
                if (std::find(key_fields.begin(), key_fields.end(), f) == key_fields.end())
                    out << ' ' << table.fields[f] << '='
                        << shown(Holds_Private_Key(row.values[f]), row.values[f]);
            out << '\n';
        }
    };
    // Variables are named by Name alone; the two rule lists are named by topic and position.
    rows("variable", view.variables, {"Name"});
    rows("publish", view.publish, {"Topic", "Position"});
    rows("subscribe", view.subscribe, {"Topic", "Position"});
    return 0;
}

// Shows, verifies or redacts a folder's history. It exits 0 on success, 1 for damage or unreadable
// lines, and 2 for a usage error, a missing history or a failed redaction.
int History_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::string dir;
    bool json = false;
    bool verify = false;
    bool redact = false;
    std::optional<std::string> signers_file;
    bool usage_error = false;
    // Each flag counts once, and --allowed-signers takes the next argument, which must not be
    // empty. A second folder or an unknown option is a usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json" && !json)
            json = true;
        else if (arg == "--verify" && !verify)
            verify = true;
        else if (arg == "--redact" && !redact)
            redact = true;
        else if (arg == "--allowed-signers" && !signers_file && i + 1 < args.size() && !args[i + 1].empty())
            signers_file = args[++i];
        else if (dir.empty() && !arg.empty() && !arg.starts_with("--"))
            dir = arg;
        else
            usage_error = true;
    }
    // --redact stands alone, and an allowed-signers file is accepted only together with --verify.
    if (usage_error || dir.empty() || (redact && (verify || json)) || (signers_file && !verify)) {
        err << "Usage: cfr117-cli history PROJECT_DIR [--json] [--verify [--allowed-signers FILE]] | history "
               "PROJECT_DIR --redact\n";
        return 2;
    }
    if (!Directory_Exists(dir)) {
        err << "cfr117-cli history: '" << dir << "' is not a folder\n";
        return 2;
    }
    // Every mode needs the history file, so a missing file ends the command with 2 before any mode
    // runs.
    const std::string file = Join_Path(dir, History_File_Name);
    if (!File_Exists(file)) {
        err << "cfr117-cli history: " << file << " does not exist yet\n";
        return 2;
    }
    if (redact) {
        const History_Redaction done = Redact_History(dir, "history --redact (command line)");
        if (!done.ok) {
            err << "cfr117-cli history: " << done.error << "\n";
            return 2;
        }
        // Zero redacted entries means the file was left as it was, and that still counts as
        // success.
        if (done.entries == 0) {
            out << file << ": no secrets found, nothing changed\n";
            return 0;
        }
        // English_Count chooses between `entry` and `entries` by the count.
        out << file << ": secrets replaced by their fingerprints in "
            << English_Count(done.entries, "entry", "entries") << "; the chain was hashed again from line "
            << done.first_changed_line << " and the redaction recorded as the last entry\n";
        return 0;
    }
    if (verify) {
        std::optional<Allowed_Signers> signers;
        // A signers list is read only when --allowed-signers is given. An unreadable file ends the
        // command with 2, while problems inside the file are reported and verification goes on
        // with what was read.
        if (signers_file) {
            std::string why;
            const std::optional<std::string> text = Read_File(*signers_file, &why);
            if (!text) {
                err << "cfr117-cli history: " << *signers_file << ": cannot be read (" << why << ")\n";
                return 2;
            }
            signers = Read_Allowed_Signers_Text(*text);
            for (const std::string& problem : signers->problems)
                err << "cfr117-cli history: " << *signers_file << " " << problem << "\n";
        }
        // Without a signers file, a null pointer is passed.
        const History_Verify checked = Verify_History(dir, signers ? &*signers : nullptr);
        if (json) {
            // The JSON object is written by hand: only the two reason texts go through
            // Json_String, and the numbers are printed as they are.
            out << "{\"ok\":" << (checked.ok ? "true" : "false") << ",\"entries\":" << checked.entries
                << ",\"signed\":" << checked.signed_entries
                << ",\"first_bad_line\":" << checked.first_bad_line
                << ",\"reason\":" << Json_String(checked.reason) << ",\"damages\":[";
            for (std::size_t i = 0; i < checked.damages.size(); ++i) {
                const History_Damage& damage = checked.damages[i];
                // A comma precedes every damage except the first.
                out << (i ? "," : "") << "{\"line\":" << damage.line
                    << ",\"reason\":" << Json_String(damage.reason) << ",\"recorded_at\":" << damage.noted_at
                    << "}";
            }
            out << "]}\n";
        } else if (checked.ok) {
            out << file << ": " << English_Count(checked.entries, "entry", "entries")
                << ", none altered, removed or out of order";
            // The signature count is printed only when an allowed-signers file was given.
            if (signers) out << "; " << checked.signed_entries << " signed, every signature verifies";
            out << "\n";
        } else if (checked.damages.empty()) {
            // A failure that names no damaged lines prints only its reason.
            out << checked.reason << "\n";
        } else {
            // Every damage, the first damaged line first; damage a later entry recorded stays listed.
            for (const History_Damage& damage : checked.damages) {
                out << file;
                // A line of 0 and a noted_at of 0 are left out of the message.
                if (damage.line > 0) out << " line " << damage.line;
                out << ": " << damage.reason;
                if (damage.noted_at > 0) out << " (recorded by the entry at line " << damage.noted_at << ")";
                out << "\n";
            }
        }
        // Verification exits with 0 or 1 only, even when the signers file had problems.
        return checked.ok ? 0 : 1;
    }
    // Without --verify or --redact the entries are listed, and any line that could not be read
    // makes the exit code 1.
    const History_Read history = Read_History(dir);
    out << (json ? History_Json(history, English_Texts()) : History_Text(history, English_Texts()));
    return history.problems.empty() ? 0 : 1;
}

} // namespace cfr::cli
