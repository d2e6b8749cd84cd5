#include "gui/widgets/style.h"

namespace cfr::gui {

QFont Window_Font() {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    return font;
}

QFont Pixel_Font(int pixels, bool bold) {
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace cfr::gui
