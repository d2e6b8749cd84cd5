// The History window driven as a user would: an editor's OK records an entry, the window lists it
// with its changes side by side, the keyboard moves between entries, "Compare with..." and "Save as
// PDF"; and the update dialog's count of the changes since the last update of an address.

#include "core/app/file_util.h"
#include "core/app/projects.h"
#include "core/history/history.h"
#include "core/params/par_gen_file.h"
#include "core/update/deployments.h"
#include "gui/history/TFChanges.h"
#include "gui/history/TFHistory.h"
#include "gui/history/changes_view.h"
#include "gui/history/history_hooks.h"
#include "gui/params/TFParGen.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/update/TFBoot.h"
#include "gui/widgets/file_chooser.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <filesystem>

namespace cfr::test {

// Answers the window's file questions as a user would have chosen, and remembers what was asked.
class Chosen_Files : public gui::File_Chooser {
public:
    std::string folder, file;
    std::vector<std::string> asked;
    std::string Save_File_Name(const std::string& title, const std::string&, const std::string&) override {
        asked.push_back(title);
        return file;
    }
    std::string Open_File_Name(const std::string& title, const std::string&, const std::string&) override {
        asked.push_back(title);
        return {};
    }
    std::string Folder_Name(const std::string& title, const std::string&) override {
        asked.push_back(title);
        return folder;
    }
};

class Test_History_Window : public QObject {
    Q_OBJECT

    static void Open_Plant(Test_Configurator& c) {
        QCOMPARE(Create_New_Project(c.state, "Plant"), 0);
        Par_Values values = Par_Defaults();
        values[Par("NTP_Poll_Time")] = "5"; // the window's checks accept the file as it is
        QVERIFY(Save_ParGen_File(c.state.ParGen_File, values).ok);
        gui::Note_Outside_Change(c.context, "Open configuration");
    }

    static void Set_Client_Id_In_Window(Test_Configurator& c, const QString& id) {
        gui::TFParGen* window = c.context.dialogs.FParGen;
        window->show();
        QApplication::processEvents();
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("E_MQTT_Client_ID"));
        QVERIFY(box);
        box->selectAll();
        QTest::keyClicks(box, id);
        window->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        QApplication::processEvents();
        QVERIFY2(!window->isVisible(), c.messages.shown.empty() ? "" : c.messages.shown.back().text.c_str());
    }

private slots:
    void initTestCase() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

    void An_Editors_OK_Shows_In_The_History() {
        Test_Configurator c;
        Open_Plant(c);
        Set_Client_Id_In_Window(c, QStringLiteral("line-7"));
        QVERIFY(c.messages.shown.empty());

        gui::TFHistory* history = c.context.dialogs.FHistory;
        history->show();
        QApplication::processEvents();
        QCOMPARE(history->TV_Entries->topLevelItemCount(), 2);
        QTreeWidgetItem* newest = history->TV_Entries->topLevelItem(0);
        QVERIFY(newest->text(2).startsWith(QStringLiteral("Saved by Parameters window")));
        QCOMPARE(history->TV_Entries->currentItem(), newest);

        // Grouped as the command prints it: the section, then the parameter with old and new.
        gui::Changes_View* changes = history->TV_Changes;
        QCOMPARE(changes->topLevelItemCount(), 1);
        QCOMPARE(changes->topLevelItem(0)->text(0), QStringLiteral("Parameters (1)"));
        QTreeWidgetItem* client_id = changes->topLevelItem(0)->child(0);
        QVERIFY(client_id->text(0).contains(QStringLiteral("MQTT_Client_ID")));
        QCOMPARE(client_id->text(1), QString());
        QCOMPARE(client_id->text(2), QStringLiteral("line-7"));

        // The keyboard moves to the older entry: the history's start, without changes.
        history->TV_Entries->setFocus();
        QTest::keyClick(history->TV_Entries, Qt::Key_Down);
        QCOMPARE(history->TV_Entries->currentItem(), history->TV_Entries->topLevelItem(1));
        QCOMPARE(changes->topLevelItemCount(), 0);
        history->hide();
    }

