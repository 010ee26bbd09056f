#pragma once

#include "Capture/CaptureScreen.h"
#include "Foundation/Image.h"

#include <optional>

namespace vintrel {

// A frozen picture of one whole screen. Immutable; copies share the picture.
class DisplaySnapshot {
public:
    // `picture` holds the screen's pixels; `scale` is pixels per point.
    DisplaySnapshot(CaptureScreen screen, const QImage &picture, double scale);

    const CaptureScreen &screen() const { return m_screen; }
    const Image &image() const { return m_image; }
    double scale() const { return m_scale; }

    // The pixels under a Cocoa global rectangle, made integral outward and clipped to the
    // picture; the null rect when they miss it.
    Rect pixelRect(const Rect &cocoaGlobal) const;
    // The part of the picture under the rectangle, sharing its pixels; nothing when it covers
    // less than a pixel of the picture.
    std::optional<Image> crop(const Rect &cocoaGlobal) const;

private:
    CaptureScreen m_screen;
    Image m_image;
    double m_scale;
};

} // namespace vintrel
