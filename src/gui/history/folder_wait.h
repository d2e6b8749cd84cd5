#pragma once
// The windows' wait for a configuration folder that another program is saving into: the wait
// runs on a worker thread while a small dialog names who holds the folder and offers Cancel, so
// the windows never freeze. A free folder is taken at once, without a dialog.

#include "core/app/folder_lock.h"
#include "gui/widgets/gui_context.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace cfr::gui {

class Folder_Wait_Dialog : public QDialog {
    Q_OBJECT
public:
    Folder_Wait_Dialog(QWidget* parent, Gui_Context& context);
    void Show_Holder(const std::optional<Folder_Holder>& holder);
    void reject() override; // Cancel, Escape and the close button only ask the wait to stop
    QLabel* L_Waiting;
    QPushButton* Btn_Cancel;
signals:
    void Cancel_Requested();

private:
    Gui_Context& context;
};

// The lock of `dir` for a save of the windows; not held when the user cancelled the wait or the
// folder cannot be locked (see Why_Not_Locked).
Folder_Lock Lock_Folder_For_Window(Gui_Context& context, const std::string& dir);

} // namespace cfr::gui
