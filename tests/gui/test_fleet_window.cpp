// The Fleet window driven like a user would: a table typed and pasted into the sheet, Check and
// Compile, and an update of three loopback gateways through the fake echo client and a fake
// updater (a shell script that keeps each job it was given), Stop, and closing while busy.

#include "core/app/file_util.h"
#include "core/fleet/fleet_table.h"
#include "core/params/par_gen_elements.h"
#include "core/params/par_gen_file.h"
#include "gui/app/TFTessaroeFirmWare.h"
#include "gui/fleet/TFFleet.h"
#include "gui/update/TFBoot.h"
#include "gui/update/TFTwin.h"
#include "gui/widgets/file_chooser.h"
#include "gui/widgets/rule_grid.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <filesystem>

using cfr::gui::Rule_Grid;
using cfr::gui::TFFleet;
using cfr::test::Test_Configurator;

namespace {

// The sheet as a user types it: line 1 the columns, then the devices. L2 repeats L1's line, so
// that both gateways would get the same MQTT client identifier.
const char* const Typed[][4] = {
    {"Device", "Address", "Line", "OPC_UA_Server_IP"},
    {"L1", "127.0.0.11", "A", "127.0.9.1"},
    {"L2", "127.0.0.12", "A", "127.0.9.2"},
    {"L3", "127.0.0.13", "C", "127.0.9.3"},
};

class Fake_Files : public cfr::gui::File_Chooser {
public:
    std::string Save_File_Name(const std::string&, const std::string&, const std::string&) override {
        return answer;
    }
    std::string Open_File_Name(const std::string&, const std::string&, const std::string&) override {
        return answer;
    }
    std::string answer;
};

// A configuration that is a fleet's template: the device name and the client identifier come
// from each device's line.
void Make_Template(Test_Configurator& configurator) {
    const std::string dir = configurator.Program_Dir() + "/PROJECTS/Plant";
    std::filesystem::create_directories(dir + "/bin");
    cfr::Par_Values values = cfr::Par_Defaults();
    values[cfr::Par("Eth_Conn_Device_Name")] = "{{Device}}";
    values[cfr::Par("MQTT_Client_ID")] = "gw-{{Line}}";
    values[cfr::Par("NTP_Poll_Time")] = "0";
    QVERIFY(cfr::Save_ParGen_File(dir + "/ParGen.xml", values).ok);
    configurator.state.Active_Project_Name = "Plant";
    configurator.state.Active_Project_Dir = dir;
    configurator.state.ParGen_File = dir + "/ParGen.xml";
}

// A fake updater: it appends its job to jobs.log beside itself after `seconds`.
void Write_Updater(Test_Configurator& configurator, const std::string& seconds) {
    configurator.Write_File("Ethernet_Update.exe", "#!/bin/sh\nsleep " + seconds +
                                                       "\ncat \"$(dirname \"$0\")/Ethernet_Update.xml\" >> "
                                                       "\"$(dirname \"$0\")/jobs.log\"\n");
    QFile::setPermissions(QString::fromStdString(configurator.Program_Dir() + "/Ethernet_Update.exe"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString Jobs(const Test_Configurator& configurator) {
    QFile file(QString::fromStdString(configurator.Program_Dir() + "/jobs.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TFFleet* Open_Fleet(Test_Configurator& configurator) {
    Make_Template(configurator);
    configurator.main_window->show();
    configurator.main_window->Btn_Fleet->click();
    TFFleet* fleet = configurator.context.dialogs.FFleet;
    if (!QTest::qWaitForWindowExposed(fleet)) qWarning("the fleet window did not show");
    return fleet;
}

void Type_Sheet(TFFleet* fleet) {
    for (int line = 0; line < 4; ++line)
        for (int col = 0; col < 4; ++col)
            cfr::test::Type_In_Cell(fleet->ASG_Fleet, {line + 1, col + 1},
                                    QString::fromUtf8(Typed[line][col]));
}

bool Wait_Idle(TFFleet* fleet, int timeout_ms = 30000) {
    return QTest::qWaitFor([fleet] { return !fleet->Busy(); }, timeout_ms);
}

// The typed sheet with a line of its own for each device (no two alike), checked: what an update
// starts from. Wait_Idle tells when the check is done.
TFFleet* Open_Checked_Fleet(Test_Configurator& configurator) {
    TFFleet* fleet = Open_Fleet(configurator);
    Type_Sheet(fleet);
    cfr::test::Type_In_Cell(fleet->ASG_Fleet, {3, 3}, "B");
    fleet->Btn_Check->click();
    return fleet;
}

QString Status(TFFleet* fleet, int row, int col) {
    const QTableWidgetItem* item = fleet->SG_Status->item(row, col);
    return item ? item->text() : QString();
}

int Progress(TFFleet* fleet, int row) {
    auto* bar = qobject_cast<QProgressBar*>(fleet->SG_Status->cellWidget(row, TFFleet::Col_Progress));
    return bar ? bar->value() : -1;
}

} // namespace

class Test_Fleet_Window : public QObject {
    Q_OBJECT
private slots:
    void Opens_From_The_Main_Window_With_The_Columns_Every_Table_Needs() {
        Test_Configurator configurator;
        TFFleet* fleet = Open_Fleet(configurator);
        QCOMPARE(fleet->windowTitle(), QStringLiteral("Fleet of Gateways"));
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(1, 1)), QStringLiteral("Device"));
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(1, 2)), QStringLiteral("Address"));
        // Beside the update step, under Open, where no control stood.
        QCOMPARE(configurator.main_window->Btn_Fleet->geometry(),
                 QRect(configurator.main_window->Btn_Open->x(), configurator.main_window->Btn_CreateBin->y(),
                       170, 36));
    }

    void A_Table_With_Problems_Is_Shown_Whole_And_Changes_Are_Not_Lost() {
        Test_Configurator configurator;
        Make_Template(configurator);
        const std::string csv = configurator.state.Active_Project_Dir + "/Fleet.csv";
        configurator.Write_File("PROJECTS/Plant/Fleet.csv", "Device;Address\r\nL1;127.0.0.11;extra\r\n");
        TFFleet* fleet = Open_Fleet(configurator);
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(2, 3)), QStringLiteral("extra"));
        QVERIFY2(fleet->M_Log->toPlainText().contains(
                     "Line 2: the row has 3 cells where the first line names 2 columns"),
                 qPrintable(fleet->M_Log->toPlainText()));