    // Every cell and hint of the changes: a secret shows as its fingerprint, never as itself.
    static void Check_No_Secret(QTreeWidgetItem* item, const QStringList& secrets, int& fingerprints) {
        for (int column = 0; column < 3; ++column)
            for (const QString& shown : {item->text(column), item->toolTip(column)}) {
                for (const QString& secret : secrets) QVERIFY2(!shown.contains(secret), qPrintable(shown));
                if (shown.startsWith(QStringLiteral("secret ("))) ++fingerprints;
            }
        for (int i = 0; i < item->childCount(); ++i) Check_No_Secret(item->child(i), secrets, fingerprints);
    }

    void Secrets_Never_Show_In_The_Window() {
        Test_Configurator c;
        Open_Plant(c);
        Par_Values values = Par_Defaults();
        values[Par("NTP_Poll_Time")] = "5";
        values[Par("MQTT_Password")] = "pw-window-1";
        values[Par("WiFi_PWD")] = "wifi-window-1";
        values[Par("TLS_Client_Auth_Key_Password")] = "keypw-window-1";
        values[Par("TLS_Client_Auth_Key")] =
            "-----BEGIN PRIVATE KEY-----\nKEYBODYWINDOW\n-----END PRIVATE KEY-----";
        QVERIFY(Save_ParGen_File(c.state.ParGen_File, values).ok);
        gui::Note_Outside_Change(c.context, "test");

        gui::TFHistory* history = c.context.dialogs.FHistory;
        history->show();
        QApplication::processEvents();
        QVERIFY(history->TV_Changes->topLevelItemCount() > 0);
        const QStringList secrets{QStringLiteral("pw-window-1"), QStringLiteral("wifi-window-1"),
                                  QStringLiteral("keypw-window-1"), QStringLiteral("KEYBODYWINDOW")};
        int fingerprints = 0;
        for (int i = 0; i < history->TV_Changes->topLevelItemCount(); ++i)
            Check_No_Secret(history->TV_Changes->topLevelItem(i), secrets, fingerprints);
        QCOMPARE(fingerprints, 8); // four secrets, each in its cell and its hint
    }

    void Compare_With_And_Save_As_PDF() {
        Test_Configurator c;
        Open_Plant(c);
        const std::filesystem::path other = std::filesystem::path(c.Program_Dir()) / "PROJECTS" / "Other";
        std::filesystem::create_directories(other);
        Par_Values values = Par_Defaults();
        values[Par("MQTT_Server_Port")] = "8883";
        QVERIFY(Save_ParGen_File(other / "ParGen.xml", values).ok);
        QVERIFY(Save_ParGen_File(c.state.ParGen_File, Par_Defaults()).ok);

        // The buttons ask through the file chooser, like every other window.
        Chosen_Files files;
        files.folder = other.string();
        files.file = (std::filesystem::path(c.Program_Dir()) / "clicked.pdf").string();
        c.context.files = &files;
        gui::TFHistory* history = c.context.dialogs.FHistory;
        history->show();
        QApplication::processEvents();
        history->Btn_Compare->click();
        QCOMPARE(history->TV_Changes->topLevelItemCount(), 1);
        QTreeWidgetItem* port = history->TV_Changes->topLevelItem(0)->child(0);
        QCOMPARE(port->text(1), QStringLiteral("8883"));
        QCOMPARE(port->text(2), QStringLiteral("1883"));
        QVERIFY(history->L_Changes->text().contains(QString::fromStdString(other.string())));

        history->Btn_Save_PDF->click();
        QVERIFY(QFile::exists(QString::fromStdString(files.file)));
        QCOMPARE(files.asked.size(), std::size_t{2});
        const std::string pdf = (std::filesystem::path(c.Program_Dir()) / "changes.pdf").string();
        QVERIFY(history->Save_Pdf(pdf));
        QFile file(QString::fromStdString(pdf));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        for (const auto& entry : std::filesystem::directory_iterator(c.Program_Dir())) // no temporary left
            QVERIFY2(!entry.path().filename().string().starts_with("changes.pdf."), entry.path().c_str());

        // A folder that is not there is said, the view stays.
        history->Compare_With((other / "nothing").string());
        QCOMPARE(c.messages.shown.size(), std::size_t{1});
        QCOMPARE(history->TV_Changes->topLevelItemCount(), 1);
        // Cancelling the folder question changes nothing.
        files.folder.clear();
        history->Btn_Compare->click();
        QCOMPARE(c.messages.shown.size(), std::size_t{1});
        QCOMPARE(history->TV_Changes->topLevelItemCount(), 1);
        c.context.files = nullptr;
        history->hide();
    }

