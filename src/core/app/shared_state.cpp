/*
 * Looks up entries of the shared text table and derives folder and file paths from base fields.
 * Set_Program_Folders reads only Program_Dir, and Set_Files reads only Active_Project_Dir, so each
 * must be set first.
 */
#include "core/app/shared_state.h"

#include "core/app/file_util.h"
#include "core/app/project_file_names.h"

namespace cfr {

const std::string& Shared_State::Text(int index) const {
    // Static, so the reference returned for an out-of-range index such as -1 stays valid after the
    // call.
    static const std::string blank = " ";
    if (index < 0 || static_cast<std::size_t>(index) >= Text_Table.size()) return blank;
    return Text_Table[static_cast<std::size_t>(index)];
}

void Set_Program_Folders(Shared_State& state) {
    state.Master_Dir = Join_Path(state.Program_Dir, "MASTER");
    state.Projects_Dir = Join_Path(state.Program_Dir, "PROJECTS");
    state.Language_Dir = Join_Path(state.Program_Dir, "LANGUAGE");
}

void Set_Files(Shared_State& state) {
    state.ParGen_File = Join_Path(state.Active_Project_Dir, Project_File_Names[ParGen_File_Index]);
    state.OPC_UA_Server_File =
        Join_Path(state.Active_Project_Dir, Project_File_Names[OPC_UA_Server_File_Index]);
    state.MQTT_Set_Topic_File =
        Join_Path(state.Active_Project_Dir, Project_File_Names[MQTT_Set_Topic_File_Index]);
}

} // namespace cfr
