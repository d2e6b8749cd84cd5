#pragma once

#include "widgets/base_dialog.h"

namespace cfr::gui {

// OPC UA variable list.
class TFOPC_UA_Server_Access : public Base_Dialog {
    Q_OBJECT
public:
    TFOPC_UA_Server_Access(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
};

} // namespace cfr::gui
