#pragma once
// Where the data map's items come from: the project files, read with the compiler's conversions
// and defaults, or for one side the rows as they stand in its window (unsaved edits included).
//
// Rows that count are the ones the compiler puts into the device image. From a file: every enabled
// variable, with or without a type, and every publish and subscribe rule, with or without topic;
// the rows a hand-edited file holds that its window would not save (from the first variable
// without type, from the first rule without topic or without an attribute the window needs) are
// marked, and the map says so. From a window: the rows OK would save, the variables above the
// first one without type and the rules above the first one without topic, the enabled ones for
// OPC UA. A file is read as far as its window holds rows: 250 variables, 1024 rules per list.

#include "core/app/shared_state.h"
#include "core/map/data_map.h"
#include "core/tables/rule_table.h"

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

// The question the OPC UA variable list's OK asks when the device would not serve some of its
// names as written (see OPC_UA_Name_Findings); empty when it serves them all.
std::string OPC_UA_Name_Question(const Rule_Table& table, const Shared_State& state);

// The map of a project folder's saved files.
Data_Map Project_Data_Map(const std::string& project_dir);

} // namespace cfr
