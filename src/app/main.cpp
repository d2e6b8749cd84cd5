// cfr117: the configurator.

#include "core/app/clock.h"
#include "core/app/program_dir.h"
#include "core/app/shared_state.h"
#include "core/app/version.h"
#include "core/connect/mosquitto_client.h"
#include "core/update/icmp_echo_client.h"
#include "core/update/program_start.h"
#include "gui/app/TFTessaroeFirmWare.h"
#include "gui/options/about_logo.h"
#include "gui/widgets/gui_context.h"
#include "gui/widgets/qt_ports.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Filled by Parse_Options; an empty string means the option was not given.
struct Options {
    std::string program_dir;
    std::string update_server;
};

// The options, one table for --help and the manual page.
struct Option_Text {
    const char* name;
    // Print_Usage and Print_Manual test its first character, so a switch needs "" here, not a null
    // pointer.
    const char* argument; // empty for a switch
    const char* text;
};
// Both Print_Usage and Print_Manual walk this table; Parse_Options matches the names by hand, so a
// new option also needs its own branch there.
constexpr Option_Text Option_Texts[] = {
    {"--program-dir", "DIR",
     "keep MASTER, PROJECTS, LANGUAGE, Tessaro.xml and the updater in DIR (an existing folder) instead of "
     "the usual program folder"},
    {"--update-server", "URL", "ask this web server for newer versions"},
    {"--help", "", "show this and exit"},
    {"--version", "", "show the version and exit"},
};

void Print_Usage(std::ostream& out, const cfr::Program_Dir_Choice& folder) {
    out << "Usage: cfr117 [--program-dir DIR] [--update-server URL]\n";
    for (const Option_Text& option : Option_Texts) {
        // The head is padded to 22 columns, or to its length plus two blanks if longer;
        // "--program-dir DIR" has 17 characters and becomes 22.
        std::string line = std::string(option.name) + (*option.argument ? " " : "") + option.argument;
        line.resize(std::max<std::size_t>(line.size() + 2, 22), ' ');
        // Words wrap below the first one, within 100 columns.
        std::istringstream words(option.text);
        // Counts columns after the two leading blanks that the output adds before the first line.
        std::size_t width = line.size();
        for (std::string word; words >> word; width += word.size() + 1) {
            // A word that would reach past column 98 starts a new line, e.g. width 95 plus a
            // 6-letter word gives 101. When width is exactly 22, the line ends in padding or a
            // fresh indent, so no blank is added and no wrap happens.
            if (width + word.size() > 98 && width > 22) {
                // 24 blanks are the 22-column head plus the two blanks that only the first line
                // gets from the output at the end of the loop.
                line += "\n" + std::string(24, ' '); // under the text, past the two leading blanks
                width = 22;
            } else if (width > 22) {
                line += ' ';
            }
            line += word;
        }
        out << "  " << line << '\n';
    }
    // Describes the folder chosen from the options parsed so far, so a --program-dir given after a
    // bad option is not yet reflected.
    out << "\nProgram folder: " << cfr::Describe_Program_Dir(folder)
        << "\n"
           "  Without --program-dir it is the folder of the executable when a file named "
        << cfr::Portable_Marker
        << "\n"
           "  stands beside it (a portable copy), else $XDG_DATA_HOME/CFR117, else ~/.local/share/CFR117.\n";
}

// Text for troff: a leading dot or quote would start a request, a backslash an escape.
std::string Roff(const std::string& text) {
    // Backslash becomes \e and hyphen \-; "--help" becomes "\-\-help".
    std::string escaped;
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    // The loop never changes a leading '.' or '\'', so this test sees the original first
    // character; the zero-width \& keeps troff from reading it as a request.
    if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\'')) escaped.insert(0, "\\&");
    return escaped;
}

// The manual page cfr117(1), made from the same option table as --help.
void Print_Manual(std::ostream& out) {
    out << ".TH CFR117 1 \"\" \"CFR117 " << cfr::SW_Version << "\" \"User Commands\"\n"
        << ".SH NAME\ncfr117 \\- configurator of the R117 OPC UA server / MQTT gateway\n"
        << ".SH SYNOPSIS\n.B cfr117\n[\\fB\\-\\-program\\-dir\\fR \\fIDIR\\fR] "
           "[\\fB\\-\\-update\\-server\\fR \\fIURL\\fR]\n.br\n.B cfr117\n\\-\\-help | \\-\\-version\n"
        << ".SH DESCRIPTION\n"
        << "The configurator prepares the configuration of an R117 gateway, which serves OPC UA towards a\n"
        << "control system and is an MQTT client towards a broker, and loads it into the device. Its main\n"
        << "window leads through five steps: create or open a configuration; set the communication\n"
        << "parameters; list the OPC UA variables; define the MQTT topics; update the device.\n"
        << "It needs a display (X11 or Wayland); QT_QPA_PLATFORM=offscreen runs it without one.\n"
        << ".SH OPTIONS\n";
    for (const Option_Text& option : Option_Texts) {
        // .BI alternates bold and italic; the blank inside the quotes separates the name from its
        // argument.
        if (*option.argument)
            out << ".TP\n.BI \"" << Roff(option.name) << " \" " << option.argument << '\n';
        else
            out << ".TP\n.B " << Roff(option.name) << '\n';
        // The option texts carry no final full stop; the manual adds one and --help does not.
        out << Roff(option.text) << ".\n";
    }
    out << ".SH FILES\n"
        << ".TP\n.I ~/.local/share/CFR117\n"
        << "The program folder ($XDG_DATA_HOME/CFR117 when that variable holds an absolute path), created\n"
        << "on the first start and private to the user: PROJECTS holds one folder per configuration\n"
        << "(ParGen.xml, OPC_UA_Server.xml, MQTT_Set_Topic.xml and the device image in bin), LANGUAGE the\n"
        << "language files, MASTER the gateway firmware, Tessaro.xml the settings; the updater\n"
        << "Ethernet_Update.exe and its job file Ethernet_Update.xml lie in the folder itself.\n"
        << ".TP\n.I " << Roff(cfr::Portable_Marker) << '\n'
        << "Beside the executable, makes the executable's own folder the program folder (a portable copy).\n"
        << ".SH EXIT STATUS\n0 when the window is closed; 1 when the program folder cannot be prepared or\n"
        << "no display is found; 2 for an unknown option.\n"
        << ".SH SEE ALSO\n.BR cfr117\\-cli (1)\n.PP\nThe user guide:\n"
        << ".I /usr/share/doc/cfr117/docs/user\\-guide.md\n";
}

