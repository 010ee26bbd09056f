#pragma once

#include <QFont>

namespace vintrel {

// The interface font at a size in points (one point is one device-independent pixel, as on
// the desktop the sizes were chosen for).
namespace designFont {

QFont system(int points, QFont::Weight weight = QFont::Normal);
// The same at a fixed pitch, for codes such as hex colours.
QFont monospaced(int points, QFont::Weight weight = QFont::Normal);

} // namespace designFont

} // namespace vintrel
