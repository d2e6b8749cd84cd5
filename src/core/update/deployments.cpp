/*
 * Keeps a record of each update handed to a gateway: a folder under the deployments folder with
 * copies of the project files, the three banks and the update job, plus a JSON record of who,
 * when, where and the SHA-256 hashes of the banks and firmware. Write_Deployment_Record builds the
 * folder under a dot-prefixed temporary name and renames it once it is complete.
 * Complete_Deployment_Record later rewrites only the JSON, with the final state. Reading lists the
 * folders by name, oldest first, and checks each one for missing files and changed banks.
 * Last_Deployment and Changes_Since_Last_Update use the newest record of an address to diff its
 * saved configuration against the current one.
 */
#include "core/update/deployments.h"

#include "core/app/file_util.h"
#include "core/app/json_value.h"
#include "core/app/report_text.h"
#include "core/app/secret_key.h"
#include "core/diff/project_files.h"
#include "core/image/USaveBincc.h"
#include "core/update/update_job.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

namespace cfr {

namespace fs = std::filesystem;

namespace {

// Writing and completing a record both produce the record file's text through this one function.
std::string Record_Text(const Deployment_Record& record) {
    return Deployment_Json(record);
}

std::string Bin_Folder(const std::string& project_dir) {
    return Join_Path(project_dir, "bin");
}

// A dotted address in one spelling ("127.0.0.011" is 127.0.0.11), so that every spelling of one
// gateway files and finds the same records; any other text as it stands.
std::string Address_Form(std::string_view address) {
    std::string form;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && (at >= address.size() || address[at++] != '.')) return std::string(address);
        int value = 0, digits = 0;
        // The limit of 4 lets a fourth digit be read, so that digits > 3 rejects it instead of
        // leaving it behind as leftover text.
        for (; at < address.size() && address[at] >= '0' && address[at] <= '9' && digits < 4; ++at, ++digits)
            value = value * 10 + (address[at] - '0');
        if (digits == 0 || digits > 3 || value > 255) return std::string(address);
        form += (part > 0 ? "." : "") + std::to_string(value);
    }
    return at == address.size() ? form : std::string(address);
}

// The address as typed may hold anything: only digits and dots go into a folder name.
std::string Address_Part(std::string_view address) {
    std::string part;
    for (char c : address)
        if ((c >= '0' && c <= '9') || c == '.') part += c;
    return part.empty() ? "unknown" : part;
}

struct State_Name {
    Deployment_State state;
    const char* text;
};
// Each state has one text, used both to write and to read the state member. Changing a text makes
// records already written with the old text read back as Handed_Over.
constexpr State_Name State_Names[] = {
    {Deployment_State::Handed_Over, "handed over"},
    {Deployment_State::Ended, "ended"},
    {Deployment_State::Still_Running, "still running at the limit"},
    {Deployment_State::Wait_Stopped, "the wait was stopped while the updater ran"},
    {Deployment_State::Command_Ended, "the command ended while the updater ran"},
};

} // namespace

std::string Deployment_State_Text(Deployment_State state) {
    for (const State_Name& name : State_Names)
        if (name.state == state) return name.text;
    // A state that is not in the table is written as the first entry's text.
    return State_Names[0].text;
}

Deployment_State Deployment_State_Of(std::string_view text) {
    for (const State_Name& name : State_Names)
        if (text == name.text) return name.state;
    // Text that is not in the table reads as Handed_Over, the state a new record starts in.
    return Deployment_State::Handed_Over;
}

std::string Deployment_Outcome_Text(const Deployment_Record& record) {
    // An exit code or signal is shown only for an Ended record that has an exit. A signal other
    // than 0 is shown in place of the code.
    if (record.state != Deployment_State::Ended || !record.exit) return Deployment_State_Text(record.state);
    if (record.exit->signal != 0) return "ended by signal " + std::to_string(record.exit->signal);
    return "ended with exit code " + std::to_string(record.exit->code);
}

