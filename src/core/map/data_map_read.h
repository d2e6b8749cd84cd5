#pragma once
// Where the data map's items come from: the project files, read with the compiler's conversions
// and defaults, or for one side the rows as they stand in its window (unsaved edits included).
//
// Rows that count: enabled OPC UA rows with a type (the rows the list's OK checks), publish and
// subscribe rows down to the first one without topic (the rules a save keeps). A file is read as
// far as its window holds rows: 250 variables, 1024 rules per list.

#include "map/data_map.h"
#include "tables/rule_table.h"

#include <string>

namespace cfr {

struct Map_Sources {
    std::string opc_ua_file = {};
    std::string mqtt_file = {};
    const Rule_Table* opc_ua_table = nullptr;    // the variable list's rows instead of opc_ua_file
    const Rule_Table* publish_table = nullptr;   // with subscribe_table: the MQTT window's rows
    const Rule_Table* subscribe_table = nullptr; // instead of mqtt_file
};

// The items of every source and their findings. A file that cannot be read leaves its items out
// and names itself in Data_Map::errors; a missing file has no items.
Data_Map Build_Data_Map(const Map_Sources& sources);

// The map of a project folder's saved files.
Data_Map Project_Data_Map(const std::string& project_dir);

} // namespace cfr
