// The tables as spreadsheets, in the variable list and on both pages of the MQTT window: blocks
// through the clipboard, undo and redo of every kind of change, several rows at once, the find
// bar, and refused pastes.

#include "core/app/projects.h"
#include "core/edit/clip_text.h"
#include "core/tables/opc_ua_list.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFOPC_UA_Server_Access.h"
#include "gui/widgets/file_chooser.h"
#include "gui/widgets/grid_find_bar.h"
#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>
#include <deque>
#include <fstream>
#include <functional>

using namespace cfr;
using cfr::gui::Grid_Action;
using cfr::gui::Rule_Grid;
using cfr::test::Test_Configurator;

namespace {

// Answers the open-file dialog of Import... from a queue.
class Fake_File_Chooser : public gui::File_Chooser {
public:
    // Always answers with an empty name; only Open_File_Name is fed by the tests.
    std::string Save_File_Name(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
    // Hands out the queued answers in order, one per call; once the queue is empty it answers with
    // an empty name, so a dialog with no queued answer never gets an old path.
    std::string Open_File_Name(const std::string&, const std::string&, const std::string&) override {
        if (answers.empty()) return {};
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Filled by the Import... step just before its click; it is a member of the test object, not
    // of the configurator, so an answer left unused would carry into the next opening.
    std::deque<std::string> answers;
};

// One table of one window, and the columns the cases use.
struct Grid_Case {
    const char* name;
    // True for the variable list window; false selects the MQTT window, whose page subscribe then
    // picks.
    bool opc_ua;
    bool subscribe;
    int text_col; // free text
    int list_col; // drop-down list
    // An entry of the list column's drop-down that differs from the value Open puts there
    // ("String" or "1"), so picking it is always a change.
    const char* item;
    // The check box step tests for a negative value here and does nothing; the undo test then
    // accepts that one step changed nothing.
    int check_col;   // -1: no check box shown
    // A header line, then one row, each ending in CRLF; the Import... step writes it to rows.csv
    // in the project folder.
    const char* csv; // a file Import... takes
    // The column where a pasted "xyz" must be refused with the text in bad_position.
    int position_col;
    // A column outside the shown ones, given a value so that a whole-row Delete can be seen to
    // empty it too; used only when greater than 0.
    int hidden_col;           // -1: none
    // Compared whole, after the fixed start the refusal message has, by
    // A_Paste_OK_Would_Refuse_Is_Refused.
    const char* bad_position; // what OK says of Position "xyz"
};

// One entry per table; most tests loop over all three, the rest pick one by index: 0 is the
// variable list, 1 the publish page, 2 the subscribe page.
const Grid_Case Cases[] = {
    {"variable list", true, false, OPC_UA_Col::Name, OPC_UA_Col::Type, "Int16", OPC_UA_Col::Enable,
     "Enable,Type,Position,Length,Name,ReadWrite,Mnemonic\r\nY,Byte,7,1,imported,Read Only,m\r\n",
     OPC_UA_Col::Position, -1, "must be a whole number from 0 to 1999"},
    {"publish page", false, false, 1, 3, "2", 2,
     "Topic,Retained,QoS,DataType,Dimension,Position,Template,Mnemonic\r\nimported/"
     "1,N,1,Int,2,0,$VALUE$,m\r\n",
     MQTT_Position_Col, 7, "!! [MQTT Publish] Position must be beetween 0 and 1499"},
    {"subscribe page", false, true, 1, 3, "2", -1,
     "Topic,Retained,QoS,DataType,Dimension,Position,Template,Mnemonic\r\nimported/"
     "1,N,1,Int,2,0,$VALUE$,m\r\n",
     MQTT_Position_Col, 8, "!! [MQTT Subscribe] Position must be beetween 0 and 1499"},
};

using Snapshot = std::vector<Rule_Cell>;

// Row 0 and column 0 are skipped, leaving the body cells in row-major order; comparing two
// snapshots with == checks every Rule_Cell, which proves that a step changed something or that an
// undo restored all of it.
Snapshot Cells_Of(const Rule_Table& table) {
    Snapshot cells;
    for (int row = 1; row < table.Row_Count(); ++row)
        for (int col = 1; col < table.Col_Count(); ++col) cells.push_back(table.Cell(row, col));
    return cells;
}

// Sends one key click, then drains the event queue, so any work the key queued has run before the
// next check reads the table.
void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(widget, key, modifiers);
    QCoreApplication::processEvents();
}

// Reads a saved clipboard format from the calc74 fixture folder; a file that cannot be opened
// gives an empty array, and the paste test then fails on its comparison.
QByteArray Calc_Fixture(const char* name) {
    QFile file(QStringLiteral(CFR117_FIXTURE_DIR "/calc74/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// QClipboard takes ownership of the QMimeData it is given, so the object is made with new and
// never deleted here; only plain text is set.
void Put_On_Clipboard(const QString& plain) {
    auto* mime = new QMimeData;
    mime->setText(plain);
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace

// Each slot drives one window, opened by Open and ended by Close; Qt Test calls cleanup after
// every slot, and cleanup calls Close too, so a failed check that leaves a slot early does not
// leave a window or a configurator to the next slot.
class Test_Table_Editing : public QObject {
    Q_OBJECT

private:
    // Made anew by every Open, so each case gets a fresh project, message log and answer queue.
    std::unique_ptr<Test_Configurator> app;
    // Installed as the context's file chooser by Open; it outlives app.
    Fake_File_Chooser files;
    // Points at one of app's dialogs, so Close clears it before app is reset.
    QDialog* window = nullptr;
    Rule_Grid* grid = nullptr;
    // Set by Open, so the helpers and the step lambdas can reach the case's columns.
    const Grid_Case* current = nullptr;

    gui::TFMQTT_Set_Topic* Mqtt() const { return app->context.dialogs.FMQTT_Set_Topic; }
    gui::TFOPC_UA_Server_Access* Opc() const { return app->context.dialogs.FOPC_UA_Server_Access; }
    QPushButton* Button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Reads the table itself rather than the view, so the value is seen whether or not the grid
    // has repainted.
    QString Text(int row, int col) const { return QString::fromStdString(grid->Table().Text(row, col)); }
    // An empty string when nothing was shown, so a find() on it in the checks simply fails.
    std::string Last_Message() const {
        return app->messages.shown.empty() ? "" : app->messages.shown.back().text;
    }

    // Opens the window of a case as the step button does (without a modal loop of its own).
    void Open(const Grid_Case& c) {
        // A new configurator per opening: no history, messages or queued answers come over from
        // the previous case.
        app = std::make_unique<Test_Configurator>();
        // 0 means the project was made; Import... writes its file into this project's folder.
        QCOMPARE(Create_New_Project(app->state, "Plant"), 0);
        // Must come before any Import... click, which asks the context's chooser for a path.
        app->context.files = &files;
        current = &c;
        window = c.opc_ua ? static_cast<QDialog*>(Opc()) : static_cast<QDialog*>(Mqtt());
        window->setWindowModality(Qt::NonModal);
        window->show();
        // Waits until the window is on screen, since the mouse clicks at computed positions need
        // its layout done.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (c.opc_ua) {
            grid = Opc()->ASG;
        } else {
            // The page is made current before its grid is used, so the grid is visible and takes
            // clicks and focus.
            Mqtt()->PageControl1->setCurrentWidget(c.subscribe ? Mqtt()->TS_MQTT_Subscribe
                                                               : Mqtt()->TS_MQTT_Publish);
            grid = c.subscribe ? Mqtt()->ACG_Sub : Mqtt()->ACG_Pub;
        }
        // Focus in the grid, so keys such as Ctrl+Z reach the table and not a field.
        grid->setFocus();
        // Rows 1 to 3 hold rules, as loaded.
        for (int row = 1; row <= 3; ++row) {
            // The rows hold row1/temp to row3/temp, which the find tests count on: exactly three
            // cells hold temp and one holds row2.
            grid->Table().Set_Text(row, c.text_col, "row" + std::to_string(row) + "/temp");
            grid->Table().Set_Text(row, c.list_col, c.opc_ua ? "String" : "1");
        }
        // Refresh shows the new text; Reset_History then drops these setup edits, so Undo starts
        // disabled and the first undo of a test reverts only the test's own change.
        grid->Refresh();
        grid->Reset_History();
    }
    void Close() {
        // Safe to call twice: a slot that closed its window is followed by cleanup, and the null
        // check skips the hide.
        if (window) window->hide();
        window = nullptr;
        grid = nullptr;
        app.reset();
    }
    void Click(const char* button) {
        // Button finds the push button by object name; a name the window does not have gives null.
        QTest::mouseClick(Button(button), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Clicks the header of row first, then Shift-clicks that of row last, selecting whole rows as
    // the user does; table row 1 is header section 0, hence first - 1, and the 5 pixels put the
    // click inside the section rather than on its top edge.
    void Select_Rows(int first, int last) {
        QHeaderView* rows = grid->verticalHeader();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(first - 1) + 5));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(last - 1) + 5));
    }
    void Type(int row, int col, const QString& text) { test::Type_In_Cell(grid, {row, col}, text); }
    // A click on a cell, as the user picks it.
    void Click_Cell(int row, int col) {
        // Scrolls first: a row outside the viewport would give a rectangle off the grid, and the
        // click would miss.
        const QModelIndex index = grid->Index_Of({row, col});
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QCoreApplication::processEvents();
    }
    // Rows 1 to 5 filled from the first to the last shown column.
    void Fill_Five_Rows() {
        // The last shown column gets m1 to m5, so each of the five rows holds text at both its
        // left text column and its right end.
        const std::vector<int> shown = Shown_Columns(grid->Table());
        // Five filled rows, so Ctrl+Down from row 1 stops at row 5 and deleting row 3 brings
        // row4/temp up to it.
        for (int row = 1; row <= 5; ++row) {
            grid->Table().Set_Text(row, current->text_col, "row" + std::to_string(row) + "/temp");
            grid->Table().Set_Text(row, shown.back(), "m" + std::to_string(row));
        }
        grid->Refresh();
        grid->Reset_History();
    }
    // Shown again by the program (from the file), on the page of the case.
    void Show_Again() {
        // The MQTT window may come back on either page, so the case's page is made current again
        // before the grid takes focus.
        window->show();
        if (!current->opc_ua)
            Mqtt()->PageControl1->setCurrentWidget(current->subscribe ? Mqtt()->TS_MQTT_Subscribe
                                                                      : Mqtt()->TS_MQTT_Publish);
        grid->setFocus();
    }
    // True only when the latest message is a question with exactly this text; an earlier match
    // does not count.
    bool Asked(const std::string& question) const {
        return !app->messages.shown.empty() && app->messages.shown.back().kind == "question" &&
               app->messages.shown.back().text == question;
    }
    void Pick(int row, int col, const QString& item) { test::Pick_In_Cell(grid, {row, col}, item); }

private slots:
    // Closes whatever the slot left open, even after a failed check.
    void cleanup() { Close(); }

    void A_Block_Copied_Goes_Elsewhere_And_Comes_Back_With_Undo() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            // first is the leftmost shown column; the block runs from it to whichever of the text
            // and list columns lies further right, so both are inside it.
            const int first = Shown_Columns(grid->Table()).front();
            grid->Select_Cells({1, first}, {2, c.list_col > c.text_col ? c.list_col : c.text_col});
            Key(grid, Qt::Key_C, Qt::ControlModifier);
            const QString copied = QGuiApplication::clipboard()->text();
            QVERIFY2(copied.contains(QStringLiteral("row1/temp")), c.name);
            // SYLK, which Calc pastes without a dialog and with every cell as text.
            QVERIFY2(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(Sylk_Mime)),
                     c.name);
            // Two rows copied give two line breaks: every row, the last included, ends with one.
            QCOMPARE(copied.count(QLatin1Char('\n')), 2);

            // A one-cell selection is enough: the paste fills from there at the block's size, rows
            // 10 and 11.
            grid->Select_Cells({10, first}, {10, first});
            Key(grid, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(Text(10, c.text_col), QStringLiteral("row1/temp"));
            QCOMPARE(Text(11, c.text_col), QStringLiteral("row2/temp"));
            // Row 2's list value arrives in row 11, so the columns keep their places.
            QCOMPARE(Text(11, c.list_col), Text(2, c.list_col));
            // One undo empties row 10 again; Ctrl+Y then brings back the whole paste, row 11
            // included.
            Key(grid, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Text(10, c.text_col), QString());
            Key(grid, Qt::Key_Y, Qt::ControlModifier);
            QCOMPARE(Text(11, c.text_col), QStringLiteral("row2/temp"));
            Close();
        }
    }

