#include "core/fleet/fleet.h"

#include "core/app/file_util.h"
#include "core/app/ip_address.h"
#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/fleet/placeholders.h"
#include "core/lang/count_texts.h"
#include "core/params/par_gen_check.h"
#include "core/params/par_gen_file.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace cfr {
namespace {

std::string Lower_Ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A name that every file system takes as a folder name.
bool Folder_Name_Usable(std::string_view name) {
    if (name.empty() || name.front() == '.' || !Is_Plain_Name(name)) return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
               std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
}

// The cell with the row's placeholders put in (parameter cells may use them too).
std::string Expand_Cell(std::string_view cell, const Placeholder_Values& values) {
    if (cell.find("{{") == std::string_view::npos) return std::string(cell);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = cell.find("{{"); at != std::string_view::npos; at = cell.find("{{", at + 1)) {
        const std::size_t close = cell.find("}}", at + 2);
        if (close == std::string_view::npos) break;
        const std::string_view name = cell.substr(at + 2, close - at - 2);
        if (!Is_Placeholder_Name(name)) continue;
        const auto value = values(name);
        if (!value) continue;
        out.append(cell.substr(from, at - from));
        out.append(*value);
        from = close + 2;
        at = close + 1;
    }
    out.append(cell.substr(from));
    return out;
}

Placeholder_Values Row_Values(const Fleet& fleet, std::size_t row, const std::string& device,
                              const std::string& address) {
    return [&fleet, row, &device, &address](std::string_view name) -> std::optional<std::string_view> {
        if (name == Fleet_Device_Column) return std::string_view(device);
        if (name == Fleet_Address_Column) return std::string_view(address);
        for (std::size_t c = 0; c < fleet.columns.size(); ++c)
            if (fleet.columns[c].kind == Fleet_Column_Kind::Placeholder && fleet.columns[c].name == name)
                return std::string_view(fleet.table.rows[row][c]);
        return std::nullopt;
    };
}

// The first element `name` under the root holds just `value` afterwards.
void Set_Element(pugi::xml_node root, const char* name, const std::string& value) {
    pugi::xml_node element = root.child(name);
    if (!element) element = root.append_child(name);
    while (element.first_child()) element.remove_child(element.first_child());
    element.append_child(pugi::node_pcdata).set_value(value.c_str());
}

bool Has_Parameter_Columns(const Fleet& fleet) {
    return std::any_of(fleet.columns.begin(), fleet.columns.end(), [](const Fleet_Column& column) {
        return column.kind == Fleet_Column_Kind::Parameter || column.kind == Fleet_Column_Kind::Address_Group;
    });
}

std::string Octets_Text(const Par_Values& values, int first) {
    std::string text;
    for (int k = 0; k < 4; ++k) text += (k ? "." : "") + Trim(Par_Text(values, first + k));
    return text;
}

