#pragma once

#include "gui/history/change_report_pdf.h"
#include "gui/widgets/base_dialog.h"

#include <QLabel>

namespace cfr::gui {

class Changes_View;

// The changes an update brings to the gateway since its last update from this configuration, as
// the update dialog's "Changes..." shows them.
class TFChanges : public Base_Dialog {
    Q_OBJECT
public:
    TFChanges(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
    void Show_Report(const Change_Report& report);

    QLabel* L_Sides;
    Changes_View* TV_Changes;
    Button_Band* P_Button;
    Picture_Button* Btn_Close;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Lay_Out();
    Change_Report report;
};

} // namespace cfr::gui
