/*
 * Category_Header draws and handles the clickable header, Category_Panel pairs a header with a
 * surface and tracks its expanded and collapsed height, and Category_Panel_Group stacks the panels
 * in a scroll area. A panel whose shown height changes emits Height_Changed, which calls Arrange
 * to restack the visible panels and set the contents' minimum height, so the scroll range follows.
 * An application-wide event filter sends wheel turns anywhere over the viewport, its children
 * included, to the list's scroll bar.
 */
#include "gui/widgets/category_panel_group.h"

#include "gui/widgets/style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

namespace cfr::gui {
namespace {

const QColor Header_Colour(0xE7, 0xD8, 0xD8);
const QColor Chevron_Hover_Colour(Qt::red);
// angleDelta is in eighths of a degree, and most wheels give 120 per notch.
constexpr int Angle_Per_Notch = 120;

} // namespace

Category_Header::Category_Header(QWidget* parent, const QString& object_name) : QWidget(parent) {
    setObjectName(object_name);
    setCursor(Qt::PointingHandCursor);
}

void Category_Header::Set_Caption(const QString& caption_) {
    caption = caption_;
    update();
}

void Category_Header::Set_Collapsed(bool collapse) {
    collapsed = collapse;
    update();
}

QFont Category_Header::Caption_Font() {
    return Pixel_Font(15, true);
}

void Category_Header::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Header_Colour);
    painter.setFont(Caption_Font());
    painter.setPen(Caption_Grey);
    painter.drawText(Caption_Rect(), Qt::AlignLeft | Qt::AlignVCenter, caption);
    // The header draws itself, so it draws its own dotted focus frame.
    if (hasFocus()) {
        painter.setPen(QPen(Caption_Grey, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
    // The chevron points up while expanded (a click collapses) and down while collapsed.
    const int cx = width() - 16;
    const int cy = height() / 2;
    // Collapsed, dy is 3: both ends at cy - 3, the middle at cy + 3, so the chevron points down.
    const int dy = collapsed ? 3 : -3;
    QPainterPath chevron;
    chevron.moveTo(cx - 5, cy - dy);
    chevron.lineTo(cx, cy + dy);
    chevron.lineTo(cx + 5, cy - dy);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hovered ? Chevron_Hover_Colour : Caption_Grey, 2));
    painter.drawPath(chevron);
}

void Category_Header::keyPressEvent(QKeyEvent* event) {
    // With the focus on the header, Space or Enter opens and closes the panel as a click does.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit Clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Category_Header::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void Category_Header::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void Category_Header::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the header counts, so dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
    QWidget::mouseReleaseEvent(event);
}

void Category_Header::enterEvent(QEnterEvent* event) {
    hovered = true;
    update();
    QWidget::enterEvent(event);
}

void Category_Header::leaveEvent(QEvent* event) {
    hovered = false;
    update();
    QWidget::leaveEvent(event);
}

Category_Panel::Category_Panel(QWidget* parent, const QString& object_name, int header_height_)
    : QWidget(parent), header_height(header_height_), full_height(header_height_) {
    setObjectName(object_name);
    header = new Category_Header(this, object_name + QStringLiteral("_Header"));
    // The width here is the default one; resizeEvent sets the real width later.
    header->setGeometry(0, 0, width(), header_height);
    connect(header, &Category_Header::Clicked, this, [this] { Set_Collapsed(!collapsed); });
    surface = new QWidget(this);
    surface->setObjectName(object_name + QStringLiteral("_Surface"));
    surface->setGeometry(0, header_height, width(), 0);
}

void Category_Panel::Set_Full_Height(int height) {
    // Clamped to the header: a height of 10 with a 24-pixel header gives 24 and an empty surface.
    height = std::max(height, header_height);
    if (height == full_height) return;
    full_height = height;
    surface->resize(width(), full_height - header_height);
    // A collapsed panel's shown height does not change, so no restack is needed until it expands.
    if (!collapsed) emit Height_Changed();
}

