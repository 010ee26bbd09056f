#pragma once

#include "Foundation/Geometry.h"

#include <QImage>

#include <memory>

namespace vintrel {

// An immutable bitmap with its size in points. Copies share the bitmap; two values are the
// same image object when they share it. Safe to pass between threads.
class Image {
public:
    Image() = default;
    // Takes the bitmap as it is, converted to premultiplied ARGB32, with `scale` pixels per
    // point. A scale that is not positive, or whose point size would not be finite, is read as 1.
    static Image fromQImage(const QImage &bitmap, double scale = 1.0);
    // A bitmap whose point size is given: the scale follows from the pixel width. A size whose
    // pixels per point would not be positive and finite is read as the pixel size.
    static Image withPointSize(const QImage &bitmap, Size pointSize);

    bool isNull() const { return !m_bitmap || m_bitmap->isNull(); }
    const QImage &bitmap() const;
    Size size() const { return m_pointSize; }
    int pixelWidth() const { return isNull() ? 0 : m_bitmap->width(); }
    int pixelHeight() const { return isNull() ? 0 : m_bitmap->height(); }
    // Pixel width over point width; 1 for an empty image.
    double pixelScale() const;

    bool isSameObject(const Image &other) const { return m_bitmap == other.m_bitmap; }
    // An opaque key that names the bitmap, for caches keyed by image identity.
    const void *identity() const { return m_bitmap.get(); }
    // A reference to the bitmap that does not keep it alive, for caches that must not hold
    // images: while it has not expired, no other bitmap can have the same identity.
    std::weak_ptr<const void> weakIdentity() const { return m_bitmap; }

private:
    Image(std::shared_ptr<const QImage> bitmap, Size pointSize)
        : m_bitmap(std::move(bitmap)), m_pointSize(pointSize)
    {
    }

    std::shared_ptr<const QImage> m_bitmap;
    Size m_pointSize;
};

} // namespace vintrel
