// The update dialog driven like a user would: only the fake echo client answers, nothing is sent.

#include "core/app/text_util.h"
#include "gui/update/TFBoot.h"
#include "gui/update/TFUpdate_Progress.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

using cfr::gui::TFBoot;
using cfr::test::Test_Configurator;

namespace {

// Shows the dialog the configurator created together with the main window. A dialog that never
// becomes active only produces a warning, so later focus checks fail rather than this helper.
TFBoot* Show_Boot(Test_Configurator& configurator) {
    TFBoot* boot = configurator.context.dialogs.FBoot;
    boot->show();
    boot->activateWindow();
    if (!QTest::qWaitForWindowActive(boot)) qWarning("the update dialog did not become active");
    return boot;
}

// Returns the four octet boxes in order, E_IP1 first.
QStringList Boxes(const TFBoot* boot) {
    return {boot->E_IP1->text(), boot->E_IP2->text(), boot->E_IP3->text(), boot->E_IP4->text()};
}

// `texts` needs at least four entries, one per box, in the order Boxes returns them.
void Set_Boxes(TFBoot* boot, const QStringList& texts) {
    QLineEdit* boxes[] = {boot->E_IP1, boot->E_IP2, boot->E_IP3, boot->E_IP4};
    for (int i = 0; i < 4; ++i) boxes[i]->setText(texts[i]);
}

// Writes a shell script under the updater's file name and makes it executable for the owner only,
// so starting the updater runs `body` with /bin/sh. A test can then tell from a marker file
// whether the updater ran.
void Write_Updater(Test_Configurator& configurator, const std::string& body) {
    configurator.Write_File("Ethernet_Update.exe", "#!/bin/sh\n" + body);
    QFile::setPermissions(QString::fromStdString(configurator.Program_Dir() + "/Ethernet_Update.exe"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// Each slot builds its own Test_Configurator, so state, files and recorded messages never carry
// from one case to the next.
class Test_Boot : public QObject {
    Q_OBJECT
private slots:
    // The bands stack without gaps: P_IP_Address starts at 69 and is 49 high, ending at 118 where
    // P_Options starts; 118 + 72 = 190 where P_Button starts; 190 + 40 = 230 where P_Changes
    // starts. Together with its height of 36 that gives the dialog height of 266.
    void Layout_And_Texts() {
        Test_Configurator configurator;
        TFBoot* boot = Show_Boot(configurator);
        // The band of the change count lies below the buttons, so every other band keeps its place.
        QCOMPARE(boot->size(), QSize(449, 266));
        QCOMPARE(boot->P_Changes->geometry(), QRect(0, 230, 449, 36));
        QCOMPARE(boot->windowTitle(), QStringLiteral("Update Device by Ethernet (UDP)"));
        QCOMPARE(boot->P_IP_Address->geometry(), QRect(0, 69, 449, 49));
        // The title band every dialog shares.
        QCOMPARE(boot->findChild<QLabel*>(QStringLiteral("L_SW_Code"))->pos(), QPoint(16, 8));
        QCOMPARE(boot->findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->pos(), QPoint(16, 42));
        QCOMPARE(boot->P_Options->geometry(), QRect(0, 118, 449, 72));
        QCOMPARE(boot->P_Button->geometry(), QRect(0, 190, 449, 40));
        QCOMPARE(boot->Btn_Cancel->geometry(), QRect(16, 6, 110, 28));
        QCOMPARE(boot->Btn_Update->geometry(), QRect(132, 6, 228, 28));
        QCOMPARE(boot->E_IP4->width(), 41);
        QCOMPARE(boot->E_IP3->toolTip(), QStringLiteral("Insert third byte of IP Address"));
        QCOMPARE(boot->CB_Update_Options->count(), 3);
        QCOMPARE(boot->CB_Update_Options->itemText(1), QStringLiteral("Firmware"));
        QVERIFY(!boot->CB_Update_Options->isEditable());
        QCOMPARE(boot->Btn_Update->text(), QStringLiteral("Execute Update Firmware"));
        QCOMPARE(boot->findChild<QWidget*>(QStringLiteral("E_IP2")), boot->E_IP2);
    }

    void Form_Show_Fills_From_The_Shared_Values() {
        Test_Configurator configurator;
        cfr::Shared_State& state = configurator.state;
        TFBoot* boot = configurator.context.dialogs.FBoot;
        state.Device_IP_Address = "300.1.1.1";
        Show_Boot(configurator);
        QCOMPARE(Boxes(boot), QStringList({"0", "0", "0", "0"}));
        QCOMPARE(QApplication::focusWidget(), boot->E_IP1);
        boot->hide();

        state.Device_IP_Address = "10.0.07.1";
        state.Update_Option_Index = 2;
        state.Update_Read_Back = false;
        Show_Boot(configurator);
        QCOMPARE(Boxes(boot), QStringList({"10", "0", "07", "1"}));
        QCOMPARE(boot->CB_Update_Options->currentIndex(), 2);
        QVERIFY(!boot->CB_Update_Option_Read_Back->isChecked());
        boot->hide();

        state.Device_IP_Address = "a.b.c.d"; // refused: the boxes keep what they had
        Show_Boot(configurator);
        QCOMPARE(Boxes(boot), QStringList({"10", "0", "07", "1"}));
    }

    // Each key goes to whichever box has focus, so the loop follows the dialog as a dot moves
    // focus on to the next box. In the last box a dot is dropped and focus stays.
    void Typing_An_Address_In_One_Go() {
        Test_Configurator configurator;
        TFBoot* boot = Show_Boot(configurator);
        QCOMPARE(QApplication::focusWidget(), boot->E_IP1);
        for (const char ch : std::string("192.168.0.10")) QTest::keyClick(QApplication::focusWidget(), ch);
        QCOMPARE(Boxes(boot), QStringList({"192", "168", "0", "10"}));
        QTest::keyClick(boot->E_IP4, '.'); // the last box ignores it as well
        QCOMPARE(boot->E_IP4->text(), QStringLiteral("10"));
        QCOMPARE(QApplication::focusWidget(), boot->E_IP4);
    }

    void An_Unusable_Octet_Is_An_Address_Error() {
        for (const QString& octet : {QStringLiteral("300"), QStringLiteral("a"), QString()}) {
            Test_Configurator configurator;
            TFBoot* boot = Show_Boot(configurator);
            Set_Boxes(boot, {"192", octet, "2", "205"});
            boot->Btn_Update->click();
            QCOMPARE(configurator.messages.shown.size(), std::size_t{1});
            QCOMPARE(configurator.messages.shown[0].kind, std::string("error"));
            QCOMPARE(configurator.messages.shown[0].text, std::string("Error!!! Check the Ip Address"));
            QVERIFY(configurator.echo.hosts.empty());
            QVERIFY(
                !QFile::exists(QString::fromStdString(configurator.Program_Dir() + "/Ethernet_Update.xml")));
            QCOMPARE(configurator.state.Device_IP_Address, std::string("192.168.2.205"));
            QVERIFY(boot->isVisible());
        }
    }

    // The firmware file exists, so no question is asked. The job file Ethernet_Update.xml is
    // written before the start fails, the typed "001" is stored as written, and the dialog stays
    // open with its button enabled again.
    void A_Missing_Updater_Is_Reported_After_The_Job_File_Is_Written() {
        Test_Configurator configurator(
            cfr::test::Files{std::pair<std::string, std::string>("MASTER/SimR117.sim", "firmware")});
        TFBoot* boot = Show_Boot(configurator);
        Set_Boxes(boot, {"127", "0", "0", "001"});
        boot->Btn_Update->click();
        const std::string updater = configurator.Program_Dir() + "/Ethernet_Update.exe";
        QCOMPARE(configurator.messages.shown.size(), std::size_t{1});
        QCOMPARE(configurator.messages.shown[0].kind, std::string("error"));
        QCOMPARE(configurator.messages.shown[0].text,
                 "Error!!! The update program cannot be started: " + updater);
        QVERIFY(QFile::exists(QString::fromStdString(configurator.Program_Dir() + "/Ethernet_Update.xml")));
        QCOMPARE(configurator.state.Device_IP_Address, std::string("127.0.0.001"));
        QVERIFY(boot->isVisible());
        QVERIFY(boot->Btn_Update->isEnabled());
    }

    // The script sleeps 1.5 s, so the single shot at 150 ms lands while the updater runs. The
    // click itself returns only after the updater ends, since the marker is checked right after
    // it. During the run a second click and reject() are both refused. The test expects two echo
    // requests and no message.
    void The_Updater_Runs_Behind_A_Progress_Window() {
        Test_Configurator configurator(
            cfr::test::Files{std::pair<std::string, std::string>("MASTER/SimR117.sim", "firmware")});
        const std::string marker = configurator.Program_Dir() + "/updater_ran";
        Write_Updater(configurator, "sleep 1.5\necho ran > '" + marker + "'\n");
        TFBoot* boot = Show_Boot(configurator);
        Set_Boxes(boot, {"127", "0", "0", "1"});
        boot->CB_Update_Options->setCurrentIndex(1);
        bool progress_shown = false;
        bool update_enabled = true;
        QString elapsed;
        QTimer::singleShot(150, [&] {
            progress_shown = boot->F_Update_Progress->isVisible();
            update_enabled = boot->Btn_Update->isEnabled();
            elapsed = boot->F_Update_Progress->L_Elapsed->text();
            boot->Btn_Update->click(); // refused while the update runs
            boot->reject();            // so is closing the dialog
        });
        boot->Btn_Update->click();
        QVERIFY(progress_shown);
        QVERIFY(!update_enabled);
        QVERIFY(elapsed.startsWith(QStringLiteral("Elapsed seconds: ")));
        QVERIFY(QFile::exists(QString::fromStdString(marker)));
        QVERIFY(configurator.messages.shown.empty());
        QCOMPARE(configurator.echo.hosts.size(), std::size_t{2});
        QCOMPARE(configurator.state.Update_Option_Index, 1);
        QVERIFY(!boot->F_Update_Progress->isVisible());
        QVERIFY(boot->isVisible());
        QVERIFY(boot->Btn_Update->isEnabled());
    }

    // No firmware file is written, and option 0 needs one. The first click asks question text 3001
    // filled with the firmware path; with no queued answer it stops before anything is written.
    // Answering Yes records a second question and runs the updater. With option 2, which sends
    // only the configuration, nothing is asked, so the count stays at 2.
    void A_Missing_Firmware_File_Is_Asked_About_Before_The_Updater() {
        Test_Configurator configurator;
        const std::string marker = configurator.Program_Dir() + "/updater_ran";
        Write_Updater(configurator, "echo ran > '" + marker + "'\n");
        const std::string firmware = configurator.state.Master_Dir + "/SimR117.sim";
        TFBoot* boot = Show_Boot(configurator);
        Set_Boxes(boot, {"127", "0", "0", "1"});
        QCOMPARE(boot->CB_Update_Options->currentIndex(), 0); // firmware and configuration

        // Stop: no job file, no updater, the dialog stays.
        boot->Btn_Update->click();
        QCOMPARE(configurator.messages.shown.size(), std::size_t{1});
        QCOMPARE(configurator.messages.shown[0].kind, std::string("question"));
        QCOMPARE(configurator.messages.shown[0].text,
                 cfr::Fill_Text(configurator.state.Text(3001), {firmware}));
        QVERIFY(!QFile::exists(QString::fromStdString(configurator.Program_Dir() + "/Ethernet_Update.xml")));
        QVERIFY(!QFile::exists(QString::fromStdString(marker)));
        QVERIFY(boot->isVisible());
        QVERIFY(boot->Btn_Update->isEnabled());

        // Go on without the firmware: the updater runs.
        configurator.messages.answers = {true};
        boot->Btn_Update->click();
        QCOMPARE(configurator.messages.shown.size(), std::size_t{2});
        QVERIFY(QFile::exists(QString::fromStdString(marker)));

        // With only the configuration to send nothing is asked.
        QFile::remove(QString::fromStdString(marker));
        boot->CB_Update_Options->setCurrentIndex(2);
        boot->Btn_Update->click();
        QCOMPARE(configurator.messages.shown.size(), std::size_t{2});
        QVERIFY(QFile::exists(QString::fromStdString(marker)));
    }

    // Changing the entry the button label reads and then calling Change_Language on the main
    // window relabels this dialog as well.
    void Change_Language_Relabels_The_Dialog() {
        Test_Configurator configurator;
        configurator.state.Text_Table[1220] = "Aggiorna";
        configurator.main_window->Change_Language();
        QCOMPARE(configurator.context.dialogs.FBoot->Btn_Update->text(), QStringLiteral("Aggiorna"));
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(Test_Boot)
#include "test_boot.moc"
