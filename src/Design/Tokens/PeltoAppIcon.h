#pragma once

#include <QIcon>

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
};

} // namespace vintrel
