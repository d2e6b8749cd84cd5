#include "core/history/history.h"

#include "core/app/file_util.h"
#include "core/app/json_value.h"
#include "core/app/report_text.h"
#include "core/app/secret_key.h"
#include "core/app/text_util.h"
#include "core/app/xml_util.h"
#include "core/diff/diff_report.h"
#include "core/diff/project_files.h"
#include "core/history/history_merge.h"
#include "core/history/history_sign.h"
#include "core/history/history_verify.h"
#include "core/tables/mqtt_tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>

namespace cfr {

namespace fs = std::filesystem;

namespace {

constexpr const char* Head_File_Name = "head";
constexpr long long Max_Exact_Whole_Number = 9007199254740992; // 2^53

using File_Set = std::array<std::optional<std::string>, Project_File_Count>;
static_assert(std::is_same_v<File_Set, History_Files>);

std::string History_Path(const std::string& dir) {
    return Join_Path(dir, History_File_Name);
}
std::string Base_Path(const std::string& dir, int file) {
    return Join_Path(Join_Path(dir, History_Base_Folder), Project_File_Names[file]);
}
std::string Head_Path(const std::string& dir) {
    return Join_Path(Join_Path(dir, History_Base_Folder), Head_File_Name);
}

// The last line of the file, read from its end so that a long history costs a save nothing.
std::optional<std::string> Last_Line(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    std::streamoff chunk = 4096;
    for (;;) {
        const std::streamoff start = size > chunk ? size - chunk : 0;
        std::string tail(static_cast<std::size_t>(size - start), '\0');
        in.seekg(start);
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
        if (!in) {
            error = "cannot be read";
            return std::nullopt;
        }
        while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
        const std::size_t newline = tail.rfind('\n');
        if (newline != std::string::npos) return tail.substr(newline + 1);
        if (start == 0) return tail;
        chunk *= 4;
    }
}

struct Head {
    long long seq = 0;
    std::string sha;
};

std::optional<Head> Read_Head(const std::string& dir) {
    const std::optional<std::string> bytes = Read_File(Head_Path(dir));
    if (!bytes) return std::nullopt;
    const std::size_t blank = bytes->find(' ');
    if (blank == std::string::npos) return std::nullopt;
    Head head;
    try {
        head.seq = std::stoll(bytes->substr(0, blank));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    head.sha = bytes->substr(blank + 1, 64);
    return head;
}

std::optional<History_Entry> Entry_From_Line(std::string_view line, int number, std::string& error) {
    const Json_Parse_Result parsed = Parse_Json(line);
    if (!parsed.value) {
        error = parsed.error;
        return std::nullopt;
    }
    const Json_Value& json = *parsed.value;
    // Entries are numbered from 1; a number a double holds exactly is far beyond any history.
    const long long seq =
        json.type == Json_Value::Type::Object ? json.Integer("seq", 1, Max_Exact_Whole_Number) : 0;
    if (seq == 0) {
        error = "not a history entry";
        return std::nullopt;
    }
    History_Entry entry;
    entry.line = number;
    entry.seq = seq;
    entry.prev = json.String("prev");
    entry.time = json.String("time");
    entry.user = json.String("user");
    entry.host = json.String("host");
    entry.kind = json.String("kind");
    entry.source = json.String("source");
    if (const Json_Value* files = json.Member("files"))
        for (int i = 0; i < Project_File_Count; ++i)
            entry.files[static_cast<std::size_t>(i)] = files->String(Project_File_Names[i]);
    if (const Json_Value* changes = json.Member("changes")) entry.changes = Changes_From_Json(*changes);
    if (const Json_Value* damage = json.Member("damage"); damage && damage->type == Json_Value::Type::Array)
        for (const Json_Value& item : damage->items)
            if (item.type == Json_Value::Type::Object) {
                // The program always writes a reason: one without is still damage this entry named.
                std::string reason = item.String("reason");
                if (reason.empty()) reason = "damage recorded without its reason";
                entry.damage.push_back(
                    {static_cast<int>(item.Integer("line", 0, INT_MAX)), std::move(reason), 0});
            }
    if (const Json_Value* unknown = json.Member("unknown");
        unknown && unknown->type == Json_Value::Type::Array)
        for (const Json_Value& item : unknown->items)
            if (item.type == Json_Value::Type::String) entry.unknown.push_back(item.text);
    entry.has_signature = !json.String("sig").empty();
    return entry;
}

using File_Hashes = std::array<std::string, Project_File_Count>;

// Work started on a second core; where no thread can be started it runs when its result is asked
// for, so a machine short of threads only loses the overlap.
template <class Work> auto On_Second_Core(Work work) {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
}

// SHA-256 of each file of the set, "" for a file that is not there.
File_Hashes Hashes_Of(const File_Set& files) {
    File_Hashes hashes;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i]) hashes[i] = Sha256_Hex(*files[i]);
    return hashes;
}

std::string Entry_Line(long long seq, const std::string& prev, std::string_view kind, std::string_view source,
                       const History_Stamp& stamp, const File_Hashes& hashes,
                       const std::vector<Change>& changes, const Save_Check* notes) {
    std::string line = "{\"seq\":" + std::to_string(seq) + ",\"prev\":" + Json_String(prev) +
                       ",\"time\":" + Json_String(Utc_Time_Text(stamp.time)) +
                       ",\"user\":" + Json_String(stamp.who.user) +
                       ",\"host\":" + Json_String(stamp.who.host) + ",\"kind\":" + Json_String(kind) +
                       ",\"source\":" + Json_String(source) + ",\"files\":{";
    for (int i = 0; i < Project_File_Count; ++i)
        line += (i ? ",\"" : "\"") + std::string(Project_File_Names[i]) +
                "\":" + Json_String(hashes[static_cast<std::size_t>(i)]);
    line += "},\"changes\":" + Changes_Json(changes, nullptr);
    // Damage found before this entry and files whose earlier changes are unknown; only when there are.
    if (notes && !notes->damage.empty()) {
        line += ",\"damage\":[";
        for (std::size_t i = 0; i < notes->damage.size(); ++i)
            line += (i ? ",{\"line\":" : "{\"line\":") + std::to_string(notes->damage[i].line) +
                    ",\"reason\":" + Json_String(notes->damage[i].reason) + "}";
        line += "]";
    }
    if (notes && !notes->unknown.empty()) {
        line += ",\"unknown\":[";
        for (std::size_t i = 0; i < notes->unknown.size(); ++i)
            line += (i ? "," : "") + Json_String(notes->unknown[i]);
        line += "]";
    }
    return line + "}";
}

bool Append_Line(const std::string& path, const std::string& line, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    const bool synced = ::fdatasync(fd) == 0;
    if (!synced) error = std::strerror(errno);
    ::close(fd);
    return synced;
}

File_Set Read_Set(const std::string& dir, bool base, std::string& error, int skip = -1) {
    File_Set set;
    for (int i = 0; i < Project_File_Count; ++i) {
        if (i == skip) continue;
        const std::string path = base ? Base_Path(dir, i) : Join_Path(dir, Project_File_Names[i]);
        if (!File_Exists(path)) continue;
        std::string why;
        set[static_cast<std::size_t>(i)] = Read_File(path, &why);
        if (!set[static_cast<std::size_t>(i)] && error.empty()) error = path + ": " + why;
    }
    return set;
}

// The sides of the files in `which` as the comparison reads them; a file that is not there on one
// side counts as empty: its rows are removed or added.
Configuration_Bytes Bytes_Of(const File_Set& files, const std::vector<bool>& which) {
    Configuration_Bytes bytes;
    const std::string* Configuration_Bytes::*members[Project_File_Count] = {
        &Configuration_Bytes::par_gen, &Configuration_Bytes::opc_ua, &Configuration_Bytes::mqtt};
    for (int i = 0; i < Project_File_Count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (which[at] && files[at]) bytes.*members[i] = &*files[at];
    }
    return bytes;
}

// The last side a save read, kept parsed per folder: the next save of the same files compares
// with exactly these bytes (the snapshot it recorded), so it reads only the new side. A hit needs
// the same folder, the same files and the same bytes, so an outside change or another process's
// save can never be compared with a stale reading.
class Parsed_Snapshots {
public:
    std::shared_ptr<const Configuration_View> Find(const std::string& dir, const File_Set& files,
                                                   const std::vector<bool>& which) {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const Snapshot& kept : kept_snapshots)
            if (kept.dir == dir && kept.which == which && Same_Bytes(kept.files, files, which))
                return kept.view;
        return nullptr;
    }

