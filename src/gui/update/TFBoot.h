#pragma once

#include "widgets/base_dialog.h"

namespace cfr::gui {

// Update dialog (Ethernet mode).
class TFBoot : public Base_Dialog {
    Q_OBJECT
public:
    TFBoot(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
};

} // namespace cfr::gui
