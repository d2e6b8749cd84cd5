#pragma once
// The title band at the top of every window (software code large, description bold) and the
// button band at the bottom.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace cfr::gui {

// The heights every window's bands have: the title band at the top, the button band at the bottom.
inline constexpr int Title_Band_Height = 69;
inline constexpr int Button_Band_Height = 40;

class Title_Band : public QWidget {
    Q_OBJECT
public:
    Title_Band(QWidget* parent, const QString& sw_code, int code_pixels = 32);
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};

class Button_Band : public QWidget {
    Q_OBJECT
public:
    explicit Button_Band(QWidget* parent);
};

// Button with a caption, an optional icon, a hint, and the orange pressed colour of the program.
class Picture_Button : public QPushButton {
    Q_OBJECT
public:
    Picture_Button(QWidget* parent, const QString& object_name);
    void Set_Left_Aligned(bool left);
};

} // namespace cfr::gui
