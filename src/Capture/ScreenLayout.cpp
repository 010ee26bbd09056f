/*
 * Builds the screen list from the window system's screens and converts between the Cocoa global,
 * Quartz global, Quartz local, Qt global and root-pixel spaces. fromPlatform flips each Qt frame
 * into Cocoa points and moves the primary to the front. The conversions find the primary through
 * main() or the front of the list, so they rely on that order.
 */
#include "Capture/ScreenLayout.h"

#include <algorithm>
#include <cmath>

namespace vintrel {

ScreenLayout ScreenLayout::fromPlatform(const std::vector<ScreenInfo> &screens)
{
    std::vector<CaptureScreen> result;
    if (screens.empty())
        return ScreenLayout(result);
    const auto primary =
        std::find_if(screens.begin(), screens.end(), [](const ScreenInfo &s) { return s.primary; });
    const Rect primaryFrame = (primary == screens.end() ? screens.front() : *primary).frame();
    const auto toCocoa = [&](const Rect &qt) {
        // Flips about the primary's bottom edge: with a primary 900 tall, a Qt rect at y 100 with
        // height 200 gets Cocoa y 900 - 300 = 600.
        return Rect(qt.minX(), primaryFrame.maxY() - qt.maxY(), qt.width(), qt.height());
    };
    for (const ScreenInfo &info : screens) {
        ScreenInfo sane = info;
        // Zero, negative, NaN or infinite scales become 1, which keeps later divisions by the
        // scale finite.
        if (!(sane.scale > 0) || !std::isfinite(sane.scale))
            sane.scale = 1.0;
        result.push_back({sane, toCocoa(sane.frame()), toCocoa(sane.visibleFrame())});
    }
    // The primary screen leads the list, as the conversions expect.
    std::stable_partition(result.begin(), result.end(),
                          [](const CaptureScreen &s) { return s.info.primary; });
    return ScreenLayout(std::move(result));
}

ScreenLayout ScreenLayout::current()
{
    return fromPlatform(DisplayServer::shared().screens());
}

const CaptureScreen *ScreenLayout::main() const
{
    for (const CaptureScreen &s : m_screens) {
        if (s.info.primary)
            return &s;
    }
    return m_screens.empty() ? nullptr : &m_screens.front();
}

const CaptureScreen *ScreenLayout::screen(uint32_t displayID) const
{
    for (const CaptureScreen &s : m_screens) {
        if (s.displayID() == displayID)
            return &s;
    }
    return nullptr;
}

double ScreenLayout::mainScale() const
{
    const CaptureScreen *primary = main();
    return primary ? primary->backingScaleFactor() : 2.0;
}

double ScreenLayout::primaryTop() const
{
    const CaptureScreen *primary = main();
    return primary ? primary->frame.maxY() : 0.0;
}

Rect ScreenLayout::quartzLocalRect(const Rect &r, const CaptureScreen &screen)
{
    const Rect &f = screen.frame;
    // Frames are Cocoa, y up: a frame spanning y 0..900 and a rect spanning 600..800 give local y
    // 900 - 800 = 100.
    return Rect(r.origin.x - f.origin.x, f.maxY() - r.maxY(), r.width(), r.height());
}

Rect ScreenLayout::quartzGlobalFrame(const CaptureScreen &screen) const
{
    const Rect &f = screen.frame;
    if (m_screens.empty())
        return f;
    const Rect &p = m_screens.front().frame;
    return Rect(f.minX(), p.maxY() - f.maxY(), f.width(), f.height());
}

Point ScreenLayout::quartzGlobalPoint(Point p) const
{
    return Point(p.x, primaryTop() - p.y);
}

Rect ScreenLayout::cocoaGlobalRect(const Rect &r) const
{
    return Rect(r.minX(), primaryTop() - r.maxY(), r.width(), r.height());
}

Rect ScreenLayout::qtGlobalRect(const Rect &cocoaGlobal) const
{
    // The flip between the two y-axes is its own inverse.
    return cocoaGlobalRect(cocoaGlobal).offsetBy(0, primaryQtTop());
}

double ScreenLayout::primaryQtTop() const
{
    const CaptureScreen *primary = main();
    return primary ? primary->info.nativeFrame.minY() : 0.0;
}

Rect ScreenLayout::quartzGlobalRect(const Rect &native) const
{
    const Rect n = native.standardized();
    const CaptureScreen *holder = main();
    for (const CaptureScreen &s : m_screens) {
        // The first screen holding the centre wins; when none does, the primary's conversion is
        // used.
        if (s.info.nativeFrame.contains(n.center())) {
            holder = &s;
            break;
        }
    }
    if (!holder)
        return n;
    const double scale = holder->backingScaleFactor();
    const Point qt = holder->info.pointFromNative(n.origin);
    // At scale 2 a 400x300 pixel rect becomes 200x150 points; its origin is mapped by
    // pointFromNative and shifted by the primary's Qt top.
    return Rect(qt.x, qt.y - primaryQtTop(), n.width() / scale, n.height() / scale);
}

double ScreenLayout::scaleFactor(const Rect &quartzGlobalWindowFrame) const
{
    const Point centre(quartzGlobalWindowFrame.midX(), quartzGlobalWindowFrame.midY());
    for (const CaptureScreen &s : m_screens) {
        if (quartzGlobalFrame(s).contains(centre))
            return s.backingScaleFactor();
    }
    return mainScale();
}

Rect ScreenLayout::nativeSourceRect(const CaptureScreen &screen, const Rect &quartzLocal)
{
    const double scale = screen.backingScaleFactor();
    const Rect local = quartzLocal.standardized();
    const Rect &nf = screen.info.nativeFrame;
    // Origins floor and sizes truncate: at scale 2, local x 10.3 and width 5.7 give an x offset of
    // 20 and a width of 11.
    const Rect wanted(nf.minX() + std::floor(local.minX() * scale),
                      nf.minY() + std::floor(local.minY() * scale),
                      std::max(2.0, std::trunc(local.width() * scale)),
                      std::max(2.0, std::trunc(local.height() * scale)));
    const Rect clipped = wanted.intersection(nf);
    // A rect wholly off the screen gives Rect::null(), not an empty rect with a position.
    return clipped.isEmpty() ? Rect::null() : clipped;
}

} // namespace vintrel