    void Keep(const std::string& dir, const File_Set& files, const std::vector<bool>& which,
              std::shared_ptr<const Configuration_View> view) {
        const std::lock_guard<std::mutex> lock(mutex);
        std::erase_if(kept_snapshots, [&](const Snapshot& kept) { return kept.dir == dir; });
        if (kept_snapshots.size() >= Capacity) kept_snapshots.erase(kept_snapshots.begin());
        Snapshot snapshot{dir, which, {}, std::move(view)};
        for (std::size_t i = 0; i < which.size(); ++i)
            if (which[i]) snapshot.files[i] = files[i];
        kept_snapshots.push_back(std::move(snapshot));
    }

private:
    static constexpr std::size_t Capacity = 4;
    struct Snapshot {
        std::string dir;
        std::vector<bool> which;
        File_Set files;
        std::shared_ptr<const Configuration_View> view;
    };
    static bool Same_Bytes(const File_Set& kept, const File_Set& files, const std::vector<bool>& which) {
        for (std::size_t i = 0; i < which.size(); ++i)
            if (which[i] && kept[i] != files[i]) return false;
        return true;
    }
    std::mutex mutex;
    std::vector<Snapshot> kept_snapshots;
};

Parsed_Snapshots& Snapshots() {
    static Parsed_Snapshots snapshots;
    return snapshots;
}

