#pragma once

#include "widgets/base_dialog.h"

namespace cfr::gui {

// Communication parameters window.
class TFParGen : public Base_Dialog {
    Q_OBJECT
public:
    TFParGen(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
};

} // namespace cfr::gui
