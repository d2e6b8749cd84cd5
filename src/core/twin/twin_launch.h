#pragma once
// Starting the desk twin: the command line of `cfr117-cli twin`, where the twin's program lies, the
// command line of node that runs it, and the lines it prints (one JSON object each with --json),
// read back into log entries for the window.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfr {

// Most twins one process runs with --count; 50 gateways is the load test the twin is made for.
inline constexpr int Twin_Max_Count = 200;
// Most OPC UA sessions one twin may be given with --max-sessions (the twin's default is 50).
inline constexpr int Twin_Max_Sessions = 10000;

struct Twin_Options {
    std::string project_dir;
    std::optional<std::string> broker; // --broker URL
    bool configured_broker = false;    // --configured-broker
    std::optional<int> opcua_port;     // --opcua-port N
    std::string listen = "127.0.0.1";  // --listen ADDR
    int count = 1;                     // --count N
    std::optional<int> max_sessions;   // --max-sessions N: OPC UA sessions per twin
    bool json = false;                 // --json
    bool same_client_id = false;       // --same-client-id
    std::string pki_dir;               // --pki DIR: the OPC UA server's certificates and trust lists
};

struct Twin_Options_Result {
    std::optional<Twin_Options> options;
    std::string error; // the usage mistake, when no options
};

// Reads the arguments that follow `cfr117-cli twin`.
Twin_Options_Result Parse_Twin_Options(const std::vector<std::string>& args);

// True for an address of 127.0.0.0/8 (or "localhost"): the twin is then reachable from this
// computer only.
bool Is_Loopback_Listen(std::string_view address);

// The twin's program folder: $CFR117_TWIN_DIR when set, else "twin" beside the executable's folder
// (the build tree: build/bin and build/twin), else ../lib/cfr117/twin (the installed layout). Empty
// when none holds the compiled entry point.
std::filesystem::path Find_Twin_Dir(const std::filesystem::path& executable_dir, const char* env_dir);
// The entry point inside the twin's folder.
std::filesystem::path Twin_Entry(const std::filesystem::path& twin_dir);

// node's arguments (after the program name): the entry, the model file and the options.
std::vector<std::string> Twin_Node_Arguments(const std::filesystem::path& twin_dir,
                                             const std::string& model_path, const Twin_Options& options);

// The OPC UA certificates of the twin live in the program folder the program runs with.
std::filesystem::path Twin_Pki_Dir(const std::filesystem::path& program_dir);

// What the window asks cfr117-cli for: the open configuration, the broker (the configured one when
// `broker` is empty, else the address typed), JSON lines and the PKI folder inside the window's own
// program folder (cfr117-cli would otherwise choose the folder it would run with by itself).
std::vector<std::string> Twin_Window_Arguments(const std::string& project_dir, const std::string& broker,
                                               const std::filesystem::path& program_dir);
// The same for the twins of every device of the configuration's fleet table (`fleet DIR twin`).
std::vector<std::string> Fleet_Twin_Window_Arguments(const std::string& project_dir,
                                                     const std::string& broker,
                                                     const std::filesystem::path& program_dir);

// One line of the twin's --json output.
struct Twin_Event {
    std::string event;    // "starting", "ready" (once per side: field "side" is "opcua" or "mqtt"),
                          // "opcua_write", "mqtt_in", "mqtt_out", "mqtt_queued", "mqtt_dropped",
                          // "rejected", "connection", "warning", "error", "stopped"
    int twin = 0;         // which twin of a fleet (1 ..), 0 for the process
    std::string text;     // the sentence for people
    std::string endpoint; // "opc.tcp://127.0.0.1:4840" on "ready"
    std::string broker;   // "mqtt://127.0.0.1:1883" on "starting" and "ready"
    std::map<std::string, std::string> fields; // every member, numbers and flags as written
};

// A line that is not one flat JSON object (a message of node itself) comes back as an event
// "output" whose text is the line.
Twin_Event Parse_Twin_Line(std::string_view line);

// The line the window's log shows: "[2] mqtt out: ...".
std::string Twin_Log_Text(const Twin_Event& event);

// Parses one flat JSON object (string, number, true/false/null members). Nested values are
// refused. Empty when the text is not such an object.
std::optional<std::map<std::string, std::string>> Parse_Flat_Json(std::string_view text);

} // namespace cfr
