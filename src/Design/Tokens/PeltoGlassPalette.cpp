/*
 * Gives the fixed colours of the glass look for each scheme: two opaque ambient colours named for
 * top and bottom, and two translucent glow colours, each chosen through pick().
 */
#include "Design/Tokens/PeltoGlassPalette.h"

namespace vintrel {

namespace {

// The dark colour is used only for ColorScheme::dark; every other scheme gets the light one.
QColor pick(ColorScheme scheme, QColor dark, QColor light)
{
    return scheme == ColorScheme::dark ? dark : light;
}

} // namespace

QColor PeltoGlassPalette::ambientTop(ColorScheme scheme)
{
    return pick(scheme, QColor::fromRgbF(0.11f, 0.12f, 0.16f),
                QColor::fromRgbF(0.98f, 0.985f, 1.0f));
}

QColor PeltoGlassPalette::ambientBottom(ColorScheme scheme)
{
    return pick(scheme, QColor::fromRgbF(0.07f, 0.08f, 0.11f),
                QColor::fromRgbF(0.91f, 0.935f, 0.975f));
}

QColor PeltoGlassPalette::glowA(ColorScheme scheme)
{
    return pick(scheme, QColor::fromRgbF(0.28f, 0.42f, 0.72f, 0.22f),
                QColor::fromRgbF(0.55f, 0.72f, 0.98f, 0.28f));
}

QColor PeltoGlassPalette::glowB(ColorScheme scheme)
{
    return pick(scheme, QColor::fromRgbF(0.52f, 0.34f, 0.62f, 0.16f),
                QColor::fromRgbF(0.88f, 0.72f, 0.96f, 0.22f));
}

} // namespace vintrel
