/*
 * Implements the Wait_Observer calls as a modal progress window. Wait_Begins resets the counter
 * and shows the window, Waiting turns elapsed milliseconds into whole seconds and relabels only
 * when the second changes, and Wait_Ends hides it and marks the counter unset with -1.
 */
#include "gui/update/TFUpdate_Progress.h"

#include "gui/widgets/style.h"

#include <QApplication>

namespace cfr::gui {

TFUpdate_Progress::TFUpdate_Progress(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFUpdate_Progress"), 360, 131) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint); // no close button
    setWindowModality(Qt::ApplicationModal);
    L_Running = new QLabel(this);
    L_Running->setObjectName(QStringLiteral("L_Running"));
    L_Running->setFont(Pixel_Font(13, true));
    L_Running->setGeometry(16, 78, 328, 20);
    L_Elapsed = new QLabel(this);
    L_Elapsed->setObjectName(QStringLiteral("L_Elapsed"));
    L_Elapsed->setGeometry(16, 102, 328, 20);
    Set_Lang();
}

void TFUpdate_Progress::Set_Lang() {
    setWindowTitle(QT(1202));
    P_Title->L_SW_Desc->setText(QT(1203));
    L_Running->setText(QT(1239));
    // -1 means no wait runs, so the label then reads 0.
    Show_Seconds(shown_seconds < 0 ? 0 : shown_seconds);
}

void TFUpdate_Progress::Show_Seconds(std::int64_t seconds) {
    L_Elapsed->setText(QT(1240) + QString::number(seconds));
}

void TFUpdate_Progress::Wait_Begins() {
    shown_seconds = 0;
    Set_Lang();
    show();
    // Lets the window paint before the caller goes on waiting.
    QApplication::processEvents();
}

void TFUpdate_Progress::Waiting(std::int64_t elapsed_ms) {
    // Integer division: 2999 ms gives 2, so the label changes once per second.
    const std::int64_t seconds = elapsed_ms / 1000;
    if (seconds != shown_seconds) {
        shown_seconds = seconds;
        Show_Seconds(seconds);
    }
    // Input to the other windows is refused while this modal window shows.
    QApplication::processEvents();
}

void TFUpdate_Progress::Wait_Ends() {
    hide();
    shown_seconds = -1;
}

} // namespace cfr::gui
