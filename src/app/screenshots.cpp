// cfr117-screenshots OUTDIR [LANGUAGE]: saves a PNG of every window of the configurator, in the
// states that show what it does, using a temporary program folder. Run offscreen (make
// screenshots). With LANGUAGE, the windows speak that language of the ones installed with the
// program, and the options page lists those.

#include "core/app/file_util.h"
#include "core/app/program_dir.h"
#include "core/app/projects.h"
#include "core/app/settings.h"
#include "core/app/shared_state.h"
#include "core/lang/text_table.h"
#include "core/options/language_pages.h"
#include "core/tables/opc_ua_list.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFTessaroeFirmWare.h"
#include "gui/options/TFAbout.h"
#include "gui/options/TFSoftOptions.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui/tables/import_problems_dialog.h"
#include "gui/widgets/gui_context.h"

#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFTopicTemplate.h"

#include "core/history/history.h"
#include "core/image/USaveBincc.h"
#include "core/map/data_map_read.h"
#include "core/update/deployments.h"
#include "gui/history/TFChanges.h"
#include "gui/history/TFHistory.h"
#include "gui/map/TFData_Map.h"

#include "core/connect/broker_test.h"
#include "core/params/par_gen_elements.h"
#include "core/params/par_gen_file.h"
#include "gui/params/TFParGen.h"
#include "gui/params/connection_test.h"

#include "gui/fleet/TFFleet.h"
#include "gui/update/TFBoot.h"
#include "gui/update/TFTwin.h"
#include "gui/update/TFUpdate_Progress.h"
#include "gui/widgets/grid_find_bar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Messages are written to the console instead of being shown.
class Console_Message_Box : public cfr::Message_Box {
public:
    void Error(const std::string& text) override { std::cout << "error: " << text << '\n'; }
    void Warning(const std::string& text) override { std::cout << "warning: " << text << '\n'; }
    void Information(const std::string& text) override { std::cout << "information: " << text << '\n'; }
    // Question prints the text and always answers yes, so any step that asks for confirmation goes
    // ahead without a user.
    bool Question(const std::string& text) override {
        std::cout << "question (answered Yes): " << text << '\n';
        return true;
    }
};

// Open_Url ignores its argument, so a link that a window would open does nothing during the run.
class No_Url_Opener : public cfr::Url_Opener {
public:
    void Open_Url(const std::string&) override {}
};

// The version service answers that a newer version exists, without any network.
class Newer_Version_Http : public cfr::Http_Client {
public:
    // Both arguments are ignored: every request made through this client gets the same fixed
    // reply, with no network.
    std::string Get(const std::string&, const std::string&) override { return "VER. 1.002"; }
};

// A broker that answers the connection test from here, without any network.
class Answering_Broker : public cfr::Broker_Client {
public:
    // The request and the cancel flag are ignored and the stored answer is returned as it stands.
    // main changes the answer's fields between two tests, so each test sees the fields as they
    // were at its call.
    cfr::Broker_Attempt Connect(const cfr::Broker_Request&, const std::atomic<bool>&) override {
        return answer;
    }
    // Fields set for one test stay for the next unless main overwrites them. For the refused test,
    // addresses and elapsed_us still hold the values of the connected one.
    cfr::Broker_Attempt answer;
};

// The CA of the plant's broker, valid for a hundred years, for the connection test's pictures.
const char* const Broker_Ca_Certificate = "-----BEGIN CERTIFICATE-----\n"
                                          "MIIBxDCCAWmgAwIBAgIUf9iLSrkl9VGiMsqLiPqgE0FbdqQwCgYIKoZIzj0EAwIw\n"
                                          "NjEUMBIGA1UECgwLUGxhbnQgTm9ydGgxHjAcBgNVBAMMFVBsYW50IE5vcnRoIEJy\n"
                                          "b2tlciBDQTAgFw0yNjEyMTMwMjMwNThaGA8yMTI2MTExOTAyMzA1OFowNjEUMBIG\n"
                                          "A1UECgwLUGxhbnQgTm9ydGgxHjAcBgNVBAMMFVBsYW50IE5vcnRoIEJyb2tlciBD\n"
                                          "QTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABBYoBXjnmCdiwMlxRz/Lj+8bd4U+\n"
                                          "JY6s1mBvd2eylyJqHWdu3sHw4BdovW8PZQdhQsejjlOUM+aUhmZ2jifrcASjUzBR\n"
                                          "MB0GA1UdDgQWBBSn3cvxbjLjQBi5xzbI4ezgqhthETAfBgNVHSMEGDAWgBSn3cvx\n"
                                          "bjLjQBi5xzbI4ezgqhthETAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0kA\n"
                                          "MEYCIQDTBV5IF2jUl4syrm0OB4k2YOGRAWlJ2V2LsnHMqHtVjgIhALKfTnu6MBVT\n"
                                          "+oharOBPsXibRUXITH56Z41GZ3fZVfsp\n"
                                          "-----END CERTIFICATE-----\n";

