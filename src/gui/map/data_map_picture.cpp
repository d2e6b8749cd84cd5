/*
 * Draws the data array as a grid of Square-pixel squares on a Pitch-pixel spacing, to the right of
 * a column of line offsets, and turns mouse positions back into byte numbers for tool tips.
 * Byte_At and Square_Rect are inverses over the grid. paintEvent and Tip read the map through the
 * pointer that Set_Map stores, and paintEvent draws every byte as unused while no map is set.
 */
#include "gui/map/data_map_picture.h"

#include "core/map/data_map_text.h"
#include "gui/widgets/style.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace cfr::gui {
namespace {

constexpr int Lines = Data_Array_Bytes / Map_Bytes_Per_Line;

QColor Colour(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

} // namespace

Data_Map_Picture::Data_Map_Picture(QWidget* parent, const Shared_State& state_)
    : QWidget(parent), state(state_) {
    setFixedSize(Offsets_Width + Pitch * Map_Bytes_Per_Line, Pitch * Lines);
    setMouseTracking(true);
}

void Data_Map_Picture::Set_Map(const Data_Map* map_) {
    map = map_;
    update();
}

// The gaps between squares give -1. With Pitch 11 and Square 9, x = Offsets_Width + 25 gives 25 %
// 11 = 3, which is column 2, while Offsets_Width + 10 leaves remainder 10 and lands in a gap.
int Data_Map_Picture::Byte_At(QPoint point) const {
    const int x = point.x() - Offsets_Width;
    if (x < 0 || point.y() < 0 || x % Pitch >= Square || point.y() % Pitch >= Square) return -1;
    const int column = x / Pitch;
    const int line = point.y() / Pitch;
    if (column >= Map_Bytes_Per_Line || line >= Lines) return -1;
    return line * Map_Bytes_Per_Line + column;
}

QRect Data_Map_Picture::Square_Rect(int byte) const {
    return QRect(Offsets_Width + (byte % Map_Bytes_Per_Line) * Pitch, (byte / Map_Bytes_Per_Line) * Pitch,
                 Square, Square);
}

QString Data_Map_Picture::Tip(int byte) const {
    // With no map, or with a byte outside the array, the tip is empty.
    if (!map || byte < 0 || byte >= Data_Array_Bytes) return {};
    return Q(Byte_Tip(*map, byte, map->Items_At(byte), state));
}

void Data_Map_Picture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(Pixel_Font(9));
    // Each line's caption is the number of its first byte, right-aligned against the squares.
    painter.setPen(Caption_Grey);
    for (int line = 0; line < Lines; ++line)
        painter.drawText(QRect(0, line * Pitch - 1, Offsets_Width - 6, Pitch),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(line * Map_Bytes_Per_Line));
    // Outlines as filled frames: stroking 2000 rectangles with a wide pen takes far longer.
    const QColor grey(0xA0, 0xA0, 0xA0);
    const QColor red = Colour(Problem_Outline_Colour);
    for (int byte = 0; byte < Data_Array_Bytes; ++byte) {
        const auto b = static_cast<std::size_t>(byte);
        const QRect square = Square_Rect(byte);
        const bool problem = map && map->problem[b];
        painter.fillRect(square, problem ? red : grey);
        const int frame = problem ? 2 : 1;
        // The whole square is first filled with the frame colour, then all but a 1 px border (2 px
        // for a problem) is filled with the colour of the byte's use.
        painter.fillRect(square.adjusted(frame, frame, -frame, -frame),
                         Colour(Byte_Use_Info(map ? map->uses[b] : Byte_Use::Unused).colour));
    }
}

bool Data_Map_Picture::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int byte = Byte_At(help->pos());
        if (byte < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), Tip(byte), this, Square_Rect(byte));
        }
        // The event is consumed in both cases, so the base class shows no tip of its own; passing
        // the square's rect hides the tip once the mouse leaves that square.
        return true;
    }
    return QWidget::event(event);
}

} // namespace cfr::gui
