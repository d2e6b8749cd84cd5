#pragma once
// The flag pictures of the languages that come with the program, drawn from a small table of
// shapes by the build (cfr117-flags), at the size the options page shows them.

#include <QImage>
#include <QString>
#include <vector>

namespace cfr::gui {

inline constexpr int Flag_Picture_Size = 48;

// The pictures the build writes: "<language>.bmp" for each shipped language, and "DefaultFlag.bmp"
// for languages a user adds without a flag of their own.
std::vector<QString> Flag_Names();

// The picture of one name of Flag_Names(); a null image for any other name.
QImage Flag_Image(const QString& name);

} // namespace cfr::gui