// The fleet's own problems of one device's cells: its name, its address, its parameter cells.
void Check_Cells(const Fleet& fleet, std::size_t row, const Par_Values& effective, const Shared_State& state,
                 std::vector<Fleet_Problem>& problems) {
    const int line = fleet.table.lines[row];
    const std::string device = Fleet_Device_Name(fleet, row);
    const std::string address = Fleet_Device_Address(fleet, row);
    const Placeholder_Values values = Row_Values(fleet, row, device, address);
    for (std::size_t c = 0; c < fleet.columns.size(); ++c) {
        const Fleet_Column& column = fleet.columns[c];
        const std::string& cell = fleet.table.rows[row][c];
        auto problem = [&](const std::string& reason) {
            problems.push_back({line, column.name, {}, reason});
        };
        switch (column.kind) {
        case Fleet_Column_Kind::Device:
            if (device.empty())
                problem(state.Text(2111));
            else if (!Folder_Name_Usable(device))
                problem(state.Text(2112));
            break;
        case Fleet_Column_Kind::Address:
            if (!Check_IP_Address(cell).ok) problem(state.Text(2114));
            break;
        case Fleet_Column_Kind::Address_Group: {
            const IP_Address_Check group = Check_IP_Address(Trim(Expand_Cell(cell, values)));
            if (!group.ok) {
                problem(state.Text(2114));
                break;
            }
            for (int k = 0; k < 4; ++k)
                if (const int message = Check_Par_Element(effective, column.element + k); message != 0) {
                    problem(state.Text(message));
                    break;
                }
            break;
        }
        case Fleet_Column_Kind::Parameter: {
            // The cell as typed: the reader would take a flag "yes" as "0" without a word.
            const Par_Element& element = Par_Elements[column.element];
            const std::string value = Expand_Cell(cell, values);
            if (element.kind == Par_Kind::Flag && value != "0" && value != "1")
                problem(state.Text(2119));
            else if (element.kind == Par_Kind::Octet && (To_Int(value, -1) < 0 || To_Int(value, -1) > 255))
                problem(state.Text(2120));
            else if ((element.kind == Par_Kind::Item ||
                      (element.kind == Par_Kind::Number && !value.empty())) &&
                     !Parse_Int(value))
                problem(state.Text(2120));
            else if (const int message = Check_Par_Element(effective, column.element); message != 0)
                problem(state.Text(message));
            break;
        }
        case Fleet_Column_Kind::Placeholder:
        case Fleet_Column_Kind::Unknown:
            break;
        }
    }
}

struct Device_Outcome {
    std::vector<Fleet_Problem> problems;
    std::string client_id;
    std::string opc_ua_address;
};

// A file that no row changes is the same for every device: its check is made once.
struct Shared_Checks {
    std::array<std::optional<File_Check>, Project_File_Count> of_file;
};

Shared_Checks Unchanged_File_Checks(const Fleet& fleet, const Shared_State& state) {
    Shared_Checks shared;
    for (int i = 0; i < Project_File_Count; ++i) {
        const auto& text = fleet.texts[static_cast<std::size_t>(i)];
        const bool changed =
            (text && !Placeholders_In(*text).empty()) || (i == 0 && Has_Parameter_Columns(fleet));
        if (!changed)
            shared.of_file[static_cast<std::size_t>(i)] =
                Check_Project_Text(static_cast<Project_File_Id>(i), text, fleet.folder, state);
    }
    return shared;
}

Device_Outcome Check_Device(const Fleet& fleet, std::size_t row, const Shared_Checks& shared,
                            const Shared_State& state) {
    Device_Outcome outcome;
    const Project_Texts effective = Effective_Configuration(fleet, row);
    const Par_Values values = effective[0] ? Read_ParGen_Text(*effective[0]).values : Par_Defaults();
    Check_Cells(fleet, row, values, state, outcome.problems);
    const std::string device = Fleet_Device_Name(fleet, row);
    const std::string shown = device.empty() ? "#" + std::to_string(row + 1) : device;
    for (int i = 0; i < Project_File_Count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const File_Check check = shared.of_file[index]
                                     ? *shared.of_file[index]
                                     : Check_Project_Text(static_cast<Project_File_Id>(i), effective[index],
                                                          Join_Path(fleet.folder, shown), state);
        if (check.status == Check_Status::Failed)
            outcome.problems.push_back({0, {}, shown, std::string(check.name) + ": " + check.message});
    }
    outcome.client_id = Trim(Par_Text(values, Par("MQTT_Client_ID")));
    outcome.opc_ua_address = Octets_Text(values, Par("OPC_UA_Server_IP1"));
    return outcome;
}

} // namespace

Project_Texts Read_Project_Texts(const std::string& folder) {
    Project_Texts texts;
    for (int i = 0; i < Project_File_Count; ++i) {
        const std::string path = Join_Path(folder, Project_File_Names[i]);
        if (File_Exists(path)) texts[static_cast<std::size_t>(i)] = Read_File(path);
    }
    return texts;
}

