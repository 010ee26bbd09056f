/*
 * Holds one screen's frozen picture and maps Cocoa global rectangles to its pixels. pixelRect
 * converts to screen-local Quartz points through ScreenLayout, scales by pixels per point, rounds
 * outward and clips. crop builds a QImage over the same pixel memory, kept alive by a heap copy of
 * the Image.
 */
#include "Capture/DisplaySnapshot.h"

#include "Capture/ScreenLayout.h"

#include <memory>

namespace vintrel {

namespace {
// A crop points into the snapshot's pixels and keeps the snapshot's image alive with it.
void releaseSharedPixels(void *holder)
{
    // The temporary unique_ptr deletes the heap Image that kept the pixels alive, once the QImage
    // lets them go.
    std::unique_ptr<Image>(static_cast<Image *>(holder));
}
} // namespace

DisplaySnapshot::DisplaySnapshot(CaptureScreen screen, const QImage &picture, double scale)
    : m_screen(std::move(screen)), m_image(Image::fromQImage(picture, scale)),
      m_scale(m_image.pixelScale())
{
}

Rect DisplaySnapshot::pixelRect(const Rect &cocoaGlobal) const
{
    const Rect local = ScreenLayout::quartzLocalRect(cocoaGlobal, m_screen);
    // Example: at scale 2, the local rect (10.25, 5, 100, 50) becomes (20.5, 10, 200, 100), and
    // integral widens it to (20, 10, 201, 100).
    const Rect scaled(local.minX() * m_scale, local.minY() * m_scale, local.width() * m_scale,
                      local.height() * m_scale);
    return scaled.integral().intersection(Rect(0, 0, m_image.pixelWidth(), m_image.pixelHeight()));
}

std::optional<Image> DisplaySnapshot::crop(const Rect &cocoaGlobal) const
{
    const Rect r = pixelRect(cocoaGlobal);
    if (r.isNull() || r.width() < 1 || r.height() < 1)
        return std::nullopt;
    const QImage &bitmap = m_image.bitmap();
    const int x = int(r.minX());
    const int y = int(r.minY());
    auto holder = std::make_unique<Image>(m_image);
    // Points at pixel x of row y, at 4 bytes per pixel, and keeps the whole bitmap's row stride.
    const QImage part(bitmap.constScanLine(y) + size_t(x) * 4, int(r.width()), int(r.height()),
                      bitmap.bytesPerLine(), bitmap.format(), releaseSharedPixels, holder.get());
    if (part.isNull())
        return std::nullopt;
    holder.release(); // now owned by the QImage's cleanup
    return Image::fromQImage(part, m_scale);
}

} // namespace vintrel
