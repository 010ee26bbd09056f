#pragma once

#include "Platform/DisplayServer.h"

#include <QColor>
#include <QImage>

#include <optional>

namespace vintrel {

// The finishing steps of a window capture: cutting away shadows and flattening.
namespace windowImageFinish {

// Crops to the box of pixels whose alpha exceeds `threshold`. Nothing when no pixel counts,
// when the box is 2 pixels or less in either direction, or when it is the whole image.
std::optional<QImage> trimTransparentEdges(const QImage &image, int threshold = 8);

// The image laid onto an opaque colour; an invalid colour reads as white.
QImage flatten(const QImage &image, const QColor &colour);

// Cuts a client-side decorated window's drawn shadow away: `imageOrigin` and `client` are in
// root pixels. Nothing when the window draws no shadow or the cut would leave nothing.
std::optional<QImage> cropClientShadow(const QImage &image, Point imageOrigin, const Rect &client,
                                       const FrameExtents &shadow);

} // namespace windowImageFinish

} // namespace vintrel