// The side a save handed in stands for `files` when it is the only file compared and the file on
// disk holds exactly the bytes it wrote.
bool Handed_Side_Fits(const Saved_File* handed, const File_Set& files, const std::vector<bool>& which) {
    if (!handed || !handed->view || handed->file < 0 || handed->file >= Project_File_Count) return false;
    for (int i = 0; i < Project_File_Count; ++i)
        if (which[static_cast<std::size_t>(i)] != (i == handed->file)) return false;
    const auto& bytes = files[static_cast<std::size_t>(handed->file)];
    return bytes && *bytes == handed->bytes;
}

// The semantic changes between two sets of files, for the files in `which` only.
Config_Diff Changes_Between(const File_Set& before, const File_Set& after, const std::vector<bool>& which,
                            const std::string& dir, const Saved_File* handed = nullptr) {
    std::shared_ptr<const Configuration_View> old_view = Snapshots().Find(dir, before, which);
    if (!old_view)
        old_view = std::make_shared<const Configuration_View>(
            Read_Configuration_Bytes(Bytes_Of(before, which), dir));
    std::shared_ptr<const Configuration_View> new_view =
        Handed_Side_Fits(handed, after, which) ? handed->view
                                               : std::make_shared<const Configuration_View>(
                                                     Read_Configuration_Bytes(Bytes_Of(after, which), dir));
    Secret_Handling secrets;
    secrets.key_folder = dir; // an entry never holds a secret: only its fingerprint
    Config_Diff diff = Diff_Configurations(*old_view, *new_view, secrets);
    Snapshots().Keep(dir, after, which, std::move(new_view));
    return diff;
}

