/*
 * Draws flag pictures from per-language tables of shapes given in units of a 60 by 40 flag.
 * Flag_Names lists the names of the Flags table in order. Flag_Image looks a name up in that table
 * and scales its shapes into a 3:2 area of a Flag_Picture_Size square on Window_Colour. It draws
 * the shapes in table order under a clip, then adds a one-pixel grey border.
 */
#include "gui/options/language_flags.h"

#include "gui/widgets/style.h"

#include <QPainter>
#include <QPainterPath>
#include <span>

namespace cfr::gui {
namespace {

enum class Shape_Kind { Band, Line, Ring };

// In units of a 60 x 40 flag: a band is a filled rectangle (x0, y0)-(x1, y1); a line runs from
// (x0, y0) to (x1, y1) with `width`; a ring is the outline of the ellipse in that rectangle.
struct Shape {
    Shape_Kind kind;
    double x0, y0, x1, y1, width;
    QRgb colour;
};

// Colours are 0xRRGGBB with a zero alpha byte; QColor::fromRgb ignores alpha, so each colour is
// opaque.
constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Red = 0xDD0000, Gold = 0xFFCE00, It_Green = 0x009246,
               It_Red = 0xCE2B37, Fr_Blue = 0x0055A4, Fr_Red = 0xEF4135, Uk_Blue = 0x012169,
               Uk_Red = 0xC8102E, Grey = 0xC8C8C8, Dark_Grey = 0x707070;

using K = Shape_Kind;

// Later shapes cover earlier ones: white diagonals 8 wide, thinner red diagonals over them, then a
// white cross 10 wide and a red cross 6 wide.
constexpr Shape English[] = {
    {K::Band, 0, 0, 60, 40, 0, Uk_Blue},  {K::Line, 0, 0, 60, 40, 8, White},
    {K::Line, 0, 40, 60, 0, 8, White},    {K::Line, 0, 0, 60, 40, 2.6, Uk_Red},
    {K::Line, 0, 40, 60, 0, 2.6, Uk_Red}, {K::Band, 25, 0, 35, 40, 0, White},
    {K::Band, 0, 15, 60, 25, 0, White},   {K::Band, 27, 0, 33, 40, 0, Uk_Red},
    {K::Band, 0, 17, 60, 23, 0, Uk_Red},
};
// Neighbouring bands overlap by a hundredth of a unit: black ends at 13.34 and red starts at
// 13.33, so no background shows between them.
constexpr Shape Deutsch[] = {
    {K::Band, 0, 0, 60, 13.34, 0, Black},
    {K::Band, 0, 13.33, 60, 26.67, 0, Red},
    {K::Band, 0, 26.66, 60, 40, 0, Gold},
};
// The vertical stripes overlap the same way, 20 to 20.01 and 40 to 40.01.
constexpr Shape Italiano[] = {
    {K::Band, 0, 0, 20.01, 40, 0, It_Green},
    {K::Band, 20, 0, 40.01, 40, 0, White},
    {K::Band, 40, 0, 60, 40, 0, It_Red},
};
constexpr Shape Francais[] = {
    {K::Band, 0, 0, 20.01, 40, 0, Fr_Blue},
    {K::Band, 20, 0, 40.01, 40, 0, White},
    {K::Band, 40, 0, 60, 40, 0, Fr_Red},
};
// Any other language: a grey flag with a globe.
constexpr Shape Default_Flag[] = {
    {K::Band, 0, 0, 60, 40, 0, Grey},          {K::Ring, 16, 6, 44, 34, 2, Dark_Grey},
    {K::Ring, 24, 6, 36, 34, 1.5, Dark_Grey},  {K::Line, 30, 6, 30, 34, 1.5, Dark_Grey},
    {K::Line, 16, 20, 44, 20, 1.5, Dark_Grey},
};

struct Flag {
    const char* name;
    std::span<const Shape> shapes;
};

const Flag Flags[] = {
    {"English", English},   {"Deutsch", Deutsch},          {"Italiano", Italiano},
    {"Français", Francais}, {"DefaultFlag", Default_Flag},
};

} // namespace

std::vector<QString> Flag_Names() {
    std::vector<QString> names;
    for (const Flag& flag : Flags) names.push_back(QString::fromUtf8(flag.name));
    return names;
}

QImage Flag_Image(const QString& name) {
    const Flag* found = nullptr;
    // The loop has no early exit, so a name listed twice would resolve to its last entry.
    for (const Flag& flag : Flags)
        if (name == QString::fromUtf8(flag.name)) found = &flag;
    if (!found) return {};
    // The flag keeps its 3:2 shape inside the square picture, on the windows' background.
    QImage image(Flag_Picture_Size, Flag_Picture_Size, QImage::Format_RGB32);
    image.fill(Window_Colour);
    // The area is 44 wide and 29.33 high, and scale is 44 / 60 ≈ 0.733 pixel per flag unit. In the
    // 48-pixel square this leaves margins of 2 left and right, 9 above and about 9.67 below.
    const QRectF area(2, 9, 44, 29.33);
    const double scale = area.width() / 60;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    // The clip, in flag units, trims lines that run corner to corner with a wide pen.
    painter.setClipRect(QRectF(0, 0, 60, 40));
    for (const Shape& shape : found->shapes) {
        const QColor colour = QColor::fromRgb(shape.colour);
        const QRectF box(QPointF(shape.x0, shape.y0), QPointF(shape.x1, shape.y1));
        switch (shape.kind) {
        case Shape_Kind::Band:
            painter.fillRect(box, colour);
            break;
        case Shape_Kind::Line:
            painter.setPen(QPen(colour, shape.width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(shape.x0, shape.y0), QPointF(shape.x1, shape.y1));
            break;
        case Shape_Kind::Ring:
            painter.setPen(QPen(colour, shape.width));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(box);
            break;
        }
    }
    // Back in pixel units and without antialiasing, the border is drawn one pixel short in width
    // and height so it stays inside the area.
    painter.setClipping(false);
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(160, 160, 160));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(area.left(), area.top(), area.width() - 1, area.height() - 1));
    return image;
}

} // namespace cfr::gui