void Category_Panel::Set_Collapsed(bool collapse) {
    if (collapse == collapsed) return;
    // The focus would otherwise go on to the next panel's first box and select its text, so that
    // the next key replaces a value: it stays on this panel's header instead.
    if (collapse && surface->isAncestorOf(QApplication::focusWidget()))
        header->setFocus(Qt::OtherFocusReason);
    collapsed = collapse;
    header->Set_Collapsed(collapsed);
    // Only the surface hides; the header stays to expand the panel again.
    surface->setVisible(!collapsed);
    emit Height_Changed();
}

void Category_Panel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    header->resize(width(), header_height);
    surface->resize(width(), full_height - header_height);
}

Category_Panel_Group::Category_Panel_Group(QWidget* parent, const QString& object_name)
    : QScrollArea(parent) {
    setObjectName(object_name);
    setFrameShape(QFrame::NoFrame);
    // The list itself takes no focus: Tab goes from field to field, and the list scrolls to show
    // the field that has it.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setTracking(true);
    verticalScrollBar()->setSingleStep(Line_Pixels);
    // The contents follow the viewport's width; their resize reaches eventFilter, which calls
    // Arrange.
    setWidgetResizable(true);
    contents = new QWidget;
    contents->setObjectName(object_name + QStringLiteral("_Contents"));
    setWidget(contents);
    contents->installEventFilter(this);
    // The wheel must scroll the list even over a drop-down list or a multi-line box, which
    // would otherwise take the event for themselves.
    qApp->installEventFilter(this);
}

Category_Panel* Category_Panel_Group::Add_Panel(const QString& object_name) {
    // Parented to the contents, but not placed until Arrange runs.
    auto* panel = new Category_Panel(contents, object_name, Header_Pixels);
    panels.push_back(panel);
    connect(panel, &Category_Panel::Height_Changed, this, &Category_Panel_Group::Arrange);
    return panel;
}

void Category_Panel_Group::Arrange() {
    int top = 0;
    for (Category_Panel* panel : panels) {
        // Hidden panels take no space.
        if (panel->isHidden()) continue;
        panel->setGeometry(0, top, contents->width(), panel->Shown_Height());
        top += panel->Shown_Height();
    }
    // With a resizable widget the scroll area would shrink the contents to the viewport; the
    // minimum height keeps the whole stack and gives the scroll range.
    contents->setMinimumHeight(top);
}

int Category_Panel_Group::Content_Height() const {
    int height = 0;
    for (const Category_Panel* panel : panels)
        if (!panel->isHidden()) height += panel->Shown_Height();
    return height;
}

void Category_Panel_Group::Scroll_Lines(int lines) {
    const auto action =
        lines < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    // Each step moves Line_Pixels: -6 lines makes six single steps up, 168 pixels.
    for (int i = 0; i < std::abs(lines); ++i) verticalScrollBar()->triggerAction(action);
}

bool Category_Panel_Group::Wheel(QWidget* target, QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // The filter sees every widget's events, so only those aimed at the viewport or one of its
    // descendants are taken.
    if (!isVisible() || !(target == viewport() || viewport()->isAncestorOf(target))) return false;
    const QPoint position = viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
    if (!viewport()->rect().contains(position)) return false;
    const int lines_per_notch = QApplication::wheelScrollLines();
    // Zero lines per notch turns wheel scrolling off; the event is still consumed, so a control
    // under the pointer does not scroll either.
    if (lines_per_notch < 1) return true;
    wheel_rest += wheel->angleDelta().y();
    // Fine-step wheels add up: deltas of 40, 40, 40 give 0, 0, then 1 notch with 0 left; -40
    // truncates to 0 notches and leaves -40.
    const int notches = wheel_rest / Angle_Per_Notch;
    wheel_rest %= Angle_Per_Notch;
    // Turning the wheel away from the user moves the list up.
    Scroll_Lines(-notches * lines_per_notch);
    return true;
}

bool Category_Panel_Group::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the wheel event before the target widget sees it.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        Wheel(static_cast<QWidget*>(watched), event))
        return true;
    // A new contents size restacks the panels at the new width.
    if (watched == contents && event->type() == QEvent::Resize) Arrange();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace cfr::gui