// A change of formatting alone (other blanks, another order of attributes) changes no value: it
// gets no entry. A side that could not be compared still does, so that the change is not lost.
bool Worth_An_Entry(const Config_Diff& diff) {
    return !diff.changes.empty() || !diff.problems.empty();
}

class Recorder {
public:
    Recorder(const std::string& project_dir, const History_Stamp& history_stamp,
             const History_Files* before_save = nullptr)
        : dir(project_dir), stamp(history_stamp), before(before_save) {}

    History_Result Run(std::string_view kind, std::string_view source, const std::vector<int>& saved,
                       bool start, const Saved_File* handed) {
        History_Result result;
        if (Prepare(kind, source, saved, start, handed, false, result)) Commit(result);
        return result;
    }

    // Everything before the save's own entry: reads the files and the recorded ones, records a
    // change made outside the program, works out the save's changes and the files' hashes. True
    // when the save's entry waits for Commit. With `handed_is_current` the handed file is taken
    // from memory, not from the disk: it is being written at this moment (see Save_With_History).
    bool Prepare(std::string_view kind, std::string_view source, const std::vector<int>& saved, bool start,
                 const Saved_File* handed, bool handed_is_current, History_Result& result) {
        std::string error;
        const int skip = handed_is_current ? handed->file : -1;
        current = Read_Set(dir, false, error, skip);
        if (skip >= 0) current[static_cast<std::size_t>(skip)] = handed->bytes;
        const bool has_history = File_Exists(History_Path(dir));
        if (!error.empty()) return Fail(error, result);
        if (!has_history && before) {
            // The save that starts the history records its own change against the files it replaced.
            base = *before;
        } else if (!has_history) {
            if (start) Append(History_Kind_Start, source, current, {}, result);
            return false;
        } else {
            base = Read_Set(dir, true, error);
            if (!error.empty()) return Fail(error, result);
            // After a git merge the recorded copies are one branch's: the merged files are the base.
            std::vector<bool> keep(Project_File_Count, false);
            if (kind == History_Kind_Save)
                for (int i = 0; i < Project_File_Count; ++i)
                    keep[static_cast<std::size_t>(i)] =
                        saved.empty() || std::find(saved.begin(), saved.end(), i) != saved.end();
            if (const auto settled = Settle_Merge(dir, current, base, keep, error)) base = *settled;
            if (!error.empty()) return Fail(error, result);
            // Damage is never written over: the next entry names it and the user is told.
            notes = Check_Before_Save(dir, base, Directory_Exists(Join_Path(dir, History_Base_Folder)),
                                      current, before);
            result.warning = notes.Warning();
            if (notes.bytes_known) {
                history_bytes = std::move(notes.bytes);
                history_bytes_known = true;
            }
        }

        std::vector<bool> outside(Project_File_Count, false);
        std::vector<bool> mine(Project_File_Count, false);
        for (int i = 0; i < Project_File_Count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (current[at] == base[at]) continue;
            const bool was_saved = kind == History_Kind_Save &&
                                   (saved.empty() || std::find(saved.begin(), saved.end(), i) != saved.end());
            (was_saved ? mine : outside)[at] = true;
        }
        if (std::find(outside.begin(), outside.end(), true) != outside.end()) {
            File_Set after = base;
            for (std::size_t i = 0; i < outside.size(); ++i)
                if (outside[i]) after[i] = current[i];
            const Config_Diff diff = Changes_Between(base, after, outside, dir);
            if (!Append(History_Kind_Outside, source, after, diff.changes, result, Worth_An_Entry(diff)))
                return false;
            base = after;
        }
        if (std::find(mine.begin(), mine.end(), true) == mine.end()) {
            // Damage found or changes that cannot be known are recorded even when nothing changed.
            if (Notes_Pending()) Append(kind, source, base, {}, result);
            return false;
        }
        // The files' hashes are taken on a second core while the changes are worked out.
        std::future<File_Hashes> hashes = On_Second_Core([this] { return Hashes_Of(current); });
        const Config_Diff diff = Changes_Between(base, current, mine, dir, handed);
        return Draft(History_Kind_Save, source, current, diff.changes, hashes.get(), result,
                     Worth_An_Entry(diff));
    }

