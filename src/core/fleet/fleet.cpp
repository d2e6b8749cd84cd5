/*
 * Builds each fleet device's effective configuration from the template's three project files and
 * one row of the fleet table, then checks and trial-compiles these configurations. Load_Fleet
 * reads the files and table and records placeholder spots, which Effective_Configuration then
 * fills for one row. Check_Fleet first reports template placeholders that no column can fill. It
 * then runs Check_Device for each row on Run_Parallel's threads, each writing only its own slot.
 * Finally it looks for repeated names, addresses, client identifiers and server addresses in row
 * order. Checks of files that no row changes are made once and shared by every device.
 */
#include "core/fleet/fleet.h"

#include "core/app/file_util.h"
#include "core/app/ip_address.h"
#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/connect/private_files.h"
#include "core/fleet/fleet_keys.h"
#include "core/fleet/placeholders.h"
#include "core/image/USaveBincc.h"
#include "core/lang/count_texts.h"
#include "core/params/par_gen_check.h"
#include "core/params/par_gen_file.h"

#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace cfr {
namespace {

// The cell with the row's placeholders put in (parameter cells may use them too).
std::string Expand_Cell(std::string_view cell, const Placeholder_Values& values) {
    // A cell without "{{" is returned as it is, with no scanning.
    if (cell.find("{{") == std::string_view::npos) return std::string(cell);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = cell.find("{{"); at != std::string_view::npos; at = cell.find("{{", at + 1)) {
        const std::size_t close = cell.find("}}", at + 2);
        // An unclosed "{{" ends the scan; the rest of the cell is copied unchanged by the final
        // append.
        if (close == std::string_view::npos) break;
        const std::string_view name = cell.substr(at + 2, close - at - 2);
        // Invalid or unknown names are skipped, so their braces stay in the output. `from` is not
        // moved, so the later append copies them.
        if (!Is_Placeholder_Name(name)) continue;
        const auto value = values(name);
        if (!value) continue;
        out.append(cell.substr(from, at - from));
        out.append(*value);
        from = close + 2;
        // The next search starts after the "}}" just used, so text inside a replaced placeholder
        // is not searched again.
        at = close + 1;
    }
    out.append(cell.substr(from));
    return out;
}

Placeholder_Values Row_Values(const Fleet& fleet, std::size_t row, const std::string& device,
                              const std::string& address) {
    // The lambda keeps references to `device` and `address`, so both strings must outlive every
    // call to the returned function. The Device and Address names come first. After them, the
    // first placeholder column whose name matches gives the row's cell.
    return [&fleet, row, &device, &address](std::string_view name) -> std::optional<std::string_view> {
        if (name == Fleet_Device_Column) return std::string_view(device);
        if (name == Fleet_Address_Column) return std::string_view(address);
        for (std::size_t c = 0; c < fleet.columns.size(); ++c)
            if (fleet.columns[c].kind == Fleet_Column_Kind::Placeholder && fleet.columns[c].name == name)
                return std::string_view(fleet.table.rows[row][c]);
        return std::nullopt;
    };
}

bool Has_Parameter_Columns(const Fleet& fleet) {
    return std::any_of(fleet.columns.begin(), fleet.columns.end(), [](const Fleet_Column& column) {
        // Address-group columns count as well: like parameter columns, they rewrite ParGen.xml.
        return column.kind == Fleet_Column_Kind::Parameter || column.kind == Fleet_Column_Kind::Address_Group;
    });
}

std::optional<std::uint32_t> Octets_Of(const Par_Values& values, int first) {
    std::array<std::string, 4> octets;
    // Reads the four consecutive elements that start at `first` as the address's four octets.
    for (std::size_t k = 0; k < 4; ++k) octets[k] = Par_Text(values, first + static_cast<int>(k));
    return Octets_Number(octets);
}

// Where the first control character of a cell stands (XML cannot carry one, and the gateway's
// texts have no use for it): tab and line breaks are text.
std::optional<std::size_t> Control_Character_At(std::string_view cell) {
    for (std::size_t at = 0; at < cell.size(); ++at) {
        const auto c = static_cast<unsigned char>(cell[at]);
        // The byte is read as unsigned, so bytes from 0x80 up (UTF-8) are not flagged.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return at;
    }
    return std::nullopt;
}

bool Is_Row_Placeholder(const Fleet& fleet, std::string_view name) {
    return name == Fleet_Device_Column || name == Fleet_Address_Column ||
           std::any_of(fleet.columns.begin(), fleet.columns.end(), [&](const Fleet_Column& c) {
               return c.kind == Fleet_Column_Kind::Placeholder && c.name == name;
           });
}