// Returns false (after printing why) on a usage error.
bool Parse_Options(int argc, char** argv, Options& options) {
    // Help is printed only after every argument is checked, so a bad option still fails with
    // status 2 and a later --program-dir still affects the folder shown.
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // If either option is the last argument with no value, it falls to the unknown branch; if
        // given twice, the last value wins.
        if ((arg == "--program-dir" || arg == "--update-server") && i + 1 < argc) {
            (arg == "--program-dir" ? options.program_dir : options.update_server) = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version" || arg == "--man") {
            // Neither needs a display: the build makes the manual page from here.
            if (arg == "--version")
                std::cout << cfr::SW_Code_Text << ' ' << cfr::SW_Version << '\n';
            else
                Print_Manual(std::cout);
            std::exit(0);
        } else {
            std::cerr << "cfr117: unknown or incomplete option '" << arg << "'\n";
            Print_Usage(std::cerr,
                        cfr::Choose_Program_Dir(options.program_dir, cfr::Executable_Dir(argv[0])));
            // main turns this into exit status 2.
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
    // Needs the QApplication, so it is only called after main has constructed it.
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

bool Display_Available() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Any non-empty QT_QPA_PLATFORM counts, which lets offscreen runs pass without DISPLAY or
    // WAYLAND_DISPLAY.
    if (platform && *platform) return true;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse_Options(argc, argv, options)) return 2;
    // Checked before the QApplication is constructed, so a missing display gives this message and
    // status 1.
    if (!Display_Available()) {
        std::cerr << "cfr117: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it from a desktop session, or with QT_QPA_PLATFORM=offscreen to run it without "
                     "a screen.\n";
        return 1;
    }
    QApplication application(argc, argv);
    // Wayland shells find the menu entry (and its icon) for the windows by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(CFR117_APP_ID));
    // Created before the shared state exists; Use_Texts connects it to the state's texts further
    // down.
    cfr::gui::Qt_Message_Box messages;

    const cfr::Program_Dir_Choice folder =
        cfr::Choose_Program_Dir(options.program_dir, cfr::Executable_Dir(argv[0]));
    // An empty string means the folder is ready. A problem always goes to standard error, and to a
    // message box only where one can be seen.
    if (const std::string problem = cfr::Prepare_Program_Dir(folder); !problem.empty()) {
        std::cerr << "cfr117: " << problem << '\n';
        if (Boxes_Are_Seen()) messages.Error(problem);
        return 1;
    }
    cfr::Shared_State state;
    state.Program_Dir = folder.dir.string();
    // Languages shipped beside the executable are kept apart from the program folder.
    state.Shipped_Language_Dir = cfr::Shipped_Language_Dir(cfr::Executable_Dir(argv[0])).string();
    messages.Use_Texts(&state);
    cfr::gui::Qt_Url_Opener urls;
    // The context refers to these locals and to the ports declared below. All are declared before
    // main_window, so they are destroyed after it.
    cfr::gui::Gui_Context context{state, messages, urls, cfr::gui::Default_Update_Server, nullptr, {}};
    // The update server is set from the option only when one was given.
    if (!options.update_server.empty()) context.update_server = options.update_server;
    cfr::Icmp_Echo_Client echo;
    cfr::Posix_Program_Starter programs;
    cfr::Steady_Clock clock;
    context.echo = &echo;
    context.programs = &programs;
    context.clock = &clock;
    cfr::Mosquitto_Client broker;
    context.broker = &broker;

    cfr::gui::TFTessaroeFirmWare main_window(context, cfr::gui::TFTessaroeFirmWare::Fit::When_Exposed);
    main_window.Create_Dialogs_After_First_Paint();
    main_window.show();
    // Drawn once the main window is on its way to the screen; the dialogs take it from the application.
    QApplication::setWindowIcon(cfr::gui::App_Icon());
    // Runs the event loop; its result becomes the exit status.
    return QApplication::exec();
}