    // Appends the save's entry that Prepare drafted.
    void Commit(History_Result& result) { Land(result); }

private:
    bool Notes_Pending() const { return !notes_used && (!notes.damage.empty() || !notes.unknown.empty()); }

    // The entry's line, signed when the user named a key; a key that cannot sign leaves it unsigned
    // and says why.
    std::string Signed_Line(std::string line, History_Result& result) const {
        if (stamp.signing_key.empty()) return line;
        const Line_Signature signature = Sign_History_Line(line, stamp.signing_key);
        if (signature.ok) return With_Signature(line, signature.sig);
        if (result.warning.find(signature.error) == std::string::npos)
            result.warning += (result.warning.empty() ? "" : "; ") + signature.error;
        return line;
    }

    static bool Fail(const std::string& error, History_Result& result) {
        result.ok = false;
        result.error = error;
        return false;
    }

    bool Append(std::string_view kind, std::string_view source, const File_Set& files,
                const std::vector<Change>& changes, History_Result& result, bool with_line = true) {
        return Draft(kind, source, files, changes, Hashes_Of(files), result, with_line) && Land(result);
    }

    // Works out the entry's line and stages the files as recorded and the head beside their
    // places, for Land. Without `with_line` nothing is written: the change was one of formatting.
    bool Draft(std::string_view kind, std::string_view source, const File_Set& files,
               const std::vector<Change>& changes, const File_Hashes& hashes, History_Result& result,
               bool with_line = true) {
        const std::string path = History_Path(dir);
        std::string prev;
        long long seq = 1;
        if (File_Exists(path)) {
            std::string error;
            const std::optional<std::string> last = Last_Line(path, error);
            if (!last) return Fail(path + ": " + error, result);
            if (!last->empty()) {
                prev = Sha256_Hex(*last);
                std::string why;
                if (const auto entry = Entry_From_Line(*last, 0, why))
                    seq = entry->seq + 1;
                else if (const auto head = Read_Head(dir))
                    seq = head->seq + 1;
            }
        }
        draft = std::make_unique<Entry_Draft>();
        draft->line = Signed_Line(
            Entry_Line(seq, prev, kind, source, stamp, hashes, changes, notes_used ? nullptr : &notes),
            result);
        notes_used = true;
        if (!history_bytes_known) {
            history_bytes = Read_File(path).value_or(std::string());
            history_bytes_known = true;
        }
        // A last line that lost its line break gets one: the entry never joins it.
        if (!history_bytes.empty() && history_bytes.back() != '\n') draft->line_break = "\n";
        draft->files = files;
        draft->changes = static_cast<int>(changes.size());
        draft->with_line = with_line;
        std::error_code fs_error;
        fs::create_directories(Join_Path(dir, History_Base_Folder), fs_error);
        if (fs_error) return Fail(Join_Path(dir, History_Base_Folder) + ": " + fs_error.message(), result);
        // The recorded copies hold the secrets of the project files: for the owner only.
        Restrict_To_Owner(Join_Path(dir, History_Base_Folder));
        // The files as recorded and the head: the next entry is compared with them. Only the line
        // is flushed to the disk; these replace the old ones atomically after it without waiting
        // for the disk, so a save stays quick. Lost in a crash, the older copy makes the next entry
        // record the change again: a change is never missed.
        std::vector<File_Content> contents;
        // A change of formatting alone leaves the recorded copies as the last entry hashed them: they
        // compare alike with the new bytes, and the chain's check of the copies keeps holding.
        for (int i = 0; i < Project_File_Count && with_line; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const std::string base_path = Base_Path(dir, i);
            if (!files[at])
                draft->removed.push_back(base_path);
            else if (files[at] != base[at] || !File_Exists(base_path) || notes.replaced[at])
                contents.push_back({base_path, *files[at]});
        }
        draft->head = Head_Text(seq, Sha256_Hex(draft->line),
                                Sha256_Hex(history_bytes + draft->line_break + draft->line + "\n"));
        if (with_line) contents.push_back({Head_Path(dir), draft->head});
        const Multi_Save_Result staged = draft->staged.Stage(contents, Durability::Rebuilt_On_Demand);
        if (!staged.ok) return Fail(staged.failed_path.string() + ": " + staged.error, result);
        return true;
    }

