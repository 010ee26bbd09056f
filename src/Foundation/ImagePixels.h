#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"

#include <QColor>
#include <QImage>

#include <optional>

// Reads colours out of an image's pixels. Points are image points (origin bottom-left, y up);
// pixels are columns and rows from the top-left. Colours come back opaque, from premultiplied
// pixels, so transparent pixels read dark. None when nothing can be read.
namespace vintrel::pixels {

// The pixel under a point; a point outside the image reads the nearest edge pixel.
std::optional<QColor> color(const Image &image, Point point);
std::optional<QColor> color(const QImage &bitmap, int x, int y);
// The mean of every pixel the rectangle touches inside the image.
std::optional<QColor> averageColor(const Image &image, const Rect &rect);
// The darkest pixel in a square window of `radius` pixels around the point, cut to the image;
// on equal darkness the first in reading order wins.
std::optional<QColor> darkest(const Image &image, Point point, int radius);

} // namespace vintrel::pixels
