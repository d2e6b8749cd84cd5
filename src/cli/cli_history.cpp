// cfr117-cli diff, show and history: what changed between two configurations (or what the next
// update would change), a project file as one line per setting for git, and the change history.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/app/program_dir.h"
#include "core/app/report_text.h"
#include "core/diff/change_report.h"
#include "core/diff/config_diff.h"
#include "core/diff/diff_report.h"
#include "core/diff/project_files.h"
#include "core/history/history.h"
#include "core/history/history_sign.h"
#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"
#include "core/update/deployments.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace cfr::cli {

namespace {

const Shared_State& English() {
    static const Shared_State state = [] {
        Shared_State built;
        Fill_Default_Texts(built);
        return built;
    }();
    return state;
}

// A side of the report as the reviewer knows it: a deployment record by its time and user, a
// configuration folder by its last history entry.
Report_Side Report_Side_Of(const std::string& path) {
    Report_Side side{path, "", ""};
    if (Is_Deployment_Folder(path)) {
        const Deployment_Record record = Read_Deployment_Record(path);
        side.time = record.time;
        side.user = record.user;
    } else if (Directory_Exists(path)) {
        const History_Read history = Read_History(path);
        if (!history.entries.empty()) {
            side.time = history.entries.back().time;
            side.user = history.entries.back().user;
        }
    }
    return side;
}

// Runs `program` with `arguments` and waits for it; its exit status, or -1 when it could not start.
int Run_And_Wait(const std::string& program, const std::vector<std::string>& arguments, std::string& error) {
    std::vector<char*> argv;
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (started != 0) {
        error = std::strerror(started);
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            error = std::strerror(errno);
            return -1;
        }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    error = "ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
}

// The change report as PDF, painted by cfr117-report-pdf beside this program (the command line
// itself links no Qt). Empty when written, else why not.
std::string Write_Pdf(const std::string& pdf, const Change_Report& report) {
    // Beside this program in the build tree, in ../lib/cfr117 where it is installed.
    const std::filesystem::path exe_dir = Executable_Dir("cfr117-cli");
    std::filesystem::path painter = exe_dir / "cfr117-report-pdf";
    if (::access(painter.c_str(), X_OK) != 0)
        painter = exe_dir.parent_path() / "lib" / "cfr117" / "cfr117-report-pdf";
    if (::access(painter.c_str(), X_OK) != 0)
        return "cfr117-report-pdf is missing: the PDF report needs it beside cfr117-cli or in " +
               painter.parent_path().string();
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "cfr117-report-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return pattern + ": " + std::strerror(errno);
    ::close(fd);
    const std::string layout = pattern;
    const Save_Result saved =
        Write_File_Atomic(layout, Report_Layout_Json(Change_Report_Layout(report, English())));
    if (!saved.ok) {
        std::filesystem::remove(layout, ec);
        return layout + ": " + saved.error;
    }
    std::string error;
    const int status = Run_And_Wait(painter.string(), {layout, pdf}, error);
    std::filesystem::remove(layout, ec);
    if (status == 0) return {};
    if (status < 0) return painter.string() + ": " + error;
    return pdf + ": cannot be written (" + painter.filename().string() + " exit " + std::to_string(status) +
           ")";
}

} // namespace

namespace {

// Entries made from the command line are signed with the key CFR117_SIGNING_KEY names.
History_Stamp Command_Stamp() {
    History_Stamp stamp;
    if (const char* key = std::getenv(Signing_Key_Variable)) stamp.signing_key = key;
    return stamp;
}

void Tell(const History_Result& result, std::string_view command, std::ostream& err) {
    if (!result.ok)
        err << "cfr117-cli " << command << ": the history could not be recorded: " << result.error << "\n";
    else if (!result.warning.empty())
        err << "cfr117-cli " << command << ": warning: " << result.warning << "\n";
}

} // namespace

void Note_History(const std::string& project_dir, std::string_view command, std::ostream& err) {
    Tell(Note_Outside_Changes(project_dir, std::string(command) + " (command line)", Command_Stamp(), false),
         command, err);
}

void Record_History(const std::string& project_dir, std::string_view command, const std::vector<int>& files,
                    std::ostream& err, const std::array<std::optional<std::string>, 3>* before) {
    Tell(Record_Save(project_dir, std::string(command) + " (command line)", files, Command_Stamp(), before),
         command, err);
}

