#pragma once
// Rule_Grid: the grid of the rule-table editors. A QTableView over a model that reads the core
// Rule_Table in place (no widget per cell, uniform row height), so a 1025-row table scrolls and
// edits at once.
//
// - The table's header row is the horizontal header, its row-number column the vertical header
//   (the header text of column 0 is drawn in the corner). Column positions in every call and
//   signal are table positions: row 1 and column 1 are the first rule cell.
// - Per column (Rule_Column): width, editor, drop-down items, shown or hidden, colour,
//   alignment, header hint. Per cell: text, check box, read-only.
// - Check boxes: a cell with its own check box shows and sets its checked state; any other cell
//   of a Cell_Editor::Check column shows "Y" as checked and stores "Y" or "N".
//
// Typical use by a window:
//     ASG = new Rule_Grid(this);
//     ASG->setObjectName("ASG");
//     ASG->Set_Table(Rule_Table(columns, 251)); // columns: the window's std::vector<Rule_Column>
//     ASG->Table().Add_Check_Boxes(1);          // check-box variant only
//     ASG->Table().Set_Header_Texts(state);     // in Set_Lang
//     ASG->Refresh();
//     ... Delete_Row_Check(ASG->Table(), ASG->Current_Row(), true); ASG->Refresh();
// After changing the table directly, call Refresh() (or Refresh_Row for one row).

#include "core/edit/edit_history.h"
#include "core/edit/table_edit.h"
#include "core/tables/rule_table.h"

#include <QAbstractItemDelegate>
#include <QTableView>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;

namespace cfr::gui {

class Rule_Grid_Model;
class Rule_Grid_Delegate;
class Grid_Find_Bar;

// What the grid does as a spreadsheet, from its context menu and keys.
enum class Grid_Action {
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Clear,
    Select_All,
    Fill_Down,
    Fill_Series,
    Fill_Positions,
    Find,
    Replace,
    Find_Next,     // F3, not in the menu
    Find_Previous, // Shift+F3, not in the menu
    Close_Find,    // Esc while the find bar is open
};

class Rule_Grid : public QTableView {
    Q_OBJECT
public:
    explicit Rule_Grid(QWidget* parent = nullptr);

    // The table the grid shows; the grid owns it.
    Rule_Table& Table();
    const Rule_Table& Table() const;

    // Replaces the table and lays the grid out from its columns (widths, hidden columns); the
    // current cell goes to row 1, first shown column.
    void Set_Table(Rule_Table table);

    // Shows the table as it is now: after row operations, loading, Set_Header_Texts, changes of
    // `shown` or of the row count. A change of size lays the grid out anew (widths included);
    // otherwise the column widths the user chose stay.
    void Refresh();
    void Refresh_Row(int row);
    // Column widths and the row-number column width from the table's columns.
    void Apply_Widths();

    // Turns on the two table conveniences, read from `state` at each key or double click:
    // Enter moves to the next field (Enable_Jump_Field_Tables) and a double click on a header
    // fits the column to its contents (Double_Click_Auto_Size). Without a state (the default)
    // both keep the grid's default behaviour and header double clicks do nothing.
    void Set_Options(const Shared_State* state);

    // The current cell in table positions; row 1, column 1 when there is none.
    Cell_Pos Current_Cell() const;
    int Current_Row() const { return Current_Cell().row; }
    void Set_Current_Cell(Cell_Pos cell);

    // Whether a double click on a cell of column `col` opens its editor (default yes). A window
    // that opens a dialog on double click turns it off for that column; the signal comes either way.
    void Set_Edit_On_Double_Click(int col, bool on);

    // Fits column `col` to its header and the contents of every row.
    void Auto_Size_Column(int col);

    QModelIndex Index_Of(Cell_Pos cell) const;

