#include "gui/widgets/rule_grid_delegate.h"

#include "gui/widgets/style.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace cfr::gui {

namespace {

// The text an editor started with: only a changed text is written back, so that opening and
// leaving an editor never rewrites a cell (a drop-down list cannot show a value that is not one
// of its items, and a line edit would flatten a multi-line template).
const char* const Original_Property = "rule_grid_original";

// What the user typed into a drop-down list without free text since its editor opened.
const char* const Typed_Property = "rule_grid_typed";

const Rule_Column& Column_Of(const Rule_Grid_Model* model, const QModelIndex& index) {
    return model->Table().Column(Rule_Grid_Model::Cell_Of(index).col);
}

// A key typed into a drop-down list: the list shows the item the whole typed text names (the
// combo box's own search would start again at each pause, and the first key alone would pick and
// close). True when the key was taken.
bool Type_Into_List(QComboBox* combo, const QKeyEvent* key) {
    QString typed = combo->property(Typed_Property).toString();
    if (key->key() == Qt::Key_Backspace) {
        if (typed.isEmpty()) return false;
        typed.chop(1);
    } else {
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        if (typed.isEmpty() && text == QStringLiteral(" ")) return false; // Space opens the list
        typed += text;
    }
    combo->setProperty(Typed_Property, typed);
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(S(combo->itemText(i)));
    combo->setCurrentIndex(Item_Named(items, S(typed)));
    return true;
}

} // namespace

Rule_Grid_Delegate::Rule_Grid_Delegate(Rule_Grid_Model* model, QObject* parent)
    : QStyledItemDelegate(parent), grid_model(model) {}

QWidget* Rule_Grid_Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                          const QModelIndex& index) const {
    const Rule_Column& column = Column_Of(grid_model, index);
    if (grid_model->Is_Check_Cell(Rule_Grid_Model::Cell_Of(index))) return nullptr;
    if (column.editor != Cell_Editor::List && column.editor != Cell_Editor::Combo) {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    auto* combo = new QComboBox(parent);
    combo->setEditable(column.editor == Cell_Editor::Combo);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : column.items) combo->addItem(Q(item));
    // A picked item goes into the cell at once; a list without free text also ends the edit, as
    // choosing from a drop-down does. (A free-text editor stays open: Enter in it may pick a
    // preset, and it must not be closed twice.)
    const QPersistentModelIndex target(index);
    auto* self = const_cast<Rule_Grid_Delegate*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo, target] {
        combo->setProperty(Typed_Property, QString()); // picked, not typed: Picked follows below
        emit self->commitData(combo);
        if (!combo->isEditable()) emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        if (target.isValid()) emit self->Picked(target);
    });
    return combo;
}

void Rule_Grid_Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    editor->setProperty(Original_Property, text);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        if (combo->isEditable()) combo->setEditText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
}

void Rule_Grid_Delegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (!combo->isEditable() && combo->currentIndex() < 0) return;
        text = combo->currentText();
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        text = line->text();
    } else {
        return;
    }
    if (text == editor->property(Original_Property).toString()) return;
    model->setData(index, text, Qt::EditRole);
    // An item chosen by typing is picked as much as one chosen from the list.
    if (!editor->property(Typed_Property).toString().isEmpty())
        emit const_cast<Rule_Grid_Delegate*>(this)->Picked(index);
}

QRect Rule_Grid_Delegate::Check_Rect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionViewItem probe(option);
    probe.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QSize size =
        style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &probe, option.widget).size();
    const Qt::Alignment align =
        Column_Of(grid_model, index).align == Cell_Align::Left    ? Qt::AlignLeft | Qt::AlignVCenter
        : Column_Of(grid_model, index).align == Cell_Align::Right ? Qt::AlignRight | Qt::AlignVCenter
                                                                  : Qt::AlignCenter;
    return QStyle::alignedRect(option.direction, align, size, option.rect.adjusted(3, 0, -3, 0));
}

void Rule_Grid_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (!grid_model->Is_Check_Cell(Rule_Grid_Model::Cell_Of(index))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background, selection and focus as usual, then the box where the column aligns it.
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const bool checked = cell.checkState == Qt::Checked;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    QStyleOptionViewItem box(cell);
    box.rect = Check_Rect(option, index);
    box.state = box.state & ~QStyle::State_HasFocus;
    box.state |= checked ? QStyle::State_On : QStyle::State_Off;
    if (!(index.flags() & Qt::ItemIsUserCheckable)) box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
}

bool Rule_Grid_Delegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!grid_model->Is_Check_Cell(Rule_Grid_Model::Cell_Of(index))) return false;
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !Check_Rect(option, index).contains(mouse->position().toPoint()))
            return false;
        if (event->type() == QEvent::MouseButtonDblClick) return true; // the first click toggled
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        break;
    }
    default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool Rule_Grid_Delegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* combo = qobject_cast<QComboBox*>(object);
        if (combo && !combo->isEditable() && Type_Into_List(combo, static_cast<QKeyEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::KeyPress && Enter_Jumps && Enter_Jumps()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* editor = qobject_cast<QWidget*>(object);
        // Closed here rather than through the default queued close, so the grid can move on
        // at once and the editor is closed exactly once.
        if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit Enter_Pressed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace cfr::gui
