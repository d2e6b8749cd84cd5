#include "options/about_logo.h"

#include "widgets/style.h"

#include <QPainter>
#include <QPainterPath>

namespace cfr::gui {

QPixmap About_Logo(int size) {
    QPixmap logo(size, size);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;

    QLinearGradient background(0, 0, 0, s);
    background.setColorAt(0, Pressed_Colour.lighter(125));
    background.setColorAt(1, Pressed_Colour.darker(115));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

    // Two nodes joined through the gateway in the middle.
    QPen link(Qt::white, s * 0.06, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(link);
    painter.drawLine(QPointF(s * 0.25, s * 0.5), QPointF(s * 0.75, s * 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(s * 0.22, s * 0.5), s * 0.11, s * 0.11);
    painter.drawEllipse(QPointF(s * 0.78, s * 0.5), s * 0.11, s * 0.11);
    painter.drawRoundedRect(QRectF(s * 0.38, s * 0.34, s * 0.24, s * 0.32), s * 0.04, s * 0.04);
    painter.setBrush(Pressed_Colour);
    for (const double y : {0.42, 0.5, 0.58})
        painter.drawRect(QRectF(s * 0.43, s * (y - 0.02), s * 0.14, s * 0.04));
    return logo;
}

} // namespace cfr::gui
