// cfr117-cli tls PROJECT_DIR and cfr117-cli broker PROJECT_DIR: the TLS material check and the
// broker connection test of the parameters window, on the values of PROJECT_DIR/ParGen.xml. One
// line per step: "ok:", "warning:" or "problem:" and the sentence.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/app/shared_state.h"
#include "core/connect/broker_test.h"
#include "core/connect/mosquitto_client.h"
#include "core/connect/tls_check.h"
#include "core/lang/text_table.h"
#include "core/params/par_gen_file.h"

#include <cmath>
#include <ctime>
#include <optional>
#include <ostream>

namespace cfr::cli {
namespace {

constexpr double Longest_Timeout_Seconds = 3600;

// The parameters as the window would show them; empty (after saying why) when the file is missing
// or cannot be read, since then every value would be a default.
std::optional<Par_Values> Read_Parameters(const char* command, const std::string& folder, std::ostream& err) {
    if (!Directory_Exists(folder)) {
        err << "cfr117-cli " << command << ": '" << folder << "' is not a folder\n";
        return {};
    }
    const std::string file = Join_Path(folder, "ParGen.xml");
    const Par_Read_Result read = Read_ParGen_File(file);
    if (read.status == Xml_Load_Status::Missing) {
        err << "cfr117-cli " << command << ": " << file << " does not exist\n";
        return {};
    }
    if (const std::string problem = Read_Problem(read); !problem.empty()) {
        err << "cfr117-cli " << command << ": " << file << " cannot be read (" << problem << ")\n";
        return {};
    }
    return read.values;
}

void Print_Steps(const Check_Report& report, std::ostream& out) {
    for (const Check_Step& step : report.Steps())
        out << Step_Status_Name(step.status) << ": " << step.sentence << '\n';
}

// A positive number of seconds with an optional fraction ("10", "0.5"), at most an hour.
std::optional<std::int64_t> Timeout_Ms(const std::string& text) {
    std::size_t digits = 0;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && !point)
            point = true;
        else
            return {};
    }
    if (digits == 0 || digits > 12) return {};
    const double seconds = std::stod(text);
    if (seconds <= 0 || seconds > Longest_Timeout_Seconds) return {};
    return static_cast<std::int64_t>(std::llround(seconds * 1000));
}

} // namespace

int Tls_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "Usage: cfr117-cli tls PROJECT_DIR\n";
        return 2;
    }
    const std::optional<Par_Values> values = Read_Parameters("tls", args[0], err);
    if (!values) return 2;
    const Shared_State& texts = English_Texts();
    const Tls_Check check = Check_Tls(Tls_Values_Of(*values), std::time(nullptr), texts);
    Print_Steps(check.report, out);
    return check.report.Has(Step_Status::Problem) ? 1 : 0;
}

int Broker_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    const char* usage = "Usage: cfr117-cli broker PROJECT_DIR [--timeout SECONDS] [--same-client-id]\n";
    std::optional<std::string> folder;
    Connection_Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--same-client-id") {
            options.same_client_id = true;
        } else if (args[i] == "--timeout" && i + 1 < args.size()) {
            const std::optional<std::int64_t> timeout = Timeout_Ms(args[++i]);
            if (!timeout) {
                err << "cfr117-cli broker: --timeout takes seconds above 0 and up to 3600, not '" << args[i]
                    << "'\n";
                return 2;
            }
            options.timeout_ms = *timeout;
        } else if (!folder && !args[i].starts_with("--")) {
            folder = args[i];
        } else {
            err << usage;
            return 2;
        }
    }
    if (!folder) {
        err << usage;
        return 2;
    }
    const std::optional<Par_Values> values = Read_Parameters("broker", *folder, err);
    if (!values) return 2;
    const Shared_State& texts = English_Texts();
    Mosquitto_Client client;
    const std::atomic<bool> never_cancelled{false};
    const Connection_Report report =
        Test_Connection(*values, options, client, never_cancelled, std::time(nullptr), texts);
    Print_Steps(report.checks, out);
    return report.connected ? 0 : 1;
}

} // namespace cfr::cli
