#pragma once
// A fleet: one configuration (the template) and its fleet table. Each row is a gateway whose
// effective configuration is the template with the row's values put in: placeholders {{Name}}
// replaced in every text, parameter and address-group columns replacing the template's values
// in ParGen.xml. Each device is checked with exactly the checks of `check`; the fleet checks
// come on top (placeholders without a column, repeated names, addresses, MQTT client
// identifiers and OPC UA server addresses, cells their parameter's own check refuses).

#include "core/app/shared_state.h"
#include "core/fleet/fleet_table.h"
#include "core/fleet/placeholders.h"
#include "core/fleet/project_check.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace cfr {

struct Fleet {
    std::string folder;                // the configuration's folder
    Project_Texts texts;               // its own three files
    Fleet_Table table;                 // empty without Fleet.csv
    std::vector<Fleet_Column> columns; // one per column of the table
    // The placeholders of each of `texts`, found by Load_Fleet; when not found (a Fleet made by
    // hand), each device's configuration looks for them itself.
    std::array<std::vector<Placeholder_Spot>, Project_File_Count> spots;
    bool spots_found = false;
};

struct Fleet_Load {
    Fleet fleet;
    bool has_table = false;              // Fleet.csv exists
    std::vector<Fleet_Problem> problems; // the files or the table cannot be used
};

// The configuration's files and its Fleet.csv. A project file that exists but cannot be read and
// every problem of the table's shape are problems.
Fleet_Load Load_Fleet(const std::string& folder, const Shared_State& state);
// The same with a table given (the Fleet window's rows).
Fleet_Load Load_Fleet(const std::string& folder, const Fleet_Table& table, const Shared_State& state);

// The placeholders of each file of the configuration, in Project_File_Names order.
std::vector<std::pair<std::string, std::vector<std::string>>>
Project_Placeholders(const Project_Texts& texts);
// Reads the folder's files for the above.
Project_Texts Read_Project_Texts(const std::string& folder);
// "{{Device}}, {{Line}}": every placeholder of the folder's files once, or empty when none. A
// configuration holding any is the template of a fleet: compiled on its own, the gateway would
// get the placeholders themselves.
std::string Template_Placeholder_Names(const std::string& folder);

// The last line of a check, compile or update of the fleet: "3 devices: 2 passed, 1 failed"
// (text 2125) or "3 devices: 2 updated, 1 not updated" (text 2140).
std::string Fleet_Tally(const Shared_State& state, int text, std::size_t devices, std::size_t failed);

// The device of a row: its Device cell trimmed.
std::string Fleet_Device_Name(const Fleet& fleet, std::size_t row);
// Its Address cell trimmed.
std::string Fleet_Device_Address(const Fleet& fleet, std::size_t row);

// The effective configuration of one row. Files the template does not have stay absent, except
// ParGen.xml when the table has parameter columns: it then holds just those parameters.
Project_Texts Effective_Configuration(const Fleet& fleet, std::size_t row);

// What the check found, every problem in table order, and per row whether that device passed.
struct Fleet_Check {
    std::vector<Fleet_Problem> problems;
    std::vector<bool> device_ok;
    bool ok() const { return problems.empty(); }
};

// Runs the device checks on `threads` threads (0: one per core). Each device that passes them is
// compiled on trial, so that passing means the compile passes; a caller that compiles the devices
// right after (and reports each that fails) may leave that out.
Fleet_Check Check_Fleet(const Fleet& fleet, const Shared_State& state, unsigned threads = 0,
                        bool trial_compile = true);

// Runs work(i) for i in [0, count) on `threads` threads (0: one per core) until `stop` is set
// (the items already started end first). An exception thrown by `work` stops the others from taking
// items and is thrown again here once every thread has ended.
void Run_Parallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                  const std::atomic<bool>* stop = nullptr);

} // namespace cfr
