// cfr117: the configurator.

#include "app/TFTessaroeFirmWare.h"
#include "app/clock.h"
#include "app/gui_context.h"
#include "app/shared_state.h"
#include "connect/mosquitto_client.h"
#include "update/icmp_echo_client.h"
#include "update/program_start.h"
#include "widgets/qt_ports.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

struct Options {
    std::string program_dir;
    std::string update_server;
};

void Print_Usage(std::ostream& out) {
    out << "Usage: cfr117 [--program-dir DIR] [--update-server URL]\n"
           "  --program-dir DIR     keep MASTER, PROJECTS, LANGUAGE and Tessaro.xml in DIR\n"
           "                        instead of the folder of the program\n"
           "  --update-server URL   ask this web server for newer versions\n";
}

// Returns false (after printing why) on a usage error.
bool Parse_Options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--program-dir" || arg == "--update-server") && i + 1 < argc) {
            (arg == "--program-dir" ? options.program_dir : options.update_server) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Print_Usage(std::cout);
            std::exit(0);
        } else {
            std::cerr << "cfr117: unknown or incomplete option '" << arg << "'\n";
            Print_Usage(std::cerr);
            return false;
        }
    }
    return true;
}

bool Display_Available() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

std::string Executable_Folder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path().string();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse_Options(argc, argv, options)) return 2;
    if (!Display_Available()) {
        std::cerr << "cfr117: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a desktop session, or with QT_QPA_PLATFORM=offscreen to run it without "
                     "a screen.\n";
        return 1;
    }
    QApplication application(argc, argv);

    cfr::Shared_State state;
    state.Program_Dir = options.program_dir.empty() ? Executable_Folder(argv[0])
                                                    : std::filesystem::absolute(options.program_dir).string();
    if (!std::filesystem::is_directory(state.Program_Dir)) {
        std::cerr << "cfr117: the program folder '" << state.Program_Dir << "' does not exist\n";
        return 2;
    }
    cfr::gui::Qt_Message_Box messages;
    cfr::gui::Qt_Url_Opener urls;
    cfr::gui::Gui_Context context{state, messages, urls, cfr::gui::Default_Update_Server, nullptr, {}};
    if (!options.update_server.empty()) context.update_server = options.update_server;
    cfr::Icmp_Echo_Client echo;
    cfr::Posix_Program_Starter programs;
    cfr::Steady_Clock clock;
    context.echo = &echo;
    context.programs = &programs;
    context.clock = &clock;
    cfr::Mosquitto_Client broker;
    context.broker = &broker;

    cfr::gui::TFTessaroeFirmWare main_window(context);
    main_window.Create_Dialogs();
    main_window.show();
    return QApplication::exec();
}
