#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace vintrel {

// Reads colours out of a capture's pixels and writes colours as text. Points are image
// points (origin bottom-left, y up); pixels are columns and rows from the top-left. Colours
// come back opaque, from premultiplied pixels, so transparent pixels read dark.
class PixelTools {
public:
    // The pixel under a point; a point outside the image reads the nearest edge pixel.
    static std::optional<QColor> color(const Image &image, Point point);
    static std::optional<QColor> color(const QImage &bitmap, int x, int y);
    // The mean of every pixel the rectangle touches inside the image.
    static std::optional<QColor> averageColor(const Image &image, const Rect &rect);
    // The darkest pixel in a square window of `radius` pixels around the point, cut to the
    // image; on equal darkness the first in reading order wins.
    static std::optional<QColor> darkest(const Image &image, Point point, int radius = 10);

    // "#RRGGBB", components times 255 truncated.
    static QString hex(const QColor &color);
    // "rgb(R, G, B)", components times 255 rounded.
    static QString rgb(const QColor &color);
    // "oklch(L C H)" with L from 0 to 1, C and the hue in degrees.
    static QString oklch(const QColor &color);
    static std::array<double, 3> okLab(const QColor &color);
};

} // namespace vintrel
