#include "options/TFSoftOptions.h"

#include "widgets/style.h"

namespace cfr::gui {

TFSoftOptions::TFSoftOptions(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFSoftOptions"), 509, 373) {
    Set_Lang();
}

void TFSoftOptions::Set_Lang() {
    setWindowTitle(QT(300));
    P_Title->L_SW_Desc->setText(QT(301));
}

} // namespace cfr::gui
