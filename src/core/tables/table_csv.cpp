/*
 * Moves the OPC UA variable list and the two MQTT topic tables to and from CSV text. Columns_Of
 * gives, per table kind, the file's attributes with their grid columns, whether a file must carry
 * them and what fills them when it does not. Export and import both follow that list, so the
 * header an export writes is one an import accepts. Table_Importer parses the bytes, maps the
 * header names onto that list, then reads each non-blank record into the next row of a fresh
 * table, collecting every problem on the way. Only when no problem was found does the caller get
 * the filled table.
 */
#include "core/tables/table_csv.h"

#include "core/app/text_util.h"
#include "core/tables/csv.h"
#include "core/tables/opc_ua_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace cfr {
namespace {

// One column of the file: the attribute name, its grid column, and what a file without the
// column gives (the table's own file loader decides both).
struct Csv_Column {
    std::string name;
    int col;
    bool required;
    std::string fill;
};

// Any kind but Publish gives the subscribe list; in this file it is reached only for the two MQTT
// kinds.
MQTT_List List_Of(Csv_Table which) {
    return which == Csv_Table::Publish ? MQTT_List::Publish : MQTT_List::Subscribe;
}

// The returned order is the order of the export's header and of the values built for each imported
// record. For MQTT, column 0 and the columns without an attribute name are left out of the file.
std::vector<Csv_Column> Columns_Of(Csv_Table which) {
    std::vector<Csv_Column> columns;
    if (which == Csv_Table::OPC_UA) {
        // The file loader needs no attribute, but a row without a type is never saved: a file
        // without the Type column could only give rows that are refused one by one.
        for (const OPC_UA_Attribute& attribute : OPC_UA_Attributes())
            columns.push_back({attribute.name, attribute.col, attribute.col == OPC_UA_Col::Type, ""});
        return columns;
    }
    const MQTT_Table_Def& def = MQTT_Def(List_Of(which));
    for (int col = 1; col < static_cast<int>(def.columns.size()); ++col) {
        const MQTT_Column& column = def.columns[static_cast<std::size_t>(col)];
        if (column.attribute) columns.push_back({column.attribute, col, column.required, column.fill});
    }
    return columns;
}

// Joins with ", " and no trailing separator: {"Int16", "Int32"} gives "Int16, Int32", and an empty
// list gives an empty text.
std::string Name_List(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// Imports one file into a fresh table of the kind `which`.
class Table_Importer {
public:
    // The column list and the empty table are made once here. The problem list and row count start
    // empty and are never reset, so each importer reads one document.
    Table_Importer(Csv_Table which_, const Shared_State& state_, int mqtt_byte_limit_)
        : which(which_), state(state_), mqtt_byte_limit(mqtt_byte_limit_), columns(Columns_Of(which_)),
          table(Make_Csv_Table(which_)) {}

    // Syntax faults do not stop the reading: the records the parser still returned are checked as
    // well, so one file yields all its problems at once. Rows are read only when the header names
    // every required column. The stable sort orders by line while keeping, within one line, the
    // order in which the checks ran. A table with any problem is discarded, and the result keeps
    // its default empty table and zero rows.
    Csv_Import Run(std::string_view bytes) {
        const Csv_Document document = Read_Csv(bytes);
        for (const Csv_Syntax_Error& error : document.errors)
            problems.push_back({error.line, state.Text(Csv_Fault_Text(error.fault))});
        if (document.records.empty()) {
            problems.push_back({1, state.Text(1306)});
        } else if (Read_Header(document.records.front())) {
            Read_Rows(document);
        }
        std::stable_sort(problems.begin(), problems.end(),
                         [](const Csv_Problem& a, const Csv_Problem& b) { return a.line < b.line; });
        Csv_Import result;
        result.problems = std::move(problems);
        if (result.problems.empty()) {
            result.table = std::move(table);
            result.rows = rows;
        }
        return result;
    }

private:
    // Maps the header's names to the columns; false when rows cannot be read for want of a column.
    bool Read_Header(const Csv_Record& header) {
        // Every column starts as absent, so a header that lacks a column leaves it at -1 for
        // Read_Row to fill.
        field_of.assign(columns.size(), -1);
        header_size = header.fields.size();
        std::vector<std::string> known;
        for (const Csv_Column& column : columns) known.push_back(column.name);
        for (std::size_t i = 0; i < header.fields.size(); ++i) {
            // Names match trimmed and without regard to ASCII case: a header " type " finds a
            // column named "Type".
            const std::string name = Trim(header.fields[i]);
            if (name.empty()) continue; // a nameless column may only hold empty fields
            const auto found = std::find_if(columns.begin(), columns.end(), [&](const Csv_Column& column) {
                return Upper_Ascii(column.name) == Upper_Ascii(name);
            });
            if (found == columns.end()) {
                // An unknown name is reported with the whole list of accepted names. Its field is
                // still marked named below, so its values in the rows raise no further problem.
                problems.push_back({header.line, state.Text(1307) + "\"" + name + "\"" + state.Text(1308) +
                                                     Name_List(known)});
                continue;
            }
            int& field = field_of[static_cast<std::size_t>(found - columns.begin())];
            // For a name given twice, the first field is the one read and each later one is
            // reported.
            if (field >= 0)
                problems.push_back({header.line, state.Text(1309) + found->name});
            else
                field = static_cast<int>(i);
        }
        bool complete = true;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (!columns[k].required || field_of[k] >= 0) continue;
            problems.push_back({header.line, state.Text(1310) + columns[k].name});
            complete = false;
        }
        named.clear();
        // Blank header fields are marked unnamed; Read_Row refuses any text below them.
        for (const std::string& name : header.fields) named.push_back(!Is_Blank(name));
        return complete;
    }

    void Read_Rows(const Csv_Document& document) {
        // Row 0 is the header row, so a table of N rows holds at most N-1 imported rows.
        const int limit = table.Row_Count() - 1;
        for (std::size_t r = 1; r < document.records.size(); ++r) {
            const Csv_Record& record = document.records[r];
            if (Blank_Csv_Record(record)) continue; // spreadsheets save formatted but empty rows
            // Blank records are skipped before this test and never count. With a limit of 100, the
            // 101st non-blank record gets the limit problem and no later record is read, so an
            // oversized file yields a single such problem.
            if (rows == limit) {
                problems.push_back({record.line, Format_Text(state.Text(1314), {limit})});
                return;
            }
            // Counted first so that the Fill methods can use `rows` as the 1-based table row to
            // write.
            ++rows;
            Read_Row(record);
        }
    }

    void Read_Row(const Csv_Record& record) {
        // Fields past the header's end, or under a nameless header field, may not hold text. A
        // record gets one problem for this, however many of its fields carry text.
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            if ((i >= header_size || !named[i]) && !Is_Blank(record.fields[i])) {
                problems.push_back({record.line, state.Text(1313)});
                break;
            }
        }
        std::vector<std::string> values;
        // values[k] belongs to columns[k]: the file's field when the header named it, the column's
        // fill when it did not, and an empty text when the record ends early.
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const int field = field_of[k];
            if (field < 0)
                values.push_back(columns[k].fill);
            else if (static_cast<std::size_t>(field) < record.fields.size())
                values.push_back(record.fields[static_cast<std::size_t>(field)]);
            else
                values.emplace_back(); // a short record: spreadsheets drop empty fields at the end
        }
        Check_Choices(record.line, values);
        if (which == Csv_Table::OPC_UA)
            Fill_OPC_UA_Row(record.line, values);
        else
            Fill_MQTT_Row(record.line, values);
    }

    // The drop-down lists, the check boxes, and the cells a saved row cannot do without.
    void Check_Choices(int line, const std::vector<std::string>& values) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const Csv_Column& column = columns[k];
            const Rule_Column& grid = table.Column(column.col);
            const std::string& value = values[k];
            // A required cell that is blank, spaces included, gets this one problem and skips the
            // list and check-box tests.
            if (Must_Not_Be_Empty(column.col) && Is_Blank(value)) {
                problems.push_back({line, column.name + state.Text(1317)});
                continue;
            }
            // Only a truly empty value passes here; a value of spaces in a check-box column fails
            // the "Y"/"N" test. Both tests compare exactly and with case, so "y", or a list item
            // written in another case, is refused.
            if (value.empty()) continue;
            if (grid.editor == Cell_Editor::Check && value != "Y" && value != "N")
                problems.push_back({line, column.name + state.Text(1316)});
            if (grid.editor == Cell_Editor::List &&
                std::find(grid.items.begin(), grid.items.end(), value) == grid.items.end())
                problems.push_back({line, column.name + state.Text(1315) + Name_List(grid.items)});
        }
    }

    // A save stops at the first row without a type or topic; compiling the device image refuses
    // a rule without QoS.
    bool Must_Not_Be_Empty(int col) const {
        if (which == Csv_Table::OPC_UA) return col == OPC_UA_Col::Type;
        return col == MQTT_Topic_Col || col == MQTT_QoS_Col;
    }

    // Looks the value up by grid column; a column not in the file's list gives an empty text.
    std::string Value(const std::vector<std::string>& values, int col) const {
        for (std::size_t k = 0; k < columns.size(); ++k)
            if (columns[k].col == col) return values[k];
        return {};
    }

    void Fill_OPC_UA_Row(int line, const std::vector<std::string>& values) {
        // Read_Rows has just incremented `rows`, so this is the table row of the current record.
        const int row = rows;
        // As the file loader does: only "N" unchecks, the type sets Length and its flag, and the
        // file's texts replace what the type wrote.
        table.Set_Checked(row, OPC_UA_Col::Enable, Value(values, OPC_UA_Col::Enable) != "N");
        const std::string type = Value(values, OPC_UA_Col::Type);
        table.Set_Text(row, OPC_UA_Col::Type, type);
        VarSetLength(table, type, row);
        for (const Csv_Column& column : columns) {
            // Enable and Type were written above, so every column up to Type is left out of this
            // loop.
            if (column.col <= OPC_UA_Col::Type) continue;
            const std::string value = Value(values, column.col);
            if (column.col != OPC_UA_Col::Length) {
                table.Set_Text(row, column.col, value);
                continue;
            }
            // A fixed length cannot be typed over in the list: an empty cell takes it, another
            // value is refused. An empty Length of the other types takes what picking them gives.
            const std::string given = Trim(value);
            // The value is compared trimmed, but it is written untrimmed when the cell is
            // editable.
            if (given.empty()) continue;
            if (!table.Read_Only(row, OPC_UA_Col::Length)) {
                table.Set_Text(row, OPC_UA_Col::Length, value);
                continue;
            }
            const std::string& fixed = table.Text(row, OPC_UA_Col::Length);
            // For a fixed Length of "4", a file value of " 4 " passes, while "8" is reported with
            // text 1318 and the fixed number.
            if (given != fixed) problems.push_back({line, Format_Text(state.Text(1318), {To_Int(fixed, 0)})});
        }
        // The window's row checks run once all cells are written; an empty optional means the row
        // passes.
        if (auto message = OPC_UA_Row_Message(table, row, state))
            problems.push_back({line, std::move(*message)});
    }

    void Fill_MQTT_Row(int line, const std::vector<std::string>& values) {
        const int row = rows;
        const MQTT_List list = List_Of(which);
        const MQTT_Table_Def& def = MQTT_Def(list);
        // Columns that are not in the file take what the file loader gives them.
        for (int col = 1; col < table.Col_Count() && col < static_cast<int>(def.columns.size()); ++col)
            table.Set_Text(row, col, def.columns[static_cast<std::size_t>(col)].fill);
        // The file's values then overwrite those defaults, so a column missing from the file keeps
        // the loader's fill.
        for (std::size_t k = 0; k < columns.size(); ++k) table.Set_Text(row, columns[k].col, values[k]);
        // Check_MQTT_Row gives an empty text for a row that passes; mqtt_byte_limit bounds the
        // positions it accepts.
        if (std::string message = Check_MQTT_Row(table, row, list, mqtt_byte_limit, state); !message.empty())
            problems.push_back({line, std::move(message)});
    }

    Csv_Table which;
    const Shared_State& state;
    int mqtt_byte_limit;
    std::vector<Csv_Column> columns;
    Rule_Table table;
    std::vector<Csv_Problem> problems;
    std::vector<int> field_of; // per column: its field in the records, -1 when the file lacks it
    std::vector<bool> named;   // per header field: it has a name (unknown names are reported once)
    // The number of fields in the header record; record fields at or past it lie beyond every
    // column.
    std::size_t header_size = 0;
    // Rows filled so far, which is also the table row of the last record read.
    int rows = 0;
};

} // namespace