// A few publish and subscribe rules of a packaging line.
const char* const Mqtt_Topics =
    "<MQTT_Set_Topic><MQTT_Publish>"
    "<row Topic=\"line2/filler/speed\" Retained=\"Y\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
    "Position=\"0\" IPAddress=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" OnTimer=\"N\" "
    "Time=\"\" Mnemonic=\"Filler speed\"/>"
    "<row Topic=\"line2/filler/temperature\" Retained=\"N\" QoS=\"0\" DataType=\"Float\" Dimension=\"4\" "
    "Position=\"2\" IPAddress=\"\" InputTemplate=\"\" Template=\"{&quot;t&quot;:$VALUE$}\" OnChange=\"N\" "
    "OnTimer=\"Y\" Time=\"5000\" Mnemonic=\"Filler temperature\"/>"
    "<row Topic=\"line2/capper/state\" Retained=\"Y\" QoS=\"2\" DataType=\"String\" Dimension=\"16\" "
    "Position=\"6\" IPAddress=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" OnTimer=\"Y\" "
    "Time=\"60000\" Mnemonic=\"Capper state\"/>"
    "<row Topic=\"line2/counter/bottles\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"4\" "
    "Position=\"22\" IPAddress=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" OnTimer=\"N\" "
    "Time=\"\" Mnemonic=\"Bottle counter\"/>"
    "</MQTT_Publish><MQTT_Subscribe>"
    "<row Topic=\"line2/filler/setpoint\" Retained=\"\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
    "Position=\"100\" Template=\"$VALUE$\" Mnemonic=\"Speed set point\"/>"
    "<row Topic=\"line2/recipe/name\" Retained=\"\" QoS=\"2\" DataType=\"String\" Dimension=\"32\" "
    "Position=\"102\" Template=\"{&quot;recipe&quot;:$VALUE$}\" Mnemonic=\"Active recipe\"/>"
    "<row Topic=\"line2/command/#\" Retained=\"\" QoS=\"0\" DataType=\"Base64\" Dimension=\"64\" "
    "Position=\"134\" Template=\"$VALUE$\" Mnemonic=\"Commands\"/>"
    "</MQTT_Subscribe></MQTT_Set_Topic>";

// A packaging line whose mapping has a finding of every kind: links, variables nothing writes,
// a duplicate, bytes written from two sides, a type mismatch, an overlap, a variable past the end
// of the array and a rule that publishes bytes nothing writes.
const char* const Map_Variables =
    "<OPC_UA_Server><OPC_UA_Server_Variables>"
    "<row Enable=\"Y\" Type=\"Int16\" Position=\"0\" Length=\"2\" Name=\"Filler_Speed\" "
    "ReadWrite=\"Read/Write\"/>"
    "<row Enable=\"Y\" Type=\"Float\" Position=\"2\" Length=\"4\" Name=\"Filler_Temperature\" "
    "ReadWrite=\"Read Only\"/>"
    "<row Enable=\"Y\" Type=\"String\" Position=\"6\" Length=\"16\" Name=\"Capper_State\" ReadWrite=\"Read "
    "Only\"/>"
    "<row Enable=\"Y\" Type=\"UInt32\" Position=\"22\" Length=\"4\" Name=\"Bottle_Counter\" "
    "ReadWrite=\"Read Only\"/>"
    "<row Enable=\"Y\" Type=\"Int16\" Position=\"100\" Length=\"2\" Name=\"Speed_Setpoint\" "
    "ReadWrite=\"Read/Write\"/>"
    "<row Enable=\"Y\" Type=\"String\" Position=\"102\" Length=\"32\" Name=\"Recipe_Name\" ReadWrite=\"Read "
    "Only\"/>"
    "<row Enable=\"Y\" Type=\"String\" Position=\"102\" Length=\"32\" Name=\"Recipe_Copy\" ReadWrite=\"Read "
    "Only\"/>"
    "<row Enable=\"Y\" Type=\"Double\" Position=\"200\" Length=\"8\" Name=\"Oven_Temperature\" "
    "ReadWrite=\"Read/Write\"/>"
    "<row Enable=\"Y\" Type=\"UInt16\" Position=\"204\" Length=\"2\" Name=\"Oven_Alarms\" ReadWrite=\"Read "
    "Only\"/>"
    "<row Enable=\"Y\" Type=\"String\" Position=\"1990\" Length=\"20\" Name=\"Batch_Code\" "
    "ReadWrite=\"Read/Write\"/>"
    "</OPC_UA_Server_Variables></OPC_UA_Server>";

