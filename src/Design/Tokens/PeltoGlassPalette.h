#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QColor>

namespace vintrel {

// The colours of the ambient window background, per colour scheme.
struct PeltoGlassPalette {
    PeltoGlassPalette() = delete;
    static QColor ambientTop(ColorScheme scheme);
    static QColor ambientBottom(ColorScheme scheme);
    // A blue haze laid over the gradient.
    static QColor glowA(ColorScheme scheme);
    // A violet haze laid over the gradient.
    static QColor glowB(ColorScheme scheme);
};

} // namespace vintrel
