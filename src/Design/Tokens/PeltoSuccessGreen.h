#pragma once

#include "Design/Tokens/ColorScheme.h"
#include "Design/Tokens/DesignColors.h"

#include <QColor>

namespace vintrel {

// The one success colour of the program, as text, marks and their washes take it in a scheme.
struct PeltoSuccessGreen {
    PeltoSuccessGreen() = delete;
    static QColor base() { return QColor::fromRgbF(0.12f, 0.58f, 0.34f); }
    static QColor color(ColorScheme scheme) { return DesignColors::textTint(base(), scheme); }
};

} // namespace vintrel