// The MQTT side of the data map project, written next to Map_Variables. Its positions and sizes
// are set against that list. For example, the publish rule at 300 with size 4 covers bytes 300 to
// 303, and no variable covers them: the variables end at byte 207, apart from Batch_Code at 1990.
const char* const Map_Topics =
    "<MQTT_Set_Topic><MQTT_Publish>"
    "<row Topic=\"line2/filler/speed\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
    "Position=\"0\" "
    "Mnemonic=\"\"/>"
    "<row Topic=\"line2/capper/state\" Retained=\"N\" QoS=\"1\" DataType=\"String\" Dimension=\"16\" "
    "Position=\"6\" Mnemonic=\"\"/>"
    "<row Topic=\"line2/counter/bottles\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"4\" "
    "Position=\"22\" Mnemonic=\"\"/>"
    "<row Topic=\"line2/oven/temperature\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"8\" "
    "Position=\"200\" Mnemonic=\"\"/>"
    "<row Topic=\"line2/counter/rejects\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"4\" "
    "Position=\"300\" Mnemonic=\"\"/>"
    "</MQTT_Publish><MQTT_Subscribe>"
    "<row Topic=\"line2/filler/temperature\" Retained=\"\" QoS=\"0\" DataType=\"Float\" Dimension=\"4\" "
    "Position=\"2\" Mnemonic=\"\"/>"
    "<row Topic=\"line2/filler/setpoint\" Retained=\"\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
    "Position=\"100\" Mnemonic=\"\"/>"
    "<row Topic=\"line2/recipe/name\" Retained=\"\" QoS=\"2\" DataType=\"String\" Dimension=\"32\" "
    "Position=\"102\" Mnemonic=\"\"/>"
    "<row Topic=\"line2/command/#\" Retained=\"\" QoS=\"0\" DataType=\"Base64\" Dimension=\"64\" "
    "Position=\"134\" Mnemonic=\"\"/>"
    "<row Topic=\"line2/command/stop\" Retained=\"\" QoS=\"0\" DataType=\"Int\" Dimension=\"2\" "
    "Position=\"150\" Mnemonic=\"\"/>"
    "</MQTT_Subscribe></MQTT_Set_Topic>";

// Saves windows as PNG files into one folder and counts the pictures it saved. main prints the
// count at the end.
struct Shooter {
    // The absolute output folder, without a trailing slash; Save_Image adds "/" and the name.
    QString out_dir;
    // Counts only the files that image.save wrote, not the attempts.
    int count = 0;

    // Shows the window and lets pending events run before grabbing, so layout and painting are
    // finished in the picture. The window stays shown, so main can switch its pages and save it
    // again.
    void Save(QWidget* window, const QString& name) {
        window->show();
        QApplication::processEvents();
        Save_Image(window->grab().toImage(), name);
    }
    // Failure only prints to standard error and never stops the run, so it shows only as a lower
    // final count. Example: out_dir "/tmp/shots" and name "about" give "/tmp/shots/about.png".
    void Save_Image(const QImage& image, const QString& name) {
        const QString path = out_dir + "/" + name + ".png";
        if (image.save(path)) {
            std::cout << path.toStdString() << '\n';
            ++count;
        } else {
            std::cerr << "cannot save " << path.toStdString() << '\n';
        }
    }
    // Same as Save, then hides the window and processes the hide. This is for windows that later
    // steps do not need on screen.
    void Save_Dialog(QWidget* dialog, const QString& name) {
        Save(dialog, name);
        dialog->hide();
        QApplication::processEvents();
    }
};