    // The topics window hands its tables to the history while its file is written: each OK is one
    // entry with the rules as the file now holds them.
    void The_Topic_Windows_OK_Is_Recorded() {
        Test_Configurator c;
        Open_Plant(c);
        gui::TFMQTT_Set_Topic* window = c.context.dialogs.FMQTT_Set_Topic;
        window->setWindowModality(Qt::NonModal);
        const auto ok_with = [&](const char* qos) {
            window->show();
            QApplication::processEvents();
            const std::pair<int, const char*> cells[] = {{1, "plant/t1"}, {2, "Y"},  {3, qos},
                                                         {4, "Int"},      {5, "2"},  {6, "10"},
                                                         {9, "$VALUE$"},  {10, "Y"}, {12, "N"}};
            for (const auto& [col, text] : cells) window->ACG_Pub->Table().Set_Text(1, col, text);
            window->ACG_Pub->Refresh();
            QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
            QVERIFY2(!window->isVisible(),
                     c.messages.shown.empty() ? "" : c.messages.shown.back().text.c_str());
        };
        ok_with("1");
        ok_with("2");
        QVERIFY(c.messages.shown.empty());
        const History_Read history = Read_History(c.state.Active_Project_Dir);
        QCOMPARE(history.entries.size(), std::size_t{3});
        const History_Entry& added = history.entries[1];
        QCOMPARE(added.source, std::string("MQTT topics window"));
        QCOMPARE(added.changes.size(), std::size_t{1});
        QCOMPARE(added.changes[0].kind, Change_Kind::Added);
        QCOMPARE(added.changes[0].key, std::string("plant/t1"));
        const History_Entry& changed = history.entries[2];
        QCOMPARE(changed.changes.size(), std::size_t{1});
        QCOMPARE(changed.changes[0].fields.size(), std::size_t{1});
        QCOMPARE(changed.changes[0].fields[0].field, std::string("QoS"));
        QCOMPARE(changed.changes[0].fields[0].new_value, std::string("2"));
        QVERIFY(Verify_History(c.state.Active_Project_Dir).ok);
    }

    void A_Tampered_History_Is_Shown() {
        Test_Configurator c;
        Open_Plant(c);
        Set_Client_Id_In_Window(c, QStringLiteral("a"));
        const std::string path = c.state.Active_Project_Dir + "/" + History_File_Name;
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes.replace("\"a\"", "\"b\"");
        file.seek(0);
        file.write(bytes);
        file.close();
        gui::TFHistory* history = c.context.dialogs.FHistory;
        history->show();
        QApplication::processEvents();
        QVERIFY(history->L_Problems->text().startsWith(QString::fromStdString(c.state.Text(2044))));
        QVERIFY(history->L_Problems->text().contains(QStringLiteral("line 2: altered")));
        history->hide();
    }

