#pragma once

#include "Foundation/Image.h"

#include <QRectF>
#include <QSizeF>

namespace vintrel {

// The small picture of a capture that the tray's "Recent" strip shows.
namespace shotThumbnail {

// In points.
constexpr int width = 48;
constexpr int height = 32;

// The part of an image of `imageSize` pixels that fills a thumbnail with its aspect kept: its
// middle. Empty for an empty size.
QRectF cropFor(const QSizeF &imageSize);

// Draws the thumbnail of `image` exactly as the strip draws it from the whole bitmap, at
// `devicePixelRatio` pixels per point, so a strip that shows this picture instead looks the
// same while the whole bitmap need not be kept. A null image for a null image. Any thread.
Image render(const Image &image, double devicePixelRatio);

} // namespace shotThumbnail

} // namespace vintrel
