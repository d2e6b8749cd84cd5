#include "gui/history/changes_view.h"

#include "core/diff/diff_report.h"
#include "gui/widgets/style.h"

#include <QHeaderView>

namespace cfr::gui {

namespace {

// Added in green, removed in red, moved in blue: the colours of a review tool.
QColor Kind_Colour(Change_Kind kind) {
    switch (kind) {
    case Change_Kind::Added:
        return QColor(0x00, 0x70, 0x20);
    case Change_Kind::Removed:
        return QColor(0xB0, 0x00, 0x00);
    case Change_Kind::Moved:
        return QColor(0x00, 0x40, 0xB0);
    case Change_Kind::Changed:
        break;
    }
    return QColor(0x20, 0x20, 0x20);
}

} // namespace

std::string Side_Text(const Report_Side& side) {
    std::string text = side.name;
    for (const std::string* part : {&side.time, &side.user})
        if (!part->empty()) text += "  " + *part;
    return text;
}

Changes_View::Changes_View(QWidget* parent, const Shared_State& shared, const QString& object_name)
    : QTreeWidget(parent), state(shared) {
    setObjectName(object_name);
    setColumnCount(3);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
    // Names that differ only at their end (the octets of an address) keep that end; the hint
    // shows the whole name.
    setTextElideMode(Qt::ElideMiddle);
    setColumnWidth(0, 260);
    setColumnWidth(1, 150);
    Set_Lang();
}

void Changes_View::Set_Lang() {
    setHeaderLabels({Q(state.Text(2014)), Q(state.Text(2015)), Q(state.Text(2016))});
    Show_Changes(std::vector<Change>(changes));
}

void Changes_View::Show_Changes(const std::vector<Change>& shown) {
    changes = shown;
    shown_changes = static_cast<int>(changes.size());
    clear();
    QTreeWidgetItem* section = nullptr;
    QTreeWidgetItem* change = nullptr;
    for (const Change_Row& row : Change_Rows(changes, state)) {
        QTreeWidgetItem* item = nullptr;
        if (row.level == 0) {
            item = section = new QTreeWidgetItem(this);
            QFont bold = font();
            bold.setBold(true);
            item->setFont(0, bold);
        } else if (row.level == 1) {
            item = change = new QTreeWidgetItem(section);
        } else {
            item = new QTreeWidgetItem(change);
        }
        item->setText(0, Q(row.what));
        item->setText(1, Q(row.old_value));
        item->setText(2, Q(row.new_value));
        // The cells show where two long values differ; the hints show the name and each value whole.
        item->setToolTip(0, Q(row.what));
        item->setToolTip(1, Q(row.old_whole));
        item->setToolTip(2, Q(row.new_whole));
        if (row.level > 0)
            for (int column = 0; column < 3; ++column) item->setForeground(column, Kind_Colour(row.kind));
    }
    expandAll();
    if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
}

} // namespace cfr::gui