    // Appends the drafted line, then puts the recorded files and the head in place.
    bool Land(History_Result& result) {
        const std::unique_ptr<Entry_Draft> landing = std::move(draft);
        const std::string path = History_Path(dir);
        std::string error;
        if (landing->with_line) {
            if (!Append_Line(path, landing->line_break + landing->line, error))
                return Fail(path + ": " + error, result);
            history_bytes += landing->line_break + landing->line + "\n";
        }
        std::error_code fs_error;
        for (const std::string& gone : landing->removed) fs::remove(gone, fs_error);
        const Multi_Save_Result placed = landing->staged.Put_In_Place();
        if (!placed.ok) return Fail(placed.failed_path.string() + ": " + placed.error, result);
        Restrict_To_Owner(Join_Path(dir, History_Base_Folder));
        base = landing->files;
        if (!landing->with_line) return true;
        result.recorded = true;
        result.changes += landing->changes;
        return true;
    }

    struct Entry_Draft {
        std::string line;
        std::string line_break; // before the line: the last line had lost its own
        std::string head;
        File_Set files;
        int changes = 0;
        bool with_line = true;            // false: no line, only the files as recorded
        std::vector<std::string> removed; // recorded files to remove: the project file is gone
        Staged_Files staged;
    };

    std::string dir;
    History_Stamp stamp;
    File_Set current;
    File_Set base;
    const History_Files* before = nullptr; // the files before the save, when the caller read them
    Save_Check notes;                      // damage and unknown changes, for the next entry to name
    bool notes_used = false;
    std::string history_bytes; // history.jsonl as it stands, for the head's hash of the whole file
    bool history_bytes_known = false;
    std::unique_ptr<Entry_Draft> draft; // the save's entry between Prepare and Commit
};

History_Result Thrown(const std::string& dir, const std::exception& problem) {
    History_Result result;
    result.ok = false;
    result.error = Join_Path(dir, History_File_Name) + ": " + problem.what();
    return result;
}

bool History_Started(const std::string& dir);

History_Result Not_Locked(const Folder_Lock& lock, const std::string& dir) {
    History_Result result;
    result.ok = false;
    result.error = Why_Not_Locked(lock, dir);
    return result;
}

History_Result Guarded(const std::string& dir, const History_Stamp& stamp, std::string_view kind,
                       std::string_view source, const std::vector<int>& saved, bool start,
                       Folder_Lock_Wait* wait, const Saved_File* handed = nullptr,
                       const History_Files* before = nullptr) {
    try {
        const Folder_Lock lock = Lock_Folder(dir, wait);
        // A check of a folder without history (one on a read-only medium, say) writes nothing.
        if (!lock.Held())
            return !lock.cancelled && !start && !History_Started(dir) ? History_Result{}
                                                                      : Not_Locked(lock, dir);
        return Recorder(dir, stamp, before).Run(kind, source, saved, start, handed);
    } catch (const std::exception& problem) {
        return Thrown(dir, problem);
    }
}

bool History_Started(const std::string& dir) {
    return File_Exists(History_Path(dir)) && Directory_Exists(Join_Path(dir, History_Base_Folder));
}

} // namespace

