#pragma once
// A vertically scrolling list of collapsible panels. Each panel has a bold header with a chevron
// that collapses and expands it; the controls go on the panel's surface, below the header. The
// mouse wheel over the list scrolls it by the system's lines per notch, also when the pointer is
// over one of the panels' controls.

#include <QScrollArea>
#include <QWidget>
#include <vector>

namespace cfr::gui {

class Category_Panel_Group;

// The header of a panel: caption on the left, chevron on the right (red under the pointer); a
// click collapses or expands the panel.
class Category_Header : public QWidget {
    Q_OBJECT
public:
    Category_Header(QWidget* parent, const QString& object_name);
    void Set_Caption(const QString& caption);
    // Where the caption is drawn, and with which font: the text must fit there.
    QRect Caption_Rect() const { return rect().adjusted(8, 0, -30, 0); }
    static QFont Caption_Font();
    QString Caption() const { return caption; }
    void Set_Collapsed(bool collapse);

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString caption;
    bool collapsed = false;
    bool hovered = false;
};

class Category_Panel : public QWidget {
    Q_OBJECT
public:
    Category_Panel(QWidget* parent, const QString& object_name, int header_height);

    QWidget* Surface() const { return surface; }
    void Set_Caption(const QString& caption) { header->Set_Caption(caption); }
    QString Caption() const { return header->Caption(); }
    // Height when expanded, header included.
    void Set_Full_Height(int height);
    int Full_Height() const { return full_height; }
    bool Collapsed() const { return collapsed; }
    void Set_Collapsed(bool collapse);
    // Height it takes in the list now.
    int Shown_Height() const { return collapsed ? header_height : full_height; }

signals:
    void Height_Changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Category_Header* header;
    QWidget* surface;
    int header_height;
    int full_height;
    bool collapsed = false;
};

class Category_Panel_Group : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int Header_Pixels = 24;
    static constexpr int Line_Pixels = 28; // one row of the panels' grid per wheel line

    explicit Category_Panel_Group(QWidget* parent, const QString& object_name = QStringLiteral("CPG"));

    Category_Panel* Add_Panel(const QString& object_name);
    const std::vector<Category_Panel*>& Panels() const { return panels; }
    int Header_Height() const { return Header_Pixels; }
    // Stacks the visible panels from the top in the order they were added.
    void Arrange();
    int Content_Height() const;
    // Moves the list by whole lines; negative values scroll up.
    void Scroll_Lines(int lines);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Wheel(QWidget* target, QEvent* event);
    QWidget* contents;
    std::vector<Category_Panel*> panels;
    int wheel_rest = 0; // angle left over from high-resolution wheels, in eighths of a degree
};

} // namespace cfr::gui
