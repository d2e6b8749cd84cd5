// The rule grid over small tables: headers and layout, the editors of each column kind, check
// boxes in both styles, read-only cells, Enter to the next field and header auto-size.

#include "core/lang/text_table.h"
#include "gui/widgets/rule_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace cfr;
using namespace cfr::gui;

namespace {

// Text style: "Y"/"N" check column 2, drop-down list 3, hidden column 4, free-text drop-down 5.
Rule_Table Text_Table() {
    // Seven columns and five rows; the tests expect column 0 to become the vertical header and row
    // 0 the horizontal one, so the model shows 4 rows and 6 columns, and grid column n - 1 shows
    // table column n.
    Rule_Table table(
        {{.header_text = 2814, .width = 40},
         {.header_text = 2815, .width = 100, .colour = 0xE0FAFE, .hint_text = 2819},
         {.header_text = 2816, .width = 60, .editor = Cell_Editor::Check, .align = Cell_Align::Centre},
         {.header_text = 2817, .width = 80, .editor = Cell_Editor::List, .items = {"0", "1", "2"}},
         {.header_text = 2862, .shown = false},
         {.header_text = 2835, .width = 130, .editor = Cell_Editor::Combo, .items = {"$VALUE$"}},
         {.header_text = 2818, .width = 30}},
        5);
    // Fills column 0 with row numbers; the test reads the vertical header of model row 2 as "3".
    table.Number_Rows();
    return table;
}

// Check-box style: own check boxes in column 1.
Rule_Table Check_Table() {
    // Four columns, no header texts; with row 0 as header the model shows 3 data rows.
    Rule_Table table({{.width = 40},
                      {.width = 50, .editor = Cell_Editor::Check, .align = Cell_Align::Centre},
                      {.width = 120, .editor = Cell_Editor::List, .items = {"Boolean", "Int32", "String"}},
                      {.width = 100}},
                     4);
    // Column 1 then keeps its state in Checked and Set_Checked, and its text stays "" whichever
    // way it is clicked.
    table.Add_Check_Boxes(1);
    table.Number_Rows();
    return table;
}

} // namespace

namespace cfr {
// Found by argument-dependent lookup, so a failing QCOMPARE of two Cell_Pos prints them as "(row,
// col)"; QTest::toString returns a new[] buffer that QTest frees.
char* toString(const Cell_Pos& cell) {
    return QTest::toString(QStringLiteral("(%1, %2)").arg(cell.row).arg(cell.col));
}
} // namespace cfr

// Each test builds a fresh grid over one of the two tables, drives it with simulated keys and
// mouse, and checks the table, the model and the signals, always in table coordinates.
class Test_Rule_Grid : public QObject {
    Q_OBJECT

private:
    // Shared by all tests: texts are filled once in initTestCase, and init turns both options off
    // again because some tests switch them on.
    Shared_State state;
    // Owned here so that cleanup, or a second Show in one test, destroys the previous grid before
    // a new one is made.
    std::unique_ptr<Rule_Grid> grid;

    // Header texts are looked up after Set_Table has taken the table and before Refresh, so the
    // refreshed model already shows them.
    void Show(Rule_Table table) {
        grid = std::make_unique<Rule_Grid>();
        grid->resize(700, 200);
        grid->Set_Table(std::move(table));
        grid->Table().Set_Header_Texts(state);
        grid->Refresh();
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }
    // Translates table coordinates through the grid, so row 0 and column 0 of the table are never
    // valid data cells here.
    QModelIndex At(int row, int col) const { return grid->Index_Of({row, col}); }
    QString Text(int row, int col) const { return QString::fromStdString(grid->Table().Text(row, col)); }
    // Returns null both when no editor opened and when the editor is of another type, which the
    // read-only test relies on.
    template <typename Editor> Editor* Open_Editor(int row, int col) {
        grid->Set_Current_Cell({row, col});
        grid->edit(At(row, col));
        return qobject_cast<Editor*>(grid->indexWidget(At(row, col)));
    }
    void Click(int row, int col) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(At(row, col)).center());
    }
    // The plain click first makes the cell current, as the first click of a user's double click
    // would.
    void Double_Click(int row, int col) {
        const QPoint centre = grid->visualRect(At(row, col)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    }
    // Takes the table column and converts it to header section col - 1, aiming at the section's
    // centre, away from its resize border.
    void Double_Click_Header(int col) {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2,
                            header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, centre);
    }

