// The MQTT topic window and the template dialog, driven offscreen over a real configuration.

#include "../core/file_size_limit.h"
#include "core/app/file_util.h"
#include "core/app/projects.h"
#include "core/app/text_util.h"
#include "core/history/history.h"
#include "gui/tables/TFMQTT_Set_Topic.h"
#include "gui/tables/TFTopicTemplate.h"
#include "gui_test_support.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>

using cfr::Cell_Pos;
using cfr::gui::Rule_Grid;
using cfr::gui::TFMQTT_Set_Topic;
using cfr::gui::TFTopicTemplate;
using cfr::test::Test_Configurator;
using cfr::test::When_Modal;

namespace cfr {
// Lets QCOMPARE print a mismatched Cell_Pos as (row, col). QTest finds this overload by
// argument-dependent lookup in namespace cfr and frees the returned string itself.
char* toString(const Cell_Pos& cell) {
    return QTest::toString(QStringLiteral("(%1, %2)").arg(cell.row).arg(cell.col));
}
} // namespace cfr

namespace {

using Cells = std::vector<std::pair<int, std::string>>;

// Column-to-text pairs for one publish rule that the window accepts for copy and save. Columns are
// 1-based, column 6 is the checked position and column 9 holds the template.
const Cells Good_Pub = {{1, "plant/t1"}, {2, "Y"},       {3, "1"},  {4, "Int"}, {5, "2"},
                        {6, "10"},       {9, "$VALUE$"}, {10, "Y"}, {12, "N"},  {17, "T1"}};

// Binary mode writes the bytes exactly, with no line-ending translation.
void Write_Text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read_Text(const std::string& path) {
    // A file that cannot be read gives an empty string, so the find checks fail instead of
    // throwing.
    return cfr::Read_File(path).value_or("");
}

// Writes straight into the grid's table, bypassing any editor; Refresh is needed before the view
// shows the new texts.
void Set(Rule_Grid* grid, int row, const Cells& cells) {
    for (const auto& [col, text] : cells) grid->Table().Set_Text(row, col, text);
    grid->Refresh();
}

QString Text(const Rule_Grid* grid, int row, int col) {
    return QString::fromStdString(grid->Table().Text(row, col));
}

// Makes the cell current, then clicks once before the double click, both at the centre of the
// cell's visual rectangle.
void Double_Click(Rule_Grid* grid, int row, int col) {
    grid->Set_Current_Cell({row, col});
    const QPoint centre = grid->visualRect(grid->Index_Of({row, col})).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

// Header sections are 0-based, so column col of the rule table is section col - 1; the click lands
// in the middle of that section, halfway down the header.
void Double_Click_Header(Rule_Grid* grid, int col) {
    QHeaderView* header = grid->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2,
                        header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

// init and cleanup run around every slot, so each test gets a fresh configurator with a new
// project named Plant and that configurator's MQTT window.
class Test_MQTT_Window : public QObject {
    Q_OBJECT

private:
    // Reset in cleanup, which also destroys the window that the pointer below refers to.
    std::unique_ptr<Test_Configurator> app;
    // Not owned; it points at the window held in the configurator's dialogs and is cleared before
    // that configurator is released.
    TFMQTT_Set_Topic* window = nullptr;

    // The topics file path of the open project, filled in when init creates Plant.
    std::string File() const { return app->state.MQTT_Set_Topic_File; }
    // The newest message shown; callers must already have caused at least one.
    const cfr::test::Shown_Message& Last_Message() const { return app->messages.shown.back(); }

    // Opens the window as the step button does, but without a modal loop of its own, so the
    // test can drive it and the template dialog stays the only modal window.
    void Open() {
        // Set before show, because Qt applies a window's modality when it is shown.
        window->setWindowModality(Qt::NonModal);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

private slots:
    void init() {
        app = std::make_unique<Test_Configurator>();
        // A result of 0 is required, since every later path comes from this project.
        QCOMPARE(cfr::Create_New_Project(app->state, "Plant"), 0);
        window = app->context.dialogs.FMQTT_Set_Topic;
    }
    void cleanup() {
        window = nullptr;
        app.reset();
    }

    void Layout_Texts_And_Reset_On_Show() {
        Write_Text(File(), "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"t\" Retained=\"Y\" QoS=\"2\" "
                           "Mnemonic=\"m\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>");
        Open();
        // Size, titles, tab order and button geometry are compared exactly against the window's
        // layout.
        QCOMPARE(window->size(), QSize(1100, 337));
        QCOMPARE(window->windowTitle(), QStringLiteral("Set MQTT Topics"));
        QCOMPARE(window->PageControl1->tabText(0), QStringLiteral("MQTT Publish"));
        QCOMPARE(window->PageControl1->tabText(1), QStringLiteral("MQTT Subscribe"));
        QCOMPARE(window->PageControl1->currentWidget(), window->TS_MQTT_Publish);
        QCOMPARE(window->Btn_PasteRow->geometry(), QRect(606, 6, 110, 28));
        QCOMPARE(window->Btn_PasteRow->toolTip(),
                 QStringLiteral("Paste the Copied Fields in the Selected Row"));
        // Both tables always hold 1024 rows, used or not. Column indices here are 1-based, minus
        // one for the view.
        QCOMPARE(window->ACG_Pub->model()->rowCount(), 1024);
        QCOMPARE(window->ACG_Sub->model()->rowCount(), 1024);
        QVERIFY(window->ACG_Pub->isColumnHidden(7 - 1));
        QVERIFY(window->ACG_Sub->isColumnHidden(2 - 1));
        QCOMPARE(window->ACG_Pub->columnWidth(1 - 1), 300);
        QCOMPARE(window->ACG_Sub->columnWidth(14 - 1), 220);
        // One hint per column: 17 on publish and 14 on subscribe.
        QCOMPARE(window->Hint_MQTT_Set_Topic_Pub.size(), size_t(17));
        QCOMPARE(window->Hint_MQTT_Set_Topic_Sub.size(), size_t(14));
        QCOMPARE(window->ACG_Sub->model()->headerData(11 - 1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Insert the Template"));
        // Row 1 as loaded: Topic t, Retained Y shown as a checked box, and QoS 2 as text. Column
        // 10, which has no attribute in the file, shows N.
        QCOMPARE(Text(window->ACG_Pub, 1, 1), QStringLiteral("t"));
        QCOMPARE(Text(window->ACG_Pub, 1, 10), QStringLiteral("N"));
        QCOMPARE(window->ACG_Pub->Index_Of({1, 2}).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::Checked);
        QCOMPARE(window->ACG_Pub->Index_Of({1, 3}).data().toString(), QStringLiteral("2"));
        // Column 1 cells carry a fixed background colour.
        QCOMPARE(window->ACG_Pub->Index_Of({1, 1}).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(0xE0FAFE));

        // Typing that was not saved is gone at the next showing (Cancel asks first), and the
        // publish page comes first.
        Set(window->ACG_Sub, 5, {{1, "typed"}});
        window->PageControl1->setCurrentWidget(window->TS_MQTT_Subscribe);
        // The fake message box answers Yes to the discard question.
        app->messages.answers = {true};
        QTest::mouseClick(window->Btn_Cancel, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(app->messages.shown.size(), size_t(1));
        QCOMPARE(app->messages.shown[0].text,
                 std::string("The table has changes that were not saved. Discard them?"));
        app->messages.shown.clear();
        Open();
        // Reopened: the unsaved typing is gone, no question is asked on show, and the publish page
        // is current again.
        QCOMPARE(Text(window->ACG_Sub, 5, 1), QString());
        QCOMPARE(window->PageControl1->currentWidget(), window->TS_MQTT_Publish);
        QVERIFY(app->messages.shown.empty());
    }

    void Row_Buttons_Act_On_The_Active_Page() {
        Open();
        Rule_Grid* pub = window->ACG_Pub;
        Rule_Grid* sub = window->ACG_Sub;
        Set(pub, 1, Good_Pub);
        Set(sub, 1, {{1, "sub/1"}});

        // Paste before any copy, and a publish row pasted on the subscribe page: text 1302.
        QTest::mouseClick(window->Btn_PasteRow, Qt::LeftButton);
        QCOMPARE(Last_Message().text, std::string("Error!!! Copy a valid row before Paste it"));
        pub->Set_Current_Cell({1, 1});
        QTest::mouseClick(window->Btn_CopyRow, Qt::LeftButton);
        // A copy on the publish page sets only the publish flag. Pasting on the subscribe page
        // then fails exactly as if nothing had been copied, and row 3 stays empty.
        QVERIFY(window->Do_Copy_Pub && !window->Do_Copy_Sub);
        window->PageControl1->setCurrentWidget(window->TS_MQTT_Subscribe);
        sub->Set_Current_Cell({3, 1});
        app->messages.shown.clear();
        QTest::mouseClick(window->Btn_PasteRow, Qt::LeftButton);
        QCOMPARE(app->messages.shown.size(), size_t(1));
        QCOMPARE(Last_Message().text, std::string("Error!!! Copy a valid row before Paste it"));
        QCOMPARE(Text(sub, 3, 1), QString());

        // A copy on the subscribe page clears the publish flag.
        sub->Set_Current_Cell({1, 1});
        QTest::mouseClick(window->Btn_CopyRow, Qt::LeftButton);
        // Each copy clears the other page's flag, so only one copied row is pending at a time.
        QVERIFY(!window->Do_Copy_Pub && window->Do_Copy_Sub);
        sub->Set_Current_Cell({3, 1});
        QTest::mouseClick(window->Btn_PasteRow, Qt::LeftButton);
        QCOMPARE(Text(sub, 3, 1), QStringLiteral("sub/1"));

        // Insert on the subscribe page leaves the publish table alone.
        sub->Set_Current_Cell({1, 3});
        // Insert puts an empty row at the current row 1 and shifts the others down one; the
        // subscribe copy in row 3 moves to row 4.
        QTest::mouseClick(window->Btn_InsRow, Qt::LeftButton);
        QCOMPARE(Text(sub, 1, 1), QString());
        QCOMPARE(Text(sub, 2, 1), QStringLiteral("sub/1"));
        QCOMPARE(Text(pub, 1, 1), QStringLiteral("plant/t1"));

        // Delete asks with the row number; No keeps the row.
        sub->Set_Current_Cell({2, 1});
        // Two queued answers: No for the first delete and Yes for the second.
        app->messages.answers = {false, true};
        QTest::mouseClick(window->Btn_DelRow, Qt::LeftButton);
        QCOMPARE(Last_Message().kind, std::string("question"));
        QCOMPARE(Last_Message().text, std::string("Are you sure to delete the Row number 2"));
        QCOMPARE(Text(sub, 2, 1), QStringLiteral("sub/1"));
        QTest::mouseClick(window->Btn_DelRow, Qt::LeftButton);
        // Before the delete, row 2 held sub/1, row 3 was empty and row 4 held sub/1. Every row
        // below row 2 moves up one.
        QCOMPARE(Text(sub, 2, 1), QString()); // rows 3 and 4 moved up
        QCOMPARE(Text(sub, 3, 1), QStringLiteral("sub/1"));
    }

    void Enter_Walks_The_Shown_Columns_And_Wraps_To_Row_1() {
        Open();
        // The walk only happens with this option on; with it off, Return leaves the cell where it
        // is.
        app->state.Enable_Jump_Field_Tables = true;
        Rule_Grid* pub = window->ACG_Pub;
        pub->setFocus();
        pub->Set_Current_Cell({1, 1});
        std::vector<int> visited;
        // From column 1, eleven presses visit columns 2, 3, 4, 5, 6, 9, 10, 12, 13 and 17, then
        // wrap to column 1 of the next row; columns 7, 8, 11 and 14 to 16 are skipped.
        for (int step = 0; step < 11; ++step) {
            QTest::keyClick(pub, Qt::Key_Return);
            visited.push_back(pub->Current_Cell().col);
        }
        QCOMPARE(visited, (std::vector<int>{2, 3, 4, 5, 6, 9, 10, 12, 13, 17, 1}));
        QCOMPARE(pub->Current_Row(), 2);
        // From the last cell of row 1024, the walk wraps to cell (1, 1).
        pub->Set_Current_Cell({1024, 17});
        QTest::keyClick(pub, Qt::Key_Return);
        QCOMPARE(pub->Current_Cell(), (Cell_Pos{1, 1}));
        // On the subscribe table, Return from column 6 goes straight to column 11.
        window->ACG_Sub->Set_Current_Cell({5, 6});
        QTest::keyClick(window->ACG_Sub, Qt::Key_Return);
        QCOMPARE(window->ACG_Sub->Current_Cell(), (Cell_Pos{5, 11}));

        app->state.Enable_Jump_Field_Tables = false;
        pub->Set_Current_Cell({1, 1});
        QTest::keyClick(pub, Qt::Key_Return);
        QCOMPARE(pub->Current_Cell(), (Cell_Pos{1, 1}));
    }

    void Header_Double_Click_Sizes_Only_With_The_Option() {
        Open();
        Rule_Grid* pub = window->ACG_Pub;
        // The long mnemonic in row 7 is what auto-sizing would fit. Without
        // Double_Click_Auto_Size, column 17 keeps its 170 pixels.
        Set(pub, 7, {{17, "a mnemonic far wider than the one hundred and seventy pixels of its column"}});
        Double_Click_Header(pub, 17);
        QCOMPARE(pub->columnWidth(17 - 1), 170);
        app->state.Double_Click_Auto_Size = true;
        Double_Click_Header(pub, 17);
        QVERIFY(pub->columnWidth(17 - 1) > 300);
        // A header double click on the Template column opens no dialog.
        Double_Click_Header(pub, 9);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void Template_Dialog_Returns_The_Whole_Text_On_OK_Only() {
        Open();
        Rule_Grid* pub = window->ACG_Pub;
        TFTopicTemplate* dialog = app->context.dialogs.FTopicTemplate;
        QString title;
        // These checks run while the template dialog is modal; a failing QCOMPARE returns only
        // from this lambda.
        When_Modal([&](QWidget* modal) {
            QCOMPARE(modal, static_cast<QWidget*>(dialog));
            title = dialog->windowTitle();
            QCOMPARE(dialog->size(), QSize(635, 396));
            QCOMPARE(dialog->P_Legend->height(), 108);
            QCOMPARE(dialog->Splitter1->handleWidth(), 3);
            QCOMPARE(dialog->focusWidget(), static_cast<QWidget*>(dialog->RE_TopicTemplate)); // once active
            QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(),
                     QStringLiteral("Set Template"));
            QCOMPARE(dialog->RE_TopicTemplate->toPlainText(), QString());
            // The keyword table has one row, whose first cell is editable and whose second is not.
            QCOMPARE(dialog->ASG_Keywords->rowCount(), 1);
            QVERIFY(dialog->ASG_Keywords->item(0, 0)->flags() & Qt::ItemIsEditable);
            QVERIFY(!(dialog->ASG_Keywords->item(0, 1)->flags() & Qt::ItemIsEditable));
            // Return inside the editor adds a line break instead of pressing OK, as the stored
            // text below shows.
            QTest::keyClicks(dialog->RE_TopicTemplate, "{\"v\": $VALUE$,");
            QTest::keyClick(dialog->RE_TopicTemplate, Qt::Key_Return);
            QTest::keyClicks(dialog->RE_TopicTemplate, "\"t\": $TIME$}");
            QTest::mouseClick(dialog->Btn_OK, Qt::LeftButton);
        });
        // A double click on the template column of publish row 2 opens the dialog instead of an
        // in-place editor.
        Double_Click(pub, 2, 9);
        QCOMPARE(title, QStringLiteral("Set Template"));
        QCOMPARE(Text(pub, 2, 9), QStringLiteral("{\"v\": $VALUE$,\n\"t\": $TIME$}"));
        QVERIFY(!pub->indexWidget(pub->Index_Of({2, 9}))); // no in-place editor behind the dialog

        // Cancel, even after the editor was emptied, leaves the cell's $VALUE$ unchanged.
        Set(window->ACG_Sub, 4, {{11, "$VALUE$"}});
        window->PageControl1->setCurrentWidget(window->TS_MQTT_Subscribe);
        When_Modal([&](QWidget*) {
            QCOMPARE(dialog->RE_TopicTemplate->toPlainText(), QStringLiteral("$VALUE$"));
            dialog->RE_TopicTemplate->selectAll();
            QTest::keyClick(dialog->RE_TopicTemplate, Qt::Key_Delete);
            QTest::mouseClick(dialog->Btn_Cancel, Qt::LeftButton);
        });
        Double_Click(window->ACG_Sub, 4, 11);
        QCOMPARE(Text(window->ACG_Sub, 4, 11), QStringLiteral("$VALUE$"));

        // OK without a change keeps the text's own line breaks; a change takes the editor's text.
        Set(window->ACG_Sub, 5, {{11, "a\r\n$VALUE$"}});
        When_Modal([&](QWidget*) { QTest::mouseClick(dialog->Btn_OK, Qt::LeftButton); });
        Double_Click(window->ACG_Sub, 5, 11);
        QCOMPARE(Text(window->ACG_Sub, 5, 11), QStringLiteral("a\r\n$VALUE$"));
        When_Modal([&](QWidget*) {
            QTest::keyClicks(dialog->RE_TopicTemplate, "b");
            QTest::mouseClick(dialog->Btn_OK, Qt::LeftButton);
        });
        Double_Click(window->ACG_Sub, 5, 11);
        // With no change, the CR LF pair survives. After typing b, the editor's own text is
        // stored, with a bare LF, giving a, LF, $VALUE$b.
        QCOMPARE(Text(window->ACG_Sub, 5, 11), QStringLiteral("a\n$VALUE$b"));

        // Other data cells keep their in-place editor.
        Double_Click(pub, 3, 17);
        QVERIFY(pub->indexWidget(pub->Index_Of({3, 17})));
    }

    void OK_Checks_Asks_Before_Dropping_Rules_And_Saves() {
        Open();
        Rule_Grid* pub = window->ACG_Pub;
        // Rows 1 and 3 hold rules and row 2 has none. Row 3 gets its own topic and position so its
        // absence can be seen in the saved file.
        Set(pub, 1, Good_Pub);
        Set(pub, 3, Good_Pub);
        Set(pub, 3, {{1, "plant/t3"}, {5, "3"}});

        // The checks come first and never look below the empty topic of row 2.
        Set(pub, 1, {{6, "1500"}});
        // Position 1500 is one past the allowed 1499, so OK stops with this range error before it
        // asks about row 2.
        QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
        QCOMPARE(Last_Message().kind, std::string("error"));
        QCOMPARE(Last_Message().text,
                 std::string("Error row 1!! [MQTT Publish] Position must be beetween 0 and 1499"));
        Set(pub, 1, {{6, "1499"}});

        // No: nothing is written and the window stays open.
        app->messages.answers = {false};
        QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
        QCOMPARE(Last_Message().kind, std::string("question"));
        QCOMPARE(Last_Message().text,
                 std::string("Row 2 has no Topic: the rules below it will not be saved. Save anyway?"));
        QVERIFY(window->isVisible());
        // Nothing was written, since no topics file existed before.
        QVERIFY(!cfr::File_Exists(File()));

        // Yes: the rules up to the empty topic are saved, with a cell still being typed, and the
        // window closes.
        pub->Set_Current_Cell({1, 17});
        // An editor left open in column 17 must be committed by OK, or the typed Mnemonic would be
        // missing from the file.
        pub->edit(pub->Index_Of({1, 17}));
        auto* editor = qobject_cast<QLineEdit*>(pub->indexWidget(pub->Index_Of({1, 17})));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "typed last");
        app->messages.answers = {true};
        QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        // With Yes, OK closes by accepting, so result() reports Accepted.
        QCOMPARE(window->result(), int(QDialog::Accepted));
        const std::string saved = Read_Text(File());
        QVERIFY(saved.find("plant/t1") != std::string::npos);
        // The row 3 rule below the empty topic is not saved.
        QVERIFY(saved.find("plant/t3") == std::string::npos);
        QVERIFY(saved.find("Mnemonic=\"typed last\"") != std::string::npos);

        // Reopened, the dropped rule is gone.
        Open();
        // Reloaded from the file: row 1 keeps position 1499 and row 3 is empty.
        QCOMPARE(Text(pub, 1, 6), QStringLiteral("1499"));
        QCOMPARE(Text(pub, 3, 1), QString());
    }

    void Subscribe_Gap_Shows_Its_Page_Before_Asking() {
        Open();
        // A mnemonic in row 6 with no topic in rows 1 to 5 is reported as a gap at row 1. The
        // subscribe page and cell (1, 1) are shown before the question, and with no answer queued
        // the window stays open.
        Set(window->ACG_Sub, 6, {{14, "orphan"}});
        QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
        QCOMPARE(Last_Message().text,
                 std::string("Row 1 has no Topic: the rules below it will not be saved. Save anyway?"));
        QCOMPARE(window->PageControl1->currentWidget(), window->TS_MQTT_Subscribe);
        QCOMPARE(window->ACG_Sub->Current_Cell(), (Cell_Pos{1, 1}));
        QVERIFY(window->isVisible());
    }

    void OK_Asks_Before_Replacing_Topics_Written_Meanwhile() {
        Open(); // no topics file yet
        const std::string outside = "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"outside\"/></MQTT_Publish>"
                                    "<MQTT_Subscribe/></MQTT_Set_Topic>";
        // Written after the window has loaded, so the file on disk no longer matches what the
        // window read.
        Write_Text(File(), outside);

        QTest::mouseClick(window->Btn_OK, Qt::LeftButton); // answered No
        QCOMPARE(Last_Message().kind, std::string("question"));
        // Text 3000 filled with the topics file path.
        QCOMPARE(Last_Message().text, cfr::Fill_Text(app->state.Text(3000), {File()}));
        QVERIFY(window->isVisible());
        QCOMPARE(Read_Text(File()), outside);
        // Declining still adds an entry to the project history, with the window as its source.
        const cfr::History_Read history = cfr::Read_History(app->state.Active_Project_Dir);
        QVERIFY(!history.entries.empty());
        QCOMPARE(history.entries.back().source, std::string("MQTT topics window"));

        app->messages.answers = {true};
        QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        // Yes overwrites the outside topics with the window's table.
        QVERIFY(Read_Text(File()).find("outside") == std::string::npos);
    }

    void Load_And_Save_Failures_Name_The_File() {
        // Row 2 lacks the QoS attribute, so loading stops there with one error that names the
        // file, and only row 1 is loaded.
        Write_Text(File(), "<MQTT_Set_Topic><MQTT_Publish>"
                           "<row Topic=\"a\" Retained=\"\" QoS=\"\" Mnemonic=\"\"/>"
                           "<row Topic=\"b\" Retained=\"\" Mnemonic=\"\"/>"
                           "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>");
        Open();
        QCOMPARE(app->messages.shown.size(), size_t(1));
        QCOMPARE(Last_Message().kind, std::string("error"));
        QCOMPARE(Last_Message().text,
                 "Error!!! The file cannot be loaded: " + File() +
                     ": MQTT_Publish row 2 has no attribute QoS; only its rows 1 to 1 are loaded");
        QCOMPARE(Text(window->ACG_Pub, 1, 1), QStringLiteral("a"));
        QCOMPARE(Text(window->ACG_Pub, 2, 1), QString());

        Set(window->ACG_Pub, 1, Good_Pub);
        {
            // The limit lasts only for this block, so the read of the file afterwards is
            // unaffected.
            const cfr::test::File_Size_Limit full(4); // the save cannot write its temporary file
            QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
        }
        // The failed save reports the file and its reason, and the window stays open.
        QCOMPARE(Last_Message().kind, std::string("error"));
        QVERIFY(cfr::Starts_With(Last_Message().text, "Error!!! The file cannot be saved: " + File() + ": "));
        QVERIFY(window->isVisible());
        QVERIFY(Read_Text(File()).find("Topic=\"b\"") != std::string::npos); // old file whole
    }
};

// Creates the application object and runs the slots, with init and cleanup around each.
QTEST_MAIN(Test_MQTT_Window)
#include "test_mqtt_window.moc"