        // Typed but not saved: closing asks; No, the default answer (Enter or Esc), keeps the
        // window open with the change.
        cfr::test::Type_In_Cell(fleet->ASG_Fleet, {2, 3}, "more");
        fleet->Btn_Close->click();
        QVERIFY(!configurator.messages.shown.empty());
        QCOMPARE(configurator.messages.shown.back().text,
                 std::string("Fleet.csv has changes that were not saved. Discard them?"));
        QVERIFY(fleet->isVisible());
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(2, 3)), QStringLiteral("more"));

        // Yes discards it, and the file stays as it was.
        configurator.messages.answers.push_back(true);
        fleet->Btn_Close->click();
        QVERIFY(!fleet->isVisible());
        QCOMPARE(QString::fromStdString(cfr::Read_File(csv).value_or("")),
                 QStringLiteral("Device;Address\r\nL1;127.0.0.11;extra\r\n"));

        // Saved, the sheet closes without a question.
        configurator.main_window->Btn_Fleet->click();
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(2, 3)), QStringLiteral("extra"));
        fleet->ASG_Fleet->Set_Current_Cell({2, 3});
        fleet->ASG_Fleet->Clear();
        fleet->Btn_Save->click();
        const std::size_t before_close = configurator.messages.shown.size();
        fleet->Btn_Close->click();
        QVERIFY(!fleet->isVisible());
        QCOMPARE(configurator.messages.shown.size(), before_close);
        QVERIFY(cfr::Read_File(csv) == std::string("\xEF\xBB\xBF"
                                                   "Device,Address\r\nL1,127.0.0.11\r\n"));

        // A file that is not CSV is not replaced without asking.
        configurator.Write_File("PROJECTS/Plant/Fleet.csv", std::string("Device,Address\n\"L1,\xff\n"));
        configurator.main_window->Btn_Fleet->click();
        const std::size_t asked = configurator.messages.shown.size();
        fleet->Btn_Save->click();
        QCOMPARE(configurator.messages.shown.size(), asked + 1);
        QCOMPARE(configurator.messages.shown.back().kind, std::string("question"));
        QVERIFY(cfr::Read_File(csv) == std::string("Device,Address\n\"L1,\xff\n"));
        fleet->hide();
    }

    void Check_Shows_The_Failures_By_Device() {
        Test_Configurator configurator;
        TFFleet* fleet = Open_Fleet(configurator);
        Type_Sheet(fleet);
        fleet->Btn_Check->click();
        QVERIFY(Wait_Idle(fleet));
        QCOMPARE(fleet->SG_Status->rowCount(), 3);
        QCOMPARE(Status(fleet, 1, TFFleet::Col_Device), QStringLiteral("L2"));
        QVERIFY2(Status(fleet, 0, TFFleet::Col_Checked).startsWith("passed at "),
                 qPrintable(Status(fleet, 0, 2)));
        QVERIFY2(Status(fleet, 1, TFFleet::Col_Checked).startsWith("failed at "),
                 qPrintable(Status(fleet, 1, 2)));
        QVERIFY(Status(fleet, 2, TFFleet::Col_Checked).startsWith("passed at "));
        const QString log = fleet->M_Log->toPlainText();
        QVERIFY2(log.contains("Device L2: the same MQTT client identifier as device L1"), qPrintable(log));
        QVERIFY2(log.contains("3 devices: 2 passed, 1 failed"), qPrintable(log));

        // Compile refuses a table that fails its check: no device folder appears.
        fleet->Btn_Compile->click();
        QVERIFY(Wait_Idle(fleet));
        QVERIFY(fleet->M_Log->toPlainText().contains(
            "nothing is compiled from a fleet table that does not pass the check"));
        QVERIFY(!std::filesystem::exists(configurator.state.Active_Project_Dir + "/fleet"));
        // Nor is any device of it updated: not even the reachability check goes out.
        fleet->SG_Status->selectAll();
        fleet->Btn_Update->click();
        QVERIFY(Wait_Idle(fleet));
        QVERIFY(configurator.echo.hosts.empty());
        QCOMPARE(fleet->M_Log->toPlainText().count("nothing is compiled from a fleet table"),
                 3); // Check, Compile, Update

        // A shape problem names the line and column of the sheet.
        cfr::test::Type_In_Cell(fleet->ASG_Fleet, {3, 1}, "");
        cfr::test::Type_In_Cell(fleet->ASG_Fleet, {3, 6}, "x");
        fleet->Btn_Check->click();
        QVERIFY(Wait_Idle(fleet));
        const QString shape = fleet->M_Log->toPlainText();
        QVERIFY2(shape.contains("Line 1, column #5: the column has no name"), qPrintable(shape));
    }

    void A_Pasted_Block_Compiles_Each_Device_Into_Its_Folder() {
        Test_Configurator configurator;
        TFFleet* fleet = Open_Fleet(configurator);
        QApplication::clipboard()->setText(QStringLiteral("Line\tOPC_UA_Server_IP\n"
                                                          "A\t127.0.9.1\n"
                                                          "B\t127.0.9.2\n"
                                                          "C\t127.0.9.3\n"));
        fleet->ASG_Fleet->Set_Current_Cell({1, 3});
        fleet->ASG_Fleet->Paste();
        QApplication::clipboard()->setText(
            QStringLiteral("L1\t127.0.0.11\nL2\t127.0.0.12\nL3\t127.0.0.13\n"));
        fleet->ASG_Fleet->Set_Current_Cell({2, 1});
        fleet->ASG_Fleet->Paste();
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(4, 4)), QStringLiteral("127.0.9.3"));

        fleet->Btn_Compile->click();
        QVERIFY(fleet->Busy() ||
                std::filesystem::exists(configurator.state.Active_Project_Dir + "/fleet/L3"));
        QVERIFY(Wait_Idle(fleet));
        for (const char* device : {"L1", "L2", "L3"})
            for (const char* bank : {"bank1.bin", "bank2.bin", "bank3.bin"}) {
                const std::string path =
                    configurator.state.Active_Project_Dir + "/fleet/" + device + "/bin/" + bank;
                QVERIFY2(std::filesystem::exists(path), path.c_str());
            }
        for (int row = 0; row < 3; ++row) {
            QVERIFY(Status(fleet, row, TFFleet::Col_Compiled).startsWith("yes, at "));
            QCOMPARE(Progress(fleet, row), 100);
        }
        QCOMPARE(fleet->PB_Overall->value(), 100);
        QVERIFY(fleet->M_Log->toPlainText().contains("3 devices: 3 passed, 0 failed"));

        // Save writes Fleet.csv as the sheet shows it; Export writes the same elsewhere.
        fleet->Btn_SaveClick();
        cfr::Shared_State english = configurator.state;
        const cfr::Fleet_Read saved =
            cfr::Read_Fleet_File(configurator.state.Active_Project_Dir + "/Fleet.csv", english);
        QVERIFY(saved.problems.empty());
        QCOMPARE(saved.table.rows.size(), std::size_t{3});
        QCOMPARE(QString::fromStdString(saved.table.rows[1][2]), QStringLiteral("B"));
        Fake_Files files;
        configurator.context.files = &files;
        files.answer = configurator.Program_Dir() + "/exported.csv";
        fleet->Btn_Export->click();
        QVERIFY(cfr::Read_Fleet_File(files.answer, english).table.rows == saved.table.rows);

        // Import replaces the sheet with the file's table.
        configurator.Write_File("other.csv", "Device;Address\r\nX1;127.0.0.21\r\n");
        files.answer = configurator.Program_Dir() + "/other.csv";
        fleet->Btn_Import->click();
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(2, 1)), QStringLiteral("X1"));
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(2, 3)), QString());
        configurator.context.files = nullptr;
    }

    void Run_On_Desk_Saves_The_Sheet_And_Runs_The_Twin_Of_Every_Device() {
        Test_Configurator configurator;
        // A stand-in for cfr117-cli that records its arguments and waits to be stopped.
        configurator.Write_File("fake-cli", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                                            "trap 'exit 0' TERM\nwhile :; do sleep 0.05; done\n");
        QFile::setPermissions(QString::fromStdString(configurator.Program_Dir() + "/fake-cli"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TFFleet* fleet = Open_Fleet(configurator);
        fleet->F_Twin->Cli_Program = QString::fromStdString(configurator.Program_Dir() + "/fake-cli");
        Type_Sheet(fleet);
        fleet->Btn_Run_On_Desk->click();
        QVERIFY(fleet->F_Twin->isVisible());
        const cfr::Fleet_Read saved =
            cfr::Read_Fleet_File(configurator.state.Active_Project_Dir + "/Fleet.csv", configurator.state);
        QCOMPARE(saved.table.rows.size(), std::size_t{3});
        fleet->F_Twin->Btn_StartClick();
        const auto args = [&configurator] {
            QFile file(QString::fromStdString(configurator.Program_Dir() + "/args.txt"));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_VERIFY(!args().isEmpty());
        QVERIFY2(args().startsWith(QString::fromStdString("fleet " + configurator.state.Active_Project_Dir +
                                                          " twin --json --configured-broker --pki ")),
                 qPrintable(args()));
        fleet->F_Twin->reject();
        QTRY_VERIFY(!fleet->F_Twin->Running());
    }

    void Updates_Three_Loopback_Devices_While_The_Window_Stays_Responsive() {
        Test_Configurator configurator;
        Write_Updater(configurator, "0.3");
        TFFleet* fleet = Open_Checked_Fleet(configurator);
        QVERIFY(Wait_Idle(fleet));
        // Without a selection nothing is updated.
        fleet->Btn_Update->click();
        QCOMPARE(configurator.messages.shown.back().text,
                 std::string("Select the devices to update in the list of devices first."));
        fleet->SG_Status->selectAll();
        fleet->CB_Update_Options->setCurrentIndex(2);
        fleet->Btn_Update->click();
        QVERIFY(fleet->Busy());
        QVERIFY(fleet->Btn_Stop->isEnabled());
        QVERIFY(!fleet->Btn_Check->isEnabled());
        // One update at a time: the single update waits for the fleet.
        configurator.main_window->Btn_CreateBin->click();
        QCOMPARE(configurator.messages.shown.back().text,
                 std::string("The fleet is updating its gateways: one update at a time. Update this gateway "
                             "once the fleet has ended or was stopped."));
        QVERIFY(!configurator.context.dialogs.FBoot->isVisible());
        // The event loop runs while the updaters do: a timer of the window's thread fires.
        bool fired = false;
        QTimer::singleShot(50, [&fired] { fired = true; });
        QVERIFY(QTest::qWaitFor([&fired] { return fired; }, 2000));
        QVERIFY(fleet->Busy());
        QVERIFY(Wait_Idle(fleet));
        const QString jobs = Jobs(configurator);
        for (const char* address : {"127.0.0.11", "127.0.0.12", "127.0.0.13"})
            QVERIFY2(jobs.contains(address), qPrintable(jobs));
        // The reachability check of each device went to its own loopback address, in table order.
        std::vector<std::string> hosts = configurator.echo.hosts;
        hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
        QCOMPARE(hosts, (std::vector<std::string>{"127.0.0.11", "127.0.0.12", "127.0.0.13"}));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(Status(fleet, row, TFFleet::Col_Answered).startsWith("yes, at "));
            QVERIFY(Status(fleet, row, TFFleet::Col_Updated).startsWith("yes, at "));
            QCOMPARE(Progress(fleet, row), 100);
        }
        const QString log = fleet->M_Log->toPlainText();
        QVERIFY2(log.contains("L2 127.0.0.12: answered, updater started"), qPrintable(log));
        QVERIFY2(log.contains("L3 127.0.0.13: updated: the updater ended after "), qPrintable(log));
        QVERIFY2(log.contains("3 devices: 3 updated, 0 not updated"), qPrintable(log));
        QCOMPARE(configurator.state.Update_Option_Index, 2);
        // Each device has its deployment record in the configuration's folder.
        int records = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator(configurator.state.Active_Project_Dir + "/deployments"))
            records += entry.is_directory() ? 1 : 0;
        QCOMPARE(records, 3);
    }

    void Stop_Ends_After_The_Device_In_Hand() {
        Test_Configurator configurator;
        Write_Updater(configurator, "3");
        TFFleet* fleet = Open_Checked_Fleet(configurator);
        QVERIFY(Wait_Idle(fleet));
        fleet->SG_Status->selectAll();
        fleet->Btn_Update->click();
        QVERIFY(
            QTest::qWaitFor([fleet] { return !Status(fleet, 0, TFFleet::Col_Answered).isEmpty(); }, 10000));
        fleet->Btn_Stop->click();
        QVERIFY(!fleet->Btn_Stop->isEnabled());
        // Stop ends the wait for the updater at once; the updater goes on by itself.
        QVERIFY(Wait_Idle(fleet, 2500));
        QVERIFY(Status(fleet, 0, TFFleet::Col_Updated).startsWith("failed at "));
        // Asked for and not updated: each says so, and the whole is not 100 %.
        QVERIFY(Status(fleet, 1, TFFleet::Col_Updated).startsWith("no, at "));
        QVERIFY(Status(fleet, 2, TFFleet::Col_Updated).startsWith("no, at "));
        QVERIFY(fleet->PB_Overall->value() < 100);
        QVERIFY(Jobs(configurator).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(Jobs(configurator).count("127.0.0."), 1, 10000);
        const QString log = fleet->M_Log->toPlainText();
        QVERIFY2(
            log.contains("L1 127.0.0.11: not updated: the wait was stopped; the updater goes on by itself"),
            qPrintable(log));
        QVERIFY(log.contains("stopped: the devices after this one are not updated"));
        QVERIFY(log.contains("3 devices: 0 updated, 3 not updated"));

        // Opened again, the list holds the saved table's devices, ready to be selected, with the
        // last update of each from the deployment records.
        fleet->hide();
        configurator.main_window->Btn_Fleet->click();
        QCOMPARE(fleet->SG_Status->rowCount(), 3);
        QCOMPARE(Status(fleet, 2, TFFleet::Col_Address), QStringLiteral("127.0.0.13"));
        QVERIFY(Status(fleet, 0, TFFleet::Col_Updated).startsWith("failed at "));
        QCOMPARE(fleet->SG_Status->item(0, TFFleet::Col_Updated)->toolTip(),
                 QStringLiteral("the wait was stopped while the updater ran"));
        QVERIFY(Status(fleet, 1, TFFleet::Col_Updated).isEmpty());
    }

    void Closing_While_Busy_Asks_First() {
        Test_Configurator configurator;
        Write_Updater(configurator, "1");
        TFFleet* fleet = Open_Checked_Fleet(configurator);
        QVERIFY(Wait_Idle(fleet));
        fleet->SG_Status->selectAll();
        fleet->Btn_Update->click();
        QVERIFY(fleet->Busy());
        const std::string question =
            "The fleet is still at work. Stop after the device in hand and close the window?";
        fleet->close(); // answered No
        QVERIFY(fleet->isVisible());
        QCOMPARE(configurator.messages.shown.back().text, question);
        fleet->Btn_Close->click(); // No again
        QVERIFY(fleet->isVisible());
        // Closing the main window asks the same; No keeps the program.
        configurator.main_window->close();
        QVERIFY(configurator.main_window->isVisible());
        QCOMPARE(configurator.messages.shown.back().text, question);
        configurator.messages.answers.push_back(true);
        fleet->close();
        QVERIFY(!fleet->isVisible());
        QVERIFY(Wait_Idle(fleet));
        QVERIFY(Jobs(configurator).count("127.0.0.") < 3);
        // Idle, it closes without a question.
        const std::size_t shown = configurator.messages.shown.size();
        fleet->show();
        fleet->close();
        QVERIFY(!fleet->isVisible());
        QCOMPARE(configurator.messages.shown.size(), shown);
    }

    void Is_Not_Modal_And_Opens_Beside_The_Main_Window() {
        Test_Configurator configurator;
        TFFleet* fleet = Open_Fleet(configurator);
        QVERIFY(!fleet->isModal());
        // The main window takes input beside it.
        QVERIFY(configurator.main_window->isEnabled());
        QVERIFY(!QApplication::activeModalWidget());
        const QRect main = configurator.main_window->frameGeometry();
        const QRect area = fleet->screen()->availableGeometry();
        if (area.width() >= main.width() + fleet->frameGeometry().width())
            QVERIFY(!fleet->frameGeometry().intersects(main));
        else
            QVERIFY(fleet->frameGeometry().left() != main.left() ||
                    fleet->frameGeometry().top() != main.top());
        // At its first size the per-device progress column is in view, and at its smallest every
        // button reads whole.
        const int progress_left = fleet->SG_Status->columnViewportPosition(TFFleet::Col_Progress);
        QVERIFY(progress_left >= 0);
        QVERIFY(progress_left + 60 <= fleet->SG_Status->viewport()->width());
        fleet->resize(fleet->minimumSize());
        QTRY_COMPARE(fleet->size(), fleet->minimumSize());
        for (QPushButton* button :
             {fleet->Btn_Save, fleet->Btn_Import, fleet->Btn_Export, fleet->Btn_Check, fleet->Btn_Compile,
              fleet->Btn_Update, fleet->Btn_Run_On_Desk, fleet->Btn_Stop, fleet->Btn_Close}) {
            const int text_width = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
            QVERIFY2(button->width() >= text_width, qPrintable(button->objectName()));
        }
        fleet->hide();
    }

    void Tab_Leaves_The_List_And_Ctrl_Tab_The_Sheet() {
        Test_Configurator configurator;
        TFFleet* fleet = Open_Fleet(configurator);
        fleet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fleet));
        // The device list: Tab and Shift+Tab go on to the controls around it.
        fleet->SG_Status->setFocus();
        QTest::keyClick(fleet->SG_Status, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != fleet->SG_Status);
        fleet->SG_Status->setFocus();
        QTest::keyClick(fleet->SG_Status, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != fleet->SG_Status);
        // The sheet: Tab moves between cells as in a spreadsheet, Ctrl+Tab leaves it.
        fleet->ASG_Fleet->setFocus();
        fleet->ASG_Fleet->Set_Current_Cell({1, 1});
        const int column = fleet->ASG_Fleet->currentIndex().column();
        QTest::keyClick(fleet->ASG_Fleet, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fleet->ASG_Fleet));
        QCOMPARE(fleet->ASG_Fleet->currentIndex().column(), column + 1);
        QTest::keyClick(fleet->ASG_Fleet, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fleet->SG_Status));
        QTest::keyClick(fleet->SG_Status, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fleet->ASG_Fleet));
        QTest::keyClick(fleet->ASG_Fleet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != fleet->ASG_Fleet);
        fleet->hide();
    }

    void Every_Button_Has_A_Mnemonic_And_The_Focus_Comes_Back_After_Check() {
        Test_Configurator configurator;
        TFFleet* fleet = Open_Fleet(configurator);
        fleet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fleet));
        QSet<QChar> letters;
        for (QPushButton* button : fleet->P_Button->findChildren<QPushButton*>()) {
            const QString text = button->text();
            const qsizetype at = text.indexOf('&');
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(button->objectName() + ": " + text));
            const QChar letter = text.at(at + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(button->objectName() + ": " + text));
            letters.insert(letter);
        }
        Type_Sheet(fleet);
        cfr::test::Type_In_Cell(fleet->ASG_Fleet, {3, 3}, "B");
        // Alt+C from the device list runs Check; the focus then is where Check started it, never on Close.
        fleet->SG_Status->setFocus();
        QTest::keyClick(fleet->SG_Status, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(fleet->M_Log->toPlainText().contains("Checking 3 devices"));
        QVERIFY(Wait_Idle(fleet));
        QTRY_VERIFY(Status(fleet, 0, TFFleet::Col_Checked).startsWith("passed at "));
        QVERIFY(QApplication::focusWidget() != fleet->Btn_Close);
        QVERIFY(QApplication::focusWidget() == fleet->Btn_Check ||
                QApplication::focusWidget() == fleet->SG_Status);
        // Compile from the sheet by its button: the focus comes back to it.
        fleet->Btn_Compile->setFocus();
        QTest::keyClick(fleet->Btn_Compile, Qt::Key_Space);
        QVERIFY(Wait_Idle(fleet));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fleet->Btn_Compile));
        QVERIFY(Status(fleet, 2, TFFleet::Col_Compiled).startsWith("yes, at "));
        QCOMPARE(fleet->PB_Overall->value(), 100);
        fleet->hide();
    }

    void Closing_While_Busy_Then_Asks_About_Rows_Not_Saved() {
        Test_Configurator configurator;
        TFFleet* fleet = Open_Fleet(configurator);
        Type_Sheet(fleet);
        cfr::test::Type_In_Cell(fleet->ASG_Fleet, {3, 3}, "B");
        fleet->Btn_Compile->click();
        QVERIFY(fleet->Busy());
        // Yes, stop; then No, do not discard: the window and the rows stay.
        configurator.messages.answers = {true, false};
        fleet->close();
        QVERIFY(fleet->isVisible());
        const auto& shown = configurator.messages.shown;
        QVERIFY(shown.size() >= 2);
        QCOMPARE(
            shown[shown.size() - 2].text,
            std::string("The fleet is still at work. Stop after the device in hand and close the window?"));
        QCOMPARE(shown.back().text, std::string("Fleet.csv has changes that were not saved. Discard them?"));
        QVERIFY(Wait_Idle(fleet));
        QCOMPARE(QString::fromStdString(fleet->ASG_Fleet->Table().Text(4, 1)), QStringLiteral("L3"));
        QVERIFY(!cfr::File_Exists(configurator.state.Active_Project_Dir + "/Fleet.csv"));
        // No deployment record comes from a sheet that was never saved.
        QVERIFY(!std::filesystem::exists(configurator.state.Active_Project_Dir + "/deployments"));
        configurator.messages.answers = {true};
        fleet->close();
        QVERIFY(!fleet->isVisible());
    }
};

QTEST_MAIN(Test_Fleet_Window)
#include "test_fleet_window.moc"
