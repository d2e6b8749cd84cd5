#pragma once

#include "widgets/base_dialog.h"

namespace cfr::gui {

// The about window.
class TFAbout : public Base_Dialog {
    Q_OBJECT
public:
    TFAbout(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
};

} // namespace cfr::gui
