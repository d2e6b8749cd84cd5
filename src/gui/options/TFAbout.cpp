#include "options/TFAbout.h"

#include "widgets/style.h"

namespace cfr::gui {

TFAbout::TFAbout(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFAbout"), 425, 148) {
    Set_Lang();
}

void TFAbout::Set_Lang() {
    setWindowTitle(QStringLiteral("About CFR117"));
    P_Title->L_SW_Desc->setText(Q(context.state.SW_Description));
}

} // namespace cfr::gui
