#pragma once

#include <QtGlobal>

namespace vintrel {

// Lengths, in points, shared by cards, buttons and icon wells.
struct PeltoGlassMetrics {
    PeltoGlassMetrics() = delete;
    static constexpr qreal cardRadius = 18;
    static constexpr qreal insetRadius = 12;
    static constexpr qreal buttonHeight = 34;
    static constexpr qreal iconWell = 42;
};

} // namespace vintrel
