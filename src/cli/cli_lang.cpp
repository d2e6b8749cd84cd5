// cfr117-cli lang template [FILE] | lang check FILE [--json]: the translators' tools.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/lang/lang_check.h"

#include <ostream>

namespace cfr::cli {
namespace {

// Both usage lines are printed for every wrong form of the command.
constexpr const char* Usage = "Usage: cfr117-cli lang template [FILE]\n"
                              "       cfr117-cli lang check FILE [--json]\n";

// args[0] is `template`. One more argument names the output file and must not be empty or start
// with `--`. Any further argument is refused.
int Template(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 2 || (args.size() == 2 && (args[1].empty() || args[1].starts_with("--")))) {
        err << Usage;
        return 2;
    }
    const std::string text = Language_Template();
    if (args.size() == 1) {
        out << text;
        return 0;
    }
    const Save_Result saved = Write_File_Atomic(args[1], text);
    // A file that cannot be written is reported with its reason and exits 2.
    if (!saved.ok) {
        err << "cfr117-cli lang: " << args[1] << " cannot be written (" << saved.error << ")\n";
        return 2;
    }
    return 0;
}

int Check(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::string file;
    bool json = false;
    bool usage_error = false;
    // The scan starts at index 1 to skip the word `check`.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json" && !json)
            json = true;
        else if (file.empty() && !args[i].empty() && !args[i].starts_with("--"))
            file = args[i];
        else
            usage_error = true;
    }
    if (usage_error || file.empty()) {
        err << Usage;
        return 2;
    }
    std::string reason;
    const std::optional<std::string> bytes = Read_File(file, &reason);
    if (!bytes) {
        err << "cfr117-cli lang: " << file << " cannot be read (" << reason << ")\n";
        return 2;
    }
    const Lang_Check check = Check_Language(*bytes);
    out << (json ? Lang_Check_Json(check, file) : Lang_Check_Text(check, file));
    // Only errors fail the check; warnings and notes still exit 0.
    return check.errors > 0 ? 1 : 0;
}

} // namespace

// Dispatches on the first word. No word, or an unknown one, prints the usage and exits 2.
int Lang_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "template") return Template(args, out, err);
    if (!args.empty() && args[0] == "check") return Check(args, out, err);
    err << Usage;
    return 2;
}

} // namespace cfr::cli
