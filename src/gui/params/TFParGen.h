#pragma once

#include "core/app/shown_file.h"
#include "core/params/par_gen_layout.h"
#include "gui/params/par_gen_controls.h"
#include "gui/widgets/base_dialog.h"
#include "gui/widgets/category_panel_group.h"

#include <array>
#include <memory>

namespace cfr::gui {

// Communication parameters window: seven collapsible panels over ParGen.xml of the open
// configuration. Each showing loads the file, OK validates and rewrites it, Cancel discards.
class TFParGen : public Base_Dialog {
    Q_OBJECT
public:
    TFParGen(Gui_Context& context, QWidget* parent);
    ~TFParGen() override;
    void Set_Lang() override;

    Button_Band* P_Button;
    Picture_Button* Btn_Test_Connection;
    Picture_Button* Btn_OK;
    Picture_Button* Btn_Cancel;
    Category_Panel_Group* CPG;
    std::array<Category_Panel*, Par_Panel_Count> CP{}; // CP_Ethernet_Connection .. CP_NTP

    void FormShow() override;
    // Puts the focus where the user starts typing (nothing happens on a key before that).
    void Focus_First_Field();
    void Btn_OKClick();
    void Btn_Test_ConnectionClick();
    bool Controllo_Dati();
    void Move_GroupBoxs();
    void On_Change(int element);
    void On_Click(int element);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Order_TAB_Panels_R117();
    bool Dot_Key(QObject* box);
    void Place_Bands();
    // Opens the panel of a field that failed its check, scrolls to it and puts the focus there.
    void Show_Failed_Field(int element);
    void Follow_Tab_Order();

    std::unique_ptr<Par_Gen_Controls> controls;
    Par_Values values;
    Par_Layout layout; // kept: Wi-Fi Direct shows the rows of the type shown before
    // The file shown could not be read whole: OK asks before replacing it.
    bool file_not_read = false;
    Shown_File shown; // the file as loaded, so OK notices a change made on disk since
};

} // namespace cfr::gui
