/*
 * Colour reading is forwarded to the pixels helpers, while the text forms are built here. rgb
 * prints sRGB components, and oklch goes through okLab, which linearises sRGB and applies the
 * Oklab transform.
 */
#include "Rendering/PixelTools.h"

#include "Foundation/ImagePixels.h"
#include "Markup/HexColor.h"

#include <cmath>
#include <numbers>

namespace vintrel {

namespace {

// Colours in another spec are converted to RGB before their components are read.
QColor srgb(const QColor &color)
{
    return color.spec() == QColor::Rgb ? color : color.toRgb();
}

double linear(double c)
{
    // Undoes the sRGB transfer curve. 0.04 falls on the linear part and becomes 0.04 / 12.92 ≈
    // 0.0031, while 1 stays 1.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

std::optional<QColor> PixelTools::color(const Image &image, Point point)
{
    return pixels::color(image, point);
}

std::optional<QColor> PixelTools::color(const QImage &bitmap, int x, int y)
{
    return pixels::color(bitmap, x, y);
}

std::optional<QColor> PixelTools::averageColor(const Image &image, const Rect &rect)
{
    return pixels::averageColor(image, rect);
}

std::optional<QColor> PixelTools::darkest(const Image &image, Point point, int radius)
{
    return pixels::darkest(image, point, radius);
}

QString PixelTools::hex(const QColor &color)
{
    return peltoHex(color);
}

QString PixelTools::rgb(const QColor &color)
{
    const QColor c = srgb(color);
    return QString::asprintf("rgb(%.0f, %.0f, %.0f)", c.redF() * 255.0, c.greenF() * 255.0,
                             c.blueF() * 255.0);
}

std::array<double, 3> PixelTools::okLab(const QColor &color)
{
    const QColor c = srgb(color);
    const double r = linear(c.redF());
    const double g = linear(c.greenF());
    const double b = linear(c.blueF());
    // Linear RGB is turned into three responses whose cube roots are then mixed into lightness and
    // the a and b axes.
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QString PixelTools::oklch(const QColor &color)
{
    const auto [lightness, a, b] = okLab(color);
    // Chroma is the distance from the grey axis, and the hue is the angle of (a, b), moved from
    // -180..180 into 0..360, so -90 becomes 270.
    const double chroma = std::hypot(a, b);
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360;
    return QString::asprintf("oklch(%.3f %.3f %.1f)", lightness, chroma, hue);
}

} // namespace vintrel