// A record with no fields at all counts as blank, because all_of over an empty range is true.
bool Blank_Csv_Record(const Csv_Record& record) {
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& field) { return Is_Blank(field); });
}

// Maps each parser fault to the text the import shows; a value outside the enum falls back to text
// 1312.
int Csv_Fault_Text(Csv_Fault fault) {
    switch (fault) {
    case Csv_Fault::Not_Utf8:
        return 1319;
    case Csv_Fault::Unclosed_Quote:
        return 1311;
    case Csv_Fault::Text_After_Quote:
        return 1312;
    }
    return 1312;
}

const char* Csv_Table_Name(Csv_Table which) {
    switch (which) {
    case Csv_Table::OPC_UA:
        return "opcua";
    case Csv_Table::Publish:
        return "publish";
    case Csv_Table::Subscribe:
        return "subscribe";
    }
    return "";
}

// Tries each kind against its name exactly, with case: "publish" gives Publish, while "Publish" or
// any unlisted text gives no value.
std::optional<Csv_Table> Csv_Table_Named(std::string_view name) {
    for (const Csv_Table which : {Csv_Table::OPC_UA, Csv_Table::Publish, Csv_Table::Subscribe})
        if (name == Csv_Table_Name(which)) return which;
    return std::nullopt;
}

Rule_Table Make_Csv_Table(Csv_Table which) {
    return which == Csv_Table::OPC_UA ? OPC_UA_Table() : Make_MQTT_Table(List_Of(which));
}

