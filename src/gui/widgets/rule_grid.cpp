/*
 * Rule_Grid is a QTableView over Rule_Grid_Model, which exposes the grid's Rule_Table. Table
 * column c is view column c-1: column 0 of the table is drawn as the vertical header, and its
 * header text is painted on the corner button. Set_Table and Refresh lay the view out from the
 * table's column widths and shown flags, and Refresh and Refresh_Row also record an undo step.
 * Options from Shared_State, read at each key or double click, turn on Enter jumping to the next
 * field and auto-sizing on a header double click. Ctrl with an arrow, Home or End moves through
 * Ctrl_Jump and selects the cell it reaches, and Shift+Space widens the selection to whole rows.
 */
#include "gui/widgets/rule_grid.h"

#include "gui/widgets/rule_grid_delegate.h"
#include "gui/widgets/rule_grid_model.h"
#include "gui/widgets/style.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <algorithm>
#include <optional>

namespace cfr::gui {

namespace {

// Every row has this height; with the Fixed resize mode below, the view lays out rows without
// measuring their contents.
constexpr int Row_Height = 20;

} // namespace

// The model and the delegate are children of the grid, so Qt deletes them with it; the delegate is
// given the model to read cells from.
Rule_Grid::Rule_Grid(QWidget* parent)
    : QTableView(parent), grid_model(new Rule_Grid_Model(this)),
      delegate(new Rule_Grid_Delegate(grid_model, this)) {
    setModel(grid_model);
    setItemDelegate(delegate);
    setFont(Window_Font());
    // Blocks (drag, Shift), several blocks (Ctrl), whole rows from the row numbers.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No edit on a click of the current cell: its delayed start would open an editor behind a
    // dialog that a window opens on double click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // The corner's select-all click is turned off; the button is still found below and painted as
    // the header of the row-number column.
    setCornerButtonEnabled(false);

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(Row_Height);
    rows->setSectionsClickable(true);
    rows->setHighlightSections(true);
    rows->setResizeContentsPrecision(-1);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setResizeContentsPrecision(-1); // auto-size looks at every row, not only the visible ones
    // The view sizes a column on a double click of its border by itself; here that too follows
    // the auto-size option.
    disconnect(columns, SIGNAL(sectionHandleDoubleClicked(int)), this, nullptr);
    // With the view's own handler disconnected, a double click on a border or on a section both go
    // to Header_Double_Click, which sizes the column only when the option allows it.
    connect(columns, &QHeaderView::sectionHandleDoubleClicked, this, &Rule_Grid::Header_Double_Click);
    connect(columns, &QHeaderView::sectionDoubleClicked, this, &Rule_Grid::Header_Double_Click);

    // The corner shows the header of the row-number column.
    corner = findChild<QAbstractButton*>();
    // The corner is taken as the first QAbstractButton child; if none is found, every later use
    // skips it because each one checks for null.
    if (corner) corner->installEventFilter(this);

    // A selection the user makes (click, drag, keys, the row numbers) is the user's again.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // While `selecting` is true the change is the program's own, and the flag stays set.
        if (!selecting) selection_by_program = false;
    });
    // A press on a row number counts as the user's selection even when the selection it leaves
    // does not change.
    connect(rows, &QHeaderView::sectionPressed, this, [this] { selection_by_program = false; });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!current.isValid()) return;
        const Cell_Pos cell = Rule_Grid_Model::Cell_Of(current);
        // The view index is converted to table positions before the signal is emitted.
        emit Current_Cell_Changed(cell.row, cell.col);
    });
    // The model's signal is forwarded as the grid's own, so windows connect to the grid.
    connect(grid_model, &Rule_Grid_Model::Cell_Edited, this, &Rule_Grid::Cell_Edited);
    // A drop-down choice and what the window sets with it (a type's length) make one step: the
    // record waits until the event that made the edit is handled.
    connect(grid_model, &Rule_Grid_Model::Cell_Edited, this, &Rule_Grid::Record_Later);
    Make_Actions();
    // The delegate asks at each Enter, so a later change of the option takes effect at once;
    // without options the answer is false.
    delegate->Enter_Jumps = [this] { return options && options->Enable_Jump_Field_Tables; };
    connect(delegate, &Rule_Grid_Delegate::Enter_Pressed, this, &Rule_Grid::Jump);
    connect(delegate, &Rule_Grid_Delegate::Picked, this, [this](const QModelIndex& index) {
        const Cell_Pos cell = Rule_Grid_Model::Cell_Of(index);
        // The text sent is the one the table now holds for the cell.
        emit Combo_Picked(cell.row, cell.col, Q(Table().Text(cell.row, cell.col)));
    });
}

