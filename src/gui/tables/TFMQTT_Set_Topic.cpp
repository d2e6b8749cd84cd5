#include "tables/TFMQTT_Set_Topic.h"

#include "widgets/style.h"

namespace cfr::gui {

TFMQTT_Set_Topic::TFMQTT_Set_Topic(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFMQTT_Set_Topic"), 1100, 337) {
    Set_Lang();
}

void TFMQTT_Set_Topic::Set_Lang() {
    setWindowTitle(QT(2800));
    P_Title->L_SW_Desc->setText(QT(2801));
}

} // namespace cfr::gui
