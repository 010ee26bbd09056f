/*
 * Computes where the translate panel and bubble go from a screen layout, all in the layout's y-up
 * coordinates. visibleFrame picks a screen through screenMatching, falls back to the main screen,
 * and then to a fixed 1200×800 rect. The panel and bubble functions only do arithmetic on the
 * frame it returns.
 */
#include "Intelligence/Translation/TranslatePlacement.h"

#include <algorithm>

namespace vintrel::translatePlacement {

namespace {
constexpr double panelWidth = 392;
constexpr double panelMinimumHeight = 420;
} // namespace

const CaptureScreen *screenMatching(const ScreenLayout &layout, const Rect &frame)
{
    const auto &screens = layout.screens();
    for (const CaptureScreen &screen : screens) {
        if (screen.frame == frame)
            return &screen;
    }
    // bestArea starts at -1, so the first screen wins even with zero overlap. The strict > keeps
    // the earlier screen when two overlap equally.
    const CaptureScreen *best = nullptr;
    double bestArea = -1;
    for (const CaptureScreen &screen : screens) {
        const Rect overlap = screen.frame.intersection(frame);
        const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

Rect visibleFrame(const ScreenLayout &layout, const std::optional<Rect> &captureScreenFrame)
{
    const CaptureScreen *screen =
        captureScreenFrame ? screenMatching(layout, *captureScreenFrame) : nullptr;
    if (!screen)
        screen = layout.main();
    return screen ? screen->visibleFrame : Rect(0, 0, 1200, 800);
}

Rect panelRestingFrame(const Rect &visible)
{
    // On a 1440×900 visible frame at the origin, the height is 884, x is 1036 and y is 8. On a
    // 300-high frame the height stays 420 and runs past the top.
    const double height = std::max(panelMinimumHeight, visible.height() - 16);
    return Rect(visible.maxX() - panelWidth - 12, visible.minY() + 8, panelWidth, height);
}

Rect panelStartFrame(const Rect &visible)
{
    return panelRestingFrame(visible).offsetBy(36, 0);
}

Rect bubbleFrame(const Rect &visible, const Size &size, const std::optional<Rect> &anchor)
{
    double x = visible.maxX() - size.width - 12;
    // With width 300 and an anchor maxX of 200 in a 0–1440 frame, 200-300 = -100 is raised to 8.
    // That is below the 1132 cap, so x is 8.
    if (anchor)
        x = std::min(std::max(anchor->maxX() - size.width, visible.minX() + 8),
                     visible.maxX() - size.width - 8);
    return Rect(x, visible.maxY() - size.height - 8, size.width, size.height);
}

} // namespace vintrel::translatePlacement