// The fleet's own problems of one device's cells: its name, its address, its parameter cells.
void Check_Cells(const Fleet& fleet, std::size_t row, const Par_Values& effective, const Shared_State& state,
                 std::vector<Fleet_Problem>& problems) {
    // Cell problems carry the table line of the row, not its row index.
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
        // A device cell gets only the name check; the control-character and brace checks below do
        // not apply to it.
        if (column.kind == Fleet_Column_Kind::Device) {
            if (const std::string fault = Device_Name_Problem(device, state); !fault.empty()) problem(fault);
            continue;
        }
        if (const auto at = Control_Character_At(cell)) {
            char code[8];
            std::snprintf(code, sizeof code, "%04X",
                          static_cast<unsigned>(static_cast<unsigned char>(cell[*at])));
            // The byte is shown as four hex digits with its position counted from 1. Example: a
            // 0x07 at index 2 gives "0007" and "3".
            problem(Fill_Text(state.Text(2193), {code, std::to_string(*at + 1)}));
            continue;
        }
        // Parameter and address cells take the row's placeholders; other cells go in as they stand.
        const bool expanded =
            column.kind == Fleet_Column_Kind::Parameter || column.kind == Fleet_Column_Kind::Address_Group;
        // In columns that are not expanded, no name is known, so any "{{...}}" there counts as
        // stray.
        const auto known = [&](std::string_view name) { return expanded && Is_Row_Placeholder(fleet, name); };
        if (const auto stray = Find_Stray_Braces_In_Text(cell, known); !stray.empty()) {
            // One problem is reported for each stray occurrence, and the cell's other checks are
            // skipped.
            for (const Stray_Braces& braces : stray) problem(Fill_Text(state.Text(2191), {braces.text}));
            continue;
        }
        switch (column.kind) {
        case Fleet_Column_Kind::Device:
            break;
        case Fleet_Column_Kind::Address:
            // The whole trimmed Address cell must convert to a number, or the row gets this
            // problem.
            if (!Fleet_Address_Number(address)) problem(state.Text(2190));
            break;
        case Fleet_Column_Kind::Address_Group: {
            // The cell is expanded and trimmed before the check, as Effective_Configuration does.
            // The four parameters are then checked in the effective values.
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
            // The checks run in order and at most one is reported. A flag must be exactly "0" or
            // "1". An octet must parse as an integer and lie in 0..255. An item must parse. A
            // number must parse unless the cell is empty. Only a cell that passes all of these
            // goes to the element's own check on the effective values.
            if (element.kind == Par_Kind::Flag && value != "0" && value != "1")
                problem(state.Text(2119));
            else if (element.kind == Par_Kind::Octet && !Parse_Int(value))
                problem(state.Text(2120));
            else if (element.kind == Par_Kind::Octet && (*Parse_Int(value) < 0 || *Parse_Int(value) > 255))
                problem(state.Text(2198));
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

// The per-row result of Check_Device. Check_Fleet reads client_id and opc_ua_address afterwards to
// find repeats across rows.
struct Device_Outcome {
    std::vector<Fleet_Problem> problems;
    std::string client_id;
    // The OPC UA server's own address as a number; none when DHCP gives it.
    std::optional<std::uint32_t> opc_ua_address;
};

// Compiles the effective files as `fleet compile` will, in a private folder that goes away after:
// what only the compile refuses (an empty QoS, banks too small) fails the check as well. The
// compile's error, or nothing.
std::optional<std::string> Trial_Compile(const Project_Texts& effective) {
    // If the private folder cannot be made, or any present file cannot be written (an empty result
    // from Write), the folder's error is returned as the compile failure.
    Private_Files files;
    if (!files.Ok()) return files.Error();
    for (int i = 0; i < Project_File_Count; ++i)
        if (const auto& text = effective[static_cast<std::size_t>(i)])
            if (files.Write(Project_File_Names[i], *text).empty()) return files.Error();
    // One compiler per thread: its banks are allocated once.
    thread_local USaveBincc compiler;
    // `compiler` is thread_local, so each pool thread has one compiler that it reuses for every
    // device it takes.
    const Compile_Result compiled =
        compiler.Compile_Device_Image(Project_Image_Files(files.Folder().string()));
    if (!compiled.ok) return compiled.error;
    return std::nullopt;
}

// A file that no row changes is the same for every device: its check is made once.
struct Shared_Checks {
    // Indexed by project file id. A set entry is the check shared by every device; an empty one
    // means each device checks its own text.
    std::array<std::optional<File_Check>, Project_File_Count> of_file;
};

Shared_Checks Unchanged_File_Checks(const Fleet& fleet, const Shared_State& state) {
    Shared_Checks shared;
    for (int i = 0; i < Project_File_Count; ++i) {
        const auto& text = fleet.texts[static_cast<std::size_t>(i)];
        // File 0 also counts as changed when there are parameter or address-group columns, because
        // Effective_Configuration rewrites it per row. An absent file is unchanged and is checked
        // once as absent.
        const bool changed =
            (text && !Placeholders_In(*text).empty()) || (i == 0 && Has_Parameter_Columns(fleet));
        if (!changed)
            shared.of_file[static_cast<std::size_t>(i)] =
                Check_Project_Text(static_cast<Project_File_Id>(i), text, fleet.folder, state);
    }
    return shared;
}

Device_Outcome Check_Device(const Fleet& fleet, std::size_t row, const Shared_Checks& shared,
                            const Shared_State& state, bool trial_compile) {
    Device_Outcome outcome;
    const Project_Texts effective = Effective_Configuration(fleet, row);
    // Without a ParGen.xml the defaults stand in, so the cell, client-id and address checks still
    // have values to read.
    const Par_Values values = effective[0] ? Read_ParGen_Text(*effective[0]).values : Par_Defaults();
    Check_Cells(fleet, row, values, state, outcome.problems);
    const std::string device = Fleet_Device_Name(fleet, row);
    // A row with no device name is shown by its 1-based index: row 0 becomes "#1".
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
    // The trial compile runs only when neither the cells nor the file checks found a problem, so
    // each device reports at most one kind of failure.
    if (trial_compile && outcome.problems.empty())
        if (const auto failed = Trial_Compile(effective))
            outcome.problems.push_back({0, {}, shown, state.Text(2127) + *failed});
    outcome.client_id = Trim(Par_Text(values, Par("MQTT_Client_ID")));
    // The server's address is kept only when the DHCP flag is not exactly "1". Otherwise it stays
    // empty and takes no part in the repeat check.
    if (Trim(Par_Text(values, Par("Eth_Conn_DHCP_Cable"))) != "1")
        outcome.opc_ua_address = Octets_Of(values, Par("OPC_UA_Server_IP1"));
    return outcome;
}

} // namespace

Project_Texts Read_Project_Texts(const std::string& folder) {
    Project_Texts texts;
    for (int i = 0; i < Project_File_Count; ++i) {
        const std::string path = Join_Path(folder, Project_File_Names[i]);
        // Files that do not exist leave their slot empty.
        if (File_Exists(path)) texts[static_cast<std::size_t>(i)] = Read_File(path);
    }
    return texts;
}

Fleet_Load Load_Fleet(const std::string& folder, const Fleet_Table& table, const Shared_State& state) {
    Fleet_Load load;
    // This overload always claims a table; the folder-only overload clears the flag when there is
    // no Fleet.csv.
    load.has_table = true;
    load.fleet.folder = folder;
    for (int i = 0; i < Project_File_Count; ++i) {
        const std::string path = Join_Path(folder, Project_File_Names[i]);
        if (!File_Exists(path)) continue;
        std::string reason;
        load.fleet.texts[static_cast<std::size_t>(i)] = Read_File(path, &reason);
        // An unreadable file leaves its slot empty and adds a problem with the path and the
        // reason.
        if (!load.fleet.texts[static_cast<std::size_t>(i)])
            load.problems.push_back({0, {}, {}, state.Text(1304) + path + " (" + reason + ")"});
    }
    load.fleet.table = table;
    // Each header cell becomes one column, so `columns[c]` matches `rows[row][c]`.
    for (const std::string& name : table.header) load.fleet.columns.push_back(Classify_Fleet_Column(name));
    for (std::size_t i = 0; i < load.fleet.texts.size(); ++i)
        if (load.fleet.texts[i]) load.fleet.spots[i] = Find_Placeholder_Spots(*load.fleet.texts[i]);
    // Once the spots are recorded, each Effective_Configuration fills them instead of searching
    // the texts again.
    load.fleet.spots_found = true;
    return load;
}

Fleet_Load Load_Fleet(const std::string& folder, const Shared_State& state) {
    const std::string path = Join_Path(folder, Fleet_File_Name);
    if (!File_Exists(path)) {
        // Without Fleet.csv the fleet has the template's files and an empty table, so no device is
        // checked or compiled.
        Fleet_Load load = Load_Fleet(folder, Fleet_Table{}, state);
        load.has_table = false;
        return load;
    }
    Fleet_Read read = Read_Fleet_File(path, state);
    Fleet_Load load = Load_Fleet(folder, read.table, state);
    // Problems reading the table come after problems reading the files.
    load.problems.insert(load.problems.end(), read.problems.begin(), read.problems.end());
    return load;
}

std::vector<std::pair<std::string, std::vector<std::string>>>
Project_Placeholders(const Project_Texts& texts) {
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    // Only files holding at least one placeholder are listed.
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
    // Example: names Device, Line give "{{Device}}, {{Line}}".
    for (const std::string& name : names) text += (text.empty() ? "{{" : ", {{") + name + "}}";
    return text;
}

std::string Fleet_Tally(const Shared_State& state, int text, std::size_t devices, std::size_t failed) {
    // The count picks the text variant. The fill values are the total, the passed count (total
    // minus failed) and the failed count, so `failed` must not exceed `devices`. Example: 3 and 1
    // give "3", "2", "1".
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
    // These strings must outlive `values`, which refers to them.
    const std::string device = Fleet_Device_Name(fleet, row);
    const std::string address = Fleet_Device_Address(fleet, row);
    const Placeholder_Values values = Row_Values(fleet, row, device, address);
    Project_Texts effective;
    for (std::size_t i = 0; i < effective.size(); ++i)
        if (fleet.texts[i])
            effective[i] = fleet.spots_found ? Fill_Placeholder_Spots(*fleet.texts[i], fleet.spots[i], values)
                                             : Substitute_Placeholders(*fleet.texts[i], values);
    // Without parameter or address-group columns, ParGen.xml is only placeholder-substituted and
    // absent files stay absent.
    if (!Has_Parameter_Columns(fleet)) return effective;

    if (effective[0]) {
        // A file the readers cannot take stays as it is: its check says why.
        pugi::xml_document document;
        // When the text does not load as XML or does not begin with an element, no parameter cells
        // are applied.
        if (Load_Xml_Text(*effective[0], document).status != Xml_Load_Status::Ok) return effective;
        if (First_Node(document).type() != pugi::node_element) return effective;
    } else {
        // Without a ParGen.xml, an empty root element is made so the cells below have a document
        // to set.
        effective[0] = "<" + std::string(ParGen_Root) + "/>";
    }
    // Each cell changes the text of its element and no other byte: the template's certificates
    // keep their &#13; and everything else its form.
    std::string& par_gen = *effective[0];
    auto set = [&](const char* name, std::string_view value) {
        // When Set_Root_Child_Text gives nothing back, the text stays as it was.
        if (auto changed = Set_Root_Child_Text(par_gen, name, value)) par_gen = std::move(*changed);
    };
    for (std::size_t c = 0; c < fleet.columns.size(); ++c) {
        const Fleet_Column& column = fleet.columns[c];
        // Each cell is expanded before use, so parameter cells may hold the row's placeholders.
        const std::string cell = Expand_Cell(fleet.table.rows[row][c], values);
        if (column.kind == Fleet_Column_Kind::Parameter) {
            set(Par_Elements[column.element].name, cell);
        } else if (column.kind == Fleet_Column_Kind::Address_Group) {
            const IP_Address_Check address_cell = Check_IP_Address(Trim(cell));
            // An invalid address leaves all four of the template's octets unchanged.
            if (!address_cell.ok) continue; // the check names the cell
            for (int k = 0; k < 4; ++k)
                set(Par_Elements[column.element + k].name, address_cell.octets[static_cast<std::size_t>(k)]);
        }
    }
    return effective;
}

void Run_Parallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                  const std::atomic<bool>* stop) {
    // Zero threads means one per reported core, and at least one even when none is reported.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    // The thread count is capped at the item count, but never below one. Example: 8 threads for 3
    // items gives 3; 0 items gives 1.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
    // Each worker takes the next index atomically, so every item runs exactly once unless stopped.
    std::atomic<std::size_t> next{0};
    // An exception on a pool thread would end the program: the first one is kept, the others stop
    // taking items, and it is thrown again on the caller's thread once every thread has ended.
    std::mutex failed_lock;
    std::exception_ptr failed;
    std::atomic<bool> failing{false};
    auto worker = [&] {
        try {
            for (std::size_t i = next++; i < count; i = next++) {
                // Stop and failure are checked before each item; an item already begun runs to its
                // end.
                if ((stop && stop->load()) || failing) return;
                work(i);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failed_lock);
            if (!failed) failed = std::current_exception();
            failing = true;
        }
    };
    {
        std::vector<std::jthread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
        worker();
    }
    if (failed) std::rethrow_exception(failed);
}

Fleet_Check Check_Fleet(const Fleet& fleet, const Shared_State& state, unsigned threads, bool trial_compile) {
    Fleet_Check result;
    const std::size_t count = fleet.table.rows.size();
    // Every device starts as passing; the repeat loop below sets each row's final value.
    result.device_ok.assign(count, true);

    // Placeholders with no column to fill them, and "{{" that start no placeholder: either would
    // reach every gateway as it stands. Each named with its file and line.
    for (std::size_t i = 0; i < fleet.texts.size(); ++i) {
        if (!fleet.texts[i]) continue;
        const std::string_view text = *fleet.texts[i];
        const char* file = Project_File_Names[i];
        const std::vector<Placeholder_Spot> spots =
            fleet.spots_found ? fleet.spots[i] : Find_Placeholder_Spots(text);
        std::vector<std::string> reported;
        // Each unfillable name is reported once per file, with the line of its first occurrence.
        for (const Placeholder_Spot& spot : spots) {
            if (Is_Row_Placeholder(fleet, spot.name) ||
                std::find(reported.begin(), reported.end(), spot.name) != reported.end())
                continue;
            reported.push_back(spot.name);
            result.problems.push_back(
                {0,
                 {},
                 {},
                 Fill_Text(state.Text(2116), {spot.name, file, std::to_string(Line_At(text, spot.at))})});
        }
        // Unlike names, every stray "{{" is reported.
        for (const Stray_Braces& braces : Find_Stray_Braces(text))
            result.problems.push_back(
                {0,
                 {},
                 {},
                 Fill_Text(state.Text(2192), {braces.text, file, std::to_string(Line_At(text, braces.at))})});
    }
    // Such a problem is every device's: none of them passes.
    const bool table_fails = !result.problems.empty();

    std::vector<Device_Outcome> outcomes(count);
    // The shared checks are made before the threads start, and every thread only reads them.
    const Shared_Checks shared = Unchanged_File_Checks(fleet, state);
    // Each row writes only its own slot of `outcomes`, so no lock is needed.
    Run_Parallel(count, threads, [&](std::size_t row) {
        outcomes[row] = Check_Device(fleet, row, shared, state, trial_compile);
    });

    // Repeats among the devices: each names the first row that has the value.
    std::map<std::string, std::size_t> names, client_ids;
    std::map<std::uint32_t, std::size_t> addresses, servers;
    // emplace keeps the first row stored for a key and returns it. A result equal to `row` means
    // this row is the first with the value.
    auto repeated = [](auto& seen, const auto& key, std::size_t row) {
        return seen.emplace(key, row).first->second;
    };
    // This loop runs in row order on one thread, so the "first" row named in a repeat is always
    // the earliest.
    for (std::size_t row = 0; row < count; ++row) {
        Device_Outcome& outcome = outcomes[row];
        const int line = fleet.table.lines[row];
        const std::string device = Fleet_Device_Name(fleet, row);
        // Folder names are compared without case: Line1 and line1 (Ä and ä) are one folder on many
        // disks.
        if (!device.empty())
            if (const std::size_t first = repeated(names, Fold_Device_Name(device), row); first != row)
                outcome.problems.push_back(
                    {line,
                     Fleet_Device_Column,
                     {},
                     Fill_Text(state.Text(2113), {std::to_string(fleet.table.lines[first])})});
        // Addresses as numbers: 127.0.0.11 and 127.0.0.011 are one gateway.
        if (const auto address = Fleet_Address_Number(Fleet_Device_Address(fleet, row)))
            if (const std::size_t first = repeated(addresses, *address, row); first != row)
                outcome.problems.push_back({line,
                                            Fleet_Address_Column,
                                            {},
                                            Fill_Text(state.Text(2115), {Fleet_Device_Name(fleet, first)})});
        if (!outcome.client_id.empty())
            if (const std::size_t first = repeated(client_ids, outcome.client_id, row); first != row)
                outcome.problems.push_back(
                    {0, {}, device, Fill_Text(state.Text(2117), {Fleet_Device_Name(fleet, first)})});
        if (outcome.opc_ua_address)
            if (const std::size_t first = repeated(servers, *outcome.opc_ua_address, row); first != row)
                outcome.problems.push_back(
                    {0, {}, device, Fill_Text(state.Text(2118), {Fleet_Device_Name(fleet, first)})});
        // A row passes only if it has no problems of its own and the template has none.
        result.device_ok[row] = outcome.problems.empty() && !table_fails;
        // Each row's problems follow the template's problems, in row order.
        result.problems.insert(result.problems.end(), outcome.problems.begin(), outcome.problems.end());
    }
    return result;
}

} // namespace cfr
