#pragma once
// A table in the files of a project folder, for the command line's export and import: loaded as
// its window loads it, and replaced in its file without touching anything else there.

#include "core/app/shared_state.h"
#include "core/tables/rule_table.h"
#include "core/tables/table_csv.h"

#include <string>

namespace cfr {

// The project file that keeps the table: OPC_UA_Server.xml or MQTT_Set_Topic.xml.
std::string Project_Table_File(const std::string& project_dir, Csv_Table which);

struct Project_Table_Load {
    bool missing = false; // no file: the table stays empty
    std::string error;    // the file cannot be loaded whole: what the window would say
    std::string warning;  // loaded, but rows beyond the table's size were dropped
};

// Fills a table made by Make_Csv_Table from the project file, as the table's window does.
Project_Table_Load Load_Project_Table(const std::string& project_dir, Csv_Table which, Rule_Table& table,
                                      const Shared_State& state);

// Replaces the table's rows in its project file, written atomically. MQTT_Set_Topic.xml keeps its
// other list as the file holds it. Empty on success, else the message (text 1304 or 1303).
std::string Save_Project_Table(const std::string& project_dir, Csv_Table which, const Rule_Table& table,
                               const Shared_State& state);

} // namespace cfr
