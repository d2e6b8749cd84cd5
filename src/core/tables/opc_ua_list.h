#pragma once
// The OPC UA variable list: the table of up to 250 variables the gateway's OPC UA server
// publishes from its internal data array, its checks, and the file OPC_UA_Server.xml.
//
// The table uses the check-box variant of the row operations: column 1 holds own check boxes
// (Enable), every other data cell holds text. Row r of the table is variable r.

#include "core/app/ports.h"
#include "core/app/shared_state.h"
#include "core/tables/rule_table.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr int OPC_UA_Row_Count = 251;       // header row and 250 variables
inline constexpr int OPC_UA_Position_Limit = 2000; // positions 0 to 1999 of the internal data array

// Column positions of the list.
namespace OPC_UA_Col {
inline constexpr int N = 0;
inline constexpr int Enable = 1;
inline constexpr int Type = 2;
inline constexpr int Position = 3;
inline constexpr int Length = 4;
inline constexpr int Name = 5;
inline constexpr int Read_Write = 6;
inline constexpr int Mnemonic = 7;
} // namespace OPC_UA_Col

// The 13 OPC UA type names of the Type drop-down, and the two R/W choices.
const std::vector<std::string>& VarType();
const std::vector<std::string>& RWType();

// The 8 columns: header texts, widths, editors, colours.
std::vector<Rule_Column> OPC_UA_Columns();

// A new list, reset: 251 rows, check boxes in column 1, row numbers; headers empty until
// Set_Header_Texts.
Rule_Table OPC_UA_Table();

// Length cell and its read-only flag from the type name (exact match; an unknown or empty type
// changes neither), then "Read/Write" into an empty R/W cell.
void VarSetLength(Rule_Table& table, const std::string& type, int row);

// The list as the window shows it before loading: row numbers, every Enable box checked,
// columns 2 to 7 empty, every cell editable. (Deleting a row leaves the last row read-only;
// without clearing the flags here it could never be typed into again.)
void Reset_OPC_UA_Table(Rule_Table& table);

// The length a type fixes ("4" for "Int32"); none for a type whose length the user sets, or an
// unknown one.
std::optional<std::string> Fixed_Length(std::string_view type);

// A Length that a type had locked when the row no longer has a type: emptied and unlocked, so that
// a row whose type was deleted is empty again.
void Free_Fixed_Length(Rule_Table& table, int row);

// The one check OK makes on a cell: true when the row is enabled, has a type and its Position is
// not a whole number 0..1999. A paste, fill or replace makes the same check on the Positions it
// writes.
bool OPC_UA_Position_Fault(const Rule_Table& table, int row);

// The message Controllo_dati shows for one row: text 1427 when the row is enabled, has a type and
// its Position is not a whole number 0..1999; none otherwise. (The text itself may be blank when a
// language file blanks it out: the row is refused all the same.)
std::optional<std::string> OPC_UA_Row_Message(const Rule_Table& table, int row, const Shared_State& state);
// The message of the first row that has one; none when every row is fine.
std::optional<std::string> Controllo_dati_Message(const Rule_Table& table, const Shared_State& state);
// True when the list may be saved; otherwise shows the error and returns false.
bool Controllo_dati(const Rule_Table& table, const Shared_State& state, Message_Box& messages);

// Saving stops at the first row without a type. Returns that row when a row below it still
// holds text (it would be lost), else 0.
int Row_Cutting_Save(const Rule_Table& table);

// ---- the file ----

// The attributes of a file row, in the order they are written, with their columns.
struct OPC_UA_Attribute {
    const char* name;
    int col;
};
std::span<const OPC_UA_Attribute> OPC_UA_Attributes();

// The rows a save writes: 1 up to (not including) the first row without a type.
int OPC_UA_Saved_Rows(const Rule_Table& table);
// The text a save writes for a cell: "Y"/"N" for the Enable check box, else the cell's text (a
// view into the table).
std::string_view OPC_UA_Saved_Value(const Rule_Table& table, int row, int col);

struct OPC_UA_Load_Result {
    bool missing = false; // no file: the table is left as it was
    std::string error;    // the file cannot be loaded (text 1304, path, reason); table untouched
    std::string warning;  // text 1435: the file held more rows than the list (the rest was dropped)
};

// Fills rows 1 and up of a reset table from the file's rows, attributes as they stand.
OPC_UA_Load_Result Load_OPC_UA_Server(Rule_Table& table, const std::string& path, const Shared_State& state);
// The same from the file's bytes; `path` only names the file in messages (missing is never set).
OPC_UA_Load_Result Load_OPC_UA_Server_Text(Rule_Table& table, std::string_view bytes, const std::string& path,
                                           const Shared_State& state);

// What the window does when shown: reset, then load state.OPC_UA_Server_File.
OPC_UA_Load_Result Reset_And_Load_OPC_UA(Rule_Table& table, const Shared_State& state);
// Shows the load error or the notice of dropped rows, if any.
void Show_Load_Messages(const OPC_UA_Load_Result& loaded, Message_Box& messages);

// The whole file for the list: rows up to the first row without a type.
std::string OPC_UA_Server_Document(const Rule_Table& table);

// Writes the file atomically; on failure shows text 1303 with the path and the reason.
bool Save_OPC_UA_Server(const Rule_Table& table, const std::string& path, const Shared_State& state,
                        Message_Box& messages);

// OK of the window: Controllo_dati, then, when rows below a row without a type would be lost,
// question 1430 (No keeps everything), then the save. True when the file was written.
bool Confirm_And_Save_OPC_UA(const Rule_Table& table, const Shared_State& state, Message_Box& messages);

// ---- buttons ----

// Asks text 1428 for the row, then deletes it (check box of the last row checked).
void Delete_OPC_UA_Row(Rule_Table& table, int row, const Shared_State& state, Message_Box& messages);

// Paste_Row_Check, then the Length read-only flag and an empty R/W cell follow the pasted type
// while the pasted length stays. True when the row was written.
bool Paste_OPC_UA_Row(Rule_Table& table, int row, bool do_copy, const Shared_State& state,
                      Message_Box& messages);

// For the command line: "missing", "OK", or the message the window would show: the load error,
// else the one OK would show after loading the file (1427, then 1430), else the notice that
// rows beyond 250 are dropped.
std::string Check_OPC_UA_Server_File(const std::string& path, const Shared_State& state);
// The same from the file's bytes; `path` only names the file in messages.
std::string Check_OPC_UA_Server_Text(std::string_view bytes, const std::string& path,
                                     const Shared_State& state);

} // namespace cfr
