/*
 * Presents a data map's findings as a flat Qt table model: one row per finding in map order, four
 * columns, with texts built on each request from the map and the shared state's language. Set_Map
 * resets the model, and Texts_Changed tells views to ask again after a language switch.
 */
#include "gui/map/findings_model.h"

#include "core/map/data_map_text.h"
#include "gui/widgets/style.h"

#include <QColor>

namespace cfr::gui {
namespace {

// Header texts of the columns: level, bytes, items, message.
constexpr int Header_Texts[] = {1353, 1354, 1355, 1356};
// A finding may name every rule of the array: the list names the first few (laying out a line of
// thousands of names takes the window long), the tip some more.
constexpr std::size_t Items_Listed = 8;
constexpr std::size_t Items_In_Tip = 30;

} // namespace

Findings_Model::Findings_Model(QObject* parent, const Shared_State& state_)
    : QAbstractTableModel(parent), state(state_) {}

void Findings_Model::Set_Map(const Data_Map* map_) {
    // A full reset makes views drop every row and index that pointed into the old map.
    beginResetModel();
    map = map_;
    endResetModel();
}

void Findings_Model::Texts_Changed() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // dataChanged is sent only when rows exist, since with none, index(-1, ...) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int Findings_Model::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has zero children, and there are no rows at all while no map
    // is set.
    return parent.isValid() || !map ? 0 : static_cast<int>(map->findings.size());
}

int Findings_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(std::size(Header_Texts));
}

QVariant Findings_Model::data(const QModelIndex& index, int role) const {
    if (!map || !index.isValid()) return {};
    const Map_Finding& finding = map->findings[static_cast<std::size_t>(index.row())];
    const Finding_Level level = Level_Of(finding.kind);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return Q(Level_Text(level, state));
        case 1:
            return Q(Bytes_Text(finding.start, finding.end, state));
        case 2:
            return Q(Finding_Items_Text(*map, finding, state, Items_Listed));
        default:
            // Column 3, and any higher column, gives the message.
            return Q(Finding_Message(finding, state));
        }
    case Qt::ToolTipRole:
        // The tip repeats the message, then lists up to Items_In_Tip items, one per line.
        return Q(Finding_Message(finding, state) + "\n" +
                 Finding_Items_Text(*map, finding, state, Items_In_Tip, "\n"));
    case Qt::ForegroundRole:
        // Only problem findings are drawn in the problem outline red; other findings keep the
        // view's colour.
        if (level == Finding_Level::Problem)
            return QColor::fromRgb(static_cast<QRgb>(Problem_Outline_Colour));
        return {};
    default:
        return {};
    }
}

QVariant Findings_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(std::size(Header_Texts)))
        return {};
    return Q(state.Text(Header_Texts[section]));
}

} // namespace cfr::gui
