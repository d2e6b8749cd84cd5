#pragma once
// The logo of the about window, drawn in code so that no picture file has to ship with it. The same
// drawing is the program's icon: in the windows' title bars and, installed, in the desktop menu.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace cfr::gui {

// A square logo of `size` pixels: two linked nodes (server and broker) on the program's orange.
QPixmap About_Logo(int size);
QImage About_Logo_Image(int size);
// The same logo as a scalable SVG document.
QString About_Logo_Svg();
// The window icon: the logo at the sizes title bars and task bars ask for.
QIcon App_Icon();

} // namespace cfr::gui
