#include "params/TFParGen.h"

#include "widgets/style.h"

namespace cfr::gui {

TFParGen::TFParGen(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFParGen"), 460, 700) {
    Set_Lang();
}

void TFParGen::Set_Lang() {
    setWindowTitle(QT(400));
    P_Title->L_SW_Desc->setText(QT(401));
}

} // namespace cfr::gui
