/*
 * Grid_Find_Bar is a row of find and replace controls that works on its Rule_Grid's table through
 * core find and edit functions. It shows results by moving or refreshing the grid. Typing in the
 * find field recounts the matches, and Find moves the grid's current cell. Replace_One and
 * Replace_All first record the grid's pending edits, then run the core edit and either show its
 * refusal or refresh the grid. Until Set_Lang has given the bar its texts, Show_Count, Replace_One
 * and Replace_All return at once. Shortcut actions and an event filter on both fields send keys to
 * the bar rather than to the window around it.
 */
#include "gui/widgets/grid_find_bar.h"

#include "core/app/text_util.h"
#include "core/edit/edit_texts.h"
#include "core/edit/table_edit.h"
#include "core/lang/count_texts.h"
#include "gui/widgets/rule_grid.h"
#include "gui/widgets/style.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <utility>

namespace cfr::gui {

// The grid pointer is dereferenced unchecked by every action, so it must be non-null and outlive
// the bar.
Grid_Find_Bar::Grid_Find_Bar(Rule_Grid* grid_, QWidget* parent) : QWidget(parent), grid(grid_) {
    setObjectName(QStringLiteral("Find_Bar"));
    setFont(Window_Font());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    // Sets the object name and returns the same widget, so a widget can be created and named in
    // one expression; each cast back is to the type just created.
    const auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    L_Find = static_cast<QLabel*>(named(new QLabel(this), "L_Find"));
    E_Find = static_cast<QLineEdit*>(named(new QLineEdit(this), "E_Find"));
    E_Find->setMinimumWidth(180);
    Btn_Previous = static_cast<QPushButton*>(named(new QPushButton(this), "Btn_Previous"));
    Btn_Next = static_cast<QPushButton*>(named(new QPushButton(this), "Btn_Next"));
    L_Count = static_cast<QLabel*>(named(new QLabel(this), "L_Count"));
    L_Count->setMinimumWidth(90);
    L_Replace = static_cast<QLabel*>(named(new QLabel(this), "L_Replace"));
    E_Replace = static_cast<QLineEdit*>(named(new QLineEdit(this), "E_Replace"));
    E_Replace->setMinimumWidth(180);
    Btn_Replace = static_cast<QPushButton*>(named(new QPushButton(this), "Btn_Replace"));
    Btn_Replace_All = static_cast<QPushButton*>(named(new QPushButton(this), "Btn_Replace_All"));
    // Inside a dialog a push button would become its default button: Enter in the find field
    // finds, it never presses a button of the bar or of the window.
    for (QPushButton* button : {Btn_Previous, Btn_Next, Btn_Replace, Btn_Replace_All})
        button->setAutoDefault(false);
    Btn_Close = static_cast<QToolButton*>(named(new QToolButton(this), "Btn_Close"));
    Btn_Close->setText(QStringLiteral("\u2715"));
    Btn_Close->setAutoRaise(true);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{L_Find, E_Find, Btn_Previous, Btn_Next, L_Count, L_Replace,
                                         E_Replace, Btn_Replace, Btn_Replace_All})
        layout->addWidget(widget);
    layout->addStretch(1);
    layout->addWidget(Btn_Close);

    // The count is recomputed on every change of the find text, so the label follows the text as
    // it is typed.
    connect(E_Find, &QLineEdit::textChanged, this, &Grid_Find_Bar::Show_Count);
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Find(true); });
    connect(Btn_Previous, &QPushButton::clicked, this, [this] { Find(false); });
    connect(Btn_Replace, &QPushButton::clicked, this, &Grid_Find_Bar::Replace_One);
    connect(Btn_Replace_All, &QPushButton::clicked, this, &Grid_Find_Bar::Replace_All);
    connect(Btn_Close, &QToolButton::clicked, this, &Grid_Find_Bar::Close);
    // The filter lets the bar see Enter in either field before the field or an enclosing dialog
    // handles it.
    E_Find->installEventFilter(this);
    E_Replace->installEventFilter(this);

    // The keys work from the bar as from the grid; Esc here must close the bar, never the window.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::Key_Escape), [this] { Close(); }},
        {QKeySequence(Qt::Key_F3), [this] { Find(true); }},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { Find(false); }},
        {QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Open(false); }},
        {QKeySequence(Qt::CTRL | Qt::Key_H), [this] { Open(true); }},
    };
    for (const auto& [key, act] : keys) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        // WidgetWithChildrenShortcut makes each key act only while the focus is inside the bar.
        // Ctrl+F, F3 and Esc here therefore do not clash with the same keys bound on the grid or
        // the window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, act);
        addAction(action);
    }
    // The bar starts hidden; Open shows it.
    hide();
}

