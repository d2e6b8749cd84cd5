#include "update/TFBoot.h"

#include "widgets/style.h"

namespace cfr::gui {

TFBoot::TFBoot(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFBoot"), 449, 230) {
    Set_Lang();
}

void TFBoot::Set_Lang() {
    setWindowTitle(QT(1202));
    P_Title->L_SW_Desc->setText(QT(1203));
}

} // namespace cfr::gui
