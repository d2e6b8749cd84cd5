/*
 * Builds the two bands each dialog uses and the program's push button. The title band is white
 * with two grey labels at fixed positions; the button band only fixes its height, so callers place
 * buttons by geometry; Picture_Button sets its look through a style sheet.
 */
#include "gui/widgets/bands.h"

#include "gui/widgets/style.h"

namespace cfr::gui {

Title_Band::Title_Band(QWidget* parent, const QString& sw_code, int code_pixels) : QWidget(parent) {
    setObjectName(QStringLiteral("P_Title"));
    setFixedHeight(Title_Band_Height);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    L_SW_Code = new QLabel(sw_code, this);
    L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
    L_SW_Code->setFont(Pixel_Font(code_pixels));
    L_SW_Code->setStyleSheet(QStringLiteral("color: grey"));
    L_SW_Code->move(16, 8);
    // Sizes the label to the code text, since no layout manages it.
    L_SW_Code->adjustSize();
    L_SW_Desc = new QLabel(this);
    L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
    L_SW_Desc->setFont(Pixel_Font(11, true));
    L_SW_Desc->setStyleSheet(QStringLiteral("color: grey"));
    // Placed below the code, whose font is 32 pixels by default.
    L_SW_Desc->move(16, 42);
    // The label is created empty; the minimum width keeps a description set later by Set_Lang from
    // being cut to the empty label's size.
    L_SW_Desc->setMinimumWidth(400);
}

Button_Band::Button_Band(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("P_Button"));
    setFixedHeight(Button_Band_Height);
}

Picture_Button::Picture_Button(QWidget* parent, const QString& object_name) : QPushButton(parent) {
    setObjectName(object_name);
    setCursor(Qt::PointingHandCursor);
    // Enter in a field never clicks these buttons.
    setAutoDefault(false);
    Set_Left_Aligned(false);
}

void Picture_Button::Set_Left_Aligned(bool left) {
    // Replaces the whole sheet on each call; only the text alignment differs between left and
    // centred.
    setStyleSheet(QStringLiteral("QPushButton { background-color: #F8F7ED; border: 1px solid #B0B0B0;"
                                 " border-radius: 3px; padding: 2px 8px; text-align: %1; }"
                                 "QPushButton:hover { background-color: #FFFF99; }"
                                 "QPushButton:pressed { background-color: #FF8000; }"
                                 "QPushButton:disabled { color: #A0A0A0; }")
                      .arg(left ? QStringLiteral("left") : QStringLiteral("center")));
}

} // namespace cfr::gui
