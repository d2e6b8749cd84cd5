#pragma once
// The MQTT topic tables: the publish and the subscribe rule table, their columns as data, the
// file MQTT_Set_Topic.xml (loading, saving) and the checks made before saving.
//
// One column list per table drives everything: the grid (header, width, editor, shown, colour,
// hint), the file attribute of each position, which attributes a row must have, and the text a
// cell receives when its attribute is missing or never stored in the file.

#include "core/app/file_util.h"
#include "core/app/shared_state.h"
#include "core/tables/rule_table.h"

#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace cfr {

inline constexpr int MQTT_Max_Rules = 1024;
inline constexpr int MQTT_Table_Rows = MQTT_Max_Rules + 1; // the header row and the rules
inline constexpr int MQTT_Byte_Area = 1500;                // Byte_IN and Byte_OUT at every showing

enum class MQTT_List { Publish, Subscribe };

struct MQTT_Column {
    Rule_Column grid;
    const char* attribute = nullptr; // file attribute; nullptr: the column is never saved
    bool required = false;           // a file row without this attribute cannot be loaded
    const char* fill = "";           // loaded text when the attribute is missing or never saved
};

// Error texts of the checks, per table (-1: the table has no such check).
struct MQTT_Check_Texts {
    int data_type;
    int dimension_int;
    int dimension_float;
    int dimension_other;
    int position;
    int template_keywords;
    int time;
};

struct MQTT_Table_Def {
    const char* element; // list element in the file: MQTT_Publish or MQTT_Subscribe
    std::vector<MQTT_Column> columns;
    int template_col;
    int on_timer_col; // -1: none
    int time_col;     // -1: none
    MQTT_Check_Texts texts;
};

// Column positions shared by both tables.
inline constexpr int MQTT_Topic_Col = 1;
inline constexpr int MQTT_QoS_Col = 3;
inline constexpr int MQTT_Data_Type_Col = 4;
inline constexpr int MQTT_Dimension_Col = 5;
inline constexpr int MQTT_Position_Col = 6;

const MQTT_Table_Def& MQTT_Def(MQTT_List list);

// A table of 1025 rows with the list's columns, numbered rows and empty cells.
Rule_Table Make_MQTT_Table(MQTT_List list);

// What every showing does before loading: 1025 rows, row numbers, every data cell empty, the
// columns shown or hidden as the list defines them.
void Reset_MQTT_Table(Rule_Table& table, MQTT_List list);

// Loads MQTT_Set_Topic.xml into two tables that were reset. Loading goes on as far as the file
// allows: a list stops at a row lacking a required attribute (the rows before it stay loaded),
// and at most 1024 rows of a list are read. `error` is empty when the whole file was loaded,
// else the message to show: text 1304, the path and what went wrong where.
struct MQTT_Load_Result {
    bool missing = false; // no such file: the tables stay reset, without a message
    std::string error;
};
MQTT_Load_Result Load_MQTT_Set_Topic(const std::filesystem::path& path, Rule_Table& pub, Rule_Table& sub,
                                     const Shared_State& state);
MQTT_Load_Result Load_MQTT_Set_Topic_Text(std::string_view bytes, const std::string& path_shown,
                                          Rule_Table& pub, Rule_Table& sub, const Shared_State& state);

// The rules of a table that are saved: rows 1 up to (not including) the first row whose Topic is
// empty after trimming.
int MQTT_Saved_Rules(const Rule_Table& table);

// Appends a row element per saved rule of the table to the list element.
void Add_MQTT_Rows(pugi::xml_node list_node, MQTT_List list, const Rule_Table& table);

// The whole file as a document: root MQTT_Set_Topic, the version comment after it, then the
// publish and the subscribe list, each holding its saved rules.
void Build_MQTT_Set_Topic(pugi::xml_document& document, const Rule_Table& pub, const Rule_Table& sub);
// Writes the file atomically; on failure the old file stays as it was.
Save_Result Save_MQTT_Set_Topic(const std::filesystem::path& path, const Rule_Table& pub,
                                const Rule_Table& sub);

// True when the template has an odd number of "$" (an unclosed keyword).
bool Error_In_Topic_Template(std::string_view text);

// The checks OK makes on the cells of a rule, one function each, so that a paste, fill or replace
// can make the very same check on a cell it writes: the text of the rule that is broken (its index
// and the tail OK adds to it), or none.
struct Rule_Fault {
    int text;
    std::string tail;
};
std::optional<Rule_Fault> MQTT_Data_Type_Fault(const Rule_Table& table, int row, MQTT_List list);
std::optional<Rule_Fault> MQTT_Dimension_Fault(const Rule_Table& table, int row, MQTT_List list);
std::optional<Rule_Fault> MQTT_Position_Fault(const Rule_Table& table, int row, MQTT_List list,
                                              int byte_limit);
std::optional<Rule_Fault> MQTT_Template_Fault(const Rule_Table& table, int row, MQTT_List list);
std::optional<Rule_Fault> MQTT_Time_Fault(const Rule_Table& table, int row, MQTT_List list);
// The check OK makes on column `col` of a row on its own (Dimension, Position, Template, Time);
// none for the other columns.
std::optional<Rule_Fault> MQTT_Cell_Fault(const Rule_Table& table, int row, int col, MQTT_List list,
                                          int byte_limit);

// The message of the first check of OK that one row fails, or empty. byte_limit bounds the
// position (Byte_IN for publish, Byte_OUT for subscribe).
std::string Check_MQTT_Row(const Rule_Table& table, int row, MQTT_List list, int byte_limit,
                           const Shared_State& state);

// The checks made on OK, publish table first: the message of the first failing rule, or empty
// when both tables may be saved. byte_in and byte_out bound the positions of each table.
std::string Check_MQTT_Tables(const Rule_Table& pub, const Rule_Table& sub, int byte_in, int byte_out,
                              const Shared_State& state);

// The first row whose Topic is empty when some row below it still holds a rule (a text, or a
// check box set); 0 when nothing would be dropped on save.
int MQTT_Row_Dropping_Rules(const Rule_Table& table);

// Text 2899 filled with that row.
std::string MQTT_Drop_Question(int row, const Shared_State& state);

// For the command line: "OK", "missing", or the message OK in the window would show after
// loading the file (the load error first, then the checks, then the question about dropped rules).
std::string Check_MQTT_Set_Topic_File(const std::string& path, const Shared_State& state);
// The same from the file's bytes; `path` only names the file in messages.
std::string Check_MQTT_Set_Topic_Text(std::string_view bytes, const std::string& path,
                                      const Shared_State& state);

} // namespace cfr
