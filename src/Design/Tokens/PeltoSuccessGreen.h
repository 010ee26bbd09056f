#pragma once

#include <QColor>

namespace vintrel {

// The one success colour of the program.
struct PeltoSuccessGreen {
    PeltoSuccessGreen() = delete;
    static QColor color() { return QColor::fromRgbF(0.12f, 0.58f, 0.34f); }
};

} // namespace vintrel
