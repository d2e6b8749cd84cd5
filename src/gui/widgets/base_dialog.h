#pragma once
// Common frame of the configurator's dialogs: fixed client size, the window colour, the title
// band with the software code, and Set_Lang to apply the text table.

#include "gui/widgets/bands.h"
#include "gui/widgets/gui_context.h"

#include <QDialog>

namespace cfr::gui {

// Puts a window in the middle of the screen it is shown on; one larger than the screen keeps its
// title bar on it. The main window and the dialogs that centre themselves share it.
void Centre_On_Screen(QWidget& window);

class Base_Dialog : public QDialog {
    Q_OBJECT
public:
    Base_Dialog(Gui_Context& context, QWidget* parent, const QString& class_name, int client_width,
                int client_height, bool fixed_size = true);
    virtual void Set_Lang() = 0;
    // Loads what the window shows, each time the program shows it. Not called for a show by the
    // window system (restoring a minimised window): what the user typed stays.
    virtual void FormShow() {}

protected:
    void showEvent(QShowEvent* event) final;
    void resizeEvent(QResizeEvent* event) override;
    // Puts the window in the middle of the screen it is shown on.
    void Centre_On_Screen();
    const std::string& T(int index) const { return context.state.Text(index); }
    QString QT(int index) const { return QString::fromStdString(T(index)); }

    Gui_Context& context;
    Title_Band* P_Title;
};

} // namespace cfr::gui
