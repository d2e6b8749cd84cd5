#include "core/update/deployments.h"

#include "core/app/file_util.h"
#include "core/app/json_value.h"
#include "core/app/report_text.h"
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

std::string Record_Text(const Deployment_Record& record) {
    return Deployment_Json(record);
}

std::string Bin_Folder(const std::string& project_dir) {
    return Join_Path(project_dir, "bin");
}

// The address as typed may hold anything: only digits and dots go into a folder name.
std::string Address_Part(std::string_view address) {
    std::string part;
    for (char c : address)
        if ((c >= '0' && c <= '9') || c == '.') part += c;
    return part.empty() ? "unknown" : part;
}

} // namespace

std::string Deployment_Json(const Deployment_Record& record) {
    std::string out = "{\"time\":" + Json_String(record.time) + ",\"user\":" + Json_String(record.user) +
                      ",\"host\":" + Json_String(record.host) +
                      ",\"address\":" + Json_String(record.address) +
                      ",\"option\":" + std::to_string(record.option_index) +
                      ",\"read_back\":" + (record.read_back ? "true" : "false") + ",\"banks\":{";
    for (std::size_t i = 0; i < 3; ++i)
        out +=
            (i ? ",\"" : "\"") + std::string(Bank_File_Names[i]) + "\":" + Json_String(record.bank_sha256[i]);
    out += "},\"firmware\":" + Json_String(record.firmware_sha256) +
           ",\"firmware_missing\":" + (record.firmware_missing ? "true" : "false") + "}\n";
    return out;
}

Deployment_Write_Result Write_Deployment_Record(const std::string& project_dir,
                                                const Deployment_Input& input) {
    Deployment_Write_Result result;
    Deployment_Record record;
    record.time = Utc_Time_Text(input.time);
    record.user = input.who.user;
    record.host = input.who.host;
    record.address = input.address;
    record.option_index = input.option_index;
    record.read_back = input.read_back;

    const std::string address_part = Address_Part(input.address);
    const std::string root = Join_Path(project_dir, Deployments_Folder);
    std::string name = Utc_Stamp_Text(input.time) + "-" + address_part;
    for (int n = 2; fs::exists(Join_Path(root, name)); ++n)
        name = Utc_Stamp_Text(input.time) + "-" + address_part + "-" + std::to_string(n);
    const std::string building = Join_Path(root, "." + name + ".tmp");
    std::error_code error;
    fs::create_directories(building, error);
    if (error) {
        result.error = building + ": " + error.message();
        return result;
    }
    const auto fail = [&](const std::string& file, const std::string& why) {
        result.error = file + ": " + why;
        fs::remove_all(building, error);
        return result;
    };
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
    for (const char* file : Project_File_Names)
        if (!copy(Join_Path(project_dir, file), file, nullptr)) return result;
    for (std::size_t i = 0; i < 3; ++i)
        if (!copy(Join_Path(Bin_Folder(project_dir), Bank_File_Names[i]), Bank_File_Names[i],
                  &record.bank_sha256[i]))
            return result;
    if (!copy(input.job_file, Update_Job_File_Name, nullptr)) return result;
    if (File_Exists(input.firmware_file)) {
        std::string why;
        const std::optional<std::string> firmware = Read_File(input.firmware_file, &why);
        if (!firmware) return fail(input.firmware_file, why);
        record.firmware_sha256 = Sha256_Hex(*firmware);
    } else {
        record.firmware_missing = true;
    }
    const Save_Result saved =
        Write_File_Atomic(Join_Path(building, Deployment_Record_File), Record_Text(record));
    if (!saved.ok) return fail(Join_Path(building, Deployment_Record_File), saved.error);
    const std::string folder = Join_Path(root, name);
    fs::rename(building, folder, error);
    if (error) return fail(folder, error.message());
    result.ok = true;
    result.folder = folder;
    return result;
}

bool Is_Deployment_Folder(const std::string& folder) {
    return File_Exists(Join_Path(folder, Deployment_Record_File));
}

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
            // Older records said so only by an empty hash.
            record.firmware_missing = json.Bool("firmware_missing", record.firmware_sha256.empty());
            if (const Json_Value* banks = json.Member("banks"))
                for (std::size_t i = 0; i < 3; ++i) record.bank_sha256[i] = banks->String(Bank_File_Names[i]);
        }
    }
    for (const char* file : Project_File_Names)
        if (!File_Exists(Join_Path(folder, file)))
            record.problems.push_back(Join_Path(folder, file) + ": missing");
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
    for (fs::directory_iterator it(Join_Path(project_dir, Deployments_Folder), error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !it->is_directory(error)) continue;
        folders.push_back(it->path().string());
    }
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
    // Only the folders whose name carries the address are read, newest first.
    const std::string part = "-" + Address_Part(address);
    const std::vector<std::string> folders = Record_Folders(project_dir);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const std::string name = fs::path(*it).filename().string();
        const std::size_t at = name.find('-');
        if (at == std::string::npos || name.compare(at, part.size(), part) != 0) continue;
        const std::size_t end = at + part.size();
        if (end != name.size() && name[end] != '-') continue;
        Deployment_Record record = Read_Deployment_Record(*it);
        if (record.address == address) return record;
    }
    return std::nullopt;
}

std::optional<Deployment_Record> Last_Deployment(const std::string& project_dir) {
    const std::vector<std::string> folders = Record_Folders(project_dir);
    if (folders.empty()) return std::nullopt;
    return Read_Deployment_Record(folders.back());
}

Update_Changes Changes_Since_Last_Update(const std::string& project_dir, std::string_view address) {
    Update_Changes changes;
    const std::optional<Deployment_Record> last = Last_Deployment(project_dir, address);
    if (!last) return changes;
    changes.first = false;
    changes.last_time = last->time;
    changes.last_user = last->user;
    changes.last_folder = last->folder;
    changes.diff = Diff_Configurations(Read_Configuration(last->folder), Read_Configuration(project_dir));
    return changes;
}

} // namespace cfr
