#pragma once

#include "core/map/data_map.h"
#include "gui/widgets/base_dialog.h"

#include <QTreeView>
#include <optional>
#include <vector>

class QLabel;

namespace cfr::gui {

class Data_Map_Picture;
class Findings_Model;

// Data Map: what uses each byte of the internal data array, and the mapping mistakes, for the
// rows of the window it was opened from and the saved file of the other side. It shows and
// writes nothing. A double click on a finding closes it and names the finding's item that
// belongs to that window (Picked_Item).
class TFData_Map : public Base_Dialog {
    Q_OBJECT
public:
    TFData_Map(Gui_Context& context, QWidget* parent);
    ~TFData_Map() override;
    void Set_Lang() override;

    // The map to show and the sides of the window that opens it (built before exec, so that a
    // show by the window system never builds it again).
    void Set_Map(Data_Map map, std::vector<Map_Side> sides);
    const Data_Map& Map() const { return map; }

    // The item the last double click picked, if it belongs to the opening window.
    std::optional<Map_Item> Picked_Item;

    void LV_FindingsDblClick(const QModelIndex& index);

    Data_Map_Picture* P_Map;
    std::vector<QLabel*> L_Legend_Colour; // the uses, then the problem outline
    std::vector<QLabel*> L_Legend;
    QLabel* L_Summary;
    QLabel* L_Errors;
    QTreeView* LV_Findings;
    Button_Band* P_Button;
    Picture_Button* Btn_Close;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Lay_Out();
    void Show_Texts();

    Data_Map map;
    std::vector<Map_Side> sides;
    Findings_Model* findings;
};

// Opens the Data Map window (the one of the context, else one of its own) over `map` for the
// window `parent` showing `sides`; the item of the finding double-clicked in it that belongs to
// that window, if any.
std::optional<Map_Item> Show_Data_Map(Gui_Context& context, QWidget* parent, Data_Map map,
                                      std::vector<Map_Side> sides);

} // namespace cfr::gui
