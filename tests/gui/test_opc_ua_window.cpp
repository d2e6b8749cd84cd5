// The OPC UA variable list window, driven offscreen: the Type drop-down, OK with its checks and
// its question, copy and paste between rows, and what a showing does.

#include "core/app/file_util.h"
#include "core/app/projects.h"
#include "core/app/text_util.h"
#include "core/history/history.h"
#include "core/tables/opc_ua_list.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui_test_support.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <memory>

using cfr::test::Test_Configurator;
namespace Col = cfr::OPC_UA_Col;

// Each slot gets a fresh Test_Configurator and a new project "Plant" from init, so no list file
// exists at the start. The window belongs to the configurator's dialog set, so anything it keeps,
// such as a copied row, lasts across showings within one slot but not from one slot to the next.
class Test_OPC_UA_Window : public QObject {
    Q_OBJECT

private:
    // Owns the whole test application, including the window that `window` points into; cleanup
    // resets it only after the window is hidden.
    std::unique_ptr<Test_Configurator> app;
    // Not owned: it points into app->context.dialogs and is valid only while `app` lives.
    cfr::gui::TFOPC_UA_Server_Access* window = nullptr;

    cfr::gui::Rule_Grid* Grid() const { return window->ASG; }
    // Reads the stored text from the table behind the grid, not from the view, and converts it
    // from std::string.
    QString Text(int row, int col) const { return QString::fromStdString(Grid()->Table().Text(row, col)); }
    bool Read_Only(int row, int col) const { return Grid()->Table().Read_Only(row, col); }
    // Returns "(none)" when the list file cannot be opened, so a test can tell a list that was
    // never written from an empty one.
    QString File_Text() const {
        QFile file(QString::fromStdString(app->state.OPC_UA_Server_File));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString("(none)");
    }

    // The QVERIFY here leaves only this helper, not the calling test, if the window is never
    // exposed.
    void Show() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Returns the editor the view opened, or null when it would not open one, as for a read-only
    // cell.
    QWidget* Open_Editor(int row, int col) {
        Grid()->Set_Current_Cell({row, col});
        Grid()->edit(Grid()->Index_Of({row, col}));
        return Grid()->indexWidget(Grid()->Index_Of({row, col}));
    }
    void Pick(int row, int col, const QString& item) { cfr::test::Pick_In_Cell(Grid(), {row, col}, item); }
    // With enter false the text stays in the open editor uncommitted, which the Position test
    // needs.
    void Type(int row, int col, const QString& text, bool enter = true) {
        cfr::test::Type_In_Cell(Grid(), {row, col}, text, enter);
    }
    void Click(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        // Runs the events the click queued, so its slots and any message they show have happened
        // before the next check.
        QCoreApplication::processEvents();
    }

private slots:
    void init() {
        app = std::make_unique<Test_Configurator>();
        // Create_New_Project returns 0 on success; every slot relies on this project and its
        // paths.
        QCOMPARE(cfr::Create_New_Project(app->state, "Plant"), 0);
        window = app->context.dialogs.FOPC_UA_Server_Access;
    }
    void cleanup() {
        // Hidden before the reset, because the window goes down with the configurator that owns
        // it.
        window->hide();
        app.reset();
    }

