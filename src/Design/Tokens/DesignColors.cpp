#include "Design/Tokens/DesignColors.h"

#include <algorithm>

namespace vintrel {

QColor DesignColors::withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor DesignColors::primary(ColorScheme scheme, qreal opacity)
{
    const QColor base = scheme == ColorScheme::dark ? QColor::fromRgbF(1, 1, 1, 0.88f)
                                                    : QColor::fromRgbF(0, 0, 0, 0.86f);
    return withOpacity(base, opacity);
}

QColor DesignColors::secondary(ColorScheme scheme, qreal opacity)
{
    const QColor base = scheme == ColorScheme::dark ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.58f)
                                                    : QColor::fromRgbF(0.24f, 0.24f, 0.27f, 0.64f);
    return withOpacity(base, opacity);
}

QColor DesignColors::tertiary(ColorScheme scheme, qreal opacity)
{
    const QColor base = scheme == ColorScheme::dark ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.32f)
                                                    : QColor::fromRgbF(0.24f, 0.24f, 0.27f, 0.36f);
    return withOpacity(base, opacity);
}

QColor DesignColors::orange(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor DesignColors::grey(qreal opacity)
{
    return withOpacity(QColor(142, 142, 147), opacity);
}

QColor DesignColors::material(Material material, ColorScheme scheme)
{
    // Without a live blur behind the window, a material is a translucent tint of its scheme.
    const bool thin = material == Material::thin;
    if (scheme == ColorScheme::dark)
        return QColor::fromRgbF(0.17f, 0.18f, 0.21f, thin ? 0.55f : 0.40f);
    return QColor::fromRgbF(0.985f, 0.985f, 0.995f, thin ? 0.50f : 0.34f);
}

QColor DesignColors::windowBackground(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(43, 44, 49) : QColor(236, 236, 239);
}

QColor DesignColors::separator(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? white(0.10) : black(0.09);
}

QColor DesignColors::mix(const QColor &from, const QColor &to, qreal fraction)
{
    const qreal t = std::clamp(fraction, 0.0, 1.0);
    const auto lerp = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace vintrel