History_Result Record_Save(const std::string& project_dir, std::string_view source,
                           const std::vector<int>& saved, const History_Stamp& stamp,
                           const History_Files* before, Folder_Lock_Wait* wait) {
    return Guarded(project_dir, stamp, History_Kind_Save, source, saved, true, wait, nullptr, before);
}

History_Files Files_Before_Save(const std::string& project_dir) {
    std::string error;
    return Read_Set(project_dir, false, error);
}

std::optional<History_Entry> Read_History_Line(std::string_view line, int number, std::string& error) {
    return Entry_From_Line(line, number, error);
}

History_Result Record_File_Save(const std::string& project_dir, std::string_view source,
                                const Saved_File& saved, const History_Stamp& stamp, Folder_Lock_Wait* wait) {
    return Guarded(project_dir, stamp, History_Kind_Save, source, {saved.file}, true, wait, &saved);
}

History_Save Save_With_History(const std::string& path, const Saved_File& saved,
                               const std::string& project_dir, std::string_view source,
                               const History_Stamp& stamp, Folder_Lock_Wait* wait) {
    History_Save out;
    // The write and its entry hold the folder's lock together, so that the entry records exactly
    // the bytes this save wrote; a stopped wait writes nothing.
    Folder_Lock lock;
    if (!project_dir.empty()) {
        lock = Lock_Folder(project_dir, wait);
        if (!lock.Held()) {
            out.save = {false, Why_Not_Locked(lock, project_dir)};
            out.history = Not_Locked(lock, project_dir);
            return out;
        }
    }
    const bool known_file = saved.file >= 0 && saved.file < Project_File_Count;
    const bool in_folder =
        known_file && !project_dir.empty() &&
        fs::path(path).lexically_normal() ==
            fs::path(Join_Path(project_dir, Project_File_Names[saved.file])).lexically_normal();
    if (!in_folder || !History_Started(project_dir)) {
        // A first entry, or one after .history was lost, compares with the file as it was before
        // the write; a file kept elsewhere is not this folder's. Both are recorded after the write.
        std::optional<History_Files> before;
        if (in_folder) before = Files_Before_Save(project_dir);
        out.save = Write_File_Atomic(path, saved.bytes);
        if (out.save.ok && known_file && !project_dir.empty())
            out.history = Guarded(project_dir, stamp, History_Kind_Save, source, {saved.file}, true, wait,
                                  &saved, before ? &*before : nullptr);
        return out;
    }
    // The history reads, compares and hashes on a second core while the file is written and
    // flushed; its entry is appended once the file has landed. A failed write leaves no entry of
    // its own (a change made outside the program, found meanwhile, stays recorded).
    Recorder recorder(project_dir, stamp);
    History_Result history;
    std::future<bool> prepared = On_Second_Core([&]() -> bool {
        try {
            return recorder.Prepare(History_Kind_Save, source, {saved.file}, true, &saved, true, history);
        } catch (const std::exception& problem) {
            history = Thrown(project_dir, problem);
            return false;
        }
    });
    out.save = Write_File_Atomic(path, saved.bytes);
    const bool pending = prepared.get();
    if (out.save.ok && pending) {
        try {
            recorder.Commit(history);
        } catch (const std::exception& problem) {
            history = Thrown(project_dir, problem);
        }
    }
    out.history = history;
    return out;
}

Saved_File Saved_MQTT_Set_Topic(const Rule_Table& pub, const Rule_Table& sub,
                                const std::string& project_dir) {
    // The side is made on a second core while the file's text is built; both only read the tables.
    std::future<std::shared_ptr<const Configuration_View>> view = On_Second_Core(
        [&] { return std::make_shared<const Configuration_View>(MQTT_Tables_View(pub, sub, project_dir)); });
    Saved_File saved;
    saved.file = 2;
    pugi::xml_document document;
    Build_MQTT_Set_Topic(document, pub, sub);
    saved.bytes = Xml_To_String(document);
    saved.view = view.get();
    return saved;
}

