#pragma once
// The picture of the data array: one square per byte, 50 to a line, coloured by what uses the
// byte, problems outlined in red, byte offsets on the left. The mouse over a square names the
// items that use it.

#include "core/app/shared_state.h"
#include "core/map/data_map.h"

#include <QWidget>

namespace cfr::gui {

class Data_Map_Picture : public QWidget {
    Q_OBJECT
public:
    Data_Map_Picture(QWidget* parent, const Shared_State& state);

    // The map to show; it must outlive the picture's use of it (the window keeps it).
    void Set_Map(const Data_Map* map);

    static constexpr int Square = 9;
    static constexpr int Pitch = 11;
    static constexpr int Offsets_Width = 44;

    // The byte under a point of the widget, or -1.
    int Byte_At(QPoint point) const;
    QRect Square_Rect(int byte) const;
    // What the mouse over the byte shows.
    QString Tip(int byte) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    const Shared_State& state;
    const Data_Map* map = nullptr;
};

} // namespace cfr::gui
