#include "Design/Tokens/DesignColors.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

// Secondary and tertiary text reach 4.5:1 on the surfaces they are drawn on (window
// backgrounds, cards and materials of the scheme): without a blur behind the windows, the
// paler values of the toolkit these stand in for could not be read.
QColor DesignColors::secondary(ColorScheme scheme, qreal opacity)
{
    const QColor base = scheme == ColorScheme::dark ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.70f)
                                                    : QColor::fromRgbF(0.24f, 0.24f, 0.27f, 0.80f);
    return withOpacity(base, opacity);
}

QColor DesignColors::tertiary(ColorScheme scheme, qreal opacity)
{
    const QColor base = scheme == ColorScheme::dark ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.58f)
                                                    : QColor::fromRgbF(0.24f, 0.24f, 0.27f, 0.78f);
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

QColor DesignColors::windowMaterial(Material kind, ColorScheme scheme)
{
    QColor fill = material(kind, scheme);
    fill.setAlphaF(0.96f);
    return fill;
}

QColor DesignColors::windowBackground(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(43, 44, 49) : QColor(236, 236, 239);
}

QColor DesignColors::separator(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? white(0.10) : black(0.09);
}

QPalette DesignColors::palette(ColorScheme scheme, const QPalette &base)
{
    const bool dark = scheme == ColorScheme::dark;
    const QColor window = windowBackground(scheme);
    const QColor text = over(primary(scheme), window);
    const QColor field = dark ? QColor(30, 31, 35) : QColor(255, 255, 255);
    const QColor button = dark ? QColor(62, 63, 69) : QColor(246, 246, 248);
    QPalette palette = base;
    const auto set = [&palette](QPalette::ColorRole role, const QColor &color) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, color);
    };
    set(QPalette::Window, window);
    set(QPalette::WindowText, text);
    set(QPalette::Base, field);
    set(QPalette::AlternateBase, dark ? QColor(38, 39, 44) : QColor(244, 244, 246));
    set(QPalette::Text, text);
    set(QPalette::PlaceholderText, over(secondary(scheme), field));
    set(QPalette::Button, button);
    set(QPalette::ButtonText, text);
    set(QPalette::ToolTipBase, dark ? QColor(58, 59, 64) : QColor(255, 255, 240));
    set(QPalette::ToolTipText, text);
    set(QPalette::BrightText, dark ? QColor(255, 255, 255) : QColor(0, 0, 0));
    set(QPalette::Light, dark ? button.lighter(130) : QColor(255, 255, 255));
    set(QPalette::Midlight, dark ? button.lighter(115) : QColor(228, 228, 231));
    set(QPalette::Mid, dark ? QColor(88, 89, 96) : QColor(184, 184, 190));
    set(QPalette::Dark, dark ? QColor(24, 25, 28) : QColor(160, 160, 166));
    set(QPalette::Shadow, QColor(0, 0, 0));
    // The highlight is the accent as a fill under its text, a selected item's or selected
    // text's: its hue kept, as dark or light as that text needs to be read on it.
    const QColor highlightedText = base.color(QPalette::Active, QPalette::HighlightedText);
    set(QPalette::Highlight,
        readableOn(base.color(QPalette::Active, QPalette::Highlight), highlightedText));
    set(QPalette::HighlightedText, highlightedText);
    set(QPalette::Link, dark ? QColor(100, 170, 255) : QColor(0, 100, 210));
    set(QPalette::LinkVisited, dark ? QColor(190, 140, 255) : QColor(120, 60, 180));
    // Disabled controls: their text recedes below what text to be read may be, the surfaces
    // stay those of the scheme.
    const QColor receding = over(dark ? QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.48f)
                                      : QColor::fromRgbF(0.24f, 0.24f, 0.27f, 0.62f),
                                 window);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, receding);
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Mid,
          QPalette::Dark, QPalette::Shadow, QPalette::AlternateBase})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

namespace {

double relativeLuminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

// `color` at the lightness nearest its own, towards black or white, for which `enough` holds;
// the end of the way when none does. Colours are judged as 8-bit colours, as they are drawn.
QColor nearestLightness(const QColor &color, bool darker,
                        const std::function<bool(const QColor &)> &enough)
{
    if (enough(color))
        return color;
    float hue = 0, saturation = 0, lightness = 0, alpha = 1;
    color.getHslF(&hue, &saturation, &lightness, &alpha);
    const auto at = [&](float l) {
        const QColor shade = QColor::fromHslF(hue, saturation, l, alpha);
        return QColor(shade.red(), shade.green(), shade.blue(), shade.alpha());
    };
    // Contrast grows steadily along the way, so halving finds the nearest lightness.
    float near = lightness;
    float far = darker ? 0.f : 1.f;
    if (!enough(at(far)))
        return at(far);
    for (int step = 0; step < 24; ++step) {
        const float middle = (near + far) / 2;
        (enough(at(middle)) ? far : near) = middle;
    }
    return at(far);
}

} // namespace

double DesignColors::contrast(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor DesignColors::readableOn(const QColor &color, const QColor &surface, double ratio)
{
    // Away from the surface: darker text on a surface lighter than middle grey.
    const bool darker = relativeLuminance(surface) > 0.18;
    return nearestLightness(color, darker,
                            [&](const QColor &shade) { return contrast(shade, surface) >= ratio; });
}

QColor DesignColors::markOn(const QColor &tint, const QColor &surface)
{
    // A little over 3:1: the painter's blending of translucent layers lands a level or two
    // away from this arithmetic, and the mark must reach 3:1 on the screen.
    return readableOn(tint, surface, 3.1);
}

QColor DesignColors::textSurface(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(64, 66, 74) : QColor(212, 214, 220);
}

QColor DesignColors::textTint(const QColor &tint, ColorScheme scheme)
{
    return readableOn(tint, textSurface(scheme));
}

QColor DesignColors::accentFill(const QColor &accent)
{
    // The fill's lower end lets a sixth of a white window through.
    const QColor white(255, 255, 255);
    return nearestLightness(accent, true, [&](const QColor &fill) {
        return contrast(white, over(withOpacity(fill, 0.84), white)) >= 4.5;
    });
}

QColor DesignColors::red(ColorScheme scheme)
{
    return textTint(QColor(255, 59, 48), scheme);
}

QColor DesignColors::over(const QColor &top, const QColor &bottom)
{
    const float alpha = top.alphaF();
    const auto channel = [alpha](float upper, float lower) {
        return upper * alpha + lower * (1 - alpha);
    };
    return QColor::fromRgbF(channel(top.redF(), bottom.redF()),
                            channel(top.greenF(), bottom.greenF()),
                            channel(top.blueF(), bottom.blueF()));
}

QColor DesignColors::mix(const QColor &from, const QColor &to, qreal fraction)
{
    const qreal t = std::clamp(fraction, 0.0, 1.0);
    const auto lerp = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace vintrel
