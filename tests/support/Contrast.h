#pragma once

// Reading text colours off rendered windows: the contrast ratio of two colours as the web's
// accessibility guidelines define it, colours laid over one another, and the colour a region
// of a picture mostly shows.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace vintrel::testing {

// The relative luminance of an opaque sRGB colour, 0 (black) to 1 (white).
inline double relativeLuminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

// 1 (no contrast) to 21 (black on white); the order of the colours does not matter.
inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// `top` laid over the opaque `bottom`, as a painter lays a translucent colour: opaque.
inline QColor over(const QColor &top, const QColor &bottom)
{
    const double alpha = top.alphaF();
    const auto channel = [alpha](double upper, double lower) {
        return upper * alpha + lower * (1 - alpha);
    };
    return QColor::fromRgbF(float(channel(top.redF(), bottom.redF())),
                            float(channel(top.greenF(), bottom.greenF())),
                            float(channel(top.blueF(), bottom.blueF())));
}

// A picture with see-through parts as it shows over an opaque `backdrop`.
inline QImage overBackdrop(const QImage &picture, const QColor &backdrop)
{
    QImage shown(picture.size(), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(picture.devicePixelRatio());
    shown.fill(backdrop);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            shown.setPixelColor(x, y, over(picture.pixelColor(x, y), backdrop));
    }
    return shown;
}

// The colour most pixels of `area` show (colours 8 levels apart count as one; their mean is
// returned): the background of a label, whose glyphs cover only part of it.
inline QColor dominantColor(const QImage &picture, const QRect &area)
{
    struct Bucket {
        int count = 0;
        qint64 red = 0, green = 0, blue = 0;
    };
    QHash<int, Bucket> buckets;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            Bucket &bucket =
                buckets[(pixel.red() / 8) << 10 | (pixel.green() / 8) << 5 | (pixel.blue() / 8)];
            ++bucket.count;
            bucket.red += pixel.red();
            bucket.green += pixel.green();
            bucket.blue += pixel.blue();
        }
    }
    const Bucket *best = nullptr;
    for (const Bucket &bucket : buckets) {
        if (!best || bucket.count > best->count)
            best = &bucket;
    }
    if (!best)
        return {};
    return QColor(int(best->red / best->count), int(best->green / best->count),
                  int(best->blue / best->count));
}

} // namespace vintrel::testing
