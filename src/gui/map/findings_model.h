#pragma once
// The findings of a data map as a list of four columns (level, bytes, items, message), read from
// the map in place: even tens of thousands of findings list at once.

#include "core/app/shared_state.h"
#include "core/map/data_map.h"

#include <QAbstractTableModel>

namespace cfr::gui {

class Findings_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    Findings_Model(QObject* parent, const Shared_State& state);

    // The map to list; it must outlive the model's use of it.
    void Set_Map(const Data_Map* map);
    // The texts follow a language switch.
    void Texts_Changed();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const Shared_State& state;
    const Data_Map* map = nullptr;
};

} // namespace cfr::gui
