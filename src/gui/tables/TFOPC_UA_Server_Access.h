#pragma once

#include "core/app/shown_file.h"
#include "gui/widgets/base_dialog.h"
#include "gui/widgets/rule_grid.h"

namespace cfr::gui {

// OPC UA variable list: up to 250 variables in the grid ASG, kept in OPC_UA_Server.xml of the
// open configuration. Every showing rebuilds the list from the file; OK checks and saves it.
class TFOPC_UA_Server_Access : public Base_Dialog {
    Q_OBJECT
public:
    TFOPC_UA_Server_Access(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;

    QWidget* P_Grid; // the find bar and the grid
    Rule_Grid* ASG;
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

    bool Do_Copy = false; // a row of this list was copied since the window was shown
    Shown_File shown;     // the file as loaded, so OK notices a change made on disk since

    void FormShow() override;
    // Cancel, Esc and the window's close button: with changes that OK has not saved, asks first.
    void reject() override;
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    void Btn_ExportClick();
    void Btn_ImportClick();
    // The data map of the rows as they stand and the saved MQTT topics; a double click on a
    // finding of a variable selects its row.
    void Btn_MapClick();
    void ASGComboChange(int row, int col, const QString& text);

private:
    void Init_Table();
};

} // namespace cfr::gui
