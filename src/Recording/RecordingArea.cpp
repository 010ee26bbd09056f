/*
 * Works out which screen a recording captures and which pixel rectangle to grab. selectedScreen
 * picks the screen. make clips the region to that screen, converts it to native X pixels through
 * ScreenLayout and rounds the video size down to even sides. videoPoint then maps pointer
 * positions into that video.
 */
#include "Recording/RecordingArea.h"

#include <algorithm>
#include <cmath>

namespace vintrel {

const CaptureScreen *RecordingArea::selectedScreen(const ScreenLayout &layout,
                                                   const std::optional<Rect> &region,
                                                   const std::optional<Rect> &preferredScreenFrame)
{
    const auto &screens = layout.screens();
    // A preferred frame must match exactly; with no match the result is null, and make then falls
    // back to the first screen.
    if (preferredScreenFrame) {
        for (const CaptureScreen &screen : screens) {
            if (screen.frame == *preferredScreenFrame)
                return &screen;
        }
        return nullptr;
    }
    if (region) {
        for (const CaptureScreen &screen : screens) {
            if (!screen.frame.intersection(*region).isNull())
                return &screen;
        }
        const CaptureScreen *best = nullptr;
        double bestArea = -1;
        for (const CaptureScreen &screen : screens) {
            const Rect overlap = screen.frame.intersection(*region);
            const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
            if (area > bestArea) {
                best = &screen;
                bestArea = area;
            }
        }
        return best;
    }
    return layout.main();
}

int RecordingArea::evenSide(double pixels)
{
    // NaN and infinities become 0, fractions are cut off and sides are capped at 16384, then an
    // odd side loses one. So 1279.7 gives 1278, 20000 gives 16384, and 0 or 1 give the floor of 2.
    const double whole = std::isfinite(pixels) ? std::max(0.0, std::trunc(pixels)) : 0.0;
    const int side = int(std::min(whole, 16384.0));
    return std::max(2, side - side % 2);
}

std::optional<RecordingArea> RecordingArea::make(const ScreenLayout &layout,
                                                 const std::optional<Rect> &region,
                                                 const std::optional<Rect> &preferredScreenFrame)
{
    const CaptureScreen *screen = selectedScreen(layout, region, preferredScreenFrame);
    if (!screen && !layout.screens().empty())
        screen = &layout.screens().front();
    if (!screen)
        return std::nullopt;
    RecordingArea area;
    area.screen = *screen;
    area.scale = screen->backingScaleFactor();
    area.screenFrame = screen->frame;
    Rect native = screen->info.nativeFrame;
    if (region) {
        // standardized turns a rect with a negative width or height into the same area with
        // positive sides before it is clipped to the screen.
        const Rect clipped = region->standardized().intersection(screen->frame);
        if (clipped.isEmpty())
            return std::nullopt;
        native = ScreenLayout::nativeSourceRect(*screen,
                                                ScreenLayout::quartzLocalRect(clipped, *screen));
        if (native.isEmpty())
            return std::nullopt;
        area.screenFrame = clipped;
    }
    area.width = evenSide(native.width());
    area.height = evenSide(native.height());
    // The even video is the grab's top-left part; a 2-pixel video of a 1-pixel-wide screen edge
    // cannot happen, as nativeSourceRect gives at least 2 pixels inside the screen.
    area.nativeRect =
        Rect(native.minX(), native.minY(), std::min<double>(area.width, native.width()),
             std::min<double>(area.height, native.height()));
    return area;
}

Point RecordingArea::videoPoint(Point cocoa) const
{
    // Cocoa y grows upward, so y is measured down from the area's top. With screenFrame (0, 0,
    // 1440, 900) and scale 2, the point (100, 800) becomes (200, 200).
    return Point((cocoa.x - screenFrame.minX()) * scale, (screenFrame.maxY() - cocoa.y) * scale);
}

} // namespace vintrel
