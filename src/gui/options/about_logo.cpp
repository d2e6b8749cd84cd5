/*
 * Draws the program's logo from one table of parts whose sizes are fractions of the logo's side.
 * It can paint with a QPainter at a pixel size or write SVG text at side 256. Paint_Logo and
 * About_Logo_Svg walk Logo_Parts in the same order and pick the same colour for each Fill, so both
 * outputs show the same picture. About_Logo_Image paints onto a transparent square image,
 * About_Logo wraps that image as a pixmap, and App_Icon collects pixmaps at seven sizes into one
 * icon.
 */
#include "gui/options/about_logo.h"

#include "gui/widgets/style.h"

#include <QPainter>
#include <QPainterPath>

namespace cfr::gui {
namespace {

// The drawing in units of the logo's side, one table for the painter and for the SVG.
enum class Fill { Background, White, Orange };
enum class Shape { Rounded_Rect, Circle, Line };

struct Logo_Part {
    Shape shape;
    Fill fill;
    double x, y, w, h; // rectangle; circle: centre and radius in w; line: from (x, y) to (w, h)
    double r;          // corner radius; line: pen width
};

// Parts are drawn in array order, later ones over earlier. The background comes first, the joining
// line comes before the two circles so they cover its ends, and the orange bars come after the
// white rectangle they sit on.
constexpr Logo_Part Logo_Parts[] = {
    {Shape::Rounded_Rect, Fill::Background, 0, 0, 1, 1, 0.18},
    // Two nodes joined through the gateway in the middle.
    {Shape::Line, Fill::White, 0.25, 0.5, 0.75, 0.5, 0.06},
    {Shape::Circle, Fill::White, 0.22, 0.5, 0.11, 0, 0},
    {Shape::Circle, Fill::White, 0.78, 0.5, 0.11, 0, 0},
    {Shape::Rounded_Rect, Fill::White, 0.38, 0.34, 0.24, 0.32, 0.04},
    {Shape::Rounded_Rect, Fill::Orange, 0.43, 0.40, 0.14, 0.04, 0},
    {Shape::Rounded_Rect, Fill::Orange, 0.43, 0.48, 0.14, 0.04, 0},
    {Shape::Rounded_Rect, Fill::Orange, 0.43, 0.56, 0.14, 0.04, 0},
};

// Both gradient ends derive from Pressed_Colour: QColor::lighter(125) is 25% brighter, and
// darker(115) divides the brightness by 1.15.
QColor Gradient_Top() {
    return Pressed_Colour.lighter(125);
}
QColor Gradient_Bottom() {
    return Pressed_Colour.darker(115);
}

void Paint_Logo(QPainter& painter, double s) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs straight down the full side, from y 0 to y s, whatever part uses it.
    QLinearGradient background(0, 0, 0, s);
    background.setColorAt(0, Gradient_Top());
    background.setColorAt(1, Gradient_Bottom());
    for (const Logo_Part& part : Logo_Parts) {
        const QBrush brush = part.fill == Fill::Background ? QBrush(background)
                             : part.fill == Fill::White    ? QBrush(Qt::white)
                                                           : QBrush(Pressed_Colour);
        switch (part.shape) {
        case Shape::Rounded_Rect:
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            painter.drawRoundedRect(QRectF(s * part.x, s * part.y, s * part.w, s * part.h), s * part.r,
                                    s * part.r);
            break;
        case Shape::Circle:
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            // A circle's radius is w, scaled on both axes; at 64 pixels a node's radius is 0.11 ×
            // 64 = 7.04 pixels.
            painter.drawEllipse(QPointF(s * part.x, s * part.y), s * part.w, s * part.w);
            break;
        case Shape::Line:
            // A line is stroked, not filled, so its brush goes into the pen and r becomes the pen
            // width: 0.06 × 64 = 3.84 pixels.
            painter.setPen(QPen(brush, s * part.r, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(s * part.x, s * part.y), QPointF(s * part.w, s * part.h));
            break;
        }
    }
}

} // namespace

QImage About_Logo_Image(int size) {
    QImage logo(size, size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the pixels outside the rounded corners see-through.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    Paint_Logo(painter, size);
    return logo;
}

QPixmap About_Logo(int size) {
    return QPixmap::fromImage(About_Logo_Image(size));
}

QString About_Logo_Svg() {
    constexpr int Side = 256;
    // Scales a unit value to the 256 side with up to six significant digits; for example, 0.11
    // gives 28.16.
    const auto n = [](double unit) { return QString::number(unit * Side, 'g', 6); };
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                       "viewBox=\"0 0 %1 %1\">\n"
                       "<defs><linearGradient id=\"background\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                       "<stop offset=\"0\" stop-color=\"%2\"/><stop offset=\"1\" stop-color=\"%3\"/>"
                       "</linearGradient></defs>\n")
            .arg(Side)
            .arg(Gradient_Top().name(), Gradient_Bottom().name());
    for (const Logo_Part& part : Logo_Parts) {
        const QString fill = part.fill == Fill::Background ? QStringLiteral("url(#background)")
                             : part.fill == Fill::White    ? QStringLiteral("#ffffff")
                                                           : Pressed_Colour.name();
        switch (part.shape) {
        case Shape::Rounded_Rect:
            svg +=
                QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
                    .arg(n(part.x), n(part.y), n(part.w), n(part.h), n(part.r), fill);
            break;
        case Shape::Circle:
            svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                       .arg(n(part.x), n(part.y), n(part.w), fill);
            break;
        case Shape::Line:
            svg += QStringLiteral(
                       "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\" "
                       "stroke-linecap=\"round\"/>\n")
                       .arg(n(part.x), n(part.y), n(part.w), n(part.h), fill, n(part.r));
            break;
        }
    }
    return svg + QStringLiteral("</svg>\n");
}

QIcon App_Icon() {
    QIcon icon;
    // Each size is painted afresh rather than scaled from one picture.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(About_Logo(size));
    return icon;
}

} // namespace cfr::gui
