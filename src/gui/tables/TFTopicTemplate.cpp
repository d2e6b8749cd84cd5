#include "tables/TFTopicTemplate.h"

#include "widgets/style.h"

namespace cfr::gui {

TFTopicTemplate::TFTopicTemplate(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFTopicTemplate"), 635, 396) {
    Set_Lang();
}

void TFTopicTemplate::Set_Lang() {
    setWindowTitle(QT(2900));
    P_Title->L_SW_Desc->setText(QT(2902));
}

} // namespace cfr::gui
