#pragma once
// The fleet table, Fleet.csv in a configuration's folder: one row per gateway made from that
// configuration. Columns: Device (a folder name), Address (the IPv4 address the update uses),
// then parameters of ParGen.xml by element name, address groups by their stem (OPC_UA_Server_IP
// fills OPC_UA_Server_IP1 to 4), and any other name as a placeholder {{Name}} for the texts of
// the configuration. The file follows the table import's CSV conventions.

#include "core/app/file_util.h"
#include "core/app/shared_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr const char* Fleet_File_Name = "Fleet.csv";
inline constexpr const char* Fleet_Folder_Name = "fleet";
inline constexpr const char* Fleet_Device_Column = "Device";
inline constexpr const char* Fleet_Address_Column = "Address";
// More gateways than this from one table is a mistake (a wrong file), not a plant.
inline constexpr int Fleet_Max_Devices = 1000;

enum class Fleet_Column_Kind { Device, Address, Parameter, Address_Group, Placeholder, Unknown };

struct Fleet_Column {
    std::string name;
    Fleet_Column_Kind kind = Fleet_Column_Kind::Placeholder;
    int element = -1; // Parameter: its element; Address_Group: the element of its first octet
};

// What a column's name makes of it. Unknown: the name looks like a parameter (it starts as the
// parameters of one panel do, such as "MQTT_") but no parameter or address group has it.
Fleet_Column Classify_Fleet_Column(std::string_view name);

struct Fleet_Table {
    std::vector<std::string> header;            // column names, trimmed
    std::vector<std::vector<std::string>> rows; // one cell per column
    std::vector<int> lines;                     // the file line of each row, for messages
};

// Where a problem is: a line of the file (0: the table as a whole), a column (empty: the whole
// line) or a device (empty: none in particular).
struct Fleet_Problem {
    int line = 0;
    std::string column;
    std::string device;
    std::string reason;
};

// "Line 3, column Address: reason", "Line 3: reason", "Device Line1: reason" or the reason.
std::string Fleet_Problem_Text(const Fleet_Problem& problem, const Shared_State& state);

struct Fleet_Read {
    Fleet_Table table;
    std::vector<Fleet_Problem> problems; // when any, the table cannot be used
};

// Reads the whole file and reports every problem of its shape: CSV syntax, text that is not
// UTF-8, a header without Device or Address, repeated or unknown columns, ragged rows, more rows
// than Fleet_Max_Devices. Blank lines are skipped.
Fleet_Read Read_Fleet_Csv(std::string_view bytes, const Shared_State& state);
Fleet_Read Read_Fleet_File(const std::string& path, const Shared_State& state);

bool Has_Fleet_File(const std::string& project_dir);

// The table as CSV (byte-order mark, commas, CR LF), as the table export writes.
std::string Fleet_Csv_Text(const Fleet_Table& table);
Save_Result Save_Fleet_File(const std::string& path, const Fleet_Table& table);

// Cell of a row by column name; empty when the table has no such column.
std::string_view Fleet_Cell(const Fleet_Table& table, std::size_t row, std::string_view column);

} // namespace cfr
