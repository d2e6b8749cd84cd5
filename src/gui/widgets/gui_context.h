#pragma once
// What every window of the configurator shares: the process-wide values, the message boxes and
// the other ways out of the program, and the windows themselves (created once at start).

#include "core/app/ports.h"
#include "core/app/shared_state.h"

#include <cstdint>
#include <string>

namespace cfr {
class Broker_Client;
class Echo_Client;
class Program_Starter;
class Clock;
class Http_Client;
} // namespace cfr

namespace cfr::gui {

class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFParGen;
class TFOPC_UA_Server_Access;
class TFBoot;
class TFMQTT_Set_Topic;
class TFTopicTemplate;
class TFData_Map;
class TFHistory;
class TFFleet;
class File_Chooser;

struct Dialogs {
    TFNew_Project* FNew_Project = nullptr;
    TFOpenConf* FOpenConf = nullptr;
    TFAbout* FAbout = nullptr;
    TFSoftOptions* FSoftOptions = nullptr;
    TFParGen* FParGen = nullptr;
    TFOPC_UA_Server_Access* FOPC_UA_Server_Access = nullptr;
    TFBoot* FBoot = nullptr;
    TFMQTT_Set_Topic* FMQTT_Set_Topic = nullptr;
    TFTopicTemplate* FTopicTemplate = nullptr;
    TFData_Map* FData_Map = nullptr;
    TFHistory* FHistory = nullptr;
    TFFleet* FFleet = nullptr;
};

// What the other windows ask of the main window (the options page after a change), so that they
// need not include it: the main window sits above every other window.
class Main_Window_Port {
public:
    virtual void Change_Language() = 0;
    virtual void Update_Timer_State() = 0;
    // The version check's HTTP client; null while there is none.
    virtual Http_Client* Version_Client() = 0;

protected:
    ~Main_Window_Port() = default;
};

// The maker's web server; `cfr117 --update-server URL` replaces it.
inline constexpr const char* Default_Update_Server = "http://www.kelvor.example";

struct Gui_Context {
    Shared_State& state;
    Message_Box& messages;
    Url_Opener& urls;
    std::string update_server = Default_Update_Server;
    Main_Window_Port* main_window = nullptr;
    Dialogs dialogs;
    // The device update's ways out, set by main() and the tests; the update refuses to run without them.
    Echo_Client* echo = nullptr;
    Program_Starter* programs = nullptr;
    Clock* clock = nullptr;
    std::int64_t updater_wait_ms = 150000; // tests shorten it
    File_Chooser* files = nullptr;         // file dialogs; null: Qt's own (tests set a fake)
    Broker_Client* broker = nullptr;       // the parameters window's connection test; null: not offered
    // The open configuration was opened read only (another configurator has it open): the editors
    // show it, nothing is saved into its folder.
    bool read_only = false;
};

} // namespace cfr::gui
