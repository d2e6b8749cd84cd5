#pragma once

#include "widgets/base_dialog.h"

namespace cfr::gui {

// MQTT publish and subscribe tables.
class TFMQTT_Set_Topic : public Base_Dialog {
    Q_OBJECT
public:
    TFMQTT_Set_Topic(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;
};

} // namespace cfr::gui
