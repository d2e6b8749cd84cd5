// Rule_Grid as a spreadsheet: the selection handed to core, the system clipboard, undo and redo,
// fill, find, and the context menu. Every decision is core's (edit/); this file only moves data
// between the view, the clipboard and the table.

#include "core/app/text_util.h"
#include "core/edit/edit_texts.h"
#include "gui/widgets/grid_find_bar.h"
#include "gui/widgets/rule_grid.h"
#include "gui/widgets/rule_grid_model.h"
#include "gui/widgets/style.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <algorithm>

namespace cfr::gui {
namespace {

// One row of the action table. Its action value is also the slot in the actions vector, so every
// Grid_Action listed must have a value below the table's size.
struct Action_Def {
    Grid_Action action;
    // Passed to texts->Text for the label. An action with -1 still gets its keys and is enabled
    // like the others, but never appears in the context menu.
    int text; // -1: not in the menu
    std::vector<QKeySequence> keys;
    bool separator_before = false;
};

// The actions in menu order.
const std::vector<Action_Def>& Action_Defs() {
    // Built once on first call. Its order is the menu order, and separator_before puts a separator
    // above that item.
    static const std::vector<Action_Def> defs = {
        {Grid_Action::Undo, edit_text::Undo, {QKeySequence::Undo}},
        {Grid_Action::Redo,
         edit_text::Redo,
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {Grid_Action::Cut, edit_text::Cut, {QKeySequence::Cut}, true},
        {Grid_Action::Copy, edit_text::Copy, {QKeySequence::Copy}},
        {Grid_Action::Paste, edit_text::Paste, {QKeySequence::Paste}},
        {Grid_Action::Clear, edit_text::Clear, {QKeySequence(Qt::Key_Delete)}},
        {Grid_Action::Select_All, edit_text::Select_All, {QKeySequence::SelectAll}},
        {Grid_Action::Fill_Down, edit_text::Fill_Down, {QKeySequence(Qt::CTRL | Qt::Key_D)}, true},
        {Grid_Action::Fill_Series, edit_text::Fill_Series, {}},
        {Grid_Action::Fill_Positions, edit_text::Fill_Positions, {}},
        {Grid_Action::Find, edit_text::Find, {QKeySequence(Qt::CTRL | Qt::Key_F)}, true},
        {Grid_Action::Replace, edit_text::Replace, {QKeySequence(Qt::CTRL | Qt::Key_H)}},
        {Grid_Action::Find_Next, -1, {QKeySequence(Qt::Key_F3)}},
        {Grid_Action::Find_Previous, -1, {QKeySequence(Qt::SHIFT | Qt::Key_F3)}},
        {Grid_Action::Close_Find, -1, {QKeySequence(Qt::Key_Escape)}},
    };
    return defs;
}

// An absent format gives nullopt, so "no payload" stays distinct from an empty one. The bytes are
// copied with their explicit size, so embedded zero bytes survive.
std::optional<std::string> Bytes_Of(const QMimeData* mime, const QString& format) {
    if (!mime->hasFormat(format)) return std::nullopt;
    const QByteArray bytes = mime->data(format);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

// Must run before Action or Update_Actions, since both index the actions vector without checks.
// Reset_History and Record_Edit test actions.empty() because they can run earlier.
void Rule_Grid::Make_Actions() {
    actions.assign(Action_Defs().size(), nullptr);
    context_menu = new QMenu(this);
    context_menu->setObjectName(QStringLiteral("Grid_Menu"));
    for (const Action_Def& def : Action_Defs()) {
        auto* action = new QAction(this);
        action->setShortcuts(QList<QKeySequence>(def.keys.begin(), def.keys.end()));
        // Keys act while the grid or its cell editor has the focus; an open editor keeps the
        // editing keys (copy, paste, undo, Delete, Esc) for its own text.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Every action starts disabled. Update_Actions switches them on once Set_Editing has given
        // the grid its texts.
        action->setEnabled(false);
        addAction(action);
        // Stored by enum value rather than table position, so Action(x) finds the action whatever
        // order the table lists it in.
        actions[static_cast<std::size_t>(def.action)] = action;
        if (def.text >= 0) {
            if (def.separator_before) context_menu->addSeparator();
            context_menu->addAction(action);
        }
        // Copied out of def so the lambda needs no reference into the table and dispatches on this
        // one kind.
        const Grid_Action which = def.action;
        connect(action, &QAction::triggered, this, [this, which] {
            switch (which) {
            case Grid_Action::Undo:
                Undo();
                break;
            case Grid_Action::Redo:
                Redo();
                break;
            case Grid_Action::Cut:
                Cut();
                break;
            case Grid_Action::Copy:
                Copy();
                break;
            case Grid_Action::Paste:
                Paste();
                break;
            case Grid_Action::Clear:
                Clear();
                break;
            case Grid_Action::Select_All:
                selectAll();
                break;
            case Grid_Action::Fill_Down:
            case Grid_Action::Fill_Series:
            case Grid_Action::Fill_Positions:
                Fill(which);
                break;
            case Grid_Action::Find:
                Open_Find(false);
                break;
            case Grid_Action::Replace:
                Open_Find(true);
                break;
            case Grid_Action::Find_Next:
            case Grid_Action::Find_Previous:
                // F3 and Shift+F3 search forward or back only when the bar has search text.
                // Otherwise they open the find bar, so the user can enter text first.
                if (find_bar && find_bar->Has_Text())
                    find_bar->Find(which == Grid_Action::Find_Next);
                else
                    Open_Find(false);
                break;
            case Grid_Action::Close_Find:
                if (find_bar) find_bar->Close();
                break;
            }
        });
    }
    // Refreshed just before the menu appears, so Undo, Redo and Close_Find match the history and
    // find bar at that moment.
    connect(context_menu, &QMenu::aboutToShow, this, &Rule_Grid::Update_Actions);
}

// Keeps pointers to the shared state and the message box, not copies. The rest of this file treats
// a non-null texts as "editing is on".
void Rule_Grid::Set_Editing(const Edit_Rules& edit_rules, const Shared_State& state,
                            Message_Box& message_box) {
    rules = edit_rules;
    texts = &state;
    messages = &message_box;
    Set_Lang();
    Update_Actions();
}

void Rule_Grid::Set_Lang() {
    // Before Set_Editing there are no texts, so the labels are left as they are.
    if (!texts) return;
    for (const Action_Def& def : Action_Defs())
        if (def.text >= 0) Action(def.action)->setText(Q(texts->Text(def.text)));
    if (find_bar) find_bar->Set_Lang(*texts);
}

void Rule_Grid::Set_Find_Bar(Grid_Find_Bar* bar) {
    find_bar = bar;
    if (texts && bar) bar->Set_Lang(*texts);
    Update_Actions();
}

QAction* Rule_Grid::Action(Grid_Action action) const {
    return actions[static_cast<std::size_t>(action)];
}

void Rule_Grid::Update_Actions() {
    // First every action follows on. The lines below then narrow particular ones, so they must
    // stay after this loop or the blanket enable would override them.
    const bool on = texts != nullptr;
    for (const Action_Def& def : Action_Defs()) Action(def.action)->setEnabled(on);
    Action(Grid_Action::Undo)->setEnabled(on && history.Can_Undo());
    Action(Grid_Action::Redo)->setEnabled(on && history.Can_Redo());
    // Fill Positions needs a position column: a position_col of 0 leaves it disabled even while
    // editing is on.
    Action(Grid_Action::Fill_Positions)->setEnabled(on && rules.position_col > 0);
    const bool finding = on && find_bar != nullptr;
    for (const Grid_Action a :
         {Grid_Action::Find, Grid_Action::Replace, Grid_Action::Find_Next, Grid_Action::Find_Previous})
        Action(a)->setEnabled(finding);
    // Escape is only claimed while the find bar is visible, since a disabled action's shortcut
    // does not trigger.
    Action(Grid_Action::Close_Find)->setEnabled(finding && find_bar->isVisible());
}

// Without texts the grid behaves as a plain table view and shows no grid menu.
void Rule_Grid::contextMenuEvent(QContextMenuEvent* event) {
    if (!texts) {
        QTableView::contextMenuEvent(event);
        return;
    }
    context_menu->popup(event->globalPos());
    event->accept();
}

// ---- selection ----

Selection Rule_Grid::Current_Selection() const {
    // Qt's 0-based ranges become core's 1-based ones. A Qt range with top 0, left 2, bottom 1,
    // right 3 becomes {1, 3, 2, 4}.
    Selection selection;
    selection.current = Current_Cell();
    selection.by_program = selection_by_program;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        selection.ranges.push_back(
            {range.top() + 1, range.left() + 1, range.bottom() + 1, range.right() + 1});
    return selection;
}

std::vector<int> Rule_Grid::Selected_Whole_Rows() const {
    return Whole_Rows(Table(), Current_Selection());
}

void Rule_Grid::Select_Cells(Cell_Pos from, Cell_Pos to) {
    // The corners are ordered first: from (5,2) to (3,4) gives first (3,2) and last (5,4). If
    // either index is invalid, the selection is left unchanged.
    const QModelIndex first = Index_Of({std::min(from.row, to.row), std::min(from.col, to.col)});
    const QModelIndex last = Index_Of({std::max(from.row, to.row), std::max(from.col, to.col)});
    if (!first.isValid() || !last.isValid()) return;
    // selecting is true only during these two calls. NoUpdate moves the current cell without
    // touching the selection, so only ClearAndSelect decides what is selected.
    selecting = true;
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    selecting = false;
    // Set after the selection change, so Current_Selection reports this selection as made by the
    // program.
    selection_by_program = true;
    scrollTo(first);
}

// Selects the bounding box of the changed cells: (2,5) and (4,1) give (2,1) to (4,5). An empty
// list leaves the selection alone.
void Rule_Grid::Select_Changed(const std::vector<Cell_Pos>& cells) {
    if (cells.empty()) return;
    Cell_Pos top_left = cells.front();
    Cell_Pos bottom_right = cells.front();
    for (const Cell_Pos& cell : cells) {
        top_left = {std::min(top_left.row, cell.row), std::min(top_left.col, cell.col)};
        bottom_right = {std::max(bottom_right.row, cell.row), std::max(bottom_right.col, cell.col)};
    }
    Select_Cells(top_left, bottom_right);
}

// ---- undo ----

void Rule_Grid::Reset_History() {
    // Sets a new undo baseline, and shown_table becomes the reference that Changed compares
    // against.
    history.Reset(Table());
    shown_table = Table();
    if (!actions.empty()) Update_Actions();
}

// Compares with the table as of the last Reset_History, not the last recorded edit, so undoing
// back to that point reports no change.
bool Rule_Grid::Changed() const {
    return Table_Changed(shown_table, Table());
}

// The pending flag is cleared first, so a Record_Later already queued does nothing after this
// direct call. Actions are refreshed only when history.Record reports a new step.
void Rule_Grid::Record_Edit() {
    record_pending = false;
    if (history.Record(Table()) && !actions.empty()) Update_Actions();
}

// Several calls before control returns to the event loop collapse into one Record_Edit. The zero
// timer fires after the current event is handled.
void Rule_Grid::Record_Later() {
    if (record_pending) return;
    record_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (record_pending) Record_Edit();
    });
}

// Any unrecorded change is recorded first, so Undo steps back over it rather than losing it. The
// cells history.Undo returns are then refreshed and selected.
void Rule_Grid::Undo() {
    Record_Edit();
    const std::vector<Cell_Pos> cells = history.Undo(Table());
    grid_model->Refresh();
    Select_Changed(cells);
    Update_Actions();
}

// Same order as Undo: record, step, refresh the model, select what changed, update the actions.
void Rule_Grid::Redo() {
    Record_Edit();
    const std::vector<Cell_Pos> cells = history.Redo(Table());
    grid_model->Refresh();
    Select_Changed(cells);
    Update_Actions();
}

// ---- clipboard and edits ----

void Rule_Grid::Show_Refusal(const std::string& text) {
    if (messages) messages->Error(text);
}

// On refusal the reason is shown and false is returned without refreshing. On success the view
// refreshes and the caller may adjust the selection.
bool Rule_Grid::Show_Result(const Edit_Result& result) {
    if (!result.Done()) {
        Show_Refusal(result.refusal);
        return false;
    }
    Refresh();
    return true;
}

void Rule_Grid::Copy() {
    if (!texts) return;
    // No block means the selection is not one rectangle, and nothing reaches the clipboard.
    const std::optional<Cell_Block> block = Copy_Block(Table(), Current_Selection());
    if (!block) {
        if (messages) messages->Error(texts->Text(edit_text::Not_A_Rectangle));
        return;
    }
    // The clipboard receives both tab-separated text and SYLK under Sylk_Mime, and takes ownership
    // of mime.
    auto* mime = new QMimeData;
    mime->setText(Q(Block_Tsv(*block)));
    const std::string sylk = Block_Sylk(*block);
    mime->setData(QString::fromLatin1(Sylk_Mime),
                  QByteArray(sylk.data(), static_cast<qsizetype>(sylk.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

// When no block can be copied, Copy is called only to show its error, and no cell is cleared.
// Otherwise Clear records and clears through core.
void Rule_Grid::Cut() {
    if (!texts || !Copy_Block(Table(), Current_Selection())) {
        Copy(); // says why
        return;
    }
    Copy();
    Clear();
}

void Rule_Grid::Paste() {
    if (!texts) return;
    // Pending changes are recorded before the paste changes the table, so undo returns to the
    // state just before it.
    Record_Edit();
    Clip_Offer offer;
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData()) {
        // Read_Clip is given every format that is present and chooses among them.
        offer.libreoffice_tsv = Bytes_Of(mime, QString::fromLatin1(Libreoffice_Tsv_Mime));
        if (mime->hasHtml()) offer.html = S(mime->html());
        if (mime->hasText()) offer.plain = S(mime->text());
    }
    Clip_Limits limits;
    // One less than Row_Count, floored at zero: a Row_Count of 1 gives 0, and a Row_Count of 0
    // gives -1 clamped to 0. Columns are limited to the shown columns.
    limits.max_rows = static_cast<std::size_t>(std::max(Table().Row_Count() - 1, 0));
    limits.max_cols = Shown_Columns(Table()).size();
    const Clip_Read read = Read_Clip(offer, limits);
    // A clipboard fault shows its text and pastes nothing.
    if (read.fault != Clip_Fault::None) {
        if (messages) messages->Error(Clip_Fault_Text(read.fault, *texts));
        return;
    }
    const Edit_Result result = Paste_Block(Table(), Current_Selection(), read.cells, rules, *texts);
    // The pasted block stays selected, as in a spreadsheet (a filled selection stays as it was).
    if (Show_Result(result) && result.pasted)
        Select_Cells({result.pasted->top, result.pasted->left},
                     {result.pasted->bottom, result.pasted->right});
}

void Rule_Grid::Clear() {
    if (!texts) return;
    Record_Edit();
    Show_Result(Clear_Cells(Table(), Current_Selection(), rules, *texts));
}

// Any kind other than Fill_Down or Fill_Series goes to Fill_Positions.
void Rule_Grid::Fill(Grid_Action kind) {
    if (!texts) return;
    Record_Edit();
    const Selection selection = Current_Selection();
    if (kind == Grid_Action::Fill_Down)
        Show_Result(cfr::Fill_Down(Table(), selection, rules, *texts));
    else if (kind == Grid_Action::Fill_Series)
        Show_Result(cfr::Fill_Series(Table(), selection, rules, *texts));
    else
        Show_Result(cfr::Fill_Positions(Table(), selection, rules, *texts));
}

// Returns false when editing is off or fewer than two rows are picked, leaving the caller to
// handle the request. It returns true whether or not the user confirms.
bool Rule_Grid::Delete_Selected_Rows() {
    const std::vector<int> rows = Row_Button_Rows(Table(), Current_Selection());
    if (!texts || !messages || rows.size() < 2) return false;
    const long long count = static_cast<long long>(rows.size());
    if (!messages->Question(Format_Text(texts->Text(edit_text::Delete_Rows_Question), {count}))) return true;
    Record_Edit();
    Delete_Rows(Table(), rows, rules);
    Refresh();
    return true;
}

bool Rule_Grid::Insert_Selected_Rows() {
    const std::vector<int> rows = Row_Button_Rows(Table(), Current_Selection());
    if (!texts || !messages || rows.size() < 2) return false;
    const long long count = static_cast<long long>(rows.size());
    if (!messages->Question(Format_Text(texts->Text(edit_text::Insert_Rows_Question), {count}))) return true;
    Record_Edit();
    // When core finds no room, the error names the row count and no refresh follows.
    if (!Insert_Rows(Table(), rows, rules)) {
        messages->Error(Format_Text(texts->Text(edit_text::No_Room), {count}));
        return true;
    }
    Refresh();
    return true;
}

// Without a find bar nothing happens. Update_Actions runs afterwards so Close_Find sees the bar as
// visible.
void Rule_Grid::Open_Find(bool replace) {
    if (!find_bar) return;
    find_bar->Open(replace);
    Update_Actions();
}

} // namespace cfr::gui