std::string Deployment_Json(const Deployment_Record& record) {
    // The members are written on one line in a fixed order. Strings go through Json_String, and
    // the state goes in as its table text so that Read_Deployment_Record can turn it back into a
    // state.
    std::string out = "{\"time\":" + Json_String(record.time) + ",\"user\":" + Json_String(record.user) +
                      ",\"host\":" + Json_String(record.host) +
                      ",\"address\":" + Json_String(record.address) +
                      ",\"option\":" + std::to_string(record.option_index) +
                      ",\"read_back\":" + (record.read_back ? "true" : "false") + ",\"banks\":{";
    for (std::size_t i = 0; i < 3; ++i)
        out +=
            (i ? ",\"" : "\"") + std::string(Bank_File_Names[i]) + "\":" + Json_String(record.bank_sha256[i]);
    out += "},\"firmware\":" + Json_String(record.firmware_sha256) +
           ",\"state\":" + Json_String(Deployment_State_Text(record.state));
    // Only one of signal and exit_code is written, and the reader, which tests exit_code first,
    // gets the same exit back.
    if (record.exit)
        out += record.exit->signal != 0 ? ",\"signal\":" + std::to_string(record.exit->signal)
                                        : ",\"exit_code\":" + std::to_string(record.exit->code);
    // The history object appears only for a positive sequence number.
    if (record.history_seq > 0)
        out += ",\"history\":{\"seq\":" + std::to_string(record.history_seq) +
               ",\"sha\":" + Json_String(record.history_sha) + "}";
    out += std::string(",\"firmware_missing\":") + (record.firmware_missing ? "true" : "false") + "}\n";
    return out;
}

Deployment_Write_Result Write_Deployment_Record(const std::string& project_dir,
                                                const Deployment_Input& input) {
    Deployment_Write_Result result;
    Deployment_Record record;
    record.time = Utc_Time_Text(input.time);
    record.user = input.who.user;
    record.host = input.who.host;
    // The address is stored in its single spelling, so Last_Deployment finds it however it was
    // typed.
    record.address = Address_Form(input.address);
    record.option_index = input.option_index;
    record.read_back = input.read_back;
    record.state = Deployment_State::Handed_Over;
    record.history_seq = input.history_seq;
    record.history_sha = input.history_sha;

    const std::string address_part = Address_Part(record.address);
    // records_dir, when given, moves the records away from the project, but the project files are
    // still read from project_dir.
    const std::string root =
        Join_Path(input.records_dir.empty() ? project_dir : input.records_dir, Deployments_Folder);
    // A second record with the same stamp and address part is named with "-2", the next with "-3",
    // and so on until the name is free.
    std::string name = Utc_Stamp_Text(input.time) + "-" + address_part;
    std::error_code error;
    // A folder that cannot be looked into (no permission) is a failure to report, never a throw.
    for (int n = 2; fs::exists(Join_Path(root, name), error) || error; ++n) {
        // std::filesystem::exists with an error code returns false and sets error when it cannot
        // tell. This keeps the loop running just long enough to report the error.
        if (error) {
            result.error = root + ": " + error.message();
            return result;
        }
        name = Utc_Stamp_Text(input.time) + "-" + address_part + "-" + std::to_string(n);
    }
    // The record is built under a name starting with '.', which Record_Folders skips, so a
    // half-written or failed record is never listed. The rename at the end makes the whole record
    // appear at once.
    const std::string building = Join_Path(root, "." + name + ".tmp");
    fs::create_directories(building, error);
    if (error) {
        result.error = building + ": " + error.message();
        return result;
    }
    // A record holds the project files with their secrets: for the owner only.
    Restrict_To_Owner(root);
    // On any failure the partly built folder is removed. The error variable is reused for the
    // removal, but result.error already holds the cause.
    const auto fail = [&](const std::string& file, const std::string& why) {
        result.error = file + ": " + why;
        fs::remove_all(building, error);
        return result;
    };
    // Copies one file whole into the building folder. When sha is given, the SHA-256 is taken from
    // the same bytes that are written, so the hash describes the copy.
    const auto copy = [&](const std::string& from, const char* to_name, std::string* sha) -> bool {
        if (!File_Exists(from)) return true; // named as missing when the record is read
        std::string why;
        const std::optional<std::string> bytes = Read_File(from, &why);
        if (!bytes) {
            fail(from, why);
            return false;
        }
        if (sha) *sha = Sha256_Hex(*bytes);
        const Save_Result saved = Write_File_Atomic(Join_Path(building, to_name), *bytes);
        if (!saved.ok) {
            fail(Join_Path(building, to_name), saved.error);
            return false;
        }
        return true;
    };
    // Copies the project files, then the three banks with their hashes, then the job file. A
    // failed copy has already cleaned up, so the function only has to return.
    for (const char* file : Project_File_Names)
        if (!copy(Join_Path(project_dir, file), file, nullptr)) return result;
    for (std::size_t i = 0; i < 3; ++i)
        if (!copy(Join_Path(Bin_Folder(project_dir), Bank_File_Names[i]), Bank_File_Names[i],
                  &record.bank_sha256[i]))
            return result;
    if (!copy(input.job_file, Update_Job_File_Name, nullptr)) return result;
    // The firmware is hashed but not copied. When the firmware file does not exist, the record
    // says firmware_missing instead of failing.
    if (File_Exists(input.firmware_file)) {
        std::string why;
        const std::optional<std::string> firmware = Read_File(input.firmware_file, &why);
        if (!firmware) return fail(input.firmware_file, why);
        record.firmware_sha256 = Sha256_Hex(*firmware);
    } else {
        record.firmware_missing = true;
    }
    // The record file is written last, after every copy has succeeded, with state Handed_Over and
    // no exit.
    const Save_Result saved =
        Write_File_Atomic(Join_Path(building, Deployment_Record_File), Record_Text(record));
    if (!saved.ok) return fail(Join_Path(building, Deployment_Record_File), saved.error);
    const std::string folder = Join_Path(root, name);
    fs::rename(building, folder, error);
    if (error) return fail(folder, error.message());
    Restrict_To_Owner(folder);
    result.ok = true;
    result.folder = folder;
    // The returned record carries folder and name, which Complete_Deployment_Record needs to find
    // the file it rewrites.
    record.folder = folder;
    record.name = name;
    result.record = std::move(record);
    return result;
}

