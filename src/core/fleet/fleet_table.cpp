/*
 * Reads Fleet.csv into a Fleet_Table and writes it back. Each header name is classified against
 * the ParGen elements as a device, address, parameter, four-octet address group, mistyped
 * parameter or placeholder column. The reader reports every problem of shape with its CSV line:
 * bad names, duplicates, two columns setting one element, missing required columns, ragged rows
 * and too many devices. Rows are kept padded to the header width with their source lines beside
 * them, so later problems can name the file line.
 */
#include "core/fleet/fleet_table.h"

#include "core/app/text_util.h"
#include "core/fleet/placeholders.h"
#include "core/params/par_gen_elements.h"
#include "core/tables/csv.h"
#include "core/tables/table_csv.h"

#include <algorithm>
#include <cctype>

namespace cfr {
namespace {

// The stem of a group of four octet elements named STEM1 to STEM4 in a row of the table.
int Address_Group_Element(std::string_view stem) {
    // The group must be four consecutive ParGen elements named STEM1 to STEM4, all of kind Octet;
    // the bound check keeps first + 3 inside Par_Elements.
    const int first = Find_Par(std::string(stem) + "1");
    if (first < 0 || first + 3 >= Par_Count) return -1;
    for (int k = 0; k < 4; ++k) {
        const Par_Element& element = Par_Elements[first + k];
        if (element.kind != Par_Kind::Octet || std::string(stem) + char('1' + k) != element.name) return -1;
    }
    return first;
}

bool Starts_As_Parameter(std::string_view name) {
    // The words the parameters of each panel start with; compared without case, since a column
    // "mqtt_client_id" is a mistyped parameter, not a placeholder.
    static constexpr std::string_view prefixes[] = {"Eth_",  "OPC_", "MQTT_", "Ethernet_",
                                                    "WiFi_", "TLS_", "NTP_"};
    return std::any_of(std::begin(prefixes), std::end(prefixes), [&](std::string_view prefix) {
        // Longer than the prefix, so a column named exactly "MQTT_" falls through to the
        // placeholder rule.
        return name.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    });
}

// The elements of ParGen.xml a column sets: [first, last).
std::pair<int, int> Elements_Set(const Fleet_Column& column) {
    // Half-open ranges; every other kind gives the empty range {0, 0}, which overlaps nothing.
    if (column.kind == Fleet_Column_Kind::Parameter) return {column.element, column.element + 1};
    if (column.kind == Fleet_Column_Kind::Address_Group) return {column.element, column.element + 4};
    return {0, 0};
}

bool Sets_Same_Element(const Fleet_Column& a, const Fleet_Column& b) {
    const auto [a_first, a_last] = Elements_Set(a);
    const auto [b_first, b_last] = Elements_Set(b);
    // Overlap of two non-empty half-open ranges: a group on [10, 14) and a parameter on [12, 13)
    // share element 12.
    return a_first < a_last && b_first < b_last && a_first < b_last && b_first < a_last;
}

} // namespace

Fleet_Column Classify_Fleet_Column(std::string_view name) {
    using K = Fleet_Column_Kind;
    // Order decides: an exact element name wins over a group stem, and only names matching neither
    // are tested for a parameter prefix before counting as placeholders.
    if (name == Fleet_Device_Column) return {std::string(name), K::Device};
    if (name == Fleet_Address_Column) return {std::string(name), K::Address};
    if (const int element = Find_Par(name); element >= 0) return {std::string(name), K::Parameter, element};
    if (const int first = Address_Group_Element(name); first >= 0)
        return {std::string(name), K::Address_Group, first};
    if (Starts_As_Parameter(name)) return {std::string(name), K::Unknown};
    return {std::string(name), K::Placeholder};
}

std::string Fleet_Problem_Text(const Fleet_Problem& problem, const Shared_State& state) {
    std::string text;
    // Each piece is added only when known: the device, then the line with or without a column,
    // then the reason.
    if (!problem.device.empty()) text += Fill_Text(state.Text(2103), {problem.device});
    if (problem.line > 0) {
        const std::string line = std::to_string(problem.line);
        text += problem.column.empty() ? Fill_Text(state.Text(2102), {line})
                                       : Fill_Text(state.Text(2101), {line, problem.column});
    }
    return text + problem.reason;
}

Fleet_Read Read_Fleet_Csv(std::string_view bytes, const Shared_State& state) {
    Fleet_Read result;
    const Csv_Document document = Read_Csv(bytes);
    for (const Csv_Syntax_Error& error : document.errors) {
        // Syntax errors carry their line but no column or device.
        result.problems.push_back({error.line, {}, {}, state.Text(Csv_Fault_Text(error.fault))});
        // Text that is not UTF-8 is a binary file or the wrong code page: one message says it.
        if (error.fault == Csv_Fault::Not_Utf8) return result;
    }
    // Any syntax error ends the read before a header is sought, so the table stays empty.
    if (!result.problems.empty()) return result;
    // Blank records before the header are skipped; the first nonblank record is the header.
    auto record = std::find_if(document.records.begin(), document.records.end(),
                               [](const Csv_Record& r) { return !Blank_Csv_Record(r); });
    if (record == document.records.end()) {
        result.problems.push_back({0, {}, {}, state.Text(2121)});
        return result;
    }

    Fleet_Table& table = result.table;
    const Csv_Record& header = *record;
    for (const std::string& field : header.fields) table.header.push_back(Trim(field));
    for (std::size_t i = 0; i < table.header.size(); ++i) {
        const std::string& name = table.header[i];
        // An empty name is labelled by its 1-based position, e.g. "#3", so the problem can point
        // at it.
        const std::string column = name.empty() ? "#" + std::to_string(i + 1) : name;
        if (name.empty()) {
            result.problems.push_back({header.line, column, {}, state.Text(2106)});
            continue;
        }
        // Only earlier columns are searched, so a repeated name is reported at its second use, not
        // its first.
        if (std::find(table.header.begin(), table.header.begin() + static_cast<std::ptrdiff_t>(i), name) !=
            table.header.begin() + static_cast<std::ptrdiff_t>(i))
            result.problems.push_back({header.line, column, {}, state.Text(2105)});
        const Fleet_Column kind = Classify_Fleet_Column(name);
        // Two columns that set one element: the later would win without a word.
        for (std::size_t j = 0; j < i; ++j)
            if (Sets_Same_Element(kind, Classify_Fleet_Column(table.header[j])) && table.header[j] != name) {
                result.problems.push_back(
                    {header.line, column, {}, Fill_Text(state.Text(2197), {table.header[j]})});
                break;
            }
        // Unknown and Placeholder come only from the last two cases of Classify_Fleet_Column; a
        // placeholder must also meet Is_Placeholder_Name.
        if (kind.kind == Fleet_Column_Kind::Unknown)
            result.problems.push_back({header.line, column, {}, state.Text(2107)});
        else if (kind.kind == Fleet_Column_Kind::Placeholder && !Is_Placeholder_Name(name))
            result.problems.push_back({header.line, column, {}, state.Text(2108)});
    }
    // Missing required columns are reported after the per-column checks, with no column of their
    // own.
    for (const char* required : {Fleet_Device_Column, Fleet_Address_Column})
        if (std::find(table.header.begin(), table.header.end(), required) == table.header.end())
            result.problems.push_back({header.line, {}, {}, Fill_Text(state.Text(2104), {required})});

    const std::string columns = std::to_string(table.header.size());
    for (++record; record != document.records.end(); ++record) {
        if (Blank_Csv_Record(*record)) continue;
        // The cap is checked before adding, so the problem names the first line past the limit and
        // no later record is read.
        if (table.rows.size() == static_cast<std::size_t>(Fleet_Max_Devices)) {
            result.problems.push_back(
                {record->line, {}, {}, Fill_Text(state.Text(2110), {std::to_string(Fleet_Max_Devices)})});
            break;
        }
        // A ragged row is reported but still kept, padded with empty cells or cut to the header
        // width, so later code can index every column.
        if (record->fields.size() != table.header.size())
            result.problems.push_back(
                {record->line,
                 {},
                 {},
                 Fill_Text(state.Text(2109), {std::to_string(record->fields.size()), columns})});
        std::vector<std::string> cells = record->fields;
        cells.resize(table.header.size());
        table.rows.push_back(std::move(cells));
        // lines runs parallel to rows, holding each row's CSV line for later problem texts.
        table.lines.push_back(record->line);
    }
    // No rows after the header counts as an empty table, but only when nothing else was wrong.
    if (table.rows.empty() && result.problems.empty())
        result.problems.push_back({0, {}, {}, state.Text(2121)});
    return result;
}

Fleet_Read Read_Fleet_File(const std::string& path, const Shared_State& state) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The size limit applies only when the size could be read; otherwise the read below is
    // attempted anyway.
    if (!error && size > std::uintmax_t{Csv_Max_File_MB} * 1024 * 1024) {
        Fleet_Read result;
        result.problems.push_back({0, {}, {}, Format_Text(state.Text(1320), {Csv_Max_File_MB})});
        return result;
    }
    std::string reason;
    const std::optional<std::string> bytes = Read_File(path, &reason);
    if (!bytes) {
        Fleet_Read result;
        result.problems.push_back({0, {}, {}, state.Text(1304) + path + " (" + reason + ")"});
        return result;
    }
    return Read_Fleet_Csv(*bytes, state);
}

bool Has_Fleet_File(const std::string& project_dir) {
    return File_Exists(Join_Path(project_dir, Fleet_File_Name));
}

std::string Fleet_Csv_Text(const Fleet_Table& table) {
    // Unlike Fleet_Sheet_Csv, writes every row as it stands, with no trimming or widening.
    std::string out(Utf8_Bom);
    Append_Csv_Record(out, table.header);
    for (const auto& row : table.rows) Append_Csv_Record(out, row);
    return out;
}

Save_Result Save_Fleet_File(const std::string& path, const Fleet_Table& table) {
    return Write_File_Atomic(path, Fleet_Csv_Text(table));
}

std::string_view Fleet_Cell(const Fleet_Table& table, std::size_t row, std::string_view column) {
    const auto found = std::find(table.header.begin(), table.header.end(), column);
    // An unknown column or a row past the end gives an empty view; with duplicate names the first
    // column wins, and the view refers into the table's own cell.
    if (found == table.header.end() || row >= table.rows.size()) return {};
    return table.rows[row][static_cast<std::size_t>(found - table.header.begin())];
}

} // namespace cfr