private slots:
    // Runs once before all tests; header names such as "Topic" come from these default texts.
    void initTestCase() { Fill_Default_Texts(state); }
    void init() {
        state.Enable_Jump_Field_Tables = false;
        state.Double_Click_Auto_Size = false;
    }
    // Dropping the grid here keeps the editors and spies of one test from reaching the next.
    void cleanup() { grid.reset(); }

    void Headers_Layout_And_Refresh() {
        Show(Text_Table());
        QAbstractItemModel* model = grid->model();
        QCOMPARE(model->rowCount(), 4);
        // Seven table columns less the row-number column give 6; the hidden one is still counted.
        QCOMPARE(model->columnCount(), 6);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Topic"));
        QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Insert the MQTT Topic"));
        QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid()); // no hint, no tooltip
        QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QString("3"));
        QVERIFY(grid->isColumnHidden(3));
        // Grid column 0 is table column 1 with its width of 100; the width of 40 of column 0 goes
        // to the vertical header.
        QCOMPARE(grid->columnWidth(0), 100);
        QCOMPARE(grid->verticalHeader()->width(), 40);
        QCOMPARE(At(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE0, 0xFA, 0xFE));
        QCOMPARE(grid->Current_Cell(), (Cell_Pos{1, 1}));

        // Row operations act on the table; Refresh shows them, hidden column included.
        Rule_Table& table = grid->Table();
        table.Set_Text(1, 1, "first");
        table.Set_Text(2, 1, "second");
        table.Set_Text(2, 4, "hidden");
        // Row 2 moves up to row 1, so "second" is what the grid shows there after Refresh.
        Delete_Row(table, 1);
        table.Column(4).shown = true;
        grid->Refresh();
        QCOMPARE(At(1, 1).data().toString(), QString("second"));
        QCOMPARE(At(1, 4).data().toString(), QString("hidden"));
        QVERIFY(!grid->isColumnHidden(3));
        QCOMPARE(grid->columnWidth(0), 100);

        // A new row count lays the grid out anew.
        table.Set_Row_Count(1025);
        // 1025 table rows less the header row give 1024 model rows, numbered 1 to 1024.
        table.Number_Rows();
        grid->Refresh();
        QCOMPARE(model->rowCount(), 1024);
        QCOMPARE(model->headerData(1023, Qt::Vertical).toString(), QString("1024"));
    }

    void Text_Cell_Is_Edited_In_Place() {
        Show(Text_Table());
        // Cell_Edited carries the table row and column, here (2, 1).
        QSignalSpy edited(grid.get(), &Rule_Grid::Cell_Edited);
        auto* line = Open_Editor<QLineEdit>(2, 1);
        QVERIFY(line);
        QTest::keyClicks(line, "sensors/t1");
        QTest::keyClick(line, Qt::Key_Return);
        // The commit and the closing of the editor arrive as queued events, so they are flushed
        // before the table is read.
        QCoreApplication::processEvents();
        QCOMPARE(Text(2, 1), QString("sensors/t1"));
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toInt(), 2);
        QCOMPARE(edited.at(0).at(1).toInt(), 1);

        // Typing on a cell starts its editor with what was typed.
        grid->Set_Current_Cell({3, 6});
        // Key_M without Shift types "m", which becomes the editor's starting text.
        QTest::keyClick(grid.get(), Qt::Key_M);
        line = qobject_cast<QLineEdit*>(grid->indexWidget(At(3, 6)));
        QVERIFY(line);
        QCOMPARE(line->text(), QString("m"));
    }

    void Drop_Downs_Pick_And_Keep() {
        Show(Text_Table());
        QSignalSpy picked(grid.get(), &Rule_Grid::Combo_Picked);

        // A list without free text: picking writes the item, ends the edit and reports the pick.
        auto* list = Open_Editor<QComboBox>(1, 3);
        QVERIFY(list);
        QVERIFY(!list->isEditable());
        QCOMPARE(list->count(), 3);
        // The list opens with no item chosen, so Down picks the first item, "0", and reports (row,
        // col, text) at once.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(Text(1, 3), QString("0"));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toInt(), 1);
        QCOMPARE(picked.at(0).at(1).toInt(), 3);
        QCOMPARE(picked.at(0).at(2).toString(), QString("0"));
        QCoreApplication::processEvents();
        QVERIFY(!grid->indexWidget(At(1, 3)));

        // A value that is not an item (from a file) survives opening and leaving the list.
        grid->Table().Set_Text(2, 3, "7");
        list = Open_Editor<QComboBox>(2, 3);
        QVERIFY(list);
        QTest::keyClick(list, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(Text(2, 3), QString("7"));

        // Free text with a preset: typed text is kept, the preset can be picked.
        auto* combo = Open_Editor<QComboBox>(1, 5);
        QVERIFY(combo && combo->isEditable());
        QTest::keyClicks(combo->lineEdit(), "T=$X$");
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(Text(1, 5), QString("T=$X$"));
        combo = Open_Editor<QComboBox>(2, 5);
        // In the free-text combo Down moves to the only preset, "$VALUE$", and writes it.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(Text(2, 5), QString("$VALUE$"));

        // A multi-line template is not flattened by opening and leaving its editor.
        grid->Table().Set_Text(3, 5, "line 1\nline 2");
        combo = Open_Editor<QComboBox>(3, 5);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(Text(3, 5), QString("line 1\nline 2"));
    }

    void Check_Boxes_In_Both_Styles() {
        Show(Text_Table());
        // A Check cell that was never set reads as unchecked and shows no text beside its box.
        QCOMPARE(At(1, 2).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked); // never set
        QVERIFY(!At(1, 2).data().isValid());                                                // no text shown
        Click(1, 2);
        QCOMPARE(Text(1, 2), QString("Y"));
        Click(1, 2);
        QCOMPARE(Text(1, 2), QString("N"));
        // Space toggles the current cell, which the clicks above left at (1, 2).
        QTest::keyClick(grid.get(), Qt::Key_Space);
        QCOMPARE(Text(1, 2), QString("Y"));
        QVERIFY(!grid->indexWidget(At(1, 2))); // no editor widget for a check box

        Show(Check_Table());
        // Set directly in the table: the model reports it without a Refresh.
        grid->Table().Set_Checked(2, 1, true);
        QCOMPARE(At(2, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        Click(2, 1);
        QVERIFY(!grid->Table().Checked(2, 1));
        QCOMPARE(Text(2, 1), QString(""));
        Click(2, 1);
        QVERIFY(grid->Table().Checked(2, 1));
    }

    void Read_Only_Cells_Refuse_Edits() {
        Show(Check_Table());
        Rule_Table& table = grid->Table();
        table.Set_Text(1, 3, "4");
        for (const int col : {1, 2, 3}) table.Set_Read_Only(1, col, true);
        grid->Refresh();

        // Each refused edit() call logs this warning; declaring it beforehand keeps it from being
        // reported as unexpected output.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        QVERIFY(!Open_Editor<QWidget>(1, 3));
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        QVERIFY(!Open_Editor<QWidget>(1, 2));
        grid->Set_Current_Cell({1, 3});
        QTest::keyClick(grid.get(), Qt::Key_9);
        QVERIFY(!grid->indexWidget(At(1, 3)));
        // The model refuses the write too, so a read-only cell cannot be changed by any path shown
        // here.
        QVERIFY(!grid->model()->setData(At(1, 3), "9", Qt::EditRole));
        Click(1, 1);
        QTest::keyClick(grid.get(), Qt::Key_Space);
        QVERIFY(!table.Checked(1, 1));
        QCOMPARE(Text(1, 3), QString("4"));

        // The same column is editable in the next row.
        QVERIFY(Open_Editor<QLineEdit>(2, 3));
    }

    void Enter_Walks_Shown_Columns_With_The_Option() {
        Show(Text_Table());
        // Returns the current cell after a single Return on from, in table coordinates.
        auto enter = [this](Cell_Pos from) {
            grid->Set_Current_Cell(from);
            QTest::keyClick(grid.get(), Qt::Key_Return);
            return grid->Current_Cell();
        };
        // Without the option (or without options at all) Enter does not move.
        QCOMPARE(enter({1, 3}), (Cell_Pos{1, 3}));
        grid->Set_Options(&state);
        QCOMPARE(enter({1, 3}), (Cell_Pos{1, 3}));

        state.Enable_Jump_Field_Tables = true;
        QSignalSpy moved(grid.get(), &Rule_Grid::Current_Cell_Changed);
        // Table column 4 is hidden, so the walk goes from 3 straight to 5.
        QCOMPARE(enter({1, 3}), (Cell_Pos{1, 5})); // over the hidden column
        QCOMPARE(moved.last().at(1).toInt(), 5);
        // After the last column the walk goes on in column 1 of the next row; after the last row
        // it returns to row 1.
        QCOMPARE(enter({2, 6}), (Cell_Pos{3, 1}));
        QCOMPARE(enter({4, 6}), (Cell_Pos{1, 1})); // last row: back to row 1

        // Enter in an open editor keeps the text and moves on.
        auto* line = Open_Editor<QLineEdit>(2, 1);
        QVERIFY(line);
        QTest::keyClicks(line, "abc");
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(Text(2, 1), QString("abc"));
        // The text is committed before the move, and the cell moves on one column even though the
        // editor had focus.
        QCOMPARE(grid->Current_Cell(), (Cell_Pos{2, 2}));
        QVERIFY(!grid->indexWidget(At(2, 1)));
        auto* combo = Open_Editor<QComboBox>(2, 5);
        QVERIFY(combo);
        // Typed in full rather than picked, so Return must both keep it and move on to column 6.
        QTest::keyClicks(combo->lineEdit(), "$VALUE$"); // a preset typed in full
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(Text(2, 5), QString("$VALUE$"));
        QCOMPARE(grid->Current_Cell(), (Cell_Pos{2, 6}));
        QVERIFY(!grid->indexWidget(At(2, 5)));
    }

    void Header_Double_Click_Sizes_Only_With_The_Option() {
        Show(Text_Table());
        grid->Table().Set_Text(4, 6, "a mnemonic much wider than thirty pixels");
        grid->Refresh();
        QSignalSpy header_clicks(grid.get(), &Rule_Grid::Header_Double_Clicked);

        Double_Click_Header(6); // no options given
        // Grid column 5 is table column 6, still at its width of 30.
        QCOMPARE(grid->columnWidth(5), 30);
        grid->Set_Options(&state);
        Double_Click_Header(6);
        QCOMPARE(grid->columnWidth(5), 30);
        // The signal comes with each double click, sized or not, carrying the table column.
        QCOMPARE(header_clicks.count(), 2);
        QCOMPARE(header_clicks.at(0).at(0).toInt(), 6);
        // Nor does a double click on the column's border, which a plain view would size by itself.
        QHeaderView* header = grid->horizontalHeader();
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                           QPoint(header->sectionViewportPosition(5) + header->sectionSize(5) - 1, 5));
        QCOMPARE(grid->columnWidth(5), 30);
        QCOMPARE(header_clicks.count(), 3);

        state.Double_Click_Auto_Size = true;
        Double_Click_Header(6);
        // With the option on, the column grows to fit the long text written in row 4.
        QVERIFY(grid->columnWidth(5) > 150);
    }

    void Double_Click_On_A_Cell_Is_Reported() {
        Show(Text_Table());
        state.Double_Click_Auto_Size = true;
        grid->Set_Options(&state);
        QSignalSpy cell_clicks(grid.get(), &Rule_Grid::Cell_Double_Clicked);
        // Only column 5 stops opening its editor on a double click; column 1 keeps the default, as
        // the second click below shows.
        grid->Set_Edit_On_Double_Click(5, false);
        Double_Click(2, 5);
        QCOMPARE(cell_clicks.count(), 1);
        QCOMPARE(cell_clicks.at(0).at(0).toInt(), 2);
        QCOMPARE(cell_clicks.at(0).at(1).toInt(), 5);
        QVERIFY(!grid->indexWidget(At(2, 5))); // no editor: the window opens its own dialog
        // Grid column 4 is table column 5, still 130 wide although Double_Click_Auto_Size is on.
        QCOMPARE(grid->columnWidth(4), 130);   // a data cell never sizes its column

        Double_Click(2, 1);
        QCOMPARE(cell_clicks.count(), 2);
        QVERIFY(qobject_cast<QLineEdit*>(grid->indexWidget(At(2, 1))));
    }
};

QTEST_MAIN(Test_Rule_Grid)
#include "test_rule_grid.moc"