    // A cell copied in Calc 7.4 after another program asked it for its Link format: its own form
    // shows the line break as a blank, only its HTML holds the break.
    void A_Cell_From_Calc_Keeps_Its_Line_Break_And_The_Blanks_After_It() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            // Three forms of the same cell, as Calc offers them: its own TSV, HTML and plain text.
            auto* mime = new QMimeData;
            mime->setData(QString::fromLatin1(Libreoffice_Tsv_Mime), Calc_Fixture("cell-after-link.tsvc"));
            mime->setData(QStringLiteral("text/html"), Calc_Fixture("cell.html"));
            mime->setText(QString::fromUtf8(Calc_Fixture("cell.txt")));
            QGuiApplication::clipboard()->setMimeData(mime);
            grid->Select_Cells({5, c.text_col}, {5, c.text_col});
            Key(grid, Qt::Key_V, Qt::ControlModifier);
            // Line A, a line break, then three blanks before Line B; a paste that took the plain
            // text or the TSV would have a blank where the break is.
            QCOMPARE(Text(5, c.text_col), QStringLiteral("Line A\n   Line B"));
            Close();
        }
    }

    void Every_Kind_Of_Change_Is_One_Step_To_Undo_And_Redo() {
        // A named action on the open test object; the loop below runs each one on a fresh window
        // of every case.
        struct Step {
            const char* name;
            std::function<void(Test_Table_Editing&)> act;
        };
        const Step steps[] = {
            {"typing a cell", [](Test_Table_Editing& t) { t.Type(2, t.current->text_col, "typed"); }},
            {"a check box",
             [](Test_Table_Editing& t) {
                 // Tables without a shown check box do nothing here; the loop accepts that one
                 // unchanged step.
                 if (t.current->check_col < 0) return;
                 t.grid->Set_Current_Cell({2, t.current->check_col});
                 // Space toggles the check box in the current cell.
                 Key(t.grid, Qt::Key_Space);
             }},
            {"a drop-down choice",
             [](Test_Table_Editing& t) { t.Pick(2, t.current->list_col, t.current->item); }},
            {"Delete Row",
             [](Test_Table_Editing& t) {
                 t.grid->Set_Current_Cell({1, t.current->text_col});
                 // Queues Yes for the delete question; questions with nothing queued are answered
                 // No, as later tests show.
                 t.app->messages.answers.push_back(true);
                 t.Click("Btn_DelRow");
             }},
            {"Insert Row",
             [](Test_Table_Editing& t) {
                 // With only row 2 current, one row is inserted there without a question, and rows
                 // 2 and 3 move down.
                 t.grid->Set_Current_Cell({2, t.current->text_col});
                 t.Click("Btn_InsRow");
             }},
            {"Paste Row",
             [](Test_Table_Editing& t) {
                 // Row 1 is copied over row 5, which Open left empty, so Paste Row has nothing to
                 // ask about.
                 t.grid->Set_Current_Cell({1, t.current->text_col});
                 t.Click("Btn_CopyRow");
                 t.grid->Set_Current_Cell({5, t.current->text_col});
                 t.Click("Btn_PasteRow");
             }},
            {"a block paste",
             [](Test_Table_Editing& t) {
                 // Three lines from row 4 down fill rows 4 to 6 of the text column.
                 Put_On_Clipboard(QStringLiteral("a\nb\nc\n"));
                 t.grid->Select_Cells({4, t.current->text_col}, {4, t.current->text_col});
                 Key(t.grid, Qt::Key_V, Qt::ControlModifier);
             }},
            {"cut",
             [](Test_Table_Editing& t) {
                 t.grid->Select_Cells({1, t.current->text_col}, {2, t.current->text_col});
                 Key(t.grid, Qt::Key_X, Qt::ControlModifier);
             }},
            {"clear",
             [](Test_Table_Editing& t) {
                 // A block over rows 1 to 3 between the text and list columns, which hold every
                 // value Open set.
                 t.grid->Select_Cells({1, t.current->text_col}, {3, t.current->list_col});
                 Key(t.grid, Qt::Key_Delete);
             }},
            {"fill down",
             [](Test_Table_Editing& t) {
                 // Ctrl+D fills rows 2 to 6 of the text column from row 1.
                 t.grid->Select_Cells({1, t.current->text_col}, {6, t.current->text_col});
                 Key(t.grid, Qt::Key_D, Qt::ControlModifier);
             }},
            {"fill series",
             [](Test_Table_Editing& t) {
                 t.grid->Select_Cells({1, t.current->text_col}, {6, t.current->text_col});
                 // Triggered through the grid's action object rather than a key.
                 t.grid->Action(Grid_Action::Fill_Series)->trigger();
             }},
            {"replace all",
             [](Test_Table_Editing& t) {
                 // Ctrl+H opens the bar with its replace field; TEMP in capitals must still match
                 // temp for the step to change anything, since search ignores case.
                 Key(t.grid, Qt::Key_H, Qt::ControlModifier);
                 t.grid->Find_Bar()->E_Find->setText(QStringLiteral("TEMP"));
                 t.grid->Find_Bar()->E_Replace->setText(QStringLiteral("flow"));
                 QTest::mouseClick(t.grid->Find_Bar()->Btn_Replace_All, Qt::LeftButton);
             }},
            {"Import...",
             [](Test_Table_Editing& t) {
                 // A real file in the project folder, written in binary so its CRLF endings stay
                 // as given.
                 const std::string path = t.app->state.Active_Project_Dir + "/rows.csv";
                 std::ofstream(path, std::ios::binary) << t.current->csv;
                 // The open dialog gets this path from the chooser, and the queued Yes answers the
                 // question Import... asks.
                 t.files.answers.push_back(path);
                 t.app->messages.answers.push_back(true);
                 // A list of import problems would be a modal box: close it (the step then
                 // changes nothing, which the test reports).
                 cfr::test::When_Modal([](QWidget* box) { box->close(); }, 1000);
                 t.Click("Btn_Import");
             }},
        };
        for (const Grid_Case& c : Cases) {
            for (const Step& step : steps) {
                // A fresh window per step, so every step starts from rows 1 to 3 and an empty
                // history.
                Open(c);
                const Snapshot before = Cells_Of(grid->Table());
                step.act(*this);
                QCoreApplication::processEvents();
                const Snapshot after = Cells_Of(grid->Table());
                // An unchanged table is allowed only for the check box step on a table with no
                // check box.
                if (after == before) {
                    QVERIFY2(c.check_col < 0 && std::string(step.name) == "a check box",
                             (std::string(c.name) + ": no change by " + step.name).c_str());
                    Close();
                    continue;
                }
                // Focus back in the grid: a step such as replace all leaves it in the find bar,
                // where Ctrl+Z would undo the field.
                grid->setFocus();
                Key(grid, Qt::Key_Z, Qt::ControlModifier);
                QVERIFY2(Cells_Of(grid->Table()) == before,
                         (std::string(c.name) + ": undo of " + step.name).c_str());
                // Undo disabled after one undo proves the change was a single step in the history.
                QVERIFY2(!grid->Action(Grid_Action::Undo)->isEnabled(),
                         (std::string(c.name) + " " + step.name).c_str());
                // Ctrl+Shift+Z redoes, as Ctrl+Y does in the first test.
                Key(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                QVERIFY2(Cells_Of(grid->Table()) == after,
                         (std::string(c.name) + ": redo of " + step.name).c_str());
                Close();
            }
        }
    }

    void The_Type_And_The_Length_It_Sets_Undo_Together() {
        Open(Cases[0]);
        // Picking Int64 sets Length to 8 by itself.
        Pick(5, OPC_UA_Col::Type, QStringLiteral("Int64"));
        QCOMPARE(Text(5, OPC_UA_Col::Length), QStringLiteral("8"));
        // One undo clears both the type and the length it set, and Length must be editable after
        // it.
        Key(grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Text(5, OPC_UA_Col::Type), QString());
        QCOMPARE(Text(5, OPC_UA_Col::Length), QString());
        QVERIFY(!grid->Table().Read_Only(5, OPC_UA_Col::Length));
    }

    void Several_Rows_Are_Deleted_And_Inserted_After_One_Question() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            // Clicks on the row numbers must count as two whole rows.
            Select_Rows(1, 2);
            QCOMPARE(grid->Selected_Whole_Rows(), (std::vector<int>{1, 2}));
            app->messages.answers.push_back(true);
            Click("Btn_DelRow");
            // One question for both rows, naming the count.
            QCOMPARE(Last_Message(), std::string("Are you sure to delete the 2 selected rows?"));
            // Only rows 1 to 3 held rules, so after deleting rows 1 and 2 row 3 is row 1 and row 2
            // is empty.
            QCOMPARE(Text(1, c.text_col), QStringLiteral("row3/temp"));
            QCOMPARE(Text(2, c.text_col), QString());

            // Three whole rows selected give three empty rows before row 1, so row3/temp moves
            // from row 1 to row 4.
            Select_Rows(1, 3);
            app->messages.answers.push_back(true);
            Click("Btn_InsRow");
            QCOMPARE(Last_Message(), std::string("Insert 3 empty rows before the selected rows?"));
            QCOMPARE(Text(4, c.text_col), QStringLiteral("row3/temp"));
            QCOMPARE(Text(1, c.text_col), QString());

            // No room at the end: refused, nothing changed.
            const int last = grid->Table().Row_Count() - 1;
            grid->Table().Set_Text(last, c.text_col, "at the end");
            grid->Refresh();
            const Snapshot before = Cells_Of(grid->Table());
            Select_Rows(5, 6);
            app->messages.answers.push_back(true);
            Click("Btn_InsRow");
            QCOMPARE(Last_Message(),
                     std::string("There is no room for 2 more rows: the rows at the end of the table "
                                 "are in use. Nothing was inserted."));
            // The insert is refused whole: not one cell moved.
            QVERIFY(Cells_Of(grid->Table()) == before);
            Close();
        }
    }

    void Find_Bar_Finds_Replaces_And_Esc_Closes_Only_The_Bar() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            Key(grid, Qt::Key_F, Qt::ControlModifier);
            gui::Grid_Find_Bar* bar = grid->Find_Bar();
            QVERIFY(bar->isVisible());
            // Ctrl+F shows the find field alone; the replace field stays hidden.
            QVERIFY(!bar->E_Replace->isVisible());
            QCOMPARE(QApplication::focusWidget(), bar->E_Find);
            QTest::keyClicks(bar->E_Find, QStringLiteral("ROW2"));
            // Before any move the label shows just the number of matches; ROW2 matches row2/temp
            // once, since search ignores case.
            QCOMPARE(bar->L_Count->text(), QStringLiteral("1"));
            Key(bar->E_Find, Qt::Key_Return);
            // Return goes to the match, and the label then shows its place among the matches.
            QCOMPARE(grid->Current_Cell(), (Cell_Pos{2, c.text_col}));
            QCOMPARE(bar->L_Count->text(), QStringLiteral("1 of 1"));
            // Esc closes the bar alone; the window must stay open and the grid get the keys back.
            Key(bar->E_Find, Qt::Key_Escape);
            QVERIFY(!bar->isVisible());
            QVERIFY2(window->isVisible(), c.name);
            QVERIFY(grid->hasFocus());
            // The match is selected: copy takes it.
            Key(grid, Qt::Key_C, Qt::ControlModifier);
            // Copy of the one selected cell, ending in a line break as every copied row does.
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("row2/temp\n"));
            Key(grid, Qt::Key_F3);
            QCOMPARE(grid->Current_Cell(), (Cell_Pos{2, c.text_col})); // wraps round to the only match

            Key(grid, Qt::Key_H, Qt::ControlModifier);
            QVERIFY(bar->E_Replace->isVisible());
            bar->E_Find->setText(QStringLiteral("temp"));
            bar->E_Replace->setText(QStringLiteral("t"));
            QTest::mouseClick(bar->Btn_Replace_All, Qt::LeftButton);
            // temp is in rows 1 to 3 of the text column: three cells.
            QCOMPARE(bar->L_Count->text(), QStringLiteral("3 cells replaced"));
            QCOMPARE(Text(3, c.text_col), QStringLiteral("row3/t"));
            grid->setFocus(); // back in the grid, Ctrl+Z undoes the table (in the bar, the field)
            // One undo restores all three cells replaced by one click.
            Key(grid, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Text(1, c.text_col), QStringLiteral("row1/temp"));
            QCOMPARE(Text(3, c.text_col), QStringLiteral("row3/temp"));
            // One cell is "1 cell".
            bar->E_Find->setText(QStringLiteral("row2/temp"));
            QTest::mouseClick(bar->Btn_Replace_All, Qt::LeftButton);
            QCOMPARE(bar->L_Count->text(), QStringLiteral("1 cell replaced"));
            Close();
        }
    }

    void A_Refused_Paste_Leaves_The_Table_As_It_Was() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            const Snapshot before = Cells_Of(grid->Table());
            const int first = Shown_Columns(grid->Table()).front();
            struct Refusal {
                QMimeData* clipboard;
                Cell_Pos at;
                const char* says;
            };
            // Each of these is handed to the clipboard in the loop below, which owns it from then
            // on.
            auto* image = new QMimeData;
            image->setImageData(QImage(4, 4, QImage::Format_RGB32));
            auto* bad_item = new QMimeData;
            bad_item->setText(QStringLiteral("not an item\n"));
            auto* too_long = new QMimeData;
            too_long->setText(QStringLiteral("a\nb\n"));
            // No text at all, a value the list column does not offer, and two lines starting at
            // the last row, where the second line would fall outside the table.
            const Refusal refusals[] = {
                {image, {1, first}, "The clipboard holds no text"},
                {bad_item, {2, c.list_col}, "must be one of: "},
                {too_long, {grid->Table().Row_Count() - 1, first}, "runs past the last row"},
            };
            for (const Refusal& r : refusals) {
                QGuiApplication::clipboard()->setMimeData(r.clipboard);
                grid->Select_Cells(r.at, r.at);
                Key(grid, Qt::Key_V, Qt::ControlModifier);
                // The message must contain the phrase of its refusal; on failure the message shown
                // is printed.
                QVERIFY2(Last_Message().find(r.says) != std::string::npos, Last_Message().c_str());
                QVERIFY2(Cells_Of(grid->Table()) == before, c.name);
                // A refused paste also leaves no undo step.
                QVERIFY(!grid->History().Can_Undo());
            }
            Close();
        }
    }

    void History_Lives_While_Shown_And_Restores_Keep_It() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            Type(7, c.text_col, QStringLiteral("edit"));
            QCOMPARE(Text(7, c.text_col), QStringLiteral("edit"));
            // QTRY_VERIFY keeps processing events until the history has the step or a timeout ends
            // the check.
            QTRY_VERIFY2(grid->History().Can_Undo(), c.name); // recorded once the edit's event is handled
            // The window manager restores the window: the history stays.
            QShowEvent restore;
            // A show event marked spontaneous, as the window system sends when it restores a
            // window, delivered straight to the window: the history must survive it.
            QSpontaneKeyEvent::setSpontaneous(&restore);
            static_cast<QObject*>(window)->event(&restore);
            QVERIFY(grid->History().Can_Undo());
            // Shown again by the program: it starts anew from the file.
            window->hide();
            window->show();
            QVERIFY(!grid->History().Can_Undo());
            QVERIFY(!grid->Action(Grid_Action::Undo)->isEnabled());
            Close();
        }
    }

    void Keys_Go_To_The_Table_As_It_Opens() {
        // Only the variable list and the publish page are checked here.
        for (const Grid_Case& c : {Cases[0], Cases[1]}) {
            Open(c);
            Button("Btn_Cancel")->setFocus(); // where the last showing left the focus
            window->hide();
            window->show(); // as the program shows it
            // The window's focus child: what has the keys once the window system activates it.
            QCOMPARE(window->focusWidget(), static_cast<QWidget*>(grid));
            Close();
        }
    }

    void The_Context_Menu_Offers_The_Edits() {
        Open(Cases[1]);
        QStringList items;
        // Separators are skipped, so the list holds the actions' texts in menu order.
        for (QAction* action : grid->Context_Menu()->actions())
            if (!action->isSeparator()) items << action->text();
        QCOMPARE(items, (QStringList{"Undo", "Redo", "Cut", "Copy", "Paste", "Clear", "Select All",
                                     "Fill Down", "Fill Series", "Fill Positions", "Find...", "Replace..."}));
        // Open reset the history, so Undo starts disabled.
        QVERIFY(!grid->Action(Grid_Action::Undo)->isEnabled());
        QVERIFY(grid->Action(Grid_Action::Paste)->isEnabled());
    }

    // The box Undo selects never turns the row buttons into an action on rows the user did not
    // pick: a one-row delete, undone, and Delete Row again asks about that one row.
    void Row_Buttons_After_Undo_Act_On_The_Current_Row() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            Fill_Five_Rows();
            // A click makes a one-cell selection, not a whole-row one, so Delete Row asks about
            // the current row only.
            Click_Cell(3, c.text_col);
            app->messages.answers.push_back(true);
            Click("Btn_DelRow");
            QVERIFY2(Asked("Are you sure to delete the Row number 3"), c.name);
            QCOMPARE(Text(3, c.text_col), QStringLiteral("row4/temp"));
            QVERIFY2(grid->hasFocus(), c.name); // the button hands the keys back to the table
            // The undo brings row3/temp back to row 3 and selects the restored cells.
            Key(grid, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Text(3, c.text_col), QStringLiteral("row3/temp"));

            // Nothing is queued this time, so the question is answered No and the row stays.
            Click("Btn_DelRow"); // answered No
            QVERIFY2(Asked("Are you sure to delete the Row number 3"), Last_Message().c_str());
            Click("Btn_InsRow");
            // Two messages so far, both delete questions; inserting one row adds none.
            QVERIFY2(app->messages.shown.size() == 2, Last_Message().c_str()); // one row, no question
            // The empty row goes in at row 3, pushing rows 3 to 5 down to rows 4 to 6.
            QCOMPARE(Text(3, c.text_col), QString());
            QCOMPARE(Text(4, c.text_col), QStringLiteral("row3/temp"));
            QCOMPARE(Text(6, c.text_col), QStringLiteral("row5/temp"));

            // Rows the user picks whole (Shift+click on the row numbers, Shift+Space) still count.
            Click_Cell(2, c.text_col);
            // Shift+Down extends the cell selection to row 3; Shift+Space then widens it to whole
            // rows 2 and 3.
            Key(grid, Qt::Key_Down, Qt::ShiftModifier);
            Key(grid, Qt::Key_Space, Qt::ShiftModifier);
            QCOMPARE(grid->Selected_Whole_Rows(), (std::vector<int>{2, 3}));
            Click("Btn_DelRow");
            QVERIFY2(Asked("Are you sure to delete the 2 selected rows?"), Last_Message().c_str());
            Close();
        }
    }

    // Delete on every shown cell of a row empties it as Insert Row makes rows: nothing left that
    // makes Paste Row ask, hidden columns included; one undo step brings it back.
    void Delete_Of_A_Whole_Row_Leaves_An_Empty_Row() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            // Cases with -1 skip this; the value stands for one loaded from a file in a column the
            // grid does not show.
            if (c.hidden_col > 0) grid->Table().Set_Text(2, c.hidden_col, "from the file");
            // Enable unchecked, so the Delete must also set it back to checked, as in a row Insert
            // Row makes.
            if (c.opc_ua) grid->Table().Set_Checked(2, OPC_UA_Col::Enable, false);
            grid->Refresh();
            grid->Reset_History();
            const Snapshot before = Cells_Of(grid->Table());
            Select_Rows(2, 2);
            Key(grid, Qt::Key_Delete);
            // Every column is checked, hidden ones included, not only the shown ones.
            for (int col = 1; col < grid->Table().Col_Count(); ++col)
                QVERIFY2(grid->Table().Text(2, col).empty(),
                         (std::string(c.name) + " column " + std::to_string(col)).c_str());
            if (c.opc_ua) {
                QVERIFY(grid->Table().Checked(2, OPC_UA_Col::Enable));
                QVERIFY(!grid->Table().Read_Only(2, OPC_UA_Col::Length));
            }
            // Row 1 pasted over the emptied row 2: no message may appear, so the row counts as
            // empty.
            Click_Cell(1, c.text_col);
            Click("Btn_CopyRow");
            Click_Cell(2, c.text_col);
            Click("Btn_PasteRow");
            QVERIFY2(app->messages.shown.empty(), Last_Message().c_str());
            QCOMPARE(Text(2, c.text_col), QStringLiteral("row1/temp"));
            // Two undos, one for Paste Row and one for the Delete, bring the table back to before.
            Key(grid, Qt::Key_Z, Qt::ControlModifier);
            Key(grid, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(Cells_Of(grid->Table()) == before, c.name);
            Close();
        }
    }

    // A paste that OK would refuse is refused at once, naming row, column, value and reason.
    void A_Paste_OK_Would_Refuse_Is_Refused() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            const Snapshot before = Cells_Of(grid->Table());
            // "xyz" is not a number, so a Position cell cannot take it.
            Put_On_Clipboard(QStringLiteral("xyz\n"));
            Click_Cell(1, c.position_col);
            Key(grid, Qt::Key_V, Qt::ControlModifier);
            QVERIFY2(!app->messages.shown.empty(), c.name);
            // With one bad cell the message reads: the fixed start, then row 1, the column name
            // Position, the value in quotes, and the case's reason.
            QCOMPARE(Last_Message(),
                     "Nothing was changed: 1 cell cannot take its value.\nRow 1, Position, \"xyz\": " +
                         std::string(c.bad_position));
            QVERIFY2(Cells_Of(grid->Table()) == before, c.name);
            Close();
        }
    }

    // Cancel, Esc and the close button ask before changes are thrown away, and only then.
    void Closing_With_Changes_Asks_First() {
        const std::string question = "The table has changes that were not saved. Discard them?";
        for (const Grid_Case& c : Cases) {
            Open(c);
            // Nothing changed yet: Esc closes the window without a question.
            Key(grid, Qt::Key_Escape);
            QVERIFY2(!window->isVisible(), c.name); // nothing changed: closed without a word
            QVERIFY(app->messages.shown.empty());

            Show_Again();
            Put_On_Clipboard(QStringLiteral("pasted\n"));
            Click_Cell(4, c.text_col);
            Key(grid, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(Text(4, c.text_col), QStringLiteral("pasted"));
            // Nothing is queued, so the question is answered No and the window and the pasted text
            // stay.
            Key(grid, Qt::Key_Escape); // answered No: back to the table
            QVERIFY2(Asked(question), c.name);
            QVERIFY(window->isVisible());
            QCOMPARE(Text(4, c.text_col), QStringLiteral("pasted"));
            // The close button asks too: a second question, again No, so the window stays.
            window->close();
            QCOMPARE(app->messages.shown.size(), size_t(2));
            QVERIFY(window->isVisible());
            // Yes queued: Cancel asks a third time and closes.
            app->messages.answers.push_back(true);
            Click("Btn_Cancel");
            QCOMPARE(app->messages.shown.size(), size_t(3));
            QVERIFY(!window->isVisible());

            // Undone back to what was shown: nothing to lose, nothing asked.
            Show_Again();
            // Typed and then undone, the table is as shown again: Cancel closes with no fourth
            // question.
            Type(4, c.text_col, QStringLiteral("typed"));
            QTRY_VERIFY(grid->History().Can_Undo());
            grid->setFocus();
            Key(grid, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(Text(4, c.text_col), QString());
            Click("Btn_Cancel");
            QVERIFY(!window->isVisible());
            QCOMPARE(app->messages.shown.size(), size_t(3));
            Close();
        }
    }

    // Ctrl+Home, Ctrl+End and Ctrl+arrows select the cell they go to (Shift extends), so that a
    // paste or a copy takes it.
    void Ctrl_Keys_Select_Where_They_Go() {
        for (const Grid_Case& c : Cases) {
            Open(c);
            Fill_Five_Rows();
            const std::vector<int> shown = Shown_Columns(grid->Table());
            // From row 5 in the last shown column, Ctrl+Home must go to row 1 in the first shown
            // column and select that cell alone.
            Click_Cell(5, shown.back());
            Key(grid, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(grid->Current_Cell(), (Cell_Pos{1, shown.front()}));
            QCOMPARE(grid->Current_Selection().ranges,
                     (std::vector<Cell_Range>{{1, shown.front(), 1, shown.front()}}));
            // Ctrl+Shift+End goes to the last filled row and column and selects everything from
            // the anchor at row 1.
            Key(grid, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(grid->Current_Cell(), (Cell_Pos{5, shown.back()}));
            QCOMPARE(grid->Current_Selection().ranges,
                     (std::vector<Cell_Range>{{1, shown.front(), 5, shown.back()}}));
            Click_Cell(1, c.text_col);
            // Ctrl+Down from row 1 stops at row 5, the last filled row of the text column.
            Key(grid, Qt::Key_Down, Qt::ControlModifier);
            QCOMPARE(grid->Current_Cell(), (Cell_Pos{5, c.text_col}));
            Key(grid, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("row5/temp\n"));
            Close();
        }
        // The variable list's seven columns, pasted after Ctrl+Home from the Mnemonic column.
        Open(Cases[0]);
        // Row 7 is empty; Ctrl+Home takes the current cell to row 1 in the first shown column.
        Click_Cell(7, OPC_UA_Col::Mnemonic);
        Key(grid, Qt::Key_Home, Qt::ControlModifier);
        // Seven tab-separated values fill row 1 across the seven shown columns, so Name gets
        // Speed.
        Put_On_Clipboard(QStringLiteral("Y\tInt16\t10\t2\tSpeed\tRead Only\tm\n"));
        Key(grid, Qt::Key_V, Qt::ControlModifier);
        QVERIFY2(app->messages.shown.empty(), Last_Message().c_str());
        QCOMPARE(Text(1, OPC_UA_Col::Name), QStringLiteral("Speed"));
        // Row 7 stays empty, so the paste went to where Ctrl+Home went, not to the clicked cell.
        QCOMPARE(Text(7, OPC_UA_Col::Mnemonic), QString());
    }
};

// QTEST_MAIN makes a main that builds the QApplication the widgets need and runs every private
// slot.
QTEST_MAIN(Test_Table_Editing)
#include "test_table_editing.moc"
