#pragma once
// Sub-commands of cfr117-cli. Each returns the process exit code:
// 0 success, 1 the work found a problem (compile error, inconsistency, invalid file), 2 usage error.

#include "core/app/shared_state.h"
#include "core/twin/twin_launch.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr::cli {

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;   // shown by --help
    const char* summary; // one line
    int (*run)(const Arguments& args, std::ostream& out, std::ostream& err);
};

// The built-in English texts: the command line speaks English whatever language the windows use.
const Shared_State& English_Texts();

// Waits for a child the command started: its exit code, or -1 with `error` set (a signal ended it,
// named after `what`, or the wait failed).
int Wait_For_Child(int child, std::string_view what, std::string& error);

int Run_Check(const Arguments& args, std::ostream& out, std::ostream& err);
int Compile_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Inspect_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Export_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Import_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Map_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Tls_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Broker_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Lang_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Twin_Model_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Twin_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Fleet_Command(const Arguments& args, std::ostream& out, std::ostream& err);

// Runs node on the twin's program with these models (one twin each; several: a fleet) in place
// of this process; returns only when that cannot happen.
int Exec_Twin(const std::vector<std::string>& models, Twin_Options options, std::ostream& out,
              std::ostream& err, const char* command);
int Diff_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Show_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int History_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Git_Setup_Command(const Arguments& args, std::ostream& out, std::ostream& err);
int Merge_Command(const Arguments& args, std::ostream& out, std::ostream& err);

// The change history of a configuration: a change made outside the program, noticed by `command`;
// a save by `command` of the project files `files` (positions among ParGen.xml, OPC_UA_Server.xml,
// MQTT_Set_Topic.xml). A history that cannot be written is said on `err` and stops nothing.
void Note_History(const std::string& project_dir, std::string_view command, std::ostream& err);
// `before`: the project files as they were before the save, read by the caller (the save that
// starts a history compares with them; cfr::History_Files, not included here because the fleet's
// headers name the project files too).
void Record_History(const std::string& project_dir, std::string_view command, const std::vector<int>& files,
                    std::ostream& err, const std::array<std::optional<std::string>, 3>* before = nullptr);

// Every command, in the order --help lists them.
const std::vector<Command>& Commands();

// The full reference made from Commands() and each command's details: the manual page (--man)
// and docs/cli.md (--markdown).
void Print_Manual(std::ostream& out);
void Print_Markdown(std::ostream& out);

} // namespace cfr::cli