    // A fleet device's record is compared with that device's own configuration, not with the
    // template's placeholders; both sides say when and by whom.
    void A_Fleet_Devices_Deployment_Is_Compared_With_Its_Own_Configuration() {
        Test_Configurator c;
        Open_Plant(c);
        const std::string& dir = c.state.Active_Project_Dir;
        Par_Values values = Par_Defaults();
        values[Par("NTP_Poll_Time")] = "5";
        values[Par("MQTT_Client_ID")] = "gw-{{Line}}";
        QVERIFY(Save_ParGen_File(c.state.ParGen_File, values).ok);
        QVERIFY(Write_File_Atomic(Join_Path(dir, "Fleet.csv"), "Device,Address,Line\nL1,127.0.9.1,a1\n").ok);
        gui::Note_Outside_Change(c.context, "Open configuration");

        // What the fleet's update of L1 sent: the template with L1's values.
        const std::filesystem::path device = std::filesystem::path(c.Program_Dir()) / "device";
        std::filesystem::create_directories(device);
        values[Par("MQTT_Client_ID")] = "gw-a1";
        QVERIFY(Save_ParGen_File(device / "ParGen.xml", values).ok);
        for (const char* file : {"OPC_UA_Server.xml", "MQTT_Set_Topic.xml"})
            if (File_Exists(Join_Path(dir, file)))
                std::filesystem::copy_file(Join_Path(dir, file), device / file);
        Deployment_Input deployed;
        deployed.address = "127.0.9.1";
        deployed.who = {"anna", "desk"};
        const Deployment_Write_Result written = Write_Deployment_Record(device.string(), deployed);
        QVERIFY(written.ok);
        std::filesystem::create_directories(std::filesystem::path(dir) / "deployments");
        const std::filesystem::path record =
            std::filesystem::path(dir) / "deployments" / std::filesystem::path(written.folder).filename();
        std::filesystem::rename(written.folder, record);

        gui::TFHistory* history = c.context.dialogs.FHistory;
        history->show();
        QApplication::processEvents();
        QCOMPARE(history->TV_Deployments->topLevelItemCount(), 1);
        history->TV_Deployments->setFocus();
        history->TV_Deployments->setCurrentItem(history->TV_Deployments->topLevelItem(0));
        QCOMPARE(history->TV_Changes->Change_Count(), 0);
        const QString caption = history->L_Changes->text();
        QVERIFY2(caption.contains(QStringLiteral("L1 (Fleet.csv)")), qPrintable(caption));
        const History_Read entries = Read_History(dir);
        QVERIFY(!entries.entries.empty());
        const Deployment_Record read = Read_Deployment_Record(record.string());
        // Before: the record's time and user; after: the last entry's.
        QVERIFY2(caption.contains(QString::fromStdString(read.time + "  anna")), qPrintable(caption));
        QVERIFY2(caption.contains(QString::fromStdString(entries.entries.back().time + "  " +
                                                         entries.entries.back().user)),
                 qPrintable(caption));
        history->hide();
    }

