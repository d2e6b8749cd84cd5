#include "gui/widgets/rule_grid_model.h"

#include "gui/widgets/style.h"

#include <QColor>
#include <algorithm>

namespace cfr::gui {

namespace {

Qt::Alignment Alignment_Of(Cell_Align align) {
    switch (align) {
    case Cell_Align::Centre:
        return Qt::AlignCenter;
    case Cell_Align::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Cell_Align::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

Rule_Grid_Model::Rule_Grid_Model(QObject* parent) : QAbstractTableModel(parent) {}

void Rule_Grid_Model::Set_Table(Rule_Table new_table) {
    beginResetModel();
    table = std::move(new_table);
    model_rows = std::max(table.Row_Count() - 1, 0);
    model_cols = std::max(table.Col_Count() - 1, 0);
    endResetModel();
}

bool Rule_Grid_Model::Refresh() {
    if (table.Row_Count() - 1 != model_rows || table.Col_Count() - 1 != model_cols) {
        beginResetModel();
        model_rows = std::max(table.Row_Count() - 1, 0);
        model_cols = std::max(table.Col_Count() - 1, 0);
        endResetModel();
        return true;
    }
    if (model_rows > 0 && model_cols > 0)
        emit dataChanged(index(0, 0), index(model_rows - 1, model_cols - 1));
    if (model_cols > 0) emit headerDataChanged(Qt::Horizontal, 0, model_cols - 1);
    if (model_rows > 0) emit headerDataChanged(Qt::Vertical, 0, model_rows - 1);
    return false;
}

void Rule_Grid_Model::Refresh_Row(int row) {
    if (row < 1 || row > model_rows || model_cols == 0) return;
    emit dataChanged(index(row - 1, 0), index(row - 1, model_cols - 1));
}

bool Rule_Grid_Model::Valid(const QModelIndex& index) const {
    return index.isValid() && table.Valid(index.row() + 1, index.column() + 1);
}

bool Rule_Grid_Model::Is_Check_Cell(Cell_Pos cell) const {
    if (!table.Valid(cell.row, cell.col)) return false;
    return table.Cell(cell.row, cell.col).has_check || table.Column(cell.col).editor == Cell_Editor::Check;
}

int Rule_Grid_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : model_rows;
}

int Rule_Grid_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : model_cols;
}

QVariant Rule_Grid_Model::data(const QModelIndex& index, int role) const {
    if (!Valid(index)) return {};
    const Cell_Pos cell = Cell_Of(index);
    const Rule_Column& column = table.Column(cell.col);
    switch (role) {
    case Qt::DisplayRole:
        if (Is_Check_Cell(cell)) return {};
        return Q(table.Cell(cell.row, cell.col).text);
    case Qt::EditRole:
        return Q(table.Cell(cell.row, cell.col).text);
    case Qt::CheckStateRole:
        if (!Is_Check_Cell(cell)) return {};
        return table.Shows_Checked(cell.row, cell.col) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        return QColor::fromRgb(column.colour);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment_Of(column.align));
    default:
        return {};
    }
}

bool Rule_Grid_Model::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!Valid(index)) return false;
    const Cell_Pos cell = Cell_Of(index);
    Rule_Cell& target = table.Cell(cell.row, cell.col);
    if (target.read_only) return false;
    if (role == Qt::CheckStateRole && Is_Check_Cell(cell)) {
        const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
        if (target.has_check)
            target.checked = checked;
        else
            target.text = std::string(checked ? "Y" : "N");
    } else if (role == Qt::EditRole && !Is_Check_Cell(cell)) {
        std::string text = S(value.toString());
        if (text == target.text) return true;
        target.text = std::move(text);
    } else {
        return false;
    }
    emit dataChanged(index, index);
    emit Cell_Edited(cell.row, cell.col);
    return true;
}

Qt::ItemFlags Rule_Grid_Model::flags(const QModelIndex& index) const {
    if (!Valid(index)) return Qt::NoItemFlags;
    const Cell_Pos cell = Cell_Of(index);
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (table.Cell(cell.row, cell.col).read_only) return result;
    return result | (Is_Check_Cell(cell) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant Rule_Grid_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= model_cols) return {};
        if (role == Qt::DisplayRole) return Q(table.Text(0, section + 1));
        if (role == Qt::ToolTipRole) {
            const std::string& hint = table.Hint(section + 1);
            return hint.empty() ? QVariant() : QVariant(Q(hint));
        }
        return {};
    }
    if (section < 0 || section >= model_rows) return {};
    if (role == Qt::DisplayRole) return Q(table.Text(section + 1, 0));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

} // namespace cfr::gui