int Diff_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> sides;
    bool json = false;
    std::optional<std::string> pdf;
    bool usage_error = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json" && !json)
            json = true;
        else if (arg == "--pdf" && !pdf && i + 1 < args.size() && !args[i + 1].empty())
            pdf = args[++i];
        else if (!arg.empty() && !arg.starts_with("--") && sides.size() < 2)
            sides.push_back(arg);
        else
            usage_error = true;
    }
    if (usage_error || sides.empty()) {
        err << "Usage: cfr117-cli diff OLD NEW [--json] [--pdf FILE] | diff PROJECT_DIR [--json] [--pdf "
               "FILE]\n";
        return 2;
    }
    if (sides.size() == 1) {
        // What the next update would change: the configuration against its last deployment.
        const std::string dir = sides[0];
        if (!Directory_Exists(dir)) {
            err << "cfr117-cli diff: '" << dir << "' is not a folder\n";
            return 2;
        }
        const std::optional<Deployment_Record> last = Last_Deployment(dir);
        if (!last) {
            err << "cfr117-cli diff: " << dir
                << " has no deployment record: it was never updated from here\n";
            return 2;
        }
        sides.insert(sides.begin(), last->folder);
    }
    std::string error;
    const Config_Diff diff = Diff_Paths(sides[0], sides[1], error);
    if (!error.empty()) {
        err << "cfr117-cli diff: " << error << "\n";
        return 2;
    }
    for (const std::string& problem : diff.problems) err << "cfr117-cli diff: " << problem << "\n";
    if (json) {
        out << Diff_Json(diff, English());
    } else {
        out << "--- " << sides[0] << "\n+++ " << sides[1] << "\n";
        Config_Diff shown = diff;
        shown.problems.clear(); // already on standard error
        out << Diff_Text(shown, English());
    }
    if (pdf) {
        Change_Report report;
        report.configuration = std::filesystem::path(sides[1]).lexically_normal().filename().string();
        if (report.configuration.empty())
            report.configuration =
                std::filesystem::path(sides[1]).lexically_normal().parent_path().filename().string();
        report.before = Report_Side_Of(sides[0]);
        report.after = Report_Side_Of(sides[1]);
        report.changes = diff.changes;
        report.problems = diff.problems;
        if (const std::string problem = Write_Pdf(*pdf, report); !problem.empty()) {
            err << "cfr117-cli diff: the PDF report was not written: " << problem << "\n";
            return 2;
        }
    }
    if (!diff.problems.empty()) return 2;
    return diff.Empty() ? 0 : 1;
}

int Show_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1 || args[0].empty() || args[0].starts_with("--")) {
        err << "Usage: cfr117-cli show FILE\n";
        return 2;
    }
    const std::string& path = args[0];
    if (!File_Exists(path)) {
        err << "cfr117-cli show: '" << path << "' is not a file\n";
        return 2;
    }
    const Configuration_View view = Read_Configuration_File(path);
    if (!view.problems.empty()) {
        for (const std::string& problem : view.problems) err << "cfr117-cli show: " << problem << "\n";
        return 2;
    }
    if (view.params_present)
        for (int i = 0; i < Par_Count; ++i)
            if (view.param_in_file[static_cast<std::size_t>(i)])
                out << "param " << Par_Elements[i].name << " = "
                    << Json_String(view.params[static_cast<std::size_t>(i)]) << "\n";
    const auto rows = [&](const char* what, const Diff_Table& table) {
        for (const Diff_Row& row : table.rows) {
            out << what << ' ' << row.row << ':';
            for (std::size_t f = 0; f < table.fields.size(); ++f)
                out << ' ' << table.fields[f] << '=' << Json_String(row.values[f]);
            out << '\n';
        }
    };
    rows("variable", view.variables);
    rows("publish", view.publish);
    rows("subscribe", view.subscribe);
    return 0;
}

int History_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::string dir;
    bool json = false;
    bool verify = false;
    std::optional<std::string> signers_file;
    bool usage_error = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json" && !json)
            json = true;
        else if (arg == "--verify" && !verify)
            verify = true;
        else if (arg == "--allowed-signers" && !signers_file && i + 1 < args.size() && !args[i + 1].empty())
            signers_file = args[++i];
        else if (dir.empty() && !arg.empty() && !arg.starts_with("--"))
            dir = arg;
        else
            usage_error = true;
    }
    if (usage_error || dir.empty() || (signers_file && !verify)) {
        err << "Usage: cfr117-cli history PROJECT_DIR [--json] [--verify [--allowed-signers FILE]]\n";
        return 2;
    }
    if (!Directory_Exists(dir)) {
        err << "cfr117-cli history: '" << dir << "' is not a folder\n";
        return 2;
    }
    const std::string file = Join_Path(dir, History_File_Name);
    if (!File_Exists(file)) {
        err << "cfr117-cli history: " << file << " does not exist yet\n";
        return 2;
    }
    if (verify) {
        std::optional<Allowed_Signers> signers;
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
        const History_Verify checked = Verify_History(dir, signers ? &*signers : nullptr);
        if (json) {
            out << "{\"ok\":" << (checked.ok ? "true" : "false") << ",\"entries\":" << checked.entries
                << ",\"signed\":" << checked.signed_entries
                << ",\"first_bad_line\":" << checked.first_bad_line
                << ",\"reason\":" << Json_String(checked.reason) << ",\"damages\":[";
            for (std::size_t i = 0; i < checked.damages.size(); ++i) {
                const History_Damage& damage = checked.damages[i];
                out << (i ? "," : "") << "{\"line\":" << damage.line
                    << ",\"reason\":" << Json_String(damage.reason) << ",\"recorded_at\":" << damage.noted_at
                    << "}";
            }
            out << "]}\n";
        } else if (checked.ok) {
            out << file << ": " << checked.entries << " entries, none altered, removed or out of order";
            if (signers) out << "; " << checked.signed_entries << " signed, every signature verifies";
            out << "\n";
        } else if (checked.damages.empty()) {
            out << checked.reason << "\n";
        } else {
            // Every damage, the first damaged line first; damage a later entry recorded stays listed.
            for (const History_Damage& damage : checked.damages) {
                out << file;
                if (damage.line > 0) out << " line " << damage.line;
                out << ": " << damage.reason;
                if (damage.noted_at > 0) out << " (recorded by the entry at line " << damage.noted_at << ")";
                out << "\n";
            }
        }
        return checked.ok ? 0 : 1;
    }
    const History_Read history = Read_History(dir);
    out << (json ? History_Json(history, English()) : History_Text(history, English()));
    return history.problems.empty() ? 0 : 1;
}

} // namespace cfr::cli
