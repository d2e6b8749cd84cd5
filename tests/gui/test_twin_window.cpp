// The desk twin window driven like a user would, with a fake cfr117-cli that prints the twin's JSON
// lines, records its arguments and waits to be stopped. Nothing is sent anywhere.

#include "gui/update/TFBoot.h"
#include "gui/update/TFTwin.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

using cfr::gui::TFBoot;
using cfr::gui::TFTwin;
using cfr::test::Test_Configurator;

namespace {

// A plain literal: moc reads this file, and a raw string with quotes in it confuses its scan.
const char* Fake_Cli =
    "#!/bin/sh\n"
    "echo \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
    "trap 'echo \"{\\\"event\\\":\\\"stopped\\\",\\\"twin\\\":0,\\\"text\\\":\\\"the twin has "
    "stopped\\\"}\"; echo terminated > \"$(dirname \"$0\")/stopped.txt\"; exit 0' TERM\n"
    "echo '{\"event\":\"starting\",\"twin\":1,\"text\":\"broker mqtt://127.0.0.1:1884 as "
    "gw-cfr117-twin\",\"broker\":\"mqtt://127.0.0.1:1884\"}'\n"
    "echo 'a line of node itself' >&2\n"
    "echo '{\"event\":\"error\",\"twin\":1,\"text\":\"an error of the twin\"}' >&2\n"
    "printf '{\"event\":\"ready\",\"twin\":1,\"text\":\"ready\",\"endpoint\":\"opc.tcp://127.0.0.1:4840\",'\n"
    "echo '\"broker\":\"mqtt://127.0.0.1:1884\"}'\n"
    "while :; do sleep 0.05; done\n";

// Writes the fake program into the program folder and makes it executable by its owner. It then
// points the twin window at it and opens the window through the update dialog's button. A missing
// window only warns, since QVERIFY cannot be used in a function that returns a value; the caller's
// checks fail instead.
TFTwin* Open_Twin(Test_Configurator& configurator) {
    configurator.Write_File("fake-cli", Fake_Cli);
    QFile::setPermissions(QString::fromStdString(configurator.Program_Dir() + "/fake-cli"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The project path the twin command is expected to receive as its first argument.
    configurator.state.Active_Project_Dir = configurator.Program_Dir() + "/PROJECTS/Desk";
    TFBoot* boot = configurator.context.dialogs.FBoot;
    boot->F_Twin->Cli_Program = QString::fromStdString(configurator.Program_Dir() + "/fake-cli");
    boot->show();
    boot->Btn_Run_On_Desk->click();
    if (!boot->F_Twin->isVisible()) qWarning("the twin window did not open");
    return boot->F_Twin;
}

// Returns the trimmed contents of a file the fake program writes, or an empty string while the
// file does not exist yet. This lets QTRY loops wait for it.
QString Read(const Test_Configurator& configurator, const char* name) {
    QFile file(QString::fromStdString(configurator.Program_Dir()) + "/" + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The PKI folder the window hands over: inside the program folder the configurator runs with.
std::string Pki(const Test_Configurator& configurator) {
    // The argument text the window is expected to end the twin command with.
    return " --pki " + configurator.Program_Dir() + "/twin-pki";
}

} // namespace

class Test_Twin_Window : public QObject {
    Q_OBJECT
private slots:
    void The_Button_Sits_Beside_The_Update_Button() {
        Test_Configurator configurator;
        TFBoot* boot = configurator.context.dialogs.FBoot;
        boot->show();
        // The update button keeps its exact place and size, so the new button must fit around it.
        QCOMPARE(boot->Btn_Update->geometry(), QRect(132, 6, 228, 28));
        QCOMPARE(boot->Btn_Run_On_Desk->text(), QStringLiteral("Run on Desk..."));
        // Right of the update options, inside the dialog, clear of the specified controls.
        QCOMPARE(boot->Btn_Run_On_Desk->parentWidget(), boot->P_Options);
        QVERIFY(boot->Btn_Run_On_Desk->geometry().left() > boot->CB_Update_Options->geometry().right());
        QVERIFY(!boot->Btn_Run_On_Desk->geometry().intersects(boot->CB_Update_Option_Read_Back->geometry()));
        QVERIFY(boot->Btn_Run_On_Desk->geometry().right() < boot->width());
    }

    void Enter_In_The_Broker_Field_Starts_And_Copy_Keeps_The_Clipboard_Until_There_Is_An_Endpoint() {
        Test_Configurator configurator;
        TFTwin* twin = Open_Twin(configurator);
        // Text the user already had; pressing Copy without an endpoint must leave it there.
        QApplication::clipboard()->setText(QStringLiteral("the user's text"));
        QVERIFY(!twin->Btn_Copy->isEnabled());
        twin->Btn_Copy->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("the user's text"));
        twin->RB_Typed_Broker->setChecked(true);
        twin->E_Broker->setText(QStringLiteral("mqtt://127.0.0.1:18830"));
        // Return in the broker field starts the twin without pressing Start.
        QTest::keyClick(twin->E_Broker, Qt::Key_Return);
        // QTRY waits for the fake's "ready" line, which arrives after the process has started.
        QTRY_COMPARE(twin->E_Endpoint->text(), QStringLiteral("opc.tcp://127.0.0.1:4840"));
        QVERIFY(twin->isVisible());
        // The typed broker is handed over with --broker, not --configured-broker.
        QCOMPARE(Read(configurator, "args.txt"),
                 QString::fromStdString("twin " + configurator.state.Active_Project_Dir +
                                        " --json --broker mqtt://127.0.0.1:18830" + Pki(configurator)));
        QVERIFY(twin->Btn_Copy->isEnabled());
        twin->Btn_Copy->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("opc.tcp://127.0.0.1:4840"));
        // Closes the window, which stops the fake program.
        twin->reject();
    }

    void Runs_Shows_The_Endpoint_And_Stops_When_Closed() {
        Test_Configurator configurator;
        TFTwin* twin = Open_Twin(configurator);
        QVERIFY(twin->isVisible());
        QCOMPARE(twin->windowTitle(), QStringLiteral("Desk Twin"));
        QVERIFY(twin->RB_Configured_Broker->isChecked());
        // With the configured broker chosen, the command carries --configured-broker.
        twin->Btn_Start->click();
        QTRY_COMPARE(twin->E_Endpoint->text(), QStringLiteral("opc.tcp://127.0.0.1:4840"));
        QCOMPARE(Read(configurator, "args.txt"),
                 QString::fromStdString("twin " + configurator.state.Active_Project_Dir +
                                        " --json --configured-broker" + Pki(configurator)));
        QCOMPARE(twin->L_State->text(), QStringLiteral("Running"));
        QCOMPARE(twin->L_Broker_Used->text(), QStringLiteral("Broker used: mqtt://127.0.0.1:1884"));
        QVERIFY(!twin->Btn_Start->isEnabled());
        QVERIFY(twin->E_Endpoint->isReadOnly());
        const QString log = twin->M_Log->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("[1] starting: broker mqtt://127.0.0.1:1884")), qPrintable(log));
        // Lines on standard error may arrive after the ready line, hence the waiting checks.
        QTRY_VERIFY(twin->M_Log->toPlainText().contains(QStringLiteral("a line of node itself")));
        // The twin's errors come on standard error as JSON lines and read like the others.
        QTRY_VERIFY(twin->M_Log->toPlainText().contains(QStringLiteral("[1] error: an error of the twin")));
        // JSON lines are shown as "[twin] event: text", never as raw JSON.
        QVERIFY(!twin->M_Log->toPlainText().contains(QStringLiteral("\"event\"")));
        twin->Btn_Copy->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("opc.tcp://127.0.0.1:4840"));