std::vector<std::string> Csv_Column_Names(Csv_Table which) {
    std::vector<std::string> names;
    for (const Csv_Column& column : Columns_Of(which)) names.push_back(column.name);
    return names;
}

// Rows 1 to N are written, N being the count a save of the table would write, so trailing rows
// that the save leaves out are not exported. OPC UA values come through OPC_UA_Saved_Value, as the
// save writes them, while the MQTT cells are written as their texts. `fields` is reused, and every
// entry is overwritten for each row.
std::string Export_Table_Csv(const Rule_Table& table, Csv_Table which) {
    const std::vector<Csv_Column> columns = Columns_Of(which);
    std::string out(Utf8_Bom);
    Append_Csv_Record(out, Csv_Column_Names(which));
    const int rows = which == Csv_Table::OPC_UA ? OPC_UA_Saved_Rows(table) : MQTT_Saved_Rules(table);
    std::vector<std::string> fields(columns.size());
    for (int row = 1; row <= rows; ++row) {
        for (std::size_t k = 0; k < columns.size(); ++k)
            fields[k] = which == Csv_Table::OPC_UA ? OPC_UA_Saved_Value(table, row, columns[k].col)
                                                   : table.Text(row, columns[k].col);
        Append_Csv_Record(out, fields);
    }
    return out;
}

