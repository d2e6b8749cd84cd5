// cfr117-cli compile PROJECT_DIR: the device image of a project folder, as Update Device builds it.

#include "cli/commands.h"
#include "core/app/file_util.h"
#include "core/app/shared_state.h"
#include "core/app/text_util.h"
#include "core/fleet/fleet.h"
#include "core/image/USaveBincc.h"
#include "core/lang/text_table.h"

#include <ostream>

namespace cfr::cli {

int Compile_Command(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "Usage: cfr117-cli compile PROJECT_DIR\n";
        return 2;
    }
    const std::string& project_dir = args[0];
    if (!Directory_Exists(project_dir)) {
        err << "cfr117-cli compile: '" << project_dir << "' is not a folder\n";
        return 2;
    }
    Note_History(project_dir, "compile", err);
    // A fleet's template is compiled as asked (scripts rely on it), with a word that it is one.
    if (const std::string names = Template_Placeholder_Names(project_dir); !names.empty()) {
        const Shared_State& state = English_Texts();
        err << "cfr117-cli compile: " << Fill_Text(state.Text(2122), {names}) << '\n';
    }
    USaveBincc compiler;
    const Compile_Result compiled = compiler.Compile_Device_Image(Project_Image_Files(project_dir));
    if (!compiled.ok) {
        err << "cfr117-cli compile: " << compiled.error << "\n";
        return 1;
    }
    const Multi_Save_Result saved = compiler.Save_Device_Image(project_dir);
    if (!saved.ok) {
        err << "cfr117-cli compile: " << saved.failed_path.string() << " cannot be written (" << saved.error
            << ")\n";
        return 1;
    }
    for (int bank = 1; bank <= 3; ++bank)
        out << Join_Path(Join_Path(project_dir, "bin"), Bank_File_Names[bank - 1]) << ": "
            << compiler.Bank(bank).size() << " bytes\n";
    return 0;
}

} // namespace cfr::cli
