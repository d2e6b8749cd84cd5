#pragma once
// Shown while the configurator waits for the updater: the other windows take no input, but they
// repaint, and the elapsed seconds show that nothing hangs. It has no cancel: the wait ends when the
// updater ends or the wait's limit has passed.

#include "core/update/program_start.h"
#include "gui/widgets/base_dialog.h"

#include <QLabel>

namespace cfr::gui {

class TFUpdate_Progress : public Base_Dialog, public Wait_Observer {
    Q_OBJECT
public:
    TFUpdate_Progress(Gui_Context& context, QWidget* parent);
    void Set_Lang() override;

    void Wait_Begins() override;
    void Waiting(std::int64_t elapsed_ms) override;
    void Wait_Ends() override;

    QLabel* L_Running;
    QLabel* L_Elapsed;

public slots:
    void reject() override {} // neither Esc nor the title bar ends the wait

private:
    void Show_Seconds(std::int64_t seconds);
    std::int64_t shown_seconds = -1;
};

} // namespace cfr::gui
