#pragma once
// Colours and fonts shared by the windows of the configurator.

#include <QColor>
#include <QFont>
#include <QString>
#include <string>

namespace cfr::gui {

inline const QColor Window_Colour(248, 247, 237); // #F8F7ED
inline const QColor Pressed_Colour(255, 128, 0);  // #FF8000
inline const QColor Caption_Grey(128, 128, 128);

QFont Window_Font();                             // Verdana 8 pt
QFont Pixel_Font(int pixels, bool bold = false); // Verdana by pixel height

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string S(const QString& text) {
    return text.toStdString();
}

} // namespace cfr::gui
