#include "Foundation/Image.h"

#include <cmath>

namespace vintrel {

namespace {
QImage premultiplied(const QImage &bitmap)
{
    if (bitmap.format() == QImage::Format_ARGB32_Premultiplied)
        return bitmap;
    return bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

Image Image::fromQImage(const QImage &bitmap, double scale)
{
    if (bitmap.isNull())
        return {};
    Size points(bitmap.width() / scale, bitmap.height() / scale);
    // A subnormal scale is positive and finite, yet its point size is not.
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(points.width) ||
        !std::isfinite(points.height))
        points = Size(bitmap.width(), bitmap.height());
    return Image(std::make_shared<const QImage>(premultiplied(bitmap)), points);
}

Image Image::withPointSize(const QImage &bitmap, Size pointSize)
{
    if (bitmap.isNull())
        return {};
    // A subnormal side is positive and finite, yet its pixels per point are not.
    if (!(pointSize.width > 0) || !(pointSize.height > 0) || !std::isfinite(pointSize.width) ||
        !std::isfinite(pointSize.height) || !std::isfinite(bitmap.width() / pointSize.width) ||
        !std::isfinite(bitmap.height() / pointSize.height))
        return fromQImage(bitmap, 1.0);
    return Image(std::make_shared<const QImage>(premultiplied(bitmap)), pointSize);
}

const QImage &Image::bitmap() const
{
    static const QImage empty;
    return m_bitmap ? *m_bitmap : empty;
}

double Image::pixelScale() const
{
    if (isNull() || m_pointSize.width <= 0)
        return 1.0;
    return m_bitmap->width() / m_pointSize.width;
}

} // namespace vintrel
