#pragma once
// What changed between two configurations, as the user sees them in the editors: the parameters
// by element, the OPC UA variables and the MQTT rules matched row by row by a stable key, and for
// two device images the decoded records of the banks. Only the rows an editor would save are
// compared (variables above the first one without type, rules above the first one without topic),
// the same rows the compiler and the data map take from a window.

#include "core/diff/secrets.h"
#include "core/params/par_gen_elements.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

class Rule_Table;

enum class Diff_Section { Parameters, Variables, Publish, Subscribe };
inline constexpr int Diff_Section_Count = 4;
const char* Diff_Section_Name(Diff_Section section); // "Parameters", "Variables", ...

// One row of a table as its file stores it: the attribute names of the saved columns and their
// values, in file order.
struct Diff_Row {
    int row = 0; // 1-based, as the grid numbers it
    std::vector<std::string> values;
};

struct Diff_Table {
    std::vector<const char*> fields; // attribute names, one per value
    std::vector<Diff_Row> rows;
};

// The project files of a configuration as the editors read them. A file that is missing leaves
// its part empty; a file that cannot be read or parsed names itself in `problems` and its part is
// left out of the comparison (`readable` false), so the other files are still compared. Rows past
// what an editor keeps (250 variables, 1024 rules a list) are named there with their count; the
// rows kept are compared.
struct Configuration_View {
    std::string origin; // folder or file it was read from
    bool params_present = false;
    Par_Values params{};
    std::array<bool, Par_Count> param_in_file{}; // the element stands in the file
    Diff_Table variables;
    Diff_Table publish;
    Diff_Table subscribe;
    std::array<bool, Diff_Section_Count> readable{true, true, true, true};
    std::array<bool, Diff_Section_Count> present{};
    std::vector<std::string> problems;
};

// Reads the three project files of a folder. Names of the files are the usual ones.
Configuration_View Read_Configuration(const std::string& dir);
// Reads one project file, recognised by its name; the other parts count as absent.
Configuration_View Read_Configuration_File(const std::string& path);
// The same from bytes already in memory (a snapshot, a deployment record); empty optional: absent.
struct Configuration_Bytes {
    const std::string* par_gen = nullptr;
    const std::string* opc_ua = nullptr;
    const std::string* mqtt = nullptr;
};
Configuration_View Read_Configuration_Bytes(const Configuration_Bytes& bytes, const std::string& origin);
// The MQTT rules of the editor's two tables as a save writes them: the same view as reading back,
// alone, the MQTT_Set_Topic.xml that Save_MQTT_Set_Topic makes of them, without writing or parsing it.
Configuration_View MQTT_Tables_View(const Rule_Table& pub, const Rule_Table& sub, const std::string& origin);

enum class Change_Kind { Added, Removed, Changed, Moved };

struct Field_Change {
    std::string field;
    std::string old_value;
    std::string new_value;
    bool secret = false; // the values are fingerprints of secrets (see secrets.h)
};

struct Change {
    Diff_Section section = Diff_Section::Parameters;
    Change_Kind kind = Change_Kind::Changed;
    std::string key;  // element name, variable name, topic, or bank record name
    int caption = -1; // parameters: text index of the caption the window shows, -1 for none
    int panel = -1;   // parameters: text index of the panel's header
    int octet = 0;    // parameters: 1..4 for a box of an address (the four share the caption), else 0
    int old_row = 0;  // tables: row on each side, 0 when the row is not on that side
    int new_row = 0;
    std::vector<Field_Change> fields; // Changed and Moved: the fields that differ
};

// Sets caption, panel and octet of a parameter's change from its element name (key).
void Label_Parameter(Change& change);

struct Config_Diff {
    std::vector<Change> changes; // grouped by section, each group in row order
    std::vector<std::string> problems;
    bool Empty() const { return changes.empty(); }
    int Count(Diff_Section section) const;
};

// Secrets come out as fingerprints unless `secrets.show`; without a key given, the key of the new
// side's configuration folder (made on first need), or this process's key when it has none.
Config_Diff Diff_Configurations(const Configuration_View& old_side, const Configuration_View& new_side,
                                const Secret_Handling& secrets = {});

// The decoded records of two device images (the bank files of a project, bin or deployment
// folder): each named field of each bank, pointers compared by the text they lead to.
Config_Diff Diff_Bank_Folders(const std::string& old_dir, const std::string& new_dir,
                              const Secret_Handling& secrets = {});

// Two sides named by path, each a configuration folder, one of its project files, a deployment
// record folder or a folder of banks (a folder with bank files and no project file). When either
// side is a folder of banks the banks are compared. `error` is set, and nothing compared, when a
// side does not exist or a folder of banks is paired with a single file.
Config_Diff Diff_Paths(const std::string& old_path, const std::string& new_path, std::string& error,
                       const Secret_Handling& secrets = {});

// The row matching on its own, for tables in general: pairs (old index, new index) of the rows
// that are the same rule. Keyed by `key_fields` (rows whose key is empty or repeats on either side
// are matched by their contents and row instead).
struct Row_Match {
    std::vector<std::pair<int, int>> pairs; // indices into the row vectors
    std::vector<bool> moved;                // per pair: out of order with the rows around it
    std::size_t same_top = 0;               // the first pairs: rows equal in every field at the same place
    std::size_t same_bottom = 0;            // the last pairs: the same at the bottom of both tables
};
Row_Match Match_Rows(const Diff_Table& old_table, const Diff_Table& new_table,
                     const std::vector<int>& key_fields);

} // namespace cfr
