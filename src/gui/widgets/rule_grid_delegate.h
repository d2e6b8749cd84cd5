#pragma once
// Cell painting and in-place editors of Rule_Grid, chosen by the column's editor kind: a line
// edit, a drop-down list, a drop-down with free text, or a check box painted in the cell (no
// editor widget, toggled by a click on the box or the space bar). Editors exist only while a
// cell is being edited.

#include "gui/widgets/rule_grid_model.h"

#include <QStyledItemDelegate>
#include <functional>

namespace cfr::gui {

class Rule_Grid_Delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    Rule_Grid_Delegate(Rule_Grid_Model* model, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Asked on Enter in an editor: true makes Enter end the edit at once and report Enter_Pressed.
    std::function<bool()> Enter_Jumps;

signals:
    // The user picked an item of a drop-down; the cell already holds it.
    void Picked(const QModelIndex& index);
    // Enter ended an edit (only while Enter_Jumps says so); the editor is closed.
    void Enter_Pressed();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QRect Check_Rect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    Rule_Grid_Model* grid_model;
};

} // namespace cfr::gui