History_Result Note_Outside_Changes(const std::string& project_dir, std::string_view source,
                                    const History_Stamp& stamp, bool start, Folder_Lock_Wait* wait) {
    return Guarded(project_dir, stamp, History_Kind_Outside, source, {}, start, wait);
}

std::vector<std::string_view> History_Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

History_Read Read_History_Text(std::string_view bytes) {
    History_Read history;
    history.exists = true;
    const std::vector<std::string_view> lines = History_Lines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        std::string error;
        if (auto entry = Entry_From_Line(lines[i], static_cast<int>(i + 1), error))
            history.entries.push_back(std::move(*entry));
        else
            history.problems.push_back(std::string(History_File_Name) + " line " + std::to_string(i + 1) +
                                       ": " + error);
    }
    return history;
}

History_Read Read_History(const std::string& project_dir) {
    const std::string path = History_Path(project_dir);
    if (!File_Exists(path)) return {};
    std::string error;
    const std::optional<std::string> bytes = Read_File(path, &error);
    if (!bytes) {
        History_Read history;
        history.exists = true;
        history.problems.push_back(path + ": cannot be read (" + error + ")");
        return history;
    }
    History_Read history = Read_History_Text(*bytes);
    // A history written before secrets were redacted is shown redacted all the same.
    std::optional<Secret_Key> key;
    for (History_Entry& entry : history.entries) {
        if (!Has_Secrets(entry.changes)) continue;
        if (!key) key = Configuration_Key(project_dir);
        Redact_Changes(entry.changes, *key);
    }
    return history;
}

std::string History_Text(const History_Read& history, const Shared_State& state) {
    std::string out;
    for (const std::string& problem : history.problems) out += "! " + problem + "\n";
    for (const History_Entry& entry : history.entries) {
        out += std::to_string(entry.seq) + "  " + entry.time + "  " + entry.user + "@" + entry.host + "  " +
               entry.kind + "  " + entry.source + "  (" +
               English_Count(static_cast<long long>(entry.changes.size()), "change") + ")\n";
        // What the entry says about the history itself: damage found before it, earlier changes unknown.
        for (const History_Damage& damage : entry.damage)
            out += "    ! damage found: " + std::string(History_File_Name) +
                   (damage.line ? " line " + std::to_string(damage.line) : std::string()) + ": " +
                   damage.reason + "\n";
        for (const std::string& file : entry.unknown)
            out += "    ! changes to " + file + " before this entry are unknown\n";
        Config_Diff diff;
        diff.changes = entry.changes;
        if (diff.changes.empty()) continue;
        std::string text = Diff_Text(diff, state);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            out += "    " + text.substr(start, end - start) + "\n";
            start = end == std::string::npos ? text.size() : end + 1;
        }
    }
    if (history.entries.empty() && history.problems.empty()) out += "No history.\n";
    return out;
}

std::string History_Json(const History_Read& history, const Shared_State& state) {
    std::string out = "{\"problems\":[";
    for (std::size_t i = 0; i < history.problems.size(); ++i)
        out += (i ? "," : "") + Json_String(history.problems[i]);
    out += "],\"entries\":[";
    for (std::size_t i = 0; i < history.entries.size(); ++i) {
        const History_Entry& entry = history.entries[i];
        out += i ? "," : "";
        out += "{\"seq\":" + std::to_string(entry.seq) + ",\"line\":" + std::to_string(entry.line) +
               ",\"time\":" + Json_String(entry.time) + ",\"user\":" + Json_String(entry.user) +
               ",\"host\":" + Json_String(entry.host) + ",\"kind\":" + Json_String(entry.kind) +
               ",\"source\":" + Json_String(entry.source) +
               ",\"changes\":" + Changes_Json(entry.changes, &state) + "}";
    }
    return out + "]}\n";
}

} // namespace cfr
