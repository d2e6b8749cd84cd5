#pragma once

#include "widgets/base_dialog.h"

namespace cfr::gui {

// Topic template dialog.
class TFTopicTemplate : public Base_Dialog {
    Q_OBJECT
public:
    TFTopicTemplate(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
};

} // namespace cfr::gui
