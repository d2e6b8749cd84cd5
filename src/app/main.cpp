// cfr117: the configurator.

#include "app/TFTessaroeFirmWare.h"
#include "app/clock.h"
#include "app/gui_context.h"
#include "app/program_dir.h"
#include "app/shared_state.h"
#include "connect/mosquitto_client.h"
#include "options/about_logo.h"
#include "update/icmp_echo_client.h"
#include "update/program_start.h"
#include "widgets/qt_ports.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

struct Options {
    std::string program_dir;
    std::string update_server;
};

void Print_Usage(std::ostream& out, const cfr::Program_Dir_Choice& folder) {
    out << "Usage: cfr117 [--program-dir DIR] [--update-server URL]\n"
           "  --program-dir DIR     keep MASTER, PROJECTS, LANGUAGE, Tessaro.xml and the updater in DIR\n"
           "                        (an existing folder) instead of the program folder below\n"
           "  --update-server URL   ask this web server for newer versions\n"
           "  --help                show this and exit\n\n"
           "Program folder: "
        << cfr::Describe_Program_Dir(folder)
        << "\n"
           "  Without --program-dir it is the folder of the executable when a file named "
        << cfr::Portable_Marker
        << "\n"
           "  stands beside it (a portable copy), else $XDG_DATA_HOME/CFR117, else ~/.local/share/CFR117.\n";
}

// Returns false (after printing why) on a usage error.
bool Parse_Options(int argc, char** argv, Options& options) {
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--program-dir" || arg == "--update-server") && i + 1 < argc) {
            (arg == "--program-dir" ? options.program_dir : options.update_server) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else {
            std::cerr << "cfr117: unknown or incomplete option '" << arg << "'\n";
            Print_Usage(std::cerr,
                        cfr::Choose_Program_Dir(options.program_dir, cfr::Executable_Dir(argv[0])));
            return false;
        }
    }
    if (help) {
        Print_Usage(std::cout, cfr::Choose_Program_Dir(options.program_dir, cfr::Executable_Dir(argv[0])));
        std::exit(0);
    }
    return true;
}

// Nobody sees a message box on these platforms; standard error has said it already.
bool Boxes_Are_Seen() {
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

bool Display_Available() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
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
    QApplication::setWindowIcon(cfr::gui::App_Icon());
    // Wayland shells find the menu entry (and its icon) for the windows by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(CFR117_APP_ID));
    cfr::gui::Qt_Message_Box messages;

    const cfr::Program_Dir_Choice folder =
        cfr::Choose_Program_Dir(options.program_dir, cfr::Executable_Dir(argv[0]));
    if (const std::string problem = cfr::Prepare_Program_Dir(folder); !problem.empty()) {
        std::cerr << "cfr117: " << problem << '\n';
        if (Boxes_Are_Seen()) messages.Error(problem);
        return 1;
    }
    cfr::Shared_State state;
    state.Program_Dir = folder.dir.string();
    state.Shipped_Language_Dir = cfr::Shipped_Language_Dir(cfr::Executable_Dir(argv[0])).string();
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