// A few variables of a small plant in the open configuration's OPC UA variable list.
void Write_OPC_UA_Variables(const cfr::Shared_State& state, cfr::Message_Box& messages) {
    // One variable of the list: its Enable check and the six texts of the columns from Type to
    // Mnemonic.
    struct Variable {
        bool enabled;
        const char* texts[6]; // Type, Position, Length, Name, R/W, Mnemonic
    };
    // Six rows, the fourth disabled, so the picture shows both states of the Enable column.
    const Variable variables[] = {
        {true, {"Float", "0", "4", "Temperature_Line1", "Read Only", "Supply temperature, line 1"}},
        {true, {"Float", "4", "4", "Pressure_Line1", "Read Only", "Supply pressure, line 1"}},
        {true, {"Boolean", "8", "1", "Pump_Run", "Read/Write", "Pump start/stop command"}},
        {false, {"Int32", "10", "4", "Counter_Total", "Read Only", "Total pieces (not published yet)"}},
        {true, {"String", "20", "32", "Batch_Code", "Read/Write", "Current batch code"}},
        {true, {"UInt16", "52", "2", "Alarm_Word", "Read Only", "Alarm bits of line 1"}},
    };
    // Starts from a new table from OPC_UA_Table; the six variables fill rows 1 to 6 in array
    // order.
    cfr::Rule_Table table = cfr::OPC_UA_Table();
    int row = 1;
    for (const Variable& variable : variables) {
        table.Set_Checked(row, cfr::OPC_UA_Col::Enable, variable.enabled);
        // col runs from Type to Mnemonic and texts is indexed from 0 by col - Type. This needs
        // those six columns to be consecutive in OPC_UA_Col: col = Type takes texts[0] "Float",
        // and col = Mnemonic takes texts[5].
        for (int col = cfr::OPC_UA_Col::Type; col <= cfr::OPC_UA_Col::Mnemonic; ++col)
            table.Set_Text(row, col, variable.texts[col - cfr::OPC_UA_Col::Type]);
        ++row;
    }
    // Writes the table to the open configuration's OPC UA file; any message of the save goes to
    // the console box.
    cfr::Save_OPC_UA_Server(table, state.OPC_UA_Server_File, state, messages);
}

// The window with the drop-down of a cell open: the popup is a window of its own, so it is
// drawn over the window's picture where it stands on the screen.
QImage With_Open_Drop_Down(cfr::gui::TFOPC_UA_Server_Access* window, cfr::Cell_Pos cell) {
    // Makes the cell current and opens its editor, then looks for a QComboBox set as that cell's
    // index widget.
    cfr::gui::Rule_Grid* grid = window->ASG;
    grid->Set_Current_Cell(cell);
    grid->edit(grid->Index_Of(cell));
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(grid->Index_Of(cell)));
    // With no combo box there is no popup to draw, so the window's own picture is returned
    // unchanged.
    if (!combo) return window->grab().toImage();
    // The popup is opened and events are processed so that it has its place and is painted before
    // it is grabbed.
    combo->showPopup();
    QApplication::processEvents();
    // The popup is the top-level window that holds the combo's list view.
    QWidget* popup = combo->view()->window();
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    // The popup's place in window coordinates is its global position minus the window's global
    // origin. Example: window at (100,100), popup at (180,400) of 150x200 give the rect
    // (80,300,150,200).
    const QRect popup_rect(popup->mapToGlobal(QPoint(0, 0)) - origin, popup->size());
    // The canvas holds both the window and the popup, even where the popup hangs out of the
    // window. Example: an 800x600 window and a popup at (80,500,150,200) give a canvas of
    // (0,0,800,700).
    const QRect canvas = QRect(QPoint(0, 0), window->size()).united(popup_rect);
    // The canvas is filled white so that the parts of it outside both the window and the popup are
    // white.
    QImage image(canvas.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Everything is shifted by -canvas.topLeft so that a popup opening above or left of the window
    // stays on the canvas. A canvas starting at (0,-50) puts the window at (0,50).
    painter.drawPixmap(-canvas.topLeft(), window->grab());
    // The popup is drawn after the window so that it covers the grid below it, as on screen.
    painter.drawPixmap(popup_rect.topLeft() - canvas.topLeft(), popup->grab());
    painter.end();
    // The popup is closed before the current cell moves away, so the editor is left with no open
    // popup.
    combo->hidePopup();
    grid->Set_Current_Cell({1, cfr::OPC_UA_Col::Enable}); // leaving the cell closes its editor
    return image;
}

} // namespace

