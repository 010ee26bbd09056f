#pragma once

#include <QFont>

namespace vintrel {

// The interface font at a size in points (one point is one device-independent pixel, as on
// the desktop the sizes were chosen for).
class DesignFont {
public:
    DesignFont() = delete;
    static QFont system(int points, QFont::Weight weight = QFont::Normal);
    // The same at a fixed pitch, for codes such as hex colours.
    static QFont monospaced(int points, QFont::Weight weight = QFont::Normal);
};

} // namespace vintrel
