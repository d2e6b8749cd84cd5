// cfr117-cli inspect DIR [--json]: every field of a device image and every inconsistency in it.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/image/bank_inspector.h"

#include <ostream>

namespace cfr::cli {

// Prints the folder's inspection report as text or JSON and exits 1 when the report finds an
// inconsistency.
int Inspect_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::string dir;
    bool json = false;
    bool usage_error = false;
    // Unlike most commands here, --json may be repeated. An empty argument leaves `dir` empty, so
    // a later argument can still fill it.
    for (const std::string& arg : args) {
        if (arg == "--json")
            json = true;
        else if (dir.empty() && !arg.starts_with("--"))
            dir = arg;
        else
            usage_error = true;
    }
    if (usage_error || dir.empty()) {
        err << "Usage: cfr117-cli inspect DIR [--json]\n";
        return 2;
    }
    if (!Directory_Exists(dir)) {
        err << "cfr117-cli inspect: '" << dir << "' is not a folder\n";
        return 2;
    }
    const Inspection inspection = Inspect_Image_Folder(dir);
    out << (json ? Inspection_Json(inspection) : Inspection_Text(inspection));
    return inspection.Consistent() ? 0 : 1;
}

} // namespace cfr::cli
