/*
 * Shows one change report in a non-modal dialog: a wrapped label with the before and after sides,
 * the changes list below it, and a Close button in the bottom band. Show_Report keeps the report
 * it is given, so Set_Lang can draw it again in a new language, and every resize lays the widgets
 * out again from the window's size.
 */
#include "gui/history/TFChanges.h"

#include "gui/history/changes_view.h"
#include "gui/widgets/style.h"

namespace cfr::gui {
namespace {

constexpr int Client_Width = 760;
constexpr int Client_Height = 480;
constexpr int Margin = 12;

} // namespace

TFChanges::TFChanges(Gui_Context& context_, QWidget* parent)
    : Base_Dialog(context_, parent, QStringLiteral("TFChanges"), Client_Width, Client_Height, false) {
    setMinimumSize(Client_Width, Client_Height);
    L_Sides = new QLabel(this);
    L_Sides->setObjectName(QStringLiteral("L_Sides"));
    L_Sides->setWordWrap(true);
    TV_Changes = new Changes_View(this, context.state, QStringLiteral("TV_Changes"));
    P_Button = new Button_Band(this);
    Btn_Close = new Picture_Button(P_Button, QStringLiteral("Btn_Close"));
    Btn_Close->setGeometry(16, 6, 110, 28);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(TV_Changes, Btn_Close);
    Lay_Out();
    Set_Lang();
}

void TFChanges::Lay_Out() {
    const int top = Title_Band_Height + 8;
    L_Sides->setGeometry(Margin, top, width() - 2 * Margin, 48);
    // The label gets 48 pixels and the list starts 54 below `top`, a 6-pixel gap; the list takes
    // the rest of the height down to 8 pixels above the button band.
    TV_Changes->setGeometry(Margin, top + 54, width() - 2 * Margin,
                            height() - top - 54 - Button_Band_Height - 8);
    P_Button->setGeometry(0, height() - Button_Band_Height, width(), Button_Band_Height);
}

void TFChanges::resizeEvent(QResizeEvent* event) {
    Base_Dialog::resizeEvent(event);
    Lay_Out();
}

void TFChanges::Set_Lang() {
    setWindowTitle(QT(2032));
    P_Title->L_SW_Desc->setText(QT(2045));
    P_Title->L_SW_Desc->adjustSize();
    Btn_Close->setText(QT(2010));
    TV_Changes->Set_Lang();
    // Draws the stored report again so its side captions use the new language.
    Show_Report(report);
}

void TFChanges::Show_Report(const Change_Report& shown) {
    report = shown;
    P_Title->L_SW_Code->setText(Q(context.state.SW_Code));
    L_Sides->setText(
        Q(T(2042) + ": " + Side_Text(report.before) + "\n" + T(2043) + ": " + Side_Text(report.after)));
    TV_Changes->Show_Changes(report.changes);
}

} // namespace cfr::gui
