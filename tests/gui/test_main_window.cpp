// The main window and the configuration dialogs, driven offscreen.

#include "core/app/settings.h"
#include "core/lang/text_table.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/options/TFSoftOptions.h"
#include "gui/params/TFParGen.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui/tables/TFTopicTemplate.h"
#include "gui/update/TFBoot.h"
#include "gui_test_support.h"

#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

using cfr::test::Files;
using cfr::test::Test_Configurator;
using cfr::test::When_Modal;

namespace {

// Finds the label among the main window's children by its object name and returns the text the
// user would see, so the checks below read the screen rather than state fields.
QString Label(const Test_Configurator& app, const char* name) {
    return app.main_window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// True only for an existing directory; a missing path or a plain file both give false.
bool Is_Dir(const std::string& path) {
    return std::filesystem::is_directory(path);
}

} // namespace

// Each slot builds its own configurator, or its own state in the paint-order check, so every
// window and dialog is destroyed when that slot ends and nothing carries over to the next.
class Test_Main_Window : public QObject {
    Q_OBJECT
private slots:
    // With no settings file, start-up must create the three working folders, show the
    // no-configuration texts and pick English. The update timer stays stopped because no settings
    // enable updates.
    void First_Start_In_An_Empty_Folder() {
        Test_Configurator app;
        QVERIFY(Is_Dir(app.Program_Dir() + "/MASTER"));
        QVERIFY(Is_Dir(app.Program_Dir() + "/PROJECTS"));
        QVERIFY(Is_Dir(app.Program_Dir() + "/LANGUAGE"));
        QCOMPARE(Label(app, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(Label(app, "L_Name_Conf_L2"),
                 QStringLiteral("Use Step1 to open or create new configuration"));
        QCOMPARE(app.state.Language_Name, std::string("English"));
        QVERIFY(!app.main_window->Timer_Update->isActive());
        // Exact size and title guard the layout; the expected title ends in a space that the
        // comparison requires.
        QCOMPARE(app.main_window->size(), QSize(694, 440));
        QCOMPARE(app.main_window->windowTitle(),
                 QStringLiteral("Kelvor - Configurator CFR117 - OPC UA Server / MQTT "));
    }

    // Centred on the screen, like the parameters window; the dialogs then open over its middle.
    void Opens_Centred_And_Its_Dialogs_Over_It() {
        // Shows the real window and waits until it is exposed, because frame geometry and screen
        // are only meaningful once the window is mapped.
        Test_Configurator app;
        cfr::gui::TFTessaroeFirmWare& window = *app.main_window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        const QPoint centre = window.frameGeometry().center();
        // One pixel of slack either way, because halving an odd width or height rounds the centre.
        QVERIFY2(std::abs(centre.x() - screen.center().x()) <= 1 &&
                     std::abs(centre.y() - screen.center().y()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 on %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(screen.center().x())
                                .arg(screen.center().y())));
        // The handler is copied into When_Modal, so it writes the dialog centre through a shared
        // pointer that this scope still holds.
        auto dialog_centre = std::make_shared<QPoint>();
        // Runs on the next modal dialog; reject ends its modal loop so that Btn_Click can return.
        When_Modal([dialog_centre](QWidget* dialog) {
            *dialog_centre = dialog->frameGeometry().center();
            static_cast<QDialog*>(dialog)->reject();
        });
        window.Btn_Click(window.Btn_New);
        // Two pixels of Manhattan distance allow the same one-pixel rounding on each axis.
        QVERIFY((*dialog_centre - centre).manhattanLength() <= 2);
        window.hide();
    }

    // With no configuration open, each later step must refuse with exactly one error. Clearing the
    // fake's list before every click makes the count apply per button.
    void Steps_Without_A_Configuration_Show_Only_Text_18() {
        Test_Configurator app;
        auto* w = app.main_window.get();
        for (QPushButton* step :
             {static_cast<QPushButton*>(w->Btn_Prm_Gen),
              static_cast<QPushButton*>(w->Btn_OPC_UA_Server_Access),
              static_cast<QPushButton*>(w->Btn_MQTT_Set_Topic), static_cast<QPushButton*>(w->Btn_CreateBin),
              static_cast<QPushButton*>(w->Btn_Fleet)}) {
            app.messages.shown.clear();
            QTest::mouseClick(step, Qt::LeftButton);
            QCOMPARE(app.messages.shown.size(), size_t(1));
            QCOMPARE(app.messages.shown[0].kind, std::string("error"));
            QCOMPARE(app.messages.shown[0].text, std::string("Error! Project not Valid"));
        }
    }

    void Creating_And_Opening_Configurations_Update_The_Labels() {
        Test_Configurator app;
        auto* w = app.main_window.get();
        When_Modal([](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"));
            QTest::keyClicks(name, QStringLiteral("Plant North"));
            QTest::keyClick(name, Qt::Key_Return); // Enter confirms like OK
        });
        // The handler typed the name and pressed Return, so the click returns with the project
        // made, including its bin subfolder.
        QTest::mouseClick(w->Btn_New, Qt::LeftButton);
        QCOMPARE(Label(app, "L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(Label(app, "L_Name_Conf_L2"), QStringLiteral("Plant North"));
        QVERIFY(Is_Dir(app.Program_Dir() + "/PROJECTS/Plant North/bin"));

        // Made straight on disk: the open dialog lists whatever subfolders PROJECTS holds, not
        // only those made through Btn_New.
        std::filesystem::create_directory(app.Program_Dir() + "/PROJECTS/Line 2");
        When_Modal([](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            QCOMPARE(list->currentItem()->text(),
                     QStringLiteral("Plant North")); // the open one is preselected
            const auto found = list->findItems(QStringLiteral("Line 2"), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            list->setCurrentItem(found[0]);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        });
        QTest::mouseClick(w->Btn_Open, Qt::LeftButton);
        QCOMPARE(Label(app, "L_Name_Conf_L2"), QStringLiteral("Line 2"));
        // Opening sets the project folder and the path of ParGen.xml directly inside it.
        QCOMPARE(app.state.Active_Project_Dir, app.Program_Dir() + "/PROJECTS/Line 2");
        QCOMPARE(app.state.ParGen_File, app.Program_Dir() + "/PROJECTS/Line 2/ParGen.xml");

        // A folder name that is not UTF-8 (written by another system) still opens its folder.
        std::filesystem::create_directory(app.Program_Dir() + "/PROJECTS/L\xE4nge");
        When_Modal([](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            // The list shows U+FFFD in place of the byte that is not UTF-8, yet choosing that
            // entry must still resolve to the folder's own bytes.
            const auto found = list->findItems(QStringLiteral("L\uFFFDnge"), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            list->setCurrentItem(found[0]);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        });
        QTest::mouseClick(w->Btn_Open, Qt::LeftButton);
        QCOMPARE(app.state.Active_Project_Dir, app.Program_Dir() + "/PROJECTS/L\xE4nge");

        // Cancel changes nothing.
        When_Modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        // New is dismissed by reject, and the folder opened before stays active.
        QTest::mouseClick(w->Btn_New, Qt::LeftButton);
        QCOMPARE(app.state.Active_Project_Dir, app.Program_Dir() + "/PROJECTS/L\xE4nge");
    }

    // The open dialog lists the configurations alphabetically, whatever the case of their letters.
    void The_Open_Dialog_Lists_Names_Ignoring_Case() {
        Test_Configurator app;
        // Mixed-case names: a case-sensitive sort would put Beta and Gamma before alpha. The
        // expected alpha, Beta, beta 2, Gamma, zeta order proves that case is ignored.
        for (const char* name : {"zeta", "Beta", "alpha", "Gamma", "beta 2"})
            std::filesystem::create_directory(app.Program_Dir() + "/PROJECTS/" + name);
        QStringList listed;
        When_Modal([&listed](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            // Read inside the handler, while the dialog is open and filled, before reject closes
            // it.
            for (int row = 0; row < list->count(); ++row) listed << list->item(row)->text();
            static_cast<QDialog*>(dialog)->reject();
        });
        QTest::mouseClick(app.main_window->Btn_Open, Qt::LeftButton);
        QCOMPARE(listed, QStringList({"alpha", "Beta", "beta 2", "Gamma", "zeta"}));
    }

    // The program's main window is mapped before its texts are measured and its dialogs are made:
    // the texts are fitted when it is first exposed, the dialogs made after its first paint, and a
    // step that comes first makes them itself. Either way each dialog is made once.
    void The_Main_Window_Shows_Before_Its_Fonts_Icons_And_Dialogs() {
        // Two passes: one where the first paint makes the dialogs, and one where Step 1 is clicked
        // before the window is shown, so the step makes them itself.
        for (const bool click_first : {false, true}) {
            // Built by hand instead of through Test_Configurator, so the window starts with the
            // When_Exposed fit and without any dialogs.
            QTemporaryDir dir;
            cfr::Shared_State state;
            state.Program_Dir = dir.path().toStdString();
            cfr::test::Fake_Message_Box messages;
            cfr::test::Fake_Url_Opener urls;
            cfr::gui::Gui_Context context{state,   messages, urls, cfr::gui::Default_Update_Server,
                                          nullptr, {}};
            cfr::gui::TFTessaroeFirmWare window(context, cfr::gui::TFTessaroeFirmWare::Fit::When_Exposed);
            // This only schedules creation for after the first paint; the check that follows
            // proves nothing is made yet.
            window.Create_Dialogs_After_First_Paint();
            QVERIFY(!context.dialogs.FNew_Project);
            // Nothing measured yet: no font loaded and no icon looked up before the window is mapped.
            QCOMPARE(window.L_Begin->width(), 0);
            QVERIFY(window.Btn_New->icon().isNull());
            if (click_first) {
                When_Modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
                QTest::mouseClick(window.Btn_New, Qt::LeftButton);
                QVERIFY(context.dialogs.FNew_Project);
            }
            // Kept so the second pass can prove that the dialog made by the early click is reused
            // after the paint rather than replaced.
            cfr::gui::TFNew_Project* first = context.dialogs.FNew_Project;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Exposed: the labels fit their texts and the buttons have their icons, as at once.
            QCOMPARE(window.L_Begin->size(), window.L_Begin->sizeHint());
            QCOMPARE(window.L_Name_Conf_L2->size(), window.L_Name_Conf_L2->sizeHint());
            QVERIFY(!window.Btn_New->icon().isNull());
            // The label's right edge must stay left of x = 684, that is a 10-pixel margin plus
            // 674.
            QVERIFY(window.L_Kelvor->geometry().right() < 10 + 674);
            // Processes events until the post-paint creation has made FData_Map; the list below
            // then checks the other dialogs.
            QTRY_VERIFY(context.dialogs.FData_Map);
            const cfr::gui::Dialogs& d = context.dialogs;
            const bool made[] = {
                d.FNew_Project != nullptr, d.FOpenConf != nullptr,       d.FAbout != nullptr,
                d.FSoftOptions != nullptr, d.FParGen != nullptr,         d.FOPC_UA_Server_Access != nullptr,
                d.FBoot != nullptr,        d.FMQTT_Set_Topic != nullptr, d.FTopicTemplate != nullptr};
            // Every listed dialog must exist in both passes.
            for (const bool dialog : made) QVERIFY(dialog);
            if (click_first) QCOMPARE(d.FNew_Project, first);
            cfr::gui::TFParGen* pargen = d.FParGen;
            // A second Create_Dialogs must neither replace nor duplicate anything: the TFParGen
            // pointer is unchanged and only one TFParGen child exists.
            window.Create_Dialogs();
            QCOMPARE(d.FParGen, pargen);
            QCOMPARE(window.findChildren<cfr::gui::TFParGen*>().size(), 1);
        }
    }

    // Uses the configurator's own dialog without a modal loop, so the error path can be driven
    // click by click.
    void New_Configuration_Name_Errors_Keep_The_Dialog_Open() {
        Test_Configurator app;
        auto* dialog = app.context.dialogs.FNew_Project;
        dialog->show();
        // Three rejected names, each giving exactly one message while the dialog stays open. The
        // empty name has its own text; ".." and a name with a slash share another, which differs
        // from it by a lower-case n.
        for (const auto& [name, text] : std::vector<std::pair<QString, std::string>>{
                 {QString(), "Error! Name Project is not valid"},
                 {QStringLiteral(".."), "Error! Name project is not valid"},
                 {QStringLiteral("a/b"), "Error! Name project is not valid"}}) {
            app.messages.shown.clear();
            dialog->E_New_Proj->setText(name);
            QTest::mouseClick(dialog->Btn_OK, Qt::LeftButton);
            QCOMPARE(app.messages.shown.size(), size_t(1));
            QCOMPARE(app.messages.shown[0].text, text);
            QVERIFY(dialog->isVisible());
        }
        dialog->reject();
        // After the refused names and a reject, no project is active.
        QCOMPARE(app.state.Active_Project_Dir, std::string());
    }

    void Empty_Projects_Folder_Opens_Nothing() {
        Test_Configurator app;
        // Accepting the open dialog when PROJECTS is empty must leave the no-configuration labels
        // and an empty project folder.
        When_Modal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        QTest::mouseClick(app.main_window->Btn_Open, Qt::LeftButton);
        QCOMPARE(Label(app, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(app.state.Active_Project_Dir, std::string());
    }

    void A_Vanished_Configuration_Folder_Is_Refused() {
        // The settings file names Plant as the last project, and the .keep entry creates its bin
        // folder, so start-up opens Plant.
        Test_Configurator app(
            Files{{"PROJECTS/Plant/bin/.keep", ""},
                  {"Tessaro.xml", "<Conf_Settings><lastproj><projectname>Plant</projectname>"
                                  "</lastproj></Conf_Settings>"}});
        QCOMPARE(Label(app, "L_Name_Conf_L2"), QStringLiteral("Plant"));
        // Removing the folder after start makes the next step check again, refuse with one error
        // and fall back to the no-configuration labels.
        std::filesystem::remove_all(app.Program_Dir() + "/PROJECTS/Plant");
        QTest::mouseClick(app.main_window->Btn_Prm_Gen, Qt::LeftButton);
        QCOMPARE(app.messages.shown.size(), size_t(1));
        QCOMPARE(app.messages.shown[0].text, std::string("Error! Project not Valid"));
        QCOMPARE(Label(app, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(Label(app, "L_Name_Conf_L2"),
                 QStringLiteral("Use Step1 to open or create new configuration"));
    }

    void Settings_Are_Read_At_Start_And_Written_At_Close() {
        // Settings that name a missing project, set enable_internet to 1, set enable_update to the
        // word true, and choose a language with no file.
        Test_Configurator app(
            Files{{"Tessaro.xml", "<Conf_Settings><lastproj><projectname>Deleted</projectname>"
                                  "</lastproj><lastinternet><enable_internet>1</enable_internet>"
                                  "<enable_update>true</enable_update></lastinternet>"
                                  "<lastlang><language>Nowhere</language></lastlang></Conf_Settings>"}});
        QCOMPARE(Label(app, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QVERIFY(app.state.Enable_Internet);
        // The word true for enable_update is read as off, so only the internet option is on. In
        // the next test, 1 for both starts the timer.
        QVERIFY(!app.main_window->Timer_Update->isActive()); // needs enable_update too
        // Closing writes the settings; reading them into a fresh state shows what was stored.
        app.main_window->close();
        cfr::Shared_State read;
        read.Program_Dir = app.Program_Dir();
        cfr::Read_Settings(read);
        QCOMPARE(read.Active_Project_Name, std::string("Deleted")); // written back unchanged
        QCOMPARE(read.Language_Name, std::string("English"));       // no language file: normalised
        QVERIFY(read.Enable_Internet);
        // Stored as off, matching how the word true was read at start.
        QVERIFY(!read.Enable_Update);
    }

    void Both_Internet_Options_Start_The_Update_Timer() {
        Test_Configurator app(
            Files{{"Tessaro.xml", "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                                  "<enable_update>1</enable_update></lastinternet></Conf_Settings>"}});
        QVERIFY(app.main_window->Timer_Update->isActive());
        // 60000 ms, one check a minute.
        QCOMPARE(app.main_window->Timer_Update->interval(), 60000);
    }

    void A_Language_Switch_Reaches_Every_Window() {
        Test_Configurator app(
            Files{{"LANGUAGE/Deutsch.lng", "STR0 = Anfang\nSTR9 = \xB6Keine Konfiguration \xB6\n"
                                           "STR100 = Neue Konfiguration\nSTR200 = Konfiguration \xF6"
                                           "ffnen\n"
                                           "STR300 = Optionen\nSTR400 = Kommunikation\n"
                                           "STR1202 = Aktualisieren\nSTR1400 = Variablen\n"
                                           "STR2800 = Themen\nSTR2904 = Schl\xFCsselw\xF6rter\n"
                                           "STR19 = Neue Version\n"}});
        // Only loads the texts into state; Change_Language then pushes them to the main window and
        // to every dialog already made.
        cfr::Switch_Language_Texts(app.state, "Deutsch");
        app.main_window->Change_Language();
        const cfr::gui::Dialogs& d = app.context.dialogs;
        QCOMPARE(Label(app, "L_Begin"), QStringLiteral("Anfang"));
        // The label shows the STR9 text without the two 0xB6 bytes that surround it in the file.
        QCOMPARE(Label(app, "L_Name_Conf"), QStringLiteral("Keine Konfiguration "));
        QCOMPARE(d.FNew_Project->windowTitle(), QStringLiteral("Neue Konfiguration"));
        // The file's single byte 0xF6 arrives as the same character that UTF-8 writes as C3 B6, so
        // the language file is not read as UTF-8.
        QCOMPARE(d.FOpenConf->windowTitle(), QString::fromUtf8("Konfiguration \xC3\xB6"
                                                               "ffnen"));
        QCOMPARE(d.FSoftOptions->windowTitle(), QStringLiteral("Optionen"));
        QCOMPARE(d.FParGen->windowTitle(), QStringLiteral("Kommunikation"));
        QCOMPARE(d.FBoot->windowTitle(), QStringLiteral("Aktualisieren"));
        QCOMPARE(d.FOPC_UA_Server_Access->windowTitle(), QStringLiteral("Variablen"));
        QCOMPARE(d.FMQTT_Set_Topic->windowTitle(), QStringLiteral("Themen"));
        // The update notice, shown or not, speaks the new language.
        QVERIFY(app.main_window->LL_Update->text().endsWith(QStringLiteral(">Neue Version</a>")));
        QCOMPARE(app.state.Language_Name, std::string("English")); // chosen only when options are confirmed
    }
};

// Creates the application object and runs the private slots in declaration order.
QTEST_MAIN(Test_Main_Window)
#include "test_main_window.moc"