    void Layout_Captions_And_Columns() {
        Show();
        // Fixed geometry: the window size, 7 columns, 250 rows and a width of 280 for column 4 are
        // all checked as exact values.
        QCOMPARE(window->size(), QSize(1200, 337));
        QCOMPARE(window->windowTitle(), QStringLiteral("Definition of OPC UA Server Variables"));
        QCOMPARE(Grid()->model()->columnCount(), 7);
        QCOMPARE(Grid()->model()->rowCount(), 250);
        QCOMPARE(Grid()->columnWidth(4), 280);
        QCOMPARE(Grid()->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("R/W"));
        QCOMPARE(Grid()->Index_Of({1, Col::Enable}).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(0xFFD8B0));
        // Row 1 of the Enable column starts checked, and the checked state is what the save checks
        // look at.
        QCOMPARE(Grid()->Index_Of({1, Col::Enable}).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        const QStringList names = {"Btn_OK",     "Btn_Cancel",  "Btn_DelRow",
                                   "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};
        const QStringList captions = {"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"};
        for (int i = 0; i < names.size(); ++i) {
            auto* button = window->findChild<QPushButton*>(names[i]);
            QVERIFY(button);
            QCOMPARE(button->text(), captions[i]);
            // The buttons sit in one row 118 px apart: for example, i = 3 (Insert Row) gives x =
            // 16 + 354 = 370 with width 110, leaving 8 px before the next button.
            QCOMPARE(button->geometry(), QRect(16 + 118 * i, 6, 110, 28));
            QVERIFY(!button->toolTip().isEmpty());
        }
        QCOMPARE(window->Btn_PasteRow->toolTip(),
                 QStringLiteral("Paste the Copied Fields in the Selected Row"));
    }

    // A Type pick fills Length and R/W. Int32 sets length 4 and locks it. String sets length 10
    // and leaves it editable. A R/W value chosen before the type changes is kept.
    void Type_Drop_Down_Sets_Length_And_Access() {
        Show();
        Pick(1, Col::Type, "Int32");
        QCOMPARE(Text(1, Col::Type), QStringLiteral("Int32"));
        QCOMPARE(Text(1, Col::Length), QStringLiteral("4"));
        QVERIFY(Read_Only(1, Col::Length));
        QCOMPARE(Text(1, Col::Read_Write), QStringLiteral("Read/Write"));
        // Declares the warning the view logs when it refuses to open an editor on the locked cell
        // as expected, so it is not reported as noise.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        QVERIFY(!Open_Editor(1, Col::Length));

        // R/W is set to Read Only before the second type pick, to show that the pick does not
        // reset it to Read/Write.
        Pick(1, Col::Read_Write, "Read Only");
        Pick(1, Col::Type, "String");
        QCOMPARE(Text(1, Col::Length), QStringLiteral("10"));
        QVERIFY(!Read_Only(1, Col::Length));
        QCOMPARE(Text(1, Col::Read_Write), QStringLiteral("Read Only"));
        Type(1, Col::Length, "32");
        QCOMPARE(Text(1, Col::Length), QStringLiteral("32"));
    }

    // Keys typed into a closed drop-down go where the keyboard focus is, as a user's keys do: the
    // cell takes the item the whole typed text names, and the type sets its length as a pick does.
    void Typing_Into_A_Closed_Drop_Down_Names_The_Item() {
        Show();
        struct Case {
            int col;
            const char* typed;
            const char* item;
        };
        // Each case uses the next row (rows 1 to 4). "uint6" matches UInt64 regardless of case,
        // and "Int32x" matches nothing, so row 4 stays empty.
        const Case cases[] = {
            {Col::Type, "Int32", "Int32"},
            {Col::Type, "uint6", "UInt64"},
            {Col::Read_Write, "read/", "Read/Write"},
            {Col::Type, "Int32x", ""}, // names no item: the cell stays as it was
        };
        int row = 1;
        for (const Case& c : cases) {
            Grid()->setFocus();
            Grid()->Set_Current_Cell({row, c.col});
            for (const QChar key : QString::fromLatin1(c.typed)) {
                // After the first key an editor can take the focus, so each key goes to the
                // current focus widget, or to the grid when nothing in the window has focus.
                QWidget* focus = window->focusWidget() ? window->focusWidget() : Grid();
                QTest::keyClick(focus, key.toLatin1());
            }
            QWidget* focus = window->focusWidget() ? window->focusWidget() : Grid();
            QTest::keyClick(focus, Qt::Key_Return);
            QCoreApplication::processEvents();
            QCOMPARE(Text(row, c.col), QString::fromLatin1(c.item));
            ++row;
        }
        // The typed types set lengths as a pick does: Int32 gives 4, locked, and UInt64 gives 8.
        // Row 4 got no type, so it has no length.
        QCOMPARE(Text(1, Col::Length), QStringLiteral("4"));
        QVERIFY(Read_Only(1, Col::Length));
        QCOMPARE(Text(2, Col::Length), QStringLiteral("8"));
        QCOMPARE(Text(4, Col::Length), QString());
        // One undo step takes the type back with the length it set.
        QTRY_VERIFY(Grid()->History().Can_Undo());
        Grid()->Undo(); // row 3
        Grid()->Undo(); // row 2
        QCOMPARE(Text(1, Col::Type), QStringLiteral("Int32"));
        // The third undo reverts row 1, and both the type and the length it set clear together.
        Grid()->Undo();
        QCOMPARE(Text(1, Col::Type), QString());
        QCOMPARE(Text(1, Col::Length), QString());
    }

    // An enabled row with position 2000 is refused with an error, and nothing is written. Once
    // unchecked, the same row is saved unchanged.
    void OK_Refuses_Position_2000_Of_An_Enabled_Row() {
        Show();
        Pick(1, Col::Type, "Float");
        Type(1, Col::Position, "2000", false); // still in the editor when OK is clicked
        Click(window->Btn_OK);
        QCOMPARE(app->messages.shown.size(), size_t(1));
        QCOMPARE(app->messages.shown[0].kind, std::string("error"));
        QCOMPARE(app->messages.shown[0].text,
                 std::string("Error row 1!! Position Must be Between 0 and 2000"));
        QVERIFY(window->isVisible());
        // A refused OK writes no file at all.
        QCOMPARE(File_Text(), QStringLiteral("(none)"));

        // Unchecked, the same row saves as it is and the window closes.
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                          Grid()->visualRect(Grid()->Index_Of({1, Col::Enable})).center());
        QVERIFY(!Grid()->Table().Checked(1, Col::Enable));
        Click(window->Btn_OK);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Accepted));
        // The saved row keeps the length 4 that the Float pick set and the position exactly as
        // typed.
        QVERIFY(File_Text().contains(R"(<row Enable="N" Type="Float" Position="2000" Length="4")"));
    }

    // The window finds no list when shown. A list written afterwards makes OK ask a question, text
    // 3000 filled with the file path. No keeps the outside file, and the history still gains an
    // entry from this window. Yes replaces the file.
    void OK_Asks_Before_Replacing_A_List_Written_Meanwhile() {
        Show(); // no list yet
        const std::string outside =
            "<OPC_UA_Server><row Enable=\"Y\" Type=\"Int\" Position=\"4\" Length=\"2\" "
            "Name=\"Outside\"/></OPC_UA_Server>";
        // Write_File_Atomic reports success in .ok; the test stops if the outside list could not
        // be written.
        QVERIFY(cfr::Write_File_Atomic(app->state.OPC_UA_Server_File, outside).ok);

        Click(window->Btn_OK); // answered No
        QCOMPARE(app->messages.shown.size(), size_t(1));
        QCOMPARE(app->messages.shown[0].kind, std::string("question"));
        QCOMPARE(app->messages.shown[0].text,
                 cfr::Fill_Text(app->state.Text(3000), {app->state.OPC_UA_Server_File}));
        QVERIFY(window->isVisible());
        QCOMPARE(File_Text(), QString::fromStdString(outside));
        const cfr::History_Read history = cfr::Read_History(app->state.Active_Project_Dir);
        QVERIFY(!history.entries.empty());
        QCOMPARE(history.entries.back().source, std::string("OPC UA variable list"));

        // Each question takes the next answer from this queue; {true} answers Yes once.
        app->messages.answers = {true};
        Click(window->Btn_OK);
        QVERIFY(!window->isVisible());
        QVERIFY(!File_Text().contains(QStringLiteral("Outside")));
    }

    // Copy Row takes the current row, whichever column holds the cell. Paste into an empty row
    // asks nothing. Paste into a used row asks first. Hiding and showing the window forgets the
    // copy.
    void Copy_Then_Paste_Between_Rows() {
        Show();
        Click(window->Btn_PasteRow); // nothing copied in this showing
        QCOMPARE(app->messages.shown.back().text, std::string("Error!!! Copy a valid row before Paste it"));

        Pick(1, Col::Type, "String");
        Type(1, Col::Length, "32");
        Type(1, Col::Name, "Label");
        Pick(3, Col::Type, "Int32");
        Grid()->Set_Current_Cell({1, Col::Name});
        Click(window->Btn_CopyRow);
        // Do_Copy is the window's flag that a row has been copied in this showing.
        QVERIFY(window->Do_Copy);

        Grid()->Set_Current_Cell({2, Col::Type}); // an empty row: no question
        app->messages.shown.clear();
        Click(window->Btn_PasteRow);
        QVERIFY(app->messages.shown.empty());
        QCOMPARE(Text(2, Col::Name), QStringLiteral("Label"));

        Grid()->Set_Current_Cell({3, Col::Type}); // in use: asked, Yes
        app->messages.answers = {true};
        Click(window->Btn_PasteRow);
        QCOMPARE(app->messages.shown.back().text,
                 std::string("Row Already used. Do you want to overwrite the values?"));
        QCOMPARE(Text(3, Col::Type), QStringLiteral("String"));
        QCOMPARE(Text(3, Col::Length), QStringLiteral("32"));
        // Whether Length is locked follows the pasted type (String), not the Int32 the row had
        // before.
        QVERIFY(!Read_Only(3, Col::Length)); // was read-only for Int32
        // The view's data is checked as well as the table, so the model reports the pasted length.
        QCOMPARE(Grid()->Index_Of({3, Col::Length}).data().toString(), QStringLiteral("32"));

        // A new showing forgets the copy.
        window->hide();
        Show();
        app->messages.shown.clear();
        Click(window->Btn_PasteRow);
        QCOMPARE(app->messages.shown.back().text, std::string("Error!!! Copy a valid row before Paste it"));
    }

    // Row 2 has no type, so the save would stop there. No keeps everything unsaved, and Yes saves
    // only row 1, so the Float of row 3 is not in the file.
    void Rows_Below_A_Row_Without_Type_Are_Asked_For() {
        Show();
        Pick(1, Col::Type, "Int32");
        Type(1, Col::Position, "0");
        Pick(3, Col::Type, "Float");
        Type(3, Col::Position, "4");
        const std::string question = "Row 2 has no Type: the rows below it will not be saved. Save anyway?";

        Click(window->Btn_OK); // answered No
        QCOMPARE(app->messages.shown.back().kind, std::string("question"));
        QCOMPARE(app->messages.shown.back().text, question);
        QVERIFY(window->isVisible());
        QCOMPARE(File_Text(), QStringLiteral("(none)"));
        QCOMPARE(Text(3, Col::Type), QStringLiteral("Float"));

        app->messages.answers = {true};
        Click(window->Btn_OK);
        QVERIFY(!window->isVisible());
        QVERIFY(File_Text().contains("Int32"));
        QVERIFY(!File_Text().contains("Float"));
    }

    // Row 1 uses a character outside one byte, and rows 2 and 3 share a name. OK asks one question
    // that lists both problems; No keeps the window open, and Yes saves.
    void OK_Asks_About_Names_The_Device_Would_Serve_Otherwise() {
        Show();
        Pick(1, Col::Type, "Int16");
        Type(1, Col::Position, "0");
        Type(1, Col::Name, "Druck_");
        // Key clicks take ASCII only: the rest of the name goes into the list as a paste would.
        Grid()->Table().Set_Text(1, Col::Name, "Druck_Ω");
        Pick(2, Col::Type, "Int16");
        Type(2, Col::Position, "2");
        Type(2, Col::Name, "Level");
        Pick(3, Col::Type, "Int16");
        Type(3, Col::Position, "4");
        Type(3, Col::Name, "Level");
        // As the expected text shows, Ω (U+03A9) is served as © (U+00A9), the character with the
        // same low byte.
        const std::string question =
            "The device would not serve these names as written:\n"
            "OPC UA row 1 \"Druck_Ω\": the device keeps one byte per character and serves this name as "
            "\"Druck_©\"\n"
            "OPC UA row 2 \"Level\"; OPC UA row 3 \"Level\" are served under one name \"Level\": two nodes "
            "with "
            "one BrowseName\n\nSave the list anyway?";

        Click(window->Btn_OK); // answered No
        QCOMPARE(app->messages.shown.back().kind, std::string("question"));
        QCOMPARE(app->messages.shown.back().text, question);
        QVERIFY(window->isVisible());
        QCOMPARE(File_Text(), QStringLiteral("(none)"));

        app->messages.answers = {true};
        Click(window->Btn_OK);
        QVERIFY(!window->isVisible());
        // Yes saves the name as written, not as the device would serve it.
        QVERIFY(File_Text().contains(QStringLiteral("Druck_Ω")));
    }

    // Deleting row 1 locks the Type cell of the last row, 250. A new showing reloads the file and
    // unlocks it. The loaded Length 4 stays as the file gives it and is locked for Int16.
    void A_Showing_Reloads_The_File_And_Frees_The_Last_Row() {
        Show();
        Grid()->Set_Current_Cell({1, Col::Type});
        app->messages.answers = {true};
        Click(window->Btn_DelRow);
        QCOMPARE(app->messages.shown.back().text, std::string("Are you sure to delete the Row number 1"));
        // Deleting row 1 has moved the rows up, and the freed last row is locked until the next
        // showing.
        QVERIFY(Read_Only(250, Col::Type));
        Click(window->Btn_Cancel);
        QVERIFY(!window->isVisible());

        // The path is relative to the program folder and names the same file as
        // app->state.OPC_UA_Server_File for this project.
        app->Write_File("PROJECTS/Plant/OPC_UA_Server.xml",
                        R"(<OPC_UA_Server><OPC_UA_Server_Variables><row Type="Int16" Length="4"/>)"
                        R"(</OPC_UA_Server_Variables></OPC_UA_Server>)");
        Show();
        QVERIFY(!Read_Only(250, Col::Type));
        QVERIFY(Open_Editor(250, Col::Type));
        QCOMPARE(Text(1, Col::Length), QStringLiteral("4"));
        QVERIFY(Read_Only(1, Col::Length));

        // A file that cannot be loaded: the list stays empty and the message names the file.
        window->hide();
        // An XML declaration as the first node makes loading fail with the reason quoted in the
        // message, and the grid stays empty.
        app->Write_File("PROJECTS/Plant/OPC_UA_Server.xml", "<?xml version=\"1.0\"?><OPC_UA_Server/>");
        app->messages.shown.clear();
        Show();
        // The load error appears after the window is shown, so the test polls for it.
        QTRY_COMPARE(app->messages.shown.size(), size_t(1));
        QCOMPARE(app->messages.shown[0].text,
                 "Error!!! The file cannot be loaded: " + app->state.OPC_UA_Server_File +
                     " (the first node of the file is not its root element)");
        QCOMPARE(Text(1, Col::Type), QString());
    }
};

QTEST_MAIN(Test_OPC_UA_Window)
#include "test_opc_ua_window.moc"