// Steps run in a fixed order, and each one builds on state and files left by the ones before.
// Projects, parameter files and topic files are written into the temporary program folder, and the
// windows saved later read them.
int main(int argc, char** argv) {
    // An option is never taken for the output folder ("--help" would become a folder).
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        // Help needs exactly one argument: "--help" or "-h" prints usage on standard output and
        // exits 0. A wrong argument count or any other leading '-' prints it on standard error and
        // exits 2.
        const bool help =
            argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h");
        (help ? std::cout : std::cerr) << "Usage: cfr117-screenshots OUTDIR [LANGUAGE]\n"
                                          "Writes PNG pictures of every window and state into OUTDIR, in\n"
                                          "LANGUAGE (one installed with the program) when given.\n";
        return help ? 0 : 2;
    }
    // The application object exists before any widget is made.
    QApplication application(argc, argv);
    // The folder exists only while this object lives and is deleted when main returns.
    QTemporaryDir program_dir;
    // Creates OUTDIR and any missing parents; Shooter stores the absolute path, so a relative
    // OUTDIR is taken from the current folder.
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    Shooter shooter{QDir(QString::fromLocal8Bit(argv[1])).absolutePath()};

    cfr::Shared_State state;
    state.Program_Dir = program_dir.path().toStdString();
    Console_Message_Box messages;
    No_Url_Opener urls;
    // The windows reach the state, the console messages and the URL opener through this context.
    cfr::gui::Gui_Context context{state, messages, urls, cfr::gui::Default_Update_Server, nullptr, {}};
    // A language is shown as after a start in it (the parameters window sets its panel headers at
    // its creation only): the settings name it.
    // The options page lists the languages that come with the program, with their flags, as a user
    // sees them: never files made up for the picture.
    state.Shipped_Language_Dir = cfr::Shipped_Language_Dir(cfr::Executable_Dir(argv[0])).string();
    // With no shipped language the run stops with exit 2 before any window is made.
    if (cfr::Create_Lang_List(state.Shipped_Language_Dir).empty()) {
        std::cerr << "cfr117-screenshots: no languages in " << state.Shipped_Language_Dir
                  << " (build the target cfr117_languages)\n";
        return 2;
    }
    // Without a second argument the language stays empty and the settings file is not written.
    const std::string language = argc == 3 ? argv[2] : "";
    if (!language.empty()) {
        // Only a language found among the shipped ones is accepted. It is written to the settings
        // file before the main window is built below.
        if (cfr::Find_Language_File(state, language).empty()) {
            std::cerr << "cfr117-screenshots: no language " << language << " in "
                      << state.Shipped_Language_Dir << '\n';
            return 2;
        }
        state.Language_Name = language;
        cfr::Write_File_Atomic(cfr::Settings_File(state), cfr::Settings_Document(state));
    }
    // Create_Dialogs fills context.dialogs; d refers to those dialogs for the rest of main.
    cfr::gui::TFTessaroeFirmWare main_window(context);
    main_window.Create_Dialogs();
    const cfr::gui::Dialogs& d = context.dialogs;

    // The first picture is taken before any project exists, so the main window shows its empty
    // state.
    shooter.Save(&main_window, "main_window_no_configuration");
    shooter.Save_Dialog(d.FNew_Project, "new_configuration");
    // From here on, the steps use the files under state's active project paths. Set_Lang refreshes
    // the main window before its next picture.
    cfr::Create_New_Project(state, "Plant North");
    cfr::Create_New_Project(state, "Line 2 Packaging");
    main_window.Set_Lang();
    shooter.Save(&main_window, "main_window_configuration_open");
    shooter.Save_Dialog(d.FOpenConf, "open_configuration");
    shooter.Save_Dialog(d.FBoot, "update_device");
    // FBoot is shown again so that its progress and twin dialogs are pictured with their parent
    // open. Wait_Begins is called before Waiting.
    d.FBoot->show();
    d.FBoot->F_Update_Progress->Wait_Begins();
    d.FBoot->F_Update_Progress->Waiting(37400);
    shooter.Save_Dialog(d.FBoot->F_Update_Progress, "update_running");
    shooter.Save_Dialog(d.FBoot->F_Twin, "desk_twin");
    d.FBoot->hide();

    // Software options with the shipped languages, the manual version check, the about window.
    main_window.HTTP1 = std::make_unique<Newer_Version_Http>();
    // The fake client and both flags are set before the options window's check button and the
    // update timer run.
    state.Enable_Internet = true;
    state.Enable_Update = true;
    cfr::gui::TFSoftOptions* options = d.FSoftOptions;
    // Save rather than Save_Dialog, so the options window stays open while its pages are switched
    // for the next pictures.
    shooter.Save(options, "options_language");
    options->PC_Options->setCurrentWidget(options->TS_Con_Options);
    options->Btn_Check_Update->click();
    shooter.Save(options, "options_connection_newer_version");
    options->PC_Options->setCurrentWidget(options->TS_Soft_Settings);
    shooter.Save_Dialog(options, "options_software_settings");
    shooter.Save_Dialog(d.FAbout, "about");
    // The timer's handler is called directly, with no wait for a timer.
    main_window.Timer_UpdateTimer();
    shooter.Save(&main_window, "main_window_update_notice");

    // The parameters window as it opens, then tall enough to show every panel in the states that
    // move rows.
    shooter.Save_Dialog(d.FParGen, "parameters_defaults");
    using Changes = std::vector<std::pair<const char*, const char*>>;
    // Each entry pairs a picture name with parameter changes applied over the defaults. The first
    // entry has no changes and differs from "parameters_defaults" only by the taller window.
    const std::vector<std::pair<QString, Changes>> parameter_states = {
        {"parameters_all_panels_defaults", {}},
        {"parameters_will_off_publish_on", {{"MQTT_PublishTopicConnection", "1"}}},
        {"parameters_will_on", {{"MQTT_WillFlag", "1"}}},
        {"parameters_access_point_wpa_dhcp", {{"WiFi_Secure_Type", "1"}, {"WiFi_EN_DHCP", "1"}}},
        {"parameters_client_mode_ip_auto", {{"WiFi_Type", "1"}, {"WiFi_IP_Auto", "1"}}},
        {"parameters_tls_both_authentications",
         {{"TLS_Enable", "1"}, {"TLS_En_Server_Auth", "1"}, {"TLS_En_Client_Auth", "1"}}},
        {"parameters_dhcp_for_cable", {{"Eth_Conn_DHCP_Cable", "1"}}},
    };
    for (const auto& [name, changes] : parameter_states) {
        // Each state starts again from the defaults, so the changes of one entry do not carry into
        // the next.
        cfr::Par_Values values = cfr::Par_Defaults();
        for (const auto& [element, text] : changes)
            values[static_cast<std::size_t>(cfr::Find_Par(element))] = text;
        cfr::Save_ParGen_File(state.ParGen_File, values);
        d.FParGen->show();
        // The height is 109 plus the panel's content height. Example: a content height of 900
        // gives 1009.
        d.FParGen->resize(d.FParGen->width(), 69 + 40 + d.FParGen->CPG->Content_Height());
        shooter.Save_Dialog(d.FParGen, name);
    }

    // Test Connection...: the wait, then the result of a test that connected and of one the broker
    // refused, each from core's test over a broker that answers from here.
    {
        // A secure broker panel: URL, port, client, credentials, and TLS with server
        // authentication against the CA above.
        cfr::Par_Values values = cfr::Par_Defaults();
        const std::pair<const char*, const char*> panel[] = {
            {"MQTT_Server_URL", "mqtts://broker.plant-north.example"},
            {"MQTT_Server_Port", "8883"},
            {"MQTT_Client_ID", "line2-gateway"},
            {"MQTT_Keep_Alive", "60"},
            {"MQTT_Clean_Session", "1"},
            {"MQTT_Username", "line2"},
            {"MQTT_Password", "secret"},
            {"TLS_Enable", "1"},
            {"TLS_En_Server_Auth", "1"},
            {"TLS_Server_Auth_Certificate", Broker_Ca_Certificate},
        };
        for (const auto& [element, text] : panel)
            values[static_cast<std::size_t>(cfr::Find_Par(element))] = text;
        // The wait dialog is built and saved on its own, without a test running behind it.
        cfr::gui::Connection_Wait_Dialog wait(d.FParGen, QString::fromStdString(state.Text(1020)),
                                              QString::fromStdString(state.Text(403)));
        shooter.Save_Dialog(&wait, "connection_test_waiting");
        Answering_Broker broker;
        // The answer is filled before the first test, which reads it through Connect.
        broker.answer.outcome = cfr::Broker_Outcome::Connected;
        broker.answer.addresses = "192.0.2.40";
        broker.answer.elapsed_us = 38'600;
        // Stays false, so the tests are never cancelled.
        const std::atomic<bool> never{false};
        cfr::gui::Connection_Result_Dialog result(d.FParGen, context, values);
        // The current time is passed in, which the test may check the certificate's validity
        // against.
        result.Show_Report(cfr::Test_Connection(values, {}, broker, never, std::time(nullptr), state));
        shooter.Save_Dialog(&result, "connection_test_connected");
        // The second test changes the URL's port and the outcome, and adds a connack code. The
        // other answer fields stay as in the first test.
        values[static_cast<std::size_t>(cfr::Find_Par("MQTT_Server_URL"))] =
            "mqtts://broker.plant-north.example:8884";
        broker.answer.outcome = cfr::Broker_Outcome::Broker_Refused;
        broker.answer.connack = 5;
        result.Show_Report(cfr::Test_Connection(values, {}, broker, never, std::time(nullptr), state));
        shooter.Save_Dialog(&result, "connection_test_refused");
    }

    // The OPC UA variable list with a few variables, then with the Type drop-down of row 7 open.
    Write_OPC_UA_Variables(state, messages);
    cfr::gui::TFOPC_UA_Server_Access* variables = d.FOPC_UA_Server_Access;
    // Save keeps the list on screen, which With_Open_Drop_Down needs for global positions; the
    // window is hidden at the end of this step.
    shooter.Save(variables, "opc_ua_variables");
    shooter.Save_Image(With_Open_Drop_Down(variables, {7, cfr::OPC_UA_Col::Type}),
                       "opc_ua_variables_type_drop_down");
    variables->hide();
    QApplication::processEvents();

    // What Import... lists when rows of a spreadsheet file are refused.
    {
        // Parented to the variable list; the three problem lines are fixed texts shown as a
        // refused import would list them.
        cfr::gui::Import_Problems_Dialog problems(
            variables, QString::fromStdString(state.Text(1434)),
            QString::fromStdString(state.Text(1321) +
                                   cfr::Join_Path(state.Active_Project_Dir, "variables.csv")),
            {"Line 3: Error row 2!! Position Must be Between 0 and 2000",
             "Line 4: Length must be 4 for this Type",
             "Line 7: Type must be one of: Boolean, Signed Byte, Byte, Int16, UInt16, Int32, UInt32, Int64, "
             "UInt64, Float, Double, String, ByteString"});
        shooter.Save_Dialog(&problems, "import_problems");
    }

    // The MQTT topic tables on both pages, and the template dialog with a two-line template.
    {
        // The block closes the file when topics goes out of scope, so its text is on disk before
        // the MQTT window is shown.
        QFile topics(QString::fromStdString(state.MQTT_Set_Topic_File));
        topics.open(QIODevice::WriteOnly);
        topics.write(Mqtt_Topics);
    }
    cfr::gui::TFMQTT_Set_Topic* mqtt = d.FMQTT_Set_Topic;
    shooter.Save(mqtt, "mqtt_publish");
    // The find bar with its replace field, on a match of the publish table.
    mqtt->ACG_Pub->Open_Find(true);
    mqtt->ACG_Pub->Find_Bar()->E_Find->setText(QStringLiteral("temperature"));
    mqtt->ACG_Pub->Find_Bar()->E_Replace->setText(QStringLiteral("temp"));
    mqtt->ACG_Pub->Set_Current_Cell({1, cfr::MQTT_Topic_Col});
    mqtt->ACG_Pub->Find_Bar()->Find(true);
    shooter.Save(mqtt, "mqtt_find_replace");
    // The bar is closed before the page switch, so the subscribe picture does not show it.
    mqtt->ACG_Pub->Find_Bar()->Close();
    mqtt->PageControl1->setCurrentWidget(mqtt->TS_MQTT_Subscribe);
    // The current cell is set before the save, so the subscribe picture shows a selected cell.
    mqtt->ACG_Sub->Set_Current_Cell({2, 11});
    shooter.Save_Dialog(mqtt, "mqtt_subscribe");
    // The flag is set and the template text filled before the dialog is shown for its picture.
    d.FTopicTemplate->TopicTemplate = true;
    d.FTopicTemplate->RE_TopicTemplate->setPlainText(QStringLiteral("{\"recipe\": $VALUE$,\n \"line\": 2}"));
    shooter.Save_Dialog(d.FTopicTemplate, "topic_template");

    // The data map of a project with a finding of every kind (the user guide shows this picture:
    // docs/images/data_map.png).
    for (const auto& [path, text] : {std::pair{state.OPC_UA_Server_File, Map_Variables},
                                     std::pair{state.MQTT_Set_Topic_File, Map_Topics}}) {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    // The map is read from the two files just written.
    d.FData_Map->Set_Map(cfr::Project_Data_Map(state.Active_Project_Dir), {cfr::Map_Side::OPC_UA});
    shooter.Save_Dialog(d.FData_Map, "data_map");

    // The change history of that project: its start, two saves and an update, then a change that
    // the next update brings (the user guide shows the History window and the update dialog).
    {
        const std::string& dir = state.Active_Project_Dir;
        // Fixed base minutes plus an offset keep every stamp the same from run to run. Offsets 0,
        // 12, 30, 75 and 80 put the events in the order they are recorded.
        const auto stamp = [](int minutes) {
            cfr::History_Stamp at;
            at.who = {"anna", "eng-desk-3"};
            at.time = std::chrono::system_clock::time_point(std::chrono::minutes(29435040 + minutes));
            return at;
        };
        // This history entry comes first, before any recorded save.
        cfr::Note_Outside_Changes(dir, "Open configuration", stamp(0));
        // Two parameters change over the current file, then the save is recorded 12 minutes after
        // the start.
        cfr::Par_Values values = cfr::Read_ParGen_File(state.ParGen_File).values;
        values[cfr::Par("MQTT_Client_ID")] = "line2-packaging";
        values[cfr::Par("MQTT_Server_Port")] = "8883";
        cfr::Save_ParGen_File(state.ParGen_File, values);
        cfr::Record_Save(dir, "Parameters window", {0}, stamp(12));
        cfr::USaveBincc compiler;
        // The device image is saved only when compiling succeeds; the deployment record at 30
        // minutes is written in either case.
        if (compiler.Compile_Device_Image(cfr::Project_Image_Files(dir)).ok) compiler.Save_Device_Image(dir);
        cfr::Deployment_Input deployed;
        deployed.address = state.Device_IP_Address;
        deployed.time = stamp(30).time;
        deployed.who = stamp(30).who;
        cfr::Write_Deployment_Record(dir, deployed);
        // Only Bottle_Counter has Position="22" in Map_Variables, so the replace moves just that
        // variable to 26. This change is recorded after the deployment, so it counts as a change
        // since the last update.
        QByteArray moved_counter(Map_Variables);
        moved_counter.replace("Position=\"22\"", "Position=\"26\"");
        QFile file(QString::fromStdString(state.OPC_UA_Server_File));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(moved_counter);
        file.close();
        cfr::Record_Save(dir, "OPC UA variable list", {1}, stamp(75));
        // A third change, recorded at 80 minutes, after the variable move.
        values[cfr::Par("NTP_Server_URL")] = "pool.ntp.org";
        cfr::Save_ParGen_File(state.ParGen_File, values);
        cfr::Record_Save(dir, "Parameters window", {0}, stamp(80));
        shooter.Save_Dialog(d.FHistory, "history");
        shooter.Save_Dialog(d.FBoot, "update_device_changes");
        // The changes made since the last deployment record for the device address, with that
        // record's folder and time.
        const cfr::Update_Changes changes = cfr::Changes_Since_Last_Update(dir, state.Device_IP_Address);
        cfr::Change_Report report;
        report.configuration = state.Active_Project_Name;
        // Only the last part of the folder name is kept. Example: a last_folder ending in
        // "deployments/X" gives "deployments/X".
        report.before = {"deployments/" + std::filesystem::path(changes.last_folder).filename().string(),
                         changes.last_time, "anna"};
        // The after side is the working project, with empty time and author fields.
        report.after = {state.Active_Project_Name, "", ""};
        report.changes = changes.diff.changes;
        d.FBoot->F_Changes->Show_Report(report);
        shooter.Save_Dialog(d.FBoot->F_Changes, "update_changes");
    }
    // The Fleet window: three packaging lines from one configuration, checked and compiled (the
    // user guide's fleet section shows docs/images/fleet.png).
    cfr::Create_New_Project(state, "Packaging Lines");
    // {{Device}} and {{Line}} match headers of the sheet passed to Show_Sheet below.
    cfr::Par_Values fleet_values = cfr::Par_Defaults();
    fleet_values[cfr::Par("Eth_Conn_Device_Name")] = "{{Device}}";
    fleet_values[cfr::Par("MQTT_Client_ID")] = "gw-{{Line}}";
    fleet_values[cfr::Par("NTP_Poll_Time")] = "0";
    cfr::Save_ParGen_File(state.ParGen_File, fleet_values);
    cfr::gui::TFFleet* fleet = d.FFleet;
    fleet->show();
    // The first row holds the headers, and each later row holds one device.
    fleet->Show_Sheet({{"Device", "Address", "Line", "OPC_UA_Server_IP"},
                       {"Line1", "192.168.10.11", "L1", "192.168.10.21"},
                       {"Line2", "192.168.10.12", "L2", "192.168.10.22"},
                       {"Line3", "192.168.10.13", "L3", "192.168.10.23"}});
    // Check runs first, then compile. Each call is followed by a loop that blocks on events until
    // Busy is false, so compile starts only after the check is done and the picture is taken after
    // both.
    for (void (cfr::gui::TFFleet::*step)() :
         {&cfr::gui::TFFleet::Btn_CheckClick, &cfr::gui::TFFleet::Btn_CompileClick}) {
        (fleet->*step)();
        while (fleet->Busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    shooter.Save_Dialog(fleet, "fleet");

    // Only successful saves are counted; main still returns 0 when a picture could not be saved.
    std::cout << shooter.count << " screenshots\n";
    return 0;
}
