#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

namespace vintrel {

// The program's own application icon.
class PeltoAppIcon {
public:
    PeltoAppIcon() = delete;
    // The application's window icon when one is set and wider than 1 point, else the icon we
    // ship, which is never absent.
    static QIcon image();
    // The shipped icon alone.
    static QIcon shipped();
    // The shipped icon's SVG text.
    static QByteArray shippedSvg();
    // The shipped icon drawn on a transparent `side` × `side` pixel image.
    static QImage rendered(int side);
};

} // namespace vintrel
