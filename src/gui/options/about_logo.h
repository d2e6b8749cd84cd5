#pragma once
// The logo of the about window, drawn in code so that no picture file has to ship with it.

#include <QPixmap>

namespace cfr::gui {

// A square logo of `size` pixels: two linked nodes (server and broker) on the program's orange.
QPixmap About_Logo(int size);

} // namespace cfr::gui
