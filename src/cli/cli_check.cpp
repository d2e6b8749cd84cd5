// cfr117-cli check PROJECT_DIR: runs on every project file the check its editor runs on OK, and
// prints one line per file.

#include "app/file_util.h"
#include "app/shared_state.h"
#include "commands.h"
#include "lang/text_table.h"
#include "params/par_gen_check.h"
#include "params/par_gen_file.h"
#include "tables/mqtt_tables.h"
#include "tables/opc_ua_list.h"

#include <ostream>

namespace cfr::cli {
namespace {

enum class Check_Status { Passed, Missing, Failed };

struct Check_Outcome {
    Check_Status status;
    std::string message; // for Failed: what the editor would show
};

Check_Outcome Load_Failure(Xml_Load_Status status, const std::string& error) {
    return {Check_Status::Failed,
            (status == Xml_Load_Status::Unreadable ? "cannot be read (" : "not well-formed XML (") + error +
                ")"};
}

Check_Outcome Check_ParGen(const std::filesystem::path& file, const Shared_State& state) {
    const Par_Read_Result read = Read_ParGen_File(file);
    if (read.status == Xml_Load_Status::Missing) return {Check_Status::Missing, {}};
    if (read.status != Xml_Load_Status::Ok) return Load_Failure(read.status, read.error);
    if (read.root_not_first)
        return {Check_Status::Failed,
                std::string(Root_Not_First_Reason) + ": every value is read as its default"};
    const int error = Controllo_Dati(read.values);
    if (error != 0) return {Check_Status::Failed, state.Text(error)};
    return {Check_Status::Passed, {}};
}

// The table editors' checks answer "OK", "missing" or the message their OK would show.
Check_Outcome From_Answer(const std::string& answer) {
    if (answer == "OK") return {Check_Status::Passed, {}};
    if (answer == "missing") return {Check_Status::Missing, {}};
    return {Check_Status::Failed, answer};
}

Check_Outcome Check_OPC_UA(const std::filesystem::path& file, const Shared_State& state) {
    return From_Answer(Check_OPC_UA_Server_File(file.string(), state));
}

Check_Outcome Check_MQTT(const std::filesystem::path& file, const Shared_State& state) {
    return From_Answer(Check_MQTT_Set_Topic_File(file.string(), state));
}

struct Project_File {
    const char* name;
    Check_Outcome (*check)(const std::filesystem::path& file, const Shared_State& state);
};

// The files of a configuration, each with the check of its editor.
constexpr Project_File Project_Files[] = {
    {"ParGen.xml", Check_ParGen},
    {"OPC_UA_Server.xml", Check_OPC_UA},
    {"MQTT_Set_Topic.xml", Check_MQTT},
};

} // namespace

int Run_Check(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "Usage: cfr117-cli check PROJECT_DIR\n";
        return 2;
    }
    const std::string& folder = args[0];
    if (!Directory_Exists(folder)) {
        err << "cfr117-cli check: " << folder << " is not a folder\n";
        return 2;
    }
    Note_History(folder, "check", err);
    // The messages are the built-in English texts.
    Shared_State state;
    Fill_Default_Texts(state);
    int result = 0;
    for (const Project_File& file : Project_Files) {
        const Check_Outcome outcome = file.check(Join_Path(folder, file.name), state);
        out << file.name << ": ";
        switch (outcome.status) {
        case Check_Status::Passed:
            out << "OK\n";
            break;
        case Check_Status::Missing:
            out << "missing\n";
            break;
        case Check_Status::Failed:
            out << outcome.message << '\n';
            result = 1;
            break;
        }
    }
    return result;
}

} // namespace cfr::cli