    void The_History_Window_Shrinks_And_Its_Panes_Resize() {
        Test_Configurator c;
        Open_Plant(c);
        gui::TFHistory* history = c.context.dialogs.FHistory;
        history->show();
        QApplication::processEvents();
        QVERIFY(history->minimumWidth() < 1000);
        QVERIFY(history->minimumHeight() < 640);
        history->resize(history->minimumSize());
        QApplication::processEvents();
        QCOMPARE(history->size(), history->minimumSize());
        QVERIFY(history->TV_Changes->isVisible());
        QVERIFY(history->TV_Changes->width() > 0 && history->TV_Entries->width() > 0);

        // Dragging the handle between the lists and the changes widens the changes.
        history->resize(1000, 640);
        QApplication::processEvents();
        const int before = history->TV_Changes->width();
        QSplitterHandle* handle = history->SP_Main->handle(1);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, start - QPoint(150, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start - QPoint(150, 0));
        QApplication::processEvents();
        QVERIFY2(history->TV_Changes->width() > before + 100,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(history->TV_Changes->width())));
        history->hide();
    }

    // Names that differ only in their end stay apart when the column is narrow.
    void Long_Names_Keep_Their_End_And_Show_Whole_As_A_Hint() {
        Test_Configurator c;
        gui::Changes_View view(nullptr, c.state, QStringLiteral("TV_Changes"));
        std::vector<Change> changes;
        for (const char* name : {"Eth_Conn_Primary_DNS_Octet_1", "Eth_Conn_Primary_DNS_Octet_2"}) {
            Change change;
            change.section = Diff_Section::Parameters;
            change.kind = Change_Kind::Changed;
            change.key = name;
            change.fields = {{"value", "1", "2"}};
            changes.push_back(change);
        }
        view.Show_Changes(changes);
        view.setColumnWidth(0, 160);
        QTreeWidgetItem* first = view.topLevelItem(0)->child(0);
        QTreeWidgetItem* second = view.topLevelItem(0)->child(1);
        QCOMPARE(first->toolTip(0), first->text(0));
        const QFontMetrics metrics(view.font());
        const auto shown = [&](const QTreeWidgetItem* item) {
            return metrics.elidedText(item->text(0), view.textElideMode(), 160 - view.indentation());
        };
        QVERIFY(shown(first).contains(QStringLiteral("\u2026")));
        QVERIFY(shown(first) != shown(second));
    }

    void The_Update_Dialog_Counts_The_Changes_Of_Its_Address() {
        Test_Configurator c;
        Open_Plant(c);
        c.state.Device_IP_Address = "127.0.0.1";
        gui::TFBoot* boot = c.context.dialogs.FBoot;
        // The specified controls stay where they were.
        QCOMPARE(boot->P_Button->geometry(), QRect(0, 190, 449, 40));
        QCOMPARE(boot->Btn_Update->geometry(), QRect(132, 6, 228, 28));
        QCOMPARE(boot->P_Options->geometry().top(), 118);

        boot->show();
        QApplication::processEvents();
        QCOMPARE(boot->L_Update_Changes->text(), QString::fromStdString(c.state.Text(2031)));
        QVERIFY(!boot->Btn_Update_Changes->isEnabled());
        boot->hide();

        Par_Values values = Par_Defaults();
        QVERIFY(Save_ParGen_File(c.state.ParGen_File, values).ok);
        Deployment_Input deployed;
        deployed.address = "127.0.0.1";
        deployed.who = {"anna", "desk"};
        QVERIFY(Write_Deployment_Record(c.state.Active_Project_Dir, deployed).ok);
        values[Par("MQTT_Client_ID")] = "moved-on";
        values[Par("NTP_Server_URL")] = "pool.ntp.org";
        QVERIFY(Save_ParGen_File(c.state.ParGen_File, values).ok);

        boot->show();
        QApplication::processEvents();
        QCOMPARE(boot->L_Update_Changes->text(),
                 QStringLiteral("Changes since the last update of this address: 2"));
        QVERIFY(boot->Btn_Update_Changes->isEnabled());
        // Another address was never updated from here.
        boot->E_IP4->setText(QStringLiteral("2"));
        QCOMPARE(boot->L_Update_Changes->text(), QString::fromStdString(c.state.Text(2031)));
        boot->E_IP4->setText(QStringLiteral("1"));

        int shown = -1;
        QString sides;
        When_Modal([&](QWidget* dialog) {
            auto* changes = qobject_cast<gui::TFChanges*>(dialog);
            if (changes) shown = changes->TV_Changes->Change_Count();
            if (changes) sides = changes->L_Sides->text();
            dialog->close();
        });
        boot->Btn_Update_Changes->click();
        QCOMPARE(shown, 2);
        // Each side with its time and user: the last update's, and the last entry of the history.
        const QStringList lines = sides.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(QStringLiteral("  anna")), qPrintable(sides));
        const History_Read read = Read_History(c.state.Active_Project_Dir);
        QVERIFY(!read.entries.empty());
        const History_Entry& last = read.entries.back();
        QVERIFY2(lines[1].endsWith(QString::fromStdString("  " + last.time + "  " + last.user)),
                 qPrintable(sides));
        boot->hide();
    }
};

} // namespace cfr::test

QTEST_MAIN(cfr::test::Test_History_Window)
#include "test_history_window.moc"