// Rewrites the whole record file from the record in memory rather than editing the file. The
// record must therefore be one returned by Write_Deployment_Record or read back, with folder set.
Save_Result Complete_Deployment_Record(Deployment_Record record, Deployment_State state,
                                       const std::optional<Program_Exit>& exit) {
    record.state = state;
    record.exit = exit;
    return Write_File_Atomic(Join_Path(record.folder, Deployment_Record_File), Record_Text(record));
}

bool Is_Deployment_Folder(const std::string& folder) {
    return File_Exists(Join_Path(folder, Deployment_Record_File));
}

// Never fails. Every problem, from an unreadable or malformed record file to a missing or changed
// copy, is added to problems, and the fields that could be read are kept.
Deployment_Record Read_Deployment_Record(const std::string& folder) {
    Deployment_Record record;
    record.folder = folder;
    record.name = fs::path(folder).filename().string();
    const std::string record_file = Join_Path(folder, Deployment_Record_File);
    std::string why;
    const std::optional<std::string> bytes = Read_File(record_file, &why);
    if (!bytes) {
        record.problems.push_back(record_file + ": cannot be read (" + why + ")");
    } else {
        const Json_Parse_Result parsed = Parse_Json(*bytes);
        if (!parsed.value || parsed.value->type != Json_Value::Type::Object) {
            record.problems.push_back(record_file + ": not a record (" +
                                      (parsed.error.empty() ? std::string("not an object") : parsed.error) +
                                      ")");
        } else {
            const Json_Value& json = *parsed.value;
            record.time = json.String("time");
            record.user = json.String("user");
            record.host = json.String("host");
            record.address = json.String("address");
            record.option_index = static_cast<int>(json.Integer("option", 0, INT_MAX));
            record.read_back = json.Bool("read_back");
            record.firmware_sha256 = json.String("firmware");
            if (json.Member("state")) record.state = Deployment_State_Of(json.String("state"));
            // exit_code is tested before signal, and a record with neither keeps no exit.
            if (json.Member("exit_code"))
                record.exit = Program_Exit{static_cast<int>(json.Integer("exit_code", INT_MIN, INT_MAX)), 0};
            else if (json.Member("signal"))
                record.exit = Program_Exit{0, static_cast<int>(json.Integer("signal", 1, INT_MAX, 1))};
            // Older records said so only by an empty hash.
            record.firmware_missing = json.Bool("firmware_missing", record.firmware_sha256.empty());
            // A record without banks keeps empty hashes, which skips the hash check below for each
            // bank.
            if (const Json_Value* banks = json.Member("banks"))
                for (std::size_t i = 0; i < 3; ++i) record.bank_sha256[i] = banks->String(Bank_File_Names[i]);
            if (const Json_Value* history = json.Member("history")) {
                record.history_seq = history->Integer("seq", 1, 9007199254740992LL);
                record.history_sha = history->String("sha");
            }
        }
    }
    for (const char* file : Project_File_Names)
        if (!File_Exists(Join_Path(folder, file)))
            record.problems.push_back(Join_Path(folder, file) + ": missing");
    // A bank present in the folder is compared with the hash written at hand-over. A bank that
    // cannot be read counts as different.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string bank = Join_Path(folder, Bank_File_Names[i]);
        if (!File_Exists(bank)) {
            record.problems.push_back(bank + ": missing");
        } else if (!record.bank_sha256[i].empty()) {
            const std::optional<std::string> bank_bytes = Read_File(bank);
            if (!bank_bytes || Sha256_Hex(*bank_bytes) != record.bank_sha256[i])
                record.problems.push_back(bank + ": not the bank that was sent (SHA-256 differs)");
        }
    }
    return record;
}