        twin->Btn_Close->click(); // closing stops the twin
        QVERIFY(!twin->isVisible());
        QVERIFY(!twin->Running());
        // Read straight after closing: the close is expected to wait until the script has handled
        // TERM and written its file.
        QCOMPARE(Read(configurator, "stopped.txt"), QStringLiteral("terminated"));
        QCOMPARE(twin->L_State->text(), QStringLiteral("Stopped"));
    }

    void A_Typed_Broker_Is_Handed_Over_And_Stop_Stops() {
        Test_Configurator configurator;
        TFTwin* twin = Open_Twin(configurator);
        twin->RB_Typed_Broker->setChecked(true);
        QVERIFY(twin->E_Broker->isEnabled());
        // The typed text has spaces around it; the expected arguments show the broker without
        // them.
        QTest::keyClicks(twin->E_Broker, QStringLiteral(" mqtt://127.0.0.1:1884 "));
        twin->Btn_Start->click();
        // Waits until the process runs and its arguments have been written.
        QTRY_VERIFY(twin->Running() && !Read(configurator, "args.txt").isEmpty());
        QCOMPARE(Read(configurator, "args.txt"),
                 QString::fromStdString("twin " + configurator.state.Active_Project_Dir +
                                        " --json --broker mqtt://127.0.0.1:1884" + Pki(configurator)));
        // The broker field is locked while the twin runs.
        QVERIFY(!twin->E_Broker->isEnabled());
        twin->Btn_Stop->click();
        // Stop ends the process but, unlike Close, leaves the window open.
        QVERIFY(!twin->Running());
        QVERIFY(twin->isVisible());
        // The fake's TERM handler prints a "stopped" line, which the log shows.
        QTRY_VERIFY(twin->M_Log->toPlainText().contains(QStringLiteral("stopped: the twin has stopped")));
        QVERIFY(twin->Btn_Start->isEnabled());
    }

    void A_Missing_Program_Is_Reported() {
        Test_Configurator configurator;
        TFTwin* twin = Open_Twin(configurator);
        // Set after the window has opened, so Start looks for a program that does not exist.
        twin->Cli_Program = QString::fromStdString(configurator.Program_Dir() + "/no-such-cli");
        twin->Btn_Start->click();
        // The start failure is written to the log, and Start stays available to try again.
        QTRY_VERIFY(twin->M_Log->toPlainText().startsWith(QStringLiteral("The twin cannot be started: ")));
        QVERIFY(!twin->Running());
        QVERIFY(twin->Btn_Start->isEnabled());
    }
};

QTEST_MAIN(Test_Twin_Window)
#include "test_twin_window.moc"
