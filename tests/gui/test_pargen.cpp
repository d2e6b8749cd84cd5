// The communication parameters window driven through its controls.

#include "../core/file_size_limit.h"
#include "core/app/projects.h"
#include "core/app/text_util.h"
#include "core/history/history.h"
#include "core/params/par_gen_file.h"
#include "gui/params/TFParGen.h"
#include "gui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>

using namespace cfr;

// Each slot gets a fresh configurator with project "Plant". `window` is that configurator's
// FParGen dialog, and File() is the project's ParGen path, which does not exist until a test or a
// save writes it.
class Test_ParGen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_Configurator> configurator;
    gui::TFParGen* window = nullptr;

    // qFatal stops the run when a control name is not found, so a renamed control fails at once
    // rather than through a null pointer. T defaults to QWidget for checks that need only
    // visibility, focus or position.
    template <typename T = QWidget> T* Find(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }
    QLineEdit* Edit(const char* name) { return Find<QLineEdit>(name); }
    std::string File() const { return configurator->state.ParGen_File; }
    // Writes only the root and the given children; every element left out is one the window fills
    // with its default.
    void Write_ParGen(const std::string& children) {
        std::ofstream(File(), std::ios::binary) << "<Par_Gen>" << children << "</Par_Gen>";
    }
    // Reads the raw bytes so tests can compare the file exactly before and after.
    std::string Read_ParGen() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Show() {
        window->show();
        window->activateWindow();
        // The tests send keys to focusWidget() and check where the focus goes, so they wait for
        // the window to be active, not just exposed.
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // Types into whichever box has the focus, as the keyboard does.
    void Type(const QString& keys) {
        // Each key goes to whatever has the focus at that moment, so a focus move caused by one
        // key, such as a dot, is followed by the next. toLatin1 limits the keys to Latin-1.
        for (const QChar key : keys) QTest::keyClick(window->focusWidget(), key.toLatin1());
    }
    // Messages recorded by the test configurator instead of being shown in boxes; each has a kind
    // and a text.
    const std::vector<test::Shown_Message>& Messages() const { return configurator->messages.shown; }

private slots:
    void init() {
        configurator = std::make_unique<test::Test_Configurator>();
        QCOMPARE(Create_New_Project(configurator->state, "Plant"), 0);
        window = configurator->context.dialogs.FParGen;
    }
    // Hidden before the reset, because the configurator owns the window.
    void cleanup() {
        window->hide();
        configurator.reset();
    }

    void Dots_Move_Along_The_Address() {
        Show();
        QLineEdit* first = Edit("E_OPC_UA_Server_IP1");
        first->setFocus();
        first->selectAll();
        Type("192.168.0.10");
        QCOMPARE(Edit("E_OPC_UA_Server_IP1")->text(), QStringLiteral("192"));
        QCOMPARE(Edit("E_OPC_UA_Server_IP2")->text(), QStringLiteral("168"));
        QCOMPARE(Edit("E_OPC_UA_Server_IP3")->text(), QStringLiteral("0"));
        QCOMPARE(Edit("E_OPC_UA_Server_IP4")->text(), QStringLiteral("10"));
        // A dot after the last byte of the address moves on into the mask row.
        Type(".");
        QCOMPARE(window->focusWidget(), Edit("E_OPC_UA_Server_SM1"));
        // Arriving by a dot selects the whole text of the next box, here the mask's 255, so typing
        // replaces it.
        QCOMPARE(Edit("E_OPC_UA_Server_SM1")->selectedText(), QStringLiteral("255"));
    }

    // In boxes that have no next box, a typed dot is dropped, and the focus stays put.
    void Dots_Only_Vanish_Where_No_Box_Follows() {
        Show();
        for (const char* name : {"E_Ethernet_IP1", "E_EthConn_Sec_DNS_IP4", "E_OPC_UA_Server_GAT4"}) {
            QLineEdit* box = Edit(name);
            box->setFocus();
            // The cursor is put at the end without a selection, so an accepted dot would have been
            // appended and the text check would catch it.
            box->end(false);
            const QString before = box->text();
            Type(".");
            QCOMPARE(box->text(), before);
            QCOMPARE(window->focusWidget(), box);
        }
    }

    // DHCP for the cable greys out the OPC UA and Ethernet address, mask and gateway fields. The
    // OPC UA gateway check box, the port and the DNS fields stay enabled. A second click enables
    // them again.
    void Dhcp_For_Cable_Greys_Out_The_Addresses() {
        Show();
        auto* dhcp = Find<QCheckBox>("CB_EthConn_En_DHCP_Cable");
        dhcp->click();
        for (const char* name : {"E_OPC_UA_Server_IP1", "E_OPC_UA_Server_GAT4", "E_Ethernet_IP1",
                                 "E_Ethernet_SM4", "CB_Ethernet_En_GAT", "E_Ethernet_GAT1"})
            QVERIFY2(!Find(name)->isEnabled(), name);
        for (const char* name : {"CB_OPC_UA_Server_En_GAT", "E_OPC_UA_Server_Port", "E_EthConn_Pri_DNS_IP1"})
            QVERIFY2(Find(name)->isEnabled(), name);
        dhcp->click();
        QVERIFY(Find("E_OPC_UA_Server_IP1")->isEnabled());
        QVERIFY(Find("CB_Ethernet_En_GAT")->isEnabled());
    }

    // With no file the poll time is empty, and OK refuses with message 1092, writing nothing.
    // After "0" is typed, OK writes a file whose root has 103 children, including defaults such as
    // WiFi_Channel 1.
    void Ok_Refuses_Until_The_Poll_Time_Is_Set_Then_Writes_Every_Element() {
        Show();
        Find<QPushButton>("Btn_OK")->click();
        QCOMPARE(Messages().size(), std::size_t{1});
        QCOMPARE(Messages().back().text, configurator->state.Text(1092));
        QVERIFY(window->isVisible());
        QVERIFY(!std::filesystem::exists(File()));

        QTest::keyClicks(Edit("E_NTP_Poll_Time"), "0");
        Find<QPushButton>("Btn_OK")->click();
        // Still one message: the accepted OK shows none.
        QCOMPARE(Messages().size(), std::size_t{1});
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Accepted));
        pugi::xml_document document;
        QVERIFY(Load_Xml_File(File(), document).status == Xml_Load_Status::Ok);
        const pugi::xml_node root = document.first_child();
        QCOMPARE(std::string(root.name()), std::string("Par_Gen"));
        QCOMPARE(std::distance(root.begin(), root.end()), 103);
        QCOMPARE(std::string(root.child_value("NTP_Poll_Time")), std::string("0"));
        QCOMPARE(std::string(root.child_value("WiFi_Channel")), std::string("1"));
    }

    // The main window's button opens this window modally. When_Modal edits a box and presses
    // Cancel while it is open, so the click returns only after Cancel.
    void Cancel_Discards_The_Changes() {
        Write_ParGen("<MQTT_Server_URL>broker.local</MQTT_Server_URL><NTP_Poll_Time>5</NTP_Poll_Time>");
        const std::string before = Read_ParGen();
        test::When_Modal([this](QWidget*) {
            Edit("E_MQTT_Server")->setText("changed");
            Find<QPushButton>("Btn_Cancel")->click();
        });
        configurator->main_window->Btn_Click(configurator->main_window->Btn_Prm_Gen);
        // Cancel leaves the file byte for byte as it was, and the next showing loads it again, so
        // the typed change is gone.
        QCOMPARE(Read_ParGen(), before);
        Show();
        QCOMPARE(Edit("E_MQTT_Server")->text(), QStringLiteral("broker.local"));
    }

    // Note_Outside_Changes records the starting state of the file. An edit made while the window
    // is open is found at OK, recorded in the history as an outside change with its one changed
    // value, and asked about with question 3000.
    void Ok_Records_A_Change_Made_On_Disk_And_Asks_Before_Replacing_It() {
        const std::string& dir = configurator->state.Active_Project_Dir;
        Write_ParGen("<MQTT_Server_URL>broker.local</MQTT_Server_URL><NTP_Poll_Time>5</NTP_Poll_Time>");
        QVERIFY(Note_Outside_Changes(dir, "open").ok); // the history as opening the configuration starts it
        Show();
        // Another program edits the file while the window shows it.
        Write_ParGen("<MQTT_Server_URL>edited.local</MQTT_Server_URL><NTP_Poll_Time>5</NTP_Poll_Time>");
        const std::string edited = Read_ParGen();

        // No: the edit is in the history, the file and the window keep what they hold.
        Find<QPushButton>("Btn_OK")->click();
        QCOMPARE(Messages().size(), std::size_t{1});
        QCOMPARE(Messages().back().kind, std::string("question"));
        QCOMPARE(Messages().back().text, Fill_Text(configurator->state.Text(3000), {File()}));
        QVERIFY(window->isVisible());
        QCOMPARE(Read_ParGen(), edited);
        QCOMPARE(Edit("E_MQTT_Server")->text(), QStringLiteral("broker.local"));
        History_Read history = Read_History(dir);
        QVERIFY(!history.entries.empty());
        QCOMPARE(history.entries.back().kind, std::string(History_Kind_Outside));
        QCOMPARE(history.entries.back().source, std::string("Parameters window"));
        QCOMPARE(history.entries.back().changes.size(), std::size_t{1});
        const std::size_t recorded = history.entries.size();

        // Yes: the window's values replace the file, and that save is an entry of its own.
        configurator->messages.answers = {true};
        Find<QPushButton>("Btn_OK")->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QVERIFY(Read_ParGen().find("<MQTT_Server_URL>broker.local<") != std::string::npos);
        history = Read_History(dir);
        QCOMPARE(history.entries.size(), recorded + 1);
        QCOMPARE(history.entries.back().kind, std::string(History_Kind_Save));
    }

    // When the file still matches what was loaded, OK asks nothing and closes.
    void Ok_Does_Not_Ask_When_The_File_Is_As_Shown() {
        Write_ParGen("<MQTT_Server_URL>broker.local</MQTT_Server_URL><NTP_Poll_Time>5</NTP_Poll_Time>");
        Show();
        Find<QPushButton>("Btn_OK")->click();
        QVERIFY(Messages().empty());
        QVERIFY(!window->isVisible());
    }

    // A 40-character name and WiFi_Type 7 are values the controls cannot take: the box shows all
    // 40 characters and the list selects nothing (-1). OK still writes them, and
    // MQTT_ASync_Send_Time 15, back unchanged.
    void Values_The_Window_Cannot_Show_Are_Saved_Unchanged() {
        const std::string long_name(40, 'n');
        Write_ParGen("<Eth_Conn_Device_Name>" + long_name +
                     "</Eth_Conn_Device_Name><WiFi_Type>7</WiFi_Type>"
                     "<MQTT_ASync_Send_Time>15</MQTT_ASync_Send_Time><NTP_Poll_Time>5</NTP_Poll_Time>");
        Show();
        QCOMPARE(Edit("E_EthConn_Device_Name")->text().size(), 40);
        QCOMPARE(Find<QComboBox>("CB_WiFi_Type")->currentIndex(), -1);
        Find<QPushButton>("Btn_OK")->click();
        QVERIFY(Messages().empty());
        const std::string saved = Read_ParGen();
        QVERIFY(saved.find("<Eth_Conn_Device_Name>" + long_name + "<") != std::string::npos);
        QVERIFY(saved.find("<WiFi_Type>7</WiFi_Type>") != std::string::npos);
        QVERIFY(saved.find("<MQTT_ASync_Send_Time>15<") != std::string::npos);
    }

    void The_Device_Name_Takes_31_Typed_Characters() {
        Show();
        QLineEdit* name = Edit("E_EthConn_Device_Name");
        // Typing stops at 31 characters, however many keys follow.
        QTest::keyClicks(name, QString(40, QLatin1Char('x')));
        QCOMPARE(name->text().size(), 31);
        // A longer name from the file can be shortened but not lengthened.
        window->hide();
        Write_ParGen("<Eth_Conn_Device_Name>" + std::string(40, 'n') + "</Eth_Conn_Device_Name>");
        Show();
        name->setFocus();
        name->end(false);
        // A 40-character loaded name can lose characters, down to 39 here, but an added one is
        // refused while it is still over 31.
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(name->text().size(), 39);
        QTest::keyClick(name, 'x');
        QCOMPARE(name->text().size(), 39);
    }

    // Pasting, like typing, stops at the limit: the box keeps what fits of the pasted text.
    void A_Pasted_Device_Name_Is_Cut_At_31_Characters() {
        Show();
        QLineEdit* name = Edit("E_EthConn_Device_Name");
        const QString pasted = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        QApplication::clipboard()->setText(pasted);
        name->setFocus();
        name->paste();
        // The 36-character clipboard text is cut to its first 31 characters.
        QCOMPARE(name->text(), pasted.left(31));
        // Into the middle of a name: only as much as fits goes in, at the cursor.
        name->setText(QString(25, QLatin1Char('n')));
        name->setCursorPosition(5);
        name->paste();
        // With 25 characters there is room for 6, so the box holds 5 n's, "abcdef" and 20 n's (31
        // in all), and the cursor ends after the insert at 5 + 6 = 11.
        QCOMPARE(name->text(), QString(5, QLatin1Char('n')) + pasted.left(6) + QString(20, QLatin1Char('n')));
        QCOMPARE(name->cursorPosition(), 11);
        // Full: a paste changes nothing and typing still can be undone.
        name->setText(QString(30, QLatin1Char('n')));
        QTest::keyClick(name, 'x');
        name->paste();
        // 30 n's plus the typed x make 31, so the paste adds nothing. The undo then removes the x,
        // so the refused paste left no undo step.
        QCOMPARE(name->text(), QString(30, QLatin1Char('n')) + QLatin1Char('x'));
        name->undo();
        QCOMPARE(name->text(), QString(30, QLatin1Char('n')));
    }

    // What OK checks and writes is what the boxes show, also after undo brought a loaded value back.
    void Undo_Brings_Back_The_Value_That_Ok_Writes() {
        Write_ParGen("<NTP_Poll_Time>5</NTP_Poll_Time><MQTT_Password>secret</MQTT_Password>"
                     "<TLS_Server_Auth_Certificate>line 1&#13;\nline 2</TLS_Server_Auth_Certificate>");
        const Par_Values loaded = Read_ParGen_File(File()).values;
        Show();
        QLineEdit* poll = Edit("E_NTP_Poll_Time");
        poll->setFocus();
        poll->selectAll();
        QTest::keyClicks(poll, "0");
        Find<QCheckBox>("CB_MQTT_WillFlag")->click(); // a relayout takes the values meanwhile
        auto* password = Find<QPlainTextEdit>("E_MQTT_Password");
        password->setFocus();
        QTest::keyClicks(password, "-wrong");
        Find<QCheckBox>("CB_MQTT_WillFlag")->click();
        while (password->document()->isUndoAvailable()) password->undo();
        while (poll->isUndoAvailable()) poll->undo();
        QCOMPARE(poll->text(), QStringLiteral("5"));
        QCOMPARE(password->toPlainText(), QStringLiteral("secret"));
        // OK must check and write the restored "5" and "secret", not values kept from a relayout.
        Find<QPushButton>("Btn_OK")->click();
        QVERIFY(Messages().empty());
        const std::string saved = Read_ParGen();
        QVERIFY2(saved.find("<NTP_Poll_Time>5<") != std::string::npos, saved.c_str());
        QVERIFY2(saved.find("<MQTT_Password>secret<") != std::string::npos, saved.c_str());
        // An untouched certificate keeps its CR LF, which the box shows as plain line breaks.
        const std::string certificate = Par_Text(loaded, Par("TLS_Server_Auth_Certificate"));
        // The &#13; entity and the line break that follows it load as CR LF, and the save writes
        // the same bytes back.
        QCOMPARE(certificate, std::string("line 1\r\nline 2"));
        QVERIFY(saved.find(">" + certificate + "<") != std::string::npos);
    }

    void Opens_Centred_With_The_Focus_In_The_First_Field() {
        // The main window goes to the corner, so a window centred on it instead of the screen
        // would fail the centre check.
        configurator->main_window->move(0, 0);
        window->resize(window->width(), 400); // smaller than the test screen
        Show();
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY(std::abs(window->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(std::abs(window->frameGeometry().center().y() - screen.center().y()) <= 1);
        // The first field of the first panel gets the focus.
        QCOMPARE(window->focusWidget(), Find("E_EthConn_Device_Name"));
        // With the first panel collapsed, the first field of the next open one.
        window->hide();
        // The collapsed state lasts across showings, so the next showing starts with panel 0
        // collapsed.
        window->CP[0]->Set_Collapsed(true);
        Show();
        QCOMPARE(window->focusWidget()->parentWidget(), window->CP[1]->Surface());
        // Expanded again so the window is left as the other slots expect.
        window->CP[0]->Set_Collapsed(false);
    }

    // Tab goes through the fields, then the buttons, OK and Cancel last, and never stops on the panel
    // list itself.
    void Tab_Ends_With_Ok_And_Cancel() {
        Show();
        QWidget* first = window->focusWidget();
        QWidget* previous = nullptr;
        int stops = 0;
        // Tabs until the focus returns to the first field. The 400-stop bound ends the loop if the
        // focus cycles without coming back.
        do {
            previous = window->focusWidget();
            QTest::keyClick(previous, Qt::Key_Tab);
            QVERIFY(window->focusWidget() != window->CPG);
            QVERIFY(++stops < 400);
        } while (window->focusWidget() != first);
        // The last stop before the focus wraps back to the first field is Cancel.
        QCOMPARE(previous, Find("Btn_Cancel"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(window->focusWidget(), Find("Btn_Cancel"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(window->focusWidget(), Find("Btn_OK"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(window->focusWidget(), Find("Btn_Test_Connection"));
    }

    // A file with an unclosed element is reported once when shown, with message 1180 followed by
    // the path, and the window shows defaults. OK asks (answered Yes) and replaces the file with
    // the typed poll time.
    void A_Broken_File_Is_Reported_And_Replaced_On_Ok() {
        std::ofstream(File(), std::ios::binary) << "<Par_Gen><NTP_Poll_Time>5</Par_Gen>";
        Show();
        QTRY_COMPARE(Messages().size(), std::size_t{1});
        QVERIFY(Messages().back().text.starts_with(configurator->state.Text(1180) + File()));
        QCOMPARE(Edit("E_NTP_Poll_Time")->text(), QString());
        QTest::keyClicks(Edit("E_NTP_Poll_Time"), "7");
        configurator->messages.answers = {true};
        Find<QPushButton>("Btn_OK")->click();
        QCOMPARE(Messages().back().kind, std::string("question"));
        QVERIFY(!window->isVisible());
        QCOMPARE(Read_ParGen_File(File()).values[Par("NTP_Poll_Time")], std::string("7"));
    }

    // A comment before the root also counts as unreadable: the message names the file and the
    // reason, and the defaults are shown.
    void A_Comment_Before_The_Root_Is_Reported_Before_Ok_Replaces_The_File() {
        std::ofstream(File(), std::ios::binary)
            << "<!-- by hand --><Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>";
        Show();
        QTRY_COMPARE(Messages().size(), std::size_t{1});
        QCOMPARE(Messages().back().text,
                 configurator->state.Text(1180) + File() + " (the first node is not the root element)");
        QCOMPARE(Edit("E_NTP_Poll_Time")->text(), QString()); // the defaults, as the file is read
        // Closes without saving, so the file with the comment stays as written.
        window->reject();
    }

    // A file the window could not read whole (here an XML declaration before the root, which any XML
    // tool writes) shows defaults: OK asks before those replace what the file holds.
    void Ok_Asks_Before_Replacing_A_File_It_Could_Not_Read() {
        const std::string unread =
            "<?xml version=\"1.0\"?><Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>";
        std::ofstream(File(), std::ios::binary) << unread;
        Show();
        QTRY_COMPARE(Messages().size(), std::size_t{1});
        QCOMPARE(Messages().back().kind, std::string("error"));
        QTest::keyClicks(Edit("E_NTP_Poll_Time"), "7");
        const std::string question = Fill_Text(configurator->state.Text(1675), {File()});
        // No: the file stays exactly as it was, and the typed 7 stays in the window.
        configurator->messages.answers = {false};
        Find<QPushButton>("Btn_OK")->click();
        // Two messages: the load error from the showing, then the question.
        QCOMPARE(Messages().size(), std::size_t{2});
        QCOMPARE(Messages().back().kind, std::string("question"));
        QCOMPARE(Messages().back().text, question);
        QVERIFY(window->isVisible());
        QCOMPARE(Read_ParGen(), unread);
        QCOMPARE(Edit("E_NTP_Poll_Time")->text(), QStringLiteral("7"));
        configurator->messages.answers = {true};
        Find<QPushButton>("Btn_OK")->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(Read_ParGen_File(File()).values[Par("NTP_Poll_Time")], std::string("7"));
        // A file read whole is replaced without a question.
        Show();
        Find<QPushButton>("Btn_OK")->click();
        QVERIFY(!window->isVisible());
        // The file now reads whole, so this OK adds no third question; the count of 3 includes one
        // question from each OK before it.
        QCOMPARE(Messages().size(), std::size_t{3});
    }

    // OK that refuses a field opens the field's panel, scrolls to it and puts the focus there, its
    // value selected; a field that is hidden or greyed out sends the user to the option behind it.
    void Ok_Takes_The_User_To_The_Refused_Field() {
        // Each case gives the file contents or none, the control that must end up with the focus,
        // and the text number of the message that OK must show.
        const struct {
            const char* what;
            const char* file; // children of the root; nullptr: no file
            const char* focus;
            int message;
        } cases[] = {
            {"new configuration", nullptr, "E_NTP_Poll_Time", 1092},
            {"OPC UA port", "<OPC_UA_Server_Port>10000</OPC_UA_Server_Port><NTP_Poll_Time>0</NTP_Poll_Time>",
             "E_OPC_UA_Server_Port", 1136},
            {"Wi-Fi DNS byte 3",
             "<WiFi_EN_DNS>1</WiFi_EN_DNS><WiFi_DNS3>x</WiFi_DNS3><NTP_Poll_Time>0</NTP_Poll_Time>",
             "E_WiFi_DNS3", 1080},
            {"OPC UA address greyed out by DHCP for the cable",
             "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable><OPC_UA_Server_IP1>999</OPC_UA_Server_IP1>"
             "<NTP_Poll_Time>0</NTP_Poll_Time>",
             "CB_EthConn_En_DHCP_Cable", 922},
            {"lease hidden while DHCP is off", "<WiFi_Lease_Time/><NTP_Poll_Time>0</NTP_Poll_Time>",
             "CB_WiFi_En_DHCP", 1091},
        };
        for (const auto& c : cases) {
            if (c.file)
                Write_ParGen(c.file);
            else
                std::filesystem::remove(File());
            // A 400-pixel height makes fields fall outside the view, so OK has to scroll to reach
            // them.
            window->resize(window->width(), 400);
            Show();
            // All panels are collapsed, so OK must also open the panel that holds the refused
            // field.
            for (gui::Category_Panel* panel : window->CP) panel->Set_Collapsed(true);
            configurator->messages.shown.clear();
            Find<QPushButton>("Btn_OK")->click();
            QVERIFY2(window->isVisible(), c.what);
            QCOMPARE(Messages().size(), std::size_t{1});
            QCOMPARE(Messages().back().text, configurator->state.Text(c.message));
            QWidget* field = Find(c.focus);
            QVERIFY2(window->focusWidget() == field, c.what);
            QVERIFY2(field->isVisible(), c.what);
            // The field's rectangle in viewport coordinates must lie entirely inside the visible
            // viewport.
            const QRect shown(field->mapTo(window->CPG->viewport(), QPoint(0, 0)), field->size());
            QVERIFY2(window->CPG->viewport()->rect().contains(shown), c.what);
            if (auto* edit = qobject_cast<QLineEdit*>(field)) QCOMPARE(edit->selectedText(), edit->text());
            // Rejected and expanded again so the next case starts from a closed window with every
            // panel open.
            window->reject();
            for (gui::Category_Panel* panel : window->CP) panel->Set_Collapsed(false);
        }
    }

    // Collapsing the panel that holds the focus leaves the focus on its header, so that the next key
    // changes no value in another panel; Space opens it again.
    void Collapsing_A_Panel_Keeps_The_Focus_On_Its_Header() {
        // The window opens with the focus in the device name, inside the first panel.
        Show();
        QLineEdit* name = Edit("E_EthConn_Device_Name");
        QCOMPARE(window->focusWidget(), name);
        QWidget* header = Find("CP_Ethernet_Connection_Header");
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(window->CP[0]->Collapsed());
        QCOMPARE(window->focusWidget(), header);
        // No line edit keeps a selection after the collapse, so a stray key cannot replace a
        // selected value.
        for (QLineEdit* edit : window->findChildren<QLineEdit*>()) QVERIFY(!edit->hasSelectedText());
        QTest::keyClicks(window->focusWidget(), "9");
        // The typed 9 went to the header and left the next panel's first address byte at 192.
        QCOMPARE(Edit("E_OPC_UA_Server_IP1")->text(), QStringLiteral("192"));
        QTest::keyClick(header, Qt::Key_Space);
        QVERIFY(!window->CP[0]->Collapsed());
    }

    // Tab goes down the rows as they stand on screen: in an Access Point with WPA the security list
    // comes between the SSID and the password below it.
    void Tab_Follows_The_Rows_On_Screen() {
        // With type 0 and security type 1, the rows follow the access point layout with a password
        // row shown.
        Write_ParGen("<WiFi_Type>0</WiFi_Type><WiFi_Secure_Type>1</WiFi_Secure_Type>");
        Show();
        Edit("E_WiFi_SSID")->setFocus();
        const char* expected[] = {"CB_WiFi_Secure_Type", "E_WiFi_Password", "CB_WiFi_En_DHCP"};
        for (const char* name : expected) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            QCOMPARE(window->focusWidget(), Find(name));
        }
        // Other rows on screen follow the choice made in the window.
        Find<QComboBox>("CB_WiFi_Type")->setCurrentIndex(1);
        Edit("E_WiFi_SSID")->setFocus();
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), Find("E_WiFi_Password"));
    }

    void A_Failed_Save_Keeps_The_Window_And_The_Old_File() {
        Write_ParGen("<NTP_Poll_Time>5</NTP_Poll_Time>");
        const std::string before = Read_ParGen();
        Show();
        Edit("E_MQTT_Server")->setText("kept");
        {
            // For this scope only, the size limit makes writing the temporary file fail. It is
            // lifted before the file is read back.
            const cfr::test::File_Size_Limit full(4); // the save cannot write its temporary file
            Find<QPushButton>("Btn_OK")->click();
        }
        QCOMPARE(Messages().size(), std::size_t{1});
        // The failure message is text 1181 followed by the path. The window keeps the typed value,
        // and the old file is left whole.
        QVERIFY(Messages().back().text.starts_with(configurator->state.Text(1181) + File()));
        QVERIFY(window->isVisible());
        QCOMPARE(Edit("E_MQTT_Server")->text(), QStringLiteral("kept"));
        QCOMPARE(Read_ParGen(), before);
    }

    void Lists_Move_The_Wi_Fi_Rows() {
        Show();
        // The password row stays hidden until a security type other than index 0 is chosen.
        QVERIFY(!Find("E_WiFi_Password")->isVisible());
        Find<QComboBox>("CB_WiFi_Secure_Type")->setCurrentIndex(1);
        QVERIFY(Find("E_WiFi_Password")->isVisible());
        // The DHCP check box sits at y 264 with the password row shown, and type 2 keeps that same
        // layout.
        QCOMPARE(Find("CB_WiFi_En_DHCP")->y(), 264);
        // Wi-Fi Direct keeps the rows of the Access Point.
        Find<QComboBox>("CB_WiFi_Type")->setCurrentIndex(2);
        QCOMPARE(Find("CB_WiFi_En_DHCP")->y(), 264);
        Find<QComboBox>("CB_WiFi_Type")->setCurrentIndex(1);
        // Type 1 shows the automatic IP check box in place of DHCP.
        QVERIFY(Find("CB_WiFi_IP_Auto")->isVisible());
        QVERIFY(!Find("CB_WiFi_En_DHCP")->isVisible());
    }

    // The width stays at 460 whatever is asked for, while the height follows the resize. Cancel
    // keeps its place, with its right edge at 445, 15 px from the window's right edge.
    void Only_The_Height_Can_Change() {
        Show();
        QCOMPARE(window->width(), 460);
        QCOMPARE(window->height(), 700);
        window->resize(600, 800);
        QCOMPARE(window->width(), 460);
        QCOMPARE(window->height(), 800);
        QCOMPARE(Find<QPushButton>("Btn_Cancel")->geometry(), QRect(335, 6, 110, 28));
    }

    void The_Wheel_Scrolls_The_List_Only_Over_It() {
        Show();
        QScrollBar* bar = window->CPG->verticalScrollBar();
        // One wheel notch (120) scrolls wheelScrollLines() lines of Line_Pixels each.
        const int step = QApplication::wheelScrollLines() * gui::Category_Panel_Group::Line_Pixels;
        auto turn = [](QWidget* target, int angle) {
            const QPoint local = target->rect().center();
            QWheelEvent wheel(local, target->mapToGlobal(local), {}, QPoint(0, angle), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        };
        // Over the title bar the list does not scroll.
        turn(window->findChild<QWidget*>("P_Title"), -120);
        QCOMPARE(bar->value(), 0);
        // Over a label inside the list, one notch down scrolls the list down by one step.
        turn(Find("L_EthConn_Device_Name"), -120);
        QCOMPARE(bar->value(), step);
        // Over a drop-down list the list scrolls and the selection stays.
        auto* type = Find<QComboBox>("CB_WiFi_Type");
        window->CPG->ensureWidgetVisible(type);
        const int before = bar->value();
        // Over a closed drop-down the wheel scrolls the list and leaves the drop-down's selection
        // unchanged.
        turn(type, 120);
        QCOMPARE(bar->value(), before - step);
        QCOMPARE(type->currentIndex(), 0);
    }

    void Panels_Are_Numbered_In_Order_And_Stay_Collapsed() {
        Show();
        const char* captions[] = {"1. Ethernet Connection",
                                  "2. OPC UA Server",
                                  "3. MQTT ",
                                  "4. Ethernet",
                                  "5. Wi-Fi",
                                  "6. TLS (Transport Layer Security)",
                                  "7. NTP (Network Time Protocol)"};
        // Panels are stacked with no gaps: each starts at the sum of the heights of the panels
        // above it.
        int top = 0;
        for (std::size_t i = 0; i < window->CP.size(); ++i) {
            QCOMPARE(window->CP[i]->Caption(), QString::fromLatin1(captions[i]));
            QVERIFY(!window->CP[i]->Collapsed());
            QCOMPARE(window->CP[i]->y(), top);
            top += window->CP[i]->height();
        }
        gui::Category_Panel* mqtt = window->CP[2];
        QTest::mouseClick(mqtt->findChild<QWidget*>("CP_MQTT_Header"), Qt::LeftButton);
        QVERIFY(mqtt->Collapsed());
        // A collapsed panel keeps only its header, so the next panel starts Header_Pixels below
        // it.
        QCOMPARE(window->CP[3]->y(), mqtt->y() + gui::Category_Panel_Group::Header_Pixels);
        window->hide();
        Show();
        // Hiding and showing the window keeps the MQTT panel collapsed and the panels below it in
        // place.
        QVERIFY(mqtt->Collapsed());
        QCOMPARE(window->CP[3]->y(), mqtt->y() + gui::Category_Panel_Group::Header_Pixels);
    }

    void A_Language_Change_Leaves_The_Panel_Headers() {
        // Three entries of the shared text table are changed before Set_Lang reads them again.
        configurator->state.Text_Table[474] = "Typ";
        configurator->state.Text_Table[1151] = "Ethernet-Verbindung";
        configurator->state.Text_Table[476] = "Zugangspunkt";
        window->Set_Lang();
        QCOMPARE(Find<QLabel>("L_WiFi_Type")->text(), QStringLiteral("Typ"));
        QCOMPARE(Find<QComboBox>("CB_WiFi_Type")->itemText(0), QStringLiteral("Zugangspunkt"));
        // The label and the list items take the new texts, but the panel caption stays as it was,
        // though one of the changed entries is 1151.
        QCOMPARE(window->CP[0]->Caption(), QStringLiteral("1. Ethernet Connection"));
    }
};

QTEST_MAIN(Test_ParGen)
#include "test_pargen.moc"
