#pragma once

#include "gui/widgets/base_dialog.h"

#include <QLineEdit>

namespace cfr::gui {

// New-configuration dialog: asks for the name and creates the configuration's folders.
class TFNew_Project : public Base_Dialog {
    Q_OBJECT
public:
    TFNew_Project(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;

    QLabel* Label1;
    QLineEdit* E_New_Proj;
    Picture_Button* Btn_OK;
    Picture_Button* Btn_Cancel;

    void Btn_OKClick();

protected:
    void FormShow() override;
};

} // namespace cfr::gui