void Grid_Find_Bar::Set_Lang(const Shared_State& state) {
    // Only the pointer is kept, so `state` must outlive the bar: counts and replacements read
    // their texts from it later.
    texts = &state;
    const auto text = [&state](int index) { return Q(state.Text(index)); };
    L_Find->setText(text(edit_text::Find_Label));
    E_Find->setToolTip(text(edit_text::Match_Case_Hint));
    Btn_Previous->setText(text(edit_text::Find_Previous));
    Btn_Next->setText(text(edit_text::Find_Next));
    L_Replace->setText(text(edit_text::Replace_Label));
    Btn_Replace->setText(text(edit_text::Replace_One));
    Btn_Replace_All->setText(text(edit_text::Replace_All));
    Btn_Close->setToolTip(text(edit_text::Close_Bar));
    Show_Count();
}

// Only the replace half is toggled; the find controls stay visible in both modes.
void Grid_Find_Bar::Set_Replace_Shown(bool shown) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{L_Replace, E_Replace, Btn_Replace, Btn_Replace_All})
        widget->setVisible(shown);
}

void Grid_Find_Bar::Open(bool replace) {
    Set_Replace_Shown(replace);
    show();
    E_Find->setFocus();
    // Selecting the old text lets the first keystroke replace it, while F3 can still search for it
    // unchanged.
    E_Find->selectAll();
    Show_Count();
}

void Grid_Find_Bar::Close() {
    hide();
    // Focus returns to the grid so its keys work again.
    grid->setFocus();
    // The grid's Close_Find action is disabled because the bar is no longer open; the check skips
    // this when the grid has no such action.
    if (QAction* action = grid->Action(Grid_Action::Close_Find)) action->setEnabled(false);
}

bool Grid_Find_Bar::Has_Text() const {
    return !E_Find->text().isEmpty();
}

// Sets the label by case. With no texts it does nothing, and with empty find text it clears the
// label. With no matching cell it shows No_Match. Otherwise, when Match_Number gives a positive
// number for the current cell, it fills Match_Count with {number, total}, e.g. 3 and 12; when that
// number is not positive, it shows only the total, e.g. "12".
void Grid_Find_Bar::Show_Count() {
    if (!texts) return;
    const std::string needle = S(E_Find->text());
    if (needle.empty()) {
        L_Count->clear();
        return;
    }
    const Rule_Table& table = grid->Table();
    const int total = Count_Matches(table, needle);
    if (total == 0) {
        L_Count->setText(Q(texts->Text(edit_text::No_Match)));
        return;
    }
    const int number = Match_Number(table, grid->Current_Cell(), needle);
    L_Count->setText(number > 0 ? Q(Format_Text(texts->Text(edit_text::Match_Count), {number, total}))
                                : Q(std::to_string(total)));
}

void Grid_Find_Bar::Find(bool forward) {
    const std::string needle = S(E_Find->text());
    // With no match nothing is selected; the count is still refreshed because the current cell may
    // have moved.
    if (const std::optional<Cell_Pos> match =
            Find_Match(grid->Table(), grid->Current_Cell(), needle, forward))
        grid->Select_Cells(*match, *match);
    Show_Count();
}

void Grid_Find_Bar::Replace_One() {
    if (!texts) return;
    const std::string needle = S(E_Find->text());
    // Edits made before this one are recorded first, so they form their own undo step apart from
    // the replacement.
    grid->Record_Edit();
    const Edit_Result result = Replace_In_Cell(grid->Table(), grid->Current_Cell(), needle,
                                               S(E_Replace->text()), grid->Editing_Rules(), *texts);
    // A refusal is shown by the grid, and the cursor stays on the cell.
    if (!result.Done()) {
        grid->Show_Refusal(result.refusal);
        return;
    }
    // The grid is refreshed only when a cell changed; Find(true) then moves to the next match, so
    // repeated presses replace one match after another.
    if (result.cells > 0) grid->Refresh();
    Find(true);
}

void Grid_Find_Bar::Replace_All() {
    if (!texts) return;
    grid->Record_Edit();
    // Qualified with cfr:: so the core function is called and not this member of the same name.
    const Edit_Result result = cfr::Replace_All(grid->Table(), S(E_Find->text()), S(E_Replace->text()),
                                                grid->Editing_Rules(), *texts);
    if (!result.Done()) {
        grid->Show_Refusal(result.refusal);
        return;
    }
    grid->Refresh();
    Show_Count();
    // This message about how many cells were replaced overwrites the count that Show_Count has
    // just set, and stays until the next Show_Count.
    L_Count->setText(Q(Count_Text(*texts, edit_text::Replaced, result.cells)));
}

bool Grid_Find_Bar::eventFilter(QObject* object, QEvent* event) {
    // Enter finds the next match (Shift+Enter the one before) instead of reaching the dialog's
    // default button.
    if (event->type() == QEvent::KeyPress && (object == E_Find || object == E_Replace)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the replace field replaces in the current cell and moves on; in the find field
        // it searches forward, or backward with Shift. Returning true consumes the key.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (object == E_Replace)
                Replace_One();
            else
                Find(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    // Every other event, and keys other than Enter, pass on unchanged.
    return QWidget::eventFilter(object, event);
}

} // namespace cfr::gui
