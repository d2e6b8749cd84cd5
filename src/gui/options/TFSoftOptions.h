#pragma once

#include "widgets/base_dialog.h"

namespace cfr::gui {

// Software options: language, connection and table options.
class TFSoftOptions : public Base_Dialog {
    Q_OBJECT
public:
    TFSoftOptions(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
};

} // namespace cfr::gui