Rule_Table& Rule_Grid::Table() {
    return grid_model->Table();
}

const Rule_Table& Rule_Grid::Table() const {
    return grid_model->Table();
}

// Order matters: the model takes the table first, Lay_Out reads it, and Reset_History then marks
// it as the point where undo stops and as the baseline for Changed.
void Rule_Grid::Set_Table(Rule_Table table) {
    grid_model->Set_Table(std::move(table));
    Lay_Out();
    Reset_History();
}

void Rule_Grid::Refresh() {
    // When the model reports a full change, the view is laid out anew with widths from the table;
    // otherwise the user's column widths stay, and only hidden flags and the corner are updated.
    if (grid_model->Refresh()) {
        Lay_Out();
    } else {
        Sync_Hidden();
        if (corner) corner->update();
    }
    // Every refresh ends with a record, so a change the program made to the table before calling
    // Refresh becomes one undo step.
    Record_Edit();
}

void Rule_Grid::Refresh_Row(int row) {
    grid_model->Refresh_Row(row);
    Record_Edit();
}

void Rule_Grid::Lay_Out() {
    Apply_Widths();
    Sync_Hidden();
    if (corner) corner->update();
    // Example: with table columns 1 and 2 hidden and column 3 shown, the current cell goes to row
    // 1, column 3; with no column shown it stays at column 1.
    Cell_Pos first{1, 1};
    for (int col = 1; col < Table().Col_Count(); ++col) {
        if (Table().Column(col).shown) {
            first.col = col;
            break;
        }
    }
    Set_Current_Cell(first);
}

void Rule_Grid::Apply_Widths() {
    const Rule_Table& table = Table();
    // Column 0 is the row-number column and is drawn as the vertical header, so its width becomes
    // the header's fixed width.
    if (table.Col_Count() > 0) verticalHeader()->setFixedWidth(table.Column(0).width);
    for (int col = 1; col < table.Col_Count(); ++col) setColumnWidth(col - 1, table.Column(col).width);
}

void Rule_Grid::Sync_Hidden() {
    const Rule_Table& table = Table();
    for (int col = 1; col < table.Col_Count(); ++col) {
        const bool hidden = !table.Column(col).shown;
        // Only columns whose state differs are changed, so columns already right are left alone.
        if (isColumnHidden(col - 1) != hidden) setColumnHidden(col - 1, hidden);
    }
}

void Rule_Grid::Set_Options(const Shared_State* state) {
    options = state;
}

Cell_Pos Rule_Grid::Current_Cell() const {
    const QModelIndex current = currentIndex();
    // With no current cell the result is row 1, column 1, so callers always get a position.
    return current.isValid() ? Rule_Grid_Model::Cell_Of(current) : Cell_Pos{1, 1};
}

void Rule_Grid::Set_Current_Cell(Cell_Pos cell) {
    const QModelIndex index = Index_Of(cell);
    // A cell with no valid index is ignored, and the current cell stays where it was.
    if (!index.isValid()) return;
    setCurrentIndex(index);
    scrollTo(index);
}

QModelIndex Rule_Grid::Index_Of(Cell_Pos cell) const {
    return grid_model->Index_Of(cell);
}

void Rule_Grid::Set_Edit_On_Double_Click(int col, bool on) {
    // Erasing first keeps each column in the list at most once; the list holds only the columns
    // whose editing is turned off.
    std::erase(no_double_click_edit, col);
    if (!on) no_double_click_edit.push_back(col);
}

bool Rule_Grid::Edits_On_Double_Click(int col) const {
    return std::find(no_double_click_edit.begin(), no_double_click_edit.end(), col) ==
           no_double_click_edit.end();
}

void Rule_Grid::Auto_Size_Column(int col) {
    // Column 0 and positions past the last column are ignored.
    if (col >= 1 && col < Table().Col_Count()) resizeColumnToContents(col - 1);
}

void Rule_Grid::Header_Double_Click(int section) {
    // Header sections are view columns, one less than table columns: section 2 is table column 3.
    const int col = section + 1;
    // Auto_Size_Column_DblClick decides from the table and the option; without options nothing is
    // sized, but the signal below is still emitted.
    if (options && Auto_Size_Column_DblClick(Table(), 0, col, options->Double_Click_Auto_Size))
        Auto_Size_Column(col);
    emit Header_Double_Clicked(col);
}

