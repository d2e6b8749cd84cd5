#pragma once
// Item model over a core Rule_Table, used by Rule_Grid. The table's header row and row-number
// column become the view's headers, so model (r, c) is table cell (r + 1, c + 1). The model owns
// the table; every read goes straight to it, so nothing is copied per cell.

#include "core/tables/rule_table.h"

#include <QAbstractTableModel>

namespace cfr::gui {

class Rule_Grid_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Rule_Grid_Model(QObject* parent);

    Rule_Table& Table() { return table; }
    const Rule_Table& Table() const { return table; }

    // Replaces the whole table (model reset).
    void Set_Table(Rule_Table new_table);
    // After the table was changed directly: a reset when its size changed, else a repaint of
    // every cell and header. Returns true when it was a reset.
    bool Refresh();
    void Refresh_Row(int row);

    static Cell_Pos Cell_Of(const QModelIndex& index) { return {index.row() + 1, index.column() + 1}; }
    QModelIndex Index_Of(Cell_Pos cell) const { return index(cell.row - 1, cell.col - 1); }

    // A check-box cell: its own check box, or a cell of a check-box column (text "Y"/"N").
    bool Is_Check_Cell(Cell_Pos cell) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The user changed a cell (typed text, picked an item, toggled a check box).
    void Cell_Edited(int row, int col);

private:
    bool Valid(const QModelIndex& index) const;

    Rule_Table table;
    int model_rows = 0; // sizes the view knows; they change only through a reset
    int model_cols = 0;
};

} // namespace cfr::gui
