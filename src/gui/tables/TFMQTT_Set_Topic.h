#pragma once

#include "core/app/shared_state.h"
#include "core/app/shown_file.h"
#include "core/tables/mqtt_tables.h"
#include "gui/tables/table_csv_actions.h"
#include "gui/widgets/base_dialog.h"
#include "gui/widgets/rule_grid.h"

#include <QTabWidget>

namespace cfr::gui {

// MQTT publish and subscribe tables, one grid per page; the rules are kept in MQTT_Set_Topic.xml.
class TFMQTT_Set_Topic : public Base_Dialog {
    Q_OBJECT
public:
    TFMQTT_Set_Topic(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;

    void FormShow() override;
    // Cancel, Esc and the window's close button: with changes that OK has not saved, asks first.
    void reject() override;
    bool Controllo_dati();
    void Btn_OKClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    // Act on the table of the page being shown.
    void Btn_ExportClick();
    void Btn_ImportClick();
    // The data map of both tables as they stand and the saved variable list; a double click on
    // a finding of a rule shows its table and selects its row.
    void Btn_MapClick();
    void ACG_MQTT_DblClickCell(Rule_Grid* grid, int row, int col);
    void Show_Form_Topic(Rule_Grid* grid, int row, int col);

    // The grid of the page being shown.
    Rule_Grid* Active_Grid() const;

    QTabWidget* PageControl1;
    QWidget* TS_MQTT_Publish;
    QWidget* TS_MQTT_Subscribe;
    Rule_Grid* ACG_Pub;
    Rule_Grid* ACG_Sub;
    Button_Band* P_Button;
    Picture_Button* Btn_OK;
    Picture_Button* Btn_Cancel;
    Picture_Button* Btn_DelRow;
    Picture_Button* Btn_InsRow;
    Picture_Button* Btn_CopyRow;
    Picture_Button* Btn_PasteRow;
    Picture_Button* Btn_Export;
    Picture_Button* Btn_Import;
    Picture_Button* Btn_Map;

    Text_List Hint_MQTT_Set_Topic_Pub; // entry p-1: hint of column position p
    Text_List Hint_MQTT_Set_Topic_Sub;
    int Byte_IN = MQTT_Byte_Area;
    int Byte_OUT = MQTT_Byte_Area;
    bool Do_Copy_Pub = false;
    bool Do_Copy_Sub = false;
    Shown_File shown; // the file as loaded, so OK notices a change made on disk since

private:
    Rule_Grid* Make_Grid(QWidget* page, const QString& name, MQTT_List list);
    MQTT_List List_Of(const Rule_Grid* grid) const;
    Csv_Action Csv_Of(const Rule_Grid* grid) const;
    // Asks before rules below a row without topic are dropped; false keeps the window open.
    bool Confirm_Dropped_Rules();
};

} // namespace cfr::gui