Fleet_Load Load_Fleet(const std::string& folder, const Fleet_Table& table, const Shared_State& state) {
    Fleet_Load load;
    load.has_table = true;
    load.fleet.folder = folder;
    for (int i = 0; i < Project_File_Count; ++i) {
        const std::string path = Join_Path(folder, Project_File_Names[i]);
        if (!File_Exists(path)) continue;
        std::string reason;
        load.fleet.texts[static_cast<std::size_t>(i)] = Read_File(path, &reason);
        if (!load.fleet.texts[static_cast<std::size_t>(i)])
            load.problems.push_back({0, {}, {}, state.Text(1304) + path + " (" + reason + ")"});
    }
    load.fleet.table = table;
    for (const std::string& name : table.header) load.fleet.columns.push_back(Classify_Fleet_Column(name));
    for (std::size_t i = 0; i < load.fleet.texts.size(); ++i)
        if (load.fleet.texts[i]) load.fleet.spots[i] = Find_Placeholder_Spots(*load.fleet.texts[i]);
    load.fleet.spots_found = true;
    return load;
}

Fleet_Load Load_Fleet(const std::string& folder, const Shared_State& state) {
    const std::string path = Join_Path(folder, Fleet_File_Name);
    if (!File_Exists(path)) {
        Fleet_Load load = Load_Fleet(folder, Fleet_Table{}, state);
        load.has_table = false;
        return load;
    }
    Fleet_Read read = Read_Fleet_File(path, state);
    Fleet_Load load = Load_Fleet(folder, read.table, state);
    load.problems.insert(load.problems.end(), read.problems.begin(), read.problems.end());
    return load;
}

std::vector<std::pair<std::string, std::vector<std::string>>>
Project_Placeholders(const Project_Texts& texts) {
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    for (int i = 0; i < Project_File_Count; ++i)
        if (texts[static_cast<std::size_t>(i)])
            if (auto names = Placeholders_In(*texts[static_cast<std::size_t>(i)]); !names.empty())
                found.emplace_back(Project_File_Names[i], std::move(names));
    return found;
}

std::string Template_Placeholder_Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [file, found] : Project_Placeholders(Read_Project_Texts(folder)))
        for (const std::string& name : found)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "{{" : ", {{") + name + "}}";
    return text;
}

std::string Fleet_Tally(const Shared_State& state, int text, std::size_t devices, std::size_t failed) {
    return Fill_Text(state.Text(Count_Text_Index(text, static_cast<long long>(devices))),
                     {std::to_string(devices), std::to_string(devices - failed), std::to_string(failed)});
}

std::string Fleet_Device_Name(const Fleet& fleet, std::size_t row) {
    return Trim(Fleet_Cell(fleet.table, row, Fleet_Device_Column));
}

std::string Fleet_Device_Address(const Fleet& fleet, std::size_t row) {
    return Trim(Fleet_Cell(fleet.table, row, Fleet_Address_Column));
}

Project_Texts Effective_Configuration(const Fleet& fleet, std::size_t row) {
    const std::string device = Fleet_Device_Name(fleet, row);
    const std::string address = Fleet_Device_Address(fleet, row);
    const Placeholder_Values values = Row_Values(fleet, row, device, address);
    Project_Texts effective;
    for (std::size_t i = 0; i < effective.size(); ++i)
        if (fleet.texts[i])
            effective[i] = fleet.spots_found ? Fill_Placeholder_Spots(*fleet.texts[i], fleet.spots[i], values)
                                             : Substitute_Placeholders(*fleet.texts[i], values);
    if (!Has_Parameter_Columns(fleet)) return effective;

    pugi::xml_document document;
    if (effective[0]) {
        // A file the readers cannot take stays as it is: its check says why.
        if (Load_Xml_Text(*effective[0], document).status != Xml_Load_Status::Ok) return effective;
        if (First_Node(document).type() != pugi::node_element) return effective;
    } else {
        document.append_child(ParGen_Root);
    }
    const pugi::xml_node root = First_Node(document);
    for (std::size_t c = 0; c < fleet.columns.size(); ++c) {
        const Fleet_Column& column = fleet.columns[c];
        const std::string cell = Expand_Cell(fleet.table.rows[row][c], values);
        if (column.kind == Fleet_Column_Kind::Parameter) {
            Set_Element(root, Par_Elements[column.element].name, cell);
        } else if (column.kind == Fleet_Column_Kind::Address_Group) {
            const IP_Address_Check address_cell = Check_IP_Address(Trim(cell));
            if (!address_cell.ok) continue; // the check names the cell
            for (int k = 0; k < 4; ++k)
                Set_Element(root, Par_Elements[column.element + k].name,
                            address_cell.octets[static_cast<std::size_t>(k)]);
        }
    }
    effective[0] = Xml_To_String(document);
    return effective;
}

