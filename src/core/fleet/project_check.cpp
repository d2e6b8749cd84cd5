#include "core/fleet/project_check.h"

#include "core/app/file_util.h"
#include "core/params/par_gen_check.h"
#include "core/params/par_gen_file.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/opc_ua_list.h"

#include <algorithm>

namespace cfr {
namespace {

File_Check Load_Failure(const char* name, Xml_Load_Status status, const std::string& error) {
    return {name, Check_Status::Failed,
            (status == Xml_Load_Status::Unreadable ? "cannot be read (" : "not well-formed XML (") + error +
                ")"};
}

File_Check Check_ParGen_Read(const Par_Read_Result& read, const Shared_State& state) {
    const char* name = Project_File_Names[0];
    if (read.status == Xml_Load_Status::Missing) return {name, Check_Status::Missing, {}};
    if (read.status != Xml_Load_Status::Ok) return Load_Failure(name, read.status, read.error);
    if (read.root_not_first)
        return {name, Check_Status::Failed,
                std::string(Root_Not_First_Reason) + ": every value is read as its default"};
    const int error = Controllo_Dati(read.values);
    if (error != 0) return {name, Check_Status::Failed, state.Text(error)};
    return {name, Check_Status::Passed, {}};
}

// The table editors' checks answer "OK", "missing" or the message their OK would show.
File_Check From_Answer(const char* name, const std::string& answer) {
    if (answer == "OK") return {name, Check_Status::Passed, {}};
    if (answer == "missing") return {name, Check_Status::Missing, {}};
    return {name, Check_Status::Failed, answer};
}

} // namespace

std::vector<File_Check> Check_Project_Folder(const std::string& folder, const Shared_State& state) {
    return {
        Check_ParGen_Read(Read_ParGen_File(Join_Path(folder, Project_File_Names[0])), state),
        From_Answer(Project_File_Names[1],
                    Check_OPC_UA_Server_File(Join_Path(folder, Project_File_Names[1]), state)),
        From_Answer(Project_File_Names[2],
                    Check_MQTT_Set_Topic_File(Join_Path(folder, Project_File_Names[2]), state)),
    };
}

File_Check Check_Project_Text(Project_File_Id file, const std::optional<std::string>& text,
                              const std::string& folder, const Shared_State& state) {
    const auto index = static_cast<std::size_t>(file);
    const char* name = Project_File_Names[index];
    if (!text) return {name, Check_Status::Missing, {}};
    switch (file) {
    case Project_File_Id::ParGen:
        return Check_ParGen_Read(Read_ParGen_Text(*text), state);
    case Project_File_Id::OPC_UA_Server:
        return From_Answer(name, Check_OPC_UA_Server_Text(*text, Join_Path(folder, name), state));
    case Project_File_Id::MQTT_Set_Topic:
        return From_Answer(name, Check_MQTT_Set_Topic_Text(*text, Join_Path(folder, name), state));
    }
    return {name, Check_Status::Missing, {}};
}

std::vector<File_Check> Check_Project_Texts(const Project_Texts& texts, const std::string& folder,
                                            const Shared_State& state) {
    std::vector<File_Check> checks;
    for (int i = 0; i < Project_File_Count; ++i)
        checks.push_back(Check_Project_Text(static_cast<Project_File_Id>(i),
                                            texts[static_cast<std::size_t>(i)], folder, state));
    return checks;
}

bool Project_Passes(const std::vector<File_Check>& checks) {
    return std::none_of(checks.begin(), checks.end(),
                        [](const File_Check& check) { return check.status == Check_Status::Failed; });
}

} // namespace cfr