    // ---- editing as a spreadsheet (rule_grid_editing.cpp) ----
    // Turns on blocks, the clipboard, undo, fill and find with the table's rules; texts and
    // messages come from `state` and go to `messages`.
    void Set_Editing(const Edit_Rules& rules, const Shared_State& state, Message_Box& messages);
    // Menu captions and the find bar's texts from the text table (a window's Set_Lang).
    void Set_Lang();
    // The find bar this grid opens with Ctrl+F (placed above the grid by its window).
    void Set_Find_Bar(Grid_Find_Bar* bar);
    Grid_Find_Bar* Find_Bar() const { return find_bar; }

    Selection Current_Selection() const;
    // Rows whose every shown column is selected; empty when the selection is not whole rows.
    std::vector<int> Selected_Whole_Rows() const;
    // Selects the block between two corners; the current cell goes to its top-left cell. The
    // program shows it (what an edit changed, a match): it never makes the row buttons act on
    // several rows, until the user selects anew.
    void Select_Cells(Cell_Pos from, Cell_Pos to);

    // The table as it is now is where undo stops (a show by the program, a new table), and what
    // Changed() compares with.
    void Reset_History();
    // The table differs from what it was at the last Reset_History (read-only flags aside).
    bool Changed() const;
    // Whatever changed since the last record becomes one undo step.
    void Record_Edit();
    const Edit_History& History() const { return history; }

    QAction* Action(Grid_Action action) const;
    const Edit_Rules& Editing_Rules() const { return rules; }
    void Show_Refusal(const std::string& text);
    QMenu* Context_Menu() const { return context_menu; }

    void Copy();
    void Cut();
    void Paste();
    void Clear();
    void Undo();
    void Redo();
    void Fill(Grid_Action kind);
    void Open_Find(bool replace);
    // The row buttons with several whole rows that the user selected: one question naming how
    // many, then all of them. False (nothing done) otherwise (Row_Button_Rows): the button then
    // acts on the current row as always.
    bool Delete_Selected_Rows();
    bool Insert_Selected_Rows();

signals:
    void Current_Cell_Changed(int row, int col);
    // The user picked `text` from the drop-down of a cell; the cell already holds it.
    void Combo_Picked(int row, int col, const QString& text);
    // The user changed a cell (typed, picked or toggled); the table already holds the change.
    void Cell_Edited(int row, int col);
    // A double click on a rule cell (not on a header).
    void Cell_Double_Clicked(int row, int col);
    // A double click on the header of column `col`, after any auto-size.
    void Header_Double_Clicked(int col);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Ctrl with Home, End or an arrow moves as in a spreadsheet and selects the cell it goes to
    // (with Shift, extends the selection to it).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void Lay_Out();
    // Shift+Space: every row that holds a selected cell, selected whole.
    void Select_Whole_Rows();
    void Jump();
    void Sync_Hidden();
    void Header_Double_Click(int section);
    bool Edits_On_Double_Click(int col) const;
    void Make_Actions();
    void Update_Actions();
    void Record_Later();
    // Shows an edit's outcome: the refusal, or the table with the changed cells selected.
    bool Show_Result(const Edit_Result& result);
    void Select_Changed(const std::vector<Cell_Pos>& cells);

    Rule_Grid_Model* grid_model;
    Rule_Grid_Delegate* delegate;
    QAbstractButton* corner = nullptr;
    const Shared_State* options = nullptr;
    std::vector<int> no_double_click_edit; // column positions

    Edit_Rules rules;
    const Shared_State* texts = nullptr;
    Message_Box* messages = nullptr;
    Edit_History history;
    Rule_Table shown_table; // as at the last Reset_History
    bool record_pending = false;
    bool selection_by_program = false; // the selection shows an edit; the user did not pick it
    bool selecting = false;            // the program is changing the selection
    std::vector<QAction*> actions;     // by Grid_Action
    QMenu* context_menu = nullptr;
    Grid_Find_Bar* find_bar = nullptr;
};

} // namespace cfr::gui