void Rule_Grid::Jump() {
    if (!options) return;
    const Jump_Result jump = Jump_Next_Field(Table(), Current_Cell(), 13, options->Enable_Jump_Field_Tables);
    // The grid moves only when Jump_Next_Field took the key and gave a different cell.
    if (jump.swallowed && !(jump.cell == Current_Cell())) Set_Current_Cell(jump.cell);
}

void Rule_Grid::keyPressEvent(QKeyEvent* event) {
    // The modifiers must be exactly Shift, so Ctrl+Shift+Space goes on to the view.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ShiftModifier) {
        Select_Whole_Rows();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && options && options->Enable_Jump_Field_Tables) {
        // Enter from an editor is handled by the delegate; one that reaches the grid while an
        // editor is open still keeps what was typed.
        if (QWidget* editor = indexWidget(currentIndex())) {
            // Committing before closing keeps the typed text; NoHint leaves the cursor in place so
            // that Jump decides the move.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        Jump();
        event->accept();
        return;
    }
    // Without the option, Enter and every other key keep the view's own handling.
    QTableView::keyPressEvent(event);
}

void Rule_Grid::Select_Whole_Rows() {
    // Runs of consecutive row numbers become one range each. Example: rows 2, 3, 4, 7 give ranges
    // 2 to 4 and 7 to 7, each from column 1 to the last column.
    const std::vector<int> rows = Selected_Rows(Table(), Current_Selection());
    if (rows.empty()) return;
    QItemSelection whole;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
        whole.select(Index_Of({rows[i], 1}), Index_Of({rows[end - 1], Table().Col_Count() - 1}));
        i = end;
    }
    selectionModel()->select(whole, QItemSelectionModel::ClearAndSelect);
    // Whole rows picked with the keys are the user's selection, so the row buttons may act on
    // them.
    selection_by_program = false;
}

namespace {

bool Is_Jump_Key(int key) {
    return key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Up || key == Qt::Key_Down ||
           key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

QModelIndex Rule_Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    std::optional<Jump_Key> key;
    switch (action) {
    case MoveHome:
        key = Jump_Key::Home;
        break;
    case MoveEnd:
        key = Jump_Key::End;
        break;
    case MoveUp:
        key = Jump_Key::Up;
        break;
    case MoveDown:
        key = Jump_Key::Down;
        break;
    case MoveLeft:
        key = Jump_Key::Left;
        break;
    case MoveRight:
        key = Jump_Key::Right;
        break;
    default:
        break;
    }
    // Only Ctrl with one of the six moves goes through Ctrl_Jump; other actions, and moves without
    // Ctrl, follow the view's rules.
    if (key && (modifiers & Qt::ControlModifier)) return Index_Of(Ctrl_Jump(Table(), Current_Cell(), *key));
    return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags Rule_Grid::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    // The view's own rule keeps the selection where it was when Ctrl moves the cursor (so that
    // Ctrl+click can add cells); a spreadsheet selects the cell Ctrl+Home, Ctrl+End or Ctrl+arrow
    // goes to, and extends to it with Shift.
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // SelectCurrent extends the current selection range to the new cell; ClearAndSelect leaves
        // only that cell selected.
        if ((key->modifiers() & Qt::ControlModifier) && Is_Jump_Key(key->key()))
            return (key->modifiers() & Qt::ShiftModifier) ? QItemSelectionModel::SelectCurrent
                                                          : QItemSelectionModel::ClearAndSelect;
    }
    return QTableView::selectionCommand(index, event);
}

void Rule_Grid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other buttons and double clicks outside any cell keep the view's handling and emit no
    // signal.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    const Cell_Pos cell = Rule_Grid_Model::Cell_Of(index);
    // Accepting without calling the base class skips opening the editor; the signal is emitted in
    // both cases.
    if (Edits_On_Double_Click(cell.col))
        QTableView::mouseDoubleClickEvent(event);
    else
        event->accept();
    emit Cell_Double_Clicked(cell.row, cell.col);
}

bool Rule_Grid::eventFilter(QObject* object, QEvent* event) {
    // The corner is painted as a single header section labelled with table cell (0, 0) in the
    // horizontal header's font; returning true replaces the button's own painting.
    if (object == corner && corner && event->type() == QEvent::Paint) {
        QStylePainter painter(corner);
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.text = Q(Table().Text(0, 0));
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Raised;
        painter.setFont(horizontalHeader()->font());
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }
    return QTableView::eventFilter(object, event);
}

} // namespace cfr::gui
