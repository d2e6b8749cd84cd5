#pragma once
// The OPC UA variable list and the two MQTT topic tables as spreadsheet files (CSV): one column
// per file attribute, headed by the attribute's name, one line per row that a save would write.
//
// Importing reads the whole file and checks every row before anything changes: the checks the
// table's window makes on OK, the drop-down lists, the "Y"/"N" flags and the table's row limit.
// It gives either every problem found, each with the file line where its record starts, or a
// table filled as the window would show it after loading those rows from its own file.

#include "core/app/file_util.h"
#include "core/app/shared_state.h"
#include "core/tables/csv.h"
#include "core/tables/mqtt_tables.h"
#include "core/tables/rule_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

enum class Csv_Table { OPC_UA, Publish, Subscribe };

// The names the command line gives the tables: "opcua", "publish", "subscribe".
const char* Csv_Table_Name(Csv_Table which);
std::optional<Csv_Table> Csv_Table_Named(std::string_view name);

// An empty table as its window shows it before loading.
Rule_Table Make_Csv_Table(Csv_Table which);

// The header line's column names, in the order an export writes them.
std::vector<std::string> Csv_Column_Names(Csv_Table which);

// The rows a save of the table would write, as a CSV file (byte-order mark, commas, CR LF).
std::string Export_Table_Csv(const Rule_Table& table, Csv_Table which);
Save_Result Export_Table_Csv_File(const std::string& path, const Rule_Table& table, Csv_Table which);

// Files larger than this are refused unread: 1024 rows never come near it.
inline constexpr int Csv_Max_File_MB = 64;

struct Csv_Problem {
    int line = 0; // the physical line where the record starts (header = 1); 0: the file as a whole
    std::string reason;
};

struct Csv_Import {
    std::vector<Csv_Problem> problems; // in line order; when any, `table` holds nothing
    Rule_Table table;                  // the table filled with the imported rows
    int rows = 0;                      // rows imported
};

// mqtt_byte_limit bounds the MQTT positions as the window's Byte_IN / Byte_OUT do.
Csv_Import Import_Table_Csv(std::string_view bytes, Csv_Table which, const Shared_State& state,
                            int mqtt_byte_limit = MQTT_Byte_Area);
// The same from a file; a file that cannot be read is one problem naming it (text 1304).
Csv_Import Import_Table_Csv_File(const std::string& path, Csv_Table which, const Shared_State& state,
                                 int mqtt_byte_limit = MQTT_Byte_Area);

// "Line N: reason" (text 1305), or the reason alone for line 0.
std::string Csv_Problem_Text(const Csv_Problem& problem, const Shared_State& state);

// Every data cell of rows 1 and up of `source` (texts, check boxes, read-only flags) over those
// of `target`, a table with the same columns; headers, row numbers and column flags stay.
void Replace_Table_Rows(Rule_Table& target, const Rule_Table& source);

// The import's text (index) that names a syntax fault of a CSV file.
int Csv_Fault_Text(Csv_Fault fault);

// A record whose fields are all blank: spreadsheets save formatted but empty rows.
bool Blank_Csv_Record(const Csv_Record& record);

} // namespace cfr
