#include "tables/TFOPC_UA_Server_Access.h"

#include "widgets/style.h"

namespace cfr::gui {

TFOPC_UA_Server_Access::TFOPC_UA_Server_Access(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFOPC_UA_Server_Access"), 1200, 337) {
    Set_Lang();
}

void TFOPC_UA_Server_Access::Set_Lang() {
    setWindowTitle(QT(1400));
    P_Title->L_SW_Desc->setText(QT(1401));
}

} // namespace cfr::gui
