/*
 * Sets up the shared frame of each dialog: modal, window colour and font, a fixed or starting
 * size, and a title band across the top. showEvent calls FormShow only for shows the program
 * makes, and resizeEvent keeps the title band the dialog's full width; subclasses lay out the rest
 * below Title_Band_Height.
 */
#include "gui/widgets/base_dialog.h"

#include "gui/widgets/style.h"

#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace cfr::gui {

Base_Dialog::Base_Dialog(Gui_Context& context_, QWidget* parent, const QString& class_name, int client_width,
                         int client_height, bool fixed_size)
    : QDialog(parent), context(context_) {
    setObjectName(class_name);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Window_Colour);
    setPalette(palette);
    setFont(Window_Font());
    if (fixed_size)
        setFixedSize(client_width, client_height);
    else
        resize(client_width, client_height);
    // The software code is read once here; subclasses refresh it in FormShow.
    P_Title = new Title_Band(this, Q(context.state.SW_Code));
    P_Title->setGeometry(0, 0, client_width, Title_Band_Height);
}

void Base_Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window.
    if (!event->spontaneous()) FormShow();
}

void Centre_On_Screen(QWidget& window) {
    const QScreen* shown_on = window.screen();
    if (!shown_on) return;
    const QRect area = shown_on->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    // A window taller or wider than the screen keeps its title bar on it.
    window.move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

void Base_Dialog::Centre_On_Screen() {
    gui::Centre_On_Screen(*this);
}

void Base_Dialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    P_Title->setGeometry(0, 0, width(), Title_Band_Height);
}

} // namespace cfr::gui