namespace {

// Record folders of a configuration by name, oldest first (names start with the UTC time).
std::vector<std::string> Record_Folders(const std::string& project_dir) {
    std::vector<std::string> folders;
    std::error_code error;
    // A missing or unreadable deployments folder ends the loop through error and gives an empty
    // list.
    for (fs::directory_iterator it(Join_Path(project_dir, Deployments_Folder), error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names starting with '.' are the temporary folders of records still being built or left
        // behind by a failure. Entries that are not folders are skipped as well.
        if (name.empty() || name[0] == '.' || !it->is_directory(error)) continue;
        folders.push_back(it->path().string());
    }
    // Every path shares one parent, so sorting orders by name. Names begin with the UTC stamp,
    // which puts the newest last.
    std::sort(folders.begin(), folders.end());
    return folders;
}

} // namespace

std::vector<Deployment_Record> Read_Deployments(const std::string& project_dir) {
    std::vector<Deployment_Record> records;
    for (const std::string& folder : Record_Folders(project_dir))
        records.push_back(Read_Deployment_Record(folder));
    return records;
}

std::optional<Deployment_Record> Last_Deployment(const std::string& project_dir, std::string_view address) {
    // Only the folders whose name carries the address are read, newest first; a record written
    // before addresses had one spelling carries it as it was typed.
    const std::string wanted = Address_Form(address);
    const std::string part = Address_Part(wanted);
    const std::vector<std::string> folders = Record_Folders(project_dir);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const std::string name = fs::path(*it).filename().string();
        const std::size_t at = name.find('-');
        if (at == std::string::npos) continue;
        const std::size_t end = std::min(name.find('-', at + 1), name.size());
        if (Address_Form(name.substr(at + 1, end - at - 1)) != part) continue;
        Deployment_Record record = Read_Deployment_Record(*it);
        if (Address_Form(record.address) == wanted) return record;
    }
    return std::nullopt;
}

// Returns the newest record of any address, read even when it has problems.
std::optional<Deployment_Record> Last_Deployment(const std::string& project_dir) {
    const std::vector<std::string> folders = Record_Folders(project_dir);
    if (folders.empty()) return std::nullopt;
    return Read_Deployment_Record(folders.back());
}

Update_Changes Changes_Since_Last_Update(const std::string& project_dir, std::string_view address) {
    Update_Changes changes;
    const std::optional<Deployment_Record> last = Last_Deployment(project_dir, address);
    // With no earlier record for this address, changes is returned as constructed, with first left
    // at its default.
    if (!last) return changes;
    changes.first = false;
    changes.last_time = last->time;
    changes.last_user = last->user;
    changes.last_folder = last->folder;
    // Compares the configuration saved in the record folder, as the old side, with the current
    // project.
    changes.diff = Diff_Configurations(Read_Configuration(last->folder), Read_Configuration(project_dir));
    return changes;
}

} // namespace cfr
