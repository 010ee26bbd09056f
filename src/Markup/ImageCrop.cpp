/*
 * Cuts a capture to a rectangle given in y-up image points. It clips the rectangle to the image,
 * maps it onto the bitmap's y-down pixel grid at the image's density, and copies those pixels into
 * an image whose point size is the clipped rectangle.
 */
#include "Markup/ImageCrop.h"

#include <algorithm>

namespace vintrel::ImageCrop {

std::optional<Image> crop(const Image &image, const Rect &rect)
{
    if (image.isNull())
        return std::nullopt;
    const Size size = image.size();
    // Only pixels the capture has are copied: the rectangle is cut to the image first.
    const Rect inside = rect.intersection(Rect(0, 0, size.width, size.height));
    if (inside.isNull())
        return std::nullopt;
    const double sx = image.pixelWidth() / std::max(size.width, 1.0);
    const double sy = image.pixelHeight() / std::max(size.height, 1.0);
    // Pixel rows count from the top, so y is measured down from the image's top edge. For an image
    // 100 points high at 2× and a rect spanning y 10 to 30, the first row is (100 − 30) × 2 = 140
    // and the height is 40. The snapped result is clipped to the bitmap again.
    const Rect pixels = Rect(inside.minX() * sx, (size.height - inside.maxY()) * sy,
                             inside.width() * sx, inside.height() * sy)
                            .integral()
                            .intersection(Rect(0, 0, image.pixelWidth(), image.pixelHeight()));
    // A cut 1 pixel or less across in either direction is rejected.
    if (pixels.isNull() || pixels.width() <= 1 || pixels.height() <= 1)
        return std::nullopt;
    const QImage cut = image.bitmap().copy(
        QRect(int(pixels.minX()), int(pixels.minY()), int(pixels.width()), int(pixels.height())));
    if (cut.isNull())
        return std::nullopt;
    return Image::withPointSize(cut, inside.size);
}

} // namespace vintrel::ImageCrop
