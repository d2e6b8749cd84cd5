#pragma once
// The change history of a configuration: history.jsonl in its folder, one JSON object per line,
// appended at every save of a project file and whenever a change made outside the program is
// noticed. Each entry carries the SHA-256 of the line before it, so that an entry altered,
// removed or put out of order breaks the chain at a place that can be named. The folder .history
// keeps the project files as last recorded (what the next entry is compared with) and the hash
// of the last line (so that entries cut off at the end are noticed too).

#include "core/app/file_util.h"
#include "core/app/folder_lock.h"
#include "core/app/identity.h"
#include "core/app/shared_state.h"
#include "core/diff/config_diff.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

inline constexpr const char* History_File_Name = "history.jsonl";
inline constexpr const char* History_Base_Folder = ".history";

// What made an entry.
inline constexpr const char* History_Kind_Save = "save";
inline constexpr const char* History_Kind_Outside = "outside";
inline constexpr const char* History_Kind_Start = "start";

// Damage found in the history: the first line it concerns and what is wrong. The entry written
// after damage was found names it, so that no later save can make the history look intact.
struct History_Damage {
    int line = 0;       // 1-based line of history.jsonl (0: not a line, e.g. a deployment record)
    std::string reason; // "altered", "cut short", "out of order", ...
    int noted_at = 0;   // the line of the entry that recorded it; 0: not recorded yet
};

// The project files by position in Project_File_Names; nullopt for a file that is not there.
// (Three: ParGen.xml, OPC_UA_Server.xml, MQTT_Set_Topic.xml; the fleet's headers name them too, so
// this header does not include their list.)
using History_Files = std::array<std::optional<std::string>, 3>;

struct History_Entry {
    int line = 0; // 1-based line of the file
    long long seq = 0;
    std::string prev;
    std::string time;
    std::string user;
    std::string host;
    std::string kind;                 // save, outside, start
    std::string source;               // the window or command that saved, or what noticed an outside change
    std::array<std::string, 3> files; // SHA-256 of each project file after the entry ("" missing)
    std::vector<Change> changes;
    std::vector<History_Damage> damage; // damage found when this entry was written
    std::vector<std::string> unknown;   // files whose changes before this entry are not known
    bool has_signature = false;
};

// Reads one line of history.jsonl (`number` is its 1-based line); nullopt with `error` when it is
// not an entry.
std::optional<History_Entry> Read_History_Line(std::string_view line, int number, std::string& error);

struct History_Read {
    bool exists = false;
    std::vector<History_Entry> entries;
    std::vector<std::string> problems; // "history.jsonl line 7: ..." for each line that cannot be read
};

// The lines of history.jsonl without their line ends (LF or CR LF); a last line without its line
// end counts.
std::vector<std::string_view> History_Lines(std::string_view bytes);

History_Read Read_History_Text(std::string_view bytes);
History_Read Read_History(const std::string& project_dir);

struct Allowed_Signers;

struct History_Verify {
    bool ok = true;
    int entries = 0;
    int first_bad_line = 0; // 0 when ok
    std::string reason;     // "altered", "removed or out of order", ...
    // Every damage, recorded by a later entry or not, by line (the first is the one named above),
    // then signatures and deployment records that do not fit.
    std::vector<History_Damage> damages;
    int signed_entries = 0;
};
// Checks the chain; `head` is .history/head as the program wrote it (empty: unknown). With
// `signers`, every signature is checked and an unsigned entry after a signed one is named.
History_Verify Verify_History_Text(std::string_view bytes, std::string_view head = {},
                                   const Allowed_Signers* signers = nullptr);
// The same for a folder, and also its recorded copies against the last entry and the history's
// head named by every deployment record.
History_Verify Verify_History(const std::string& project_dir, const Allowed_Signers* signers = nullptr);

// The head of the history: the number and the SHA-256 of its last line, as a deployment record
// keeps it. seq 0: no history.
struct History_Head {
    long long seq = 0;
    std::string sha;
};
History_Head Current_History_Head(const std::string& project_dir);

struct History_Result {
    bool ok = true;        // false: the history could not be recorded (error says why)
    bool recorded = false; // an entry was appended
    int changes = 0;
    std::string error;
    std::string warning; // recorded, but the history was damaged or the entry could not be signed
};

struct History_Stamp {
    Who who = Current_Who();
    std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
    std::string signing_key; // an SSH key file: every entry is signed with it ("" unsigned)
};

// The project files as they are before a save writes them: the save that starts a history, or
// follows the loss of .history, compares with them.
History_Files Files_Before_Save(const std::string& project_dir);

// After a save of the project files `saved` (positions in Project_File_Names; all when empty) by
// `source`: records the semantic changes since the last entry. A change to the other files that
// happened outside the program is recorded first, as an outside change. Never throws; a history
// that cannot be read or written only makes the result say so. These four hold the folder's lock
// while they read and append (folder_lock.h); `wait` hears when another program holds it and may
// stop the wait (the result then says so).
History_Result Record_Save(const std::string& project_dir, std::string_view source,
                           const std::vector<int>& saved = {}, const History_Stamp& stamp = {},
                           const History_Files* before = nullptr, Folder_Lock_Wait* wait = nullptr);

// What an editor writes: the bytes of one project file (position in Project_File_Names) and the side
// the comparison would read from them, made from the editor's own tables. A save that hands it in
// (Record_File_Save) is compared without parsing its file again; when the file on disk does not hold exactly
// these bytes (another program wrote it in between), the file is read as usual.
struct Saved_File {
    int file = -1;
    std::string bytes;
    std::shared_ptr<const Configuration_View> view;
};
History_Result Record_File_Save(const std::string& project_dir, std::string_view source,
                                const Saved_File& saved, const History_Stamp& stamp = {},
                                Folder_Lock_Wait* wait = nullptr);

// Writes the file an editor made to `path` and records it in the history of `project_dir` (none
// when that is empty). The history does its reading and comparing while the file is written. The
// write and the entry happen under the folder's lock: a save whose wait was stopped writes nothing.
struct History_Save {
    Save_Result save;       // the file itself
    History_Result history; // its entry
};
History_Save Save_With_History(const std::string& path, const Saved_File& saved,
                               const std::string& project_dir, std::string_view source,
                               const History_Stamp& stamp = {}, Folder_Lock_Wait* wait = nullptr);

// MQTT_Set_Topic.xml of the two topic tables, as Save_MQTT_Set_Topic writes it, with its side.
Saved_File Saved_MQTT_Set_Topic(const Rule_Table& pub, const Rule_Table& sub, const std::string& project_dir);

// At open, check or compile: records a change made outside the program since the last entry, if
// any (`source` names what noticed it). A configuration without history gets its first entry only
// with `start` (opening it in the configurator); a check or compile leaves such a folder alone.
History_Result Note_Outside_Changes(const std::string& project_dir, std::string_view source,
                                    const History_Stamp& stamp = {}, bool start = true,
                                    Folder_Lock_Wait* wait = nullptr);

// The lines for people, newest last, and as JSON.
std::string History_Text(const History_Read& history, const Shared_State& state);
std::string History_Json(const History_Read& history, const Shared_State& state);

} // namespace cfr