// The whole text is built before Write_File_Atomic gets it.
Save_Result Export_Table_Csv_File(const std::string& path, const Rule_Table& table, Csv_Table which) {
    return Write_File_Atomic(path, Export_Table_Csv(table, which));
}

Csv_Import Import_Table_Csv(std::string_view bytes, Csv_Table which, const Shared_State& state,
                            int mqtt_byte_limit) {
    // Each call makes a fresh importer, so no problem or header mapping carries over between
    // imports.
    return Table_Importer(which, state, mqtt_byte_limit).Run(bytes);
}

Csv_Import Import_Table_Csv_File(const std::string& path, Csv_Table which, const Shared_State& state,
                                 int mqtt_byte_limit) {
    const auto refuse = [&](const std::string& reason) {
        Csv_Import result;
        result.problems.push_back({0, state.Text(1304) + path + " (" + reason + ")"});
        return result;
    };
    // When the size cannot be read, the check is skipped and Read_File reports the failure
    // instead.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The limit is multiplied in uintmax_t, so it cannot overflow int. With 64 MB, a file of
    // 67108865 bytes is refused unread, and one of 67108864 bytes is read.
    if (!error && size > std::uintmax_t{Csv_Max_File_MB} * 1024 * 1024)
        return refuse(Format_Text(state.Text(1320), {Csv_Max_File_MB}));
    std::string reason;
    const std::optional<std::string> bytes = Read_File(path, &reason);
    if (!bytes) return refuse(reason);
    return Import_Table_Csv(*bytes, which, state, mqtt_byte_limit);
}

std::string Csv_Problem_Text(const Csv_Problem& problem, const Shared_State& state) {
    if (problem.line <= 0) return problem.reason;
    return Format_Text(state.Text(1305), {problem.line}) + problem.reason;
}

void Replace_Table_Rows(Rule_Table& target, const Rule_Table& source) {
    // Only the overlap of both tables is copied. With a target of 101 rows and a source of 51,
    // rows 1 to 50 are replaced and rows 51 to 100 keep their cells. Row 0 and column 0 are never
    // touched, and whole cells go across, check state and read-only flags included.
    const int rows = std::min(target.Row_Count(), source.Row_Count());
    const int cols = std::min(target.Col_Count(), source.Col_Count());
    for (int row = 1; row < rows; ++row)
        for (int col = 1; col < cols; ++col) target.Cell(row, col) = source.Cell(row, col);
}

} // namespace cfr