void Run_Parallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                  const std::atomic<bool>* stop) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            if (stop && stop->load()) return;
            work(i);
        }
    };
    std::vector<std::jthread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
}

Fleet_Check Check_Fleet(const Fleet& fleet, const Shared_State& state, unsigned threads) {
    Fleet_Check result;
    const std::size_t count = fleet.table.rows.size();
    result.device_ok.assign(count, true);

    // Placeholders with no column to fill them.
    for (const auto& [file, names] : Project_Placeholders(fleet.texts))
        for (const std::string& name : names) {
            const bool filled =
                name == Fleet_Device_Column || name == Fleet_Address_Column ||
                std::any_of(fleet.columns.begin(), fleet.columns.end(), [&](const Fleet_Column& c) {
                    return c.kind == Fleet_Column_Kind::Placeholder && c.name == name;
                });
            if (!filled) result.problems.push_back({0, {}, {}, Fill_Text(state.Text(2116), {name, file})});
        }

    std::vector<Device_Outcome> outcomes(count);
    const Shared_Checks shared = Unchanged_File_Checks(fleet, state);
    Run_Parallel(count, threads,
                 [&](std::size_t row) { outcomes[row] = Check_Device(fleet, row, shared, state); });

    // Repeats among the devices: each names the first row that has the value.
    std::map<std::string, std::size_t> names, addresses, client_ids, servers;
    auto repeated = [](std::map<std::string, std::size_t>& seen, const std::string& key, std::size_t row) {
        return seen.emplace(key, row).first->second;
    };
    for (std::size_t row = 0; row < count; ++row) {
        Device_Outcome& outcome = outcomes[row];
        const int line = fleet.table.lines[row];
        const std::string device = Fleet_Device_Name(fleet, row);
        // Folder names are compared without case: Line1 and line1 are one folder on many disks.
        if (!device.empty())
            if (const std::size_t first = repeated(names, Lower_Ascii(device), row); first != row)
                outcome.problems.push_back(
                    {line,
                     Fleet_Device_Column,
                     {},
                     Fill_Text(state.Text(2113), {std::to_string(fleet.table.lines[first])})});
        const std::string address = Fleet_Device_Address(fleet, row);
        if (Check_IP_Address(address).ok)
            if (const std::size_t first = repeated(addresses, address, row); first != row)
                outcome.problems.push_back({line,
                                            Fleet_Address_Column,
                                            {},
                                            Fill_Text(state.Text(2115), {Fleet_Device_Name(fleet, first)})});
        if (!outcome.client_id.empty())
            if (const std::size_t first = repeated(client_ids, outcome.client_id, row); first != row)
                outcome.problems.push_back(
                    {0, {}, device, Fill_Text(state.Text(2117), {Fleet_Device_Name(fleet, first)})});
        if (const std::size_t first = repeated(servers, outcome.opc_ua_address, row); first != row)
            outcome.problems.push_back(
                {0, {}, device, Fill_Text(state.Text(2118), {Fleet_Device_Name(fleet, first)})});
        result.device_ok[row] = outcome.problems.empty();
        result.problems.insert(result.problems.end(), outcome.problems.begin(), outcome.problems.end());
    }
    return result;
}

} // namespace cfr
