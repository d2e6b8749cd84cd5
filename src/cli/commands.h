#pragma once
// Sub-commands of cfr117-cli. Each returns the process exit code:
// 0 success, 1 the work found a problem (compile error, inconsistency, invalid file), 2 usage error.

#include "twin/twin_launch.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace cfr::cli {

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;   // shown by --help
    const char* summary; // one line
    int (*run)(const Arguments& args, std::ostream& out, std::ostream& err);
};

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

// Every command, in the order --help lists them.
const std::vector<Command>& Commands();

// The full reference made from Commands() and each command's details: the manual page (--man)
// and docs/cli.md (--markdown).
void Print_Manual(std::ostream& out);
void Print_Markdown(std::ostream& out);

} // namespace cfr::cli
