#pragma once

#include "Capture/CaptureScreen.h"

#include <optional>
#include <vector>

namespace vintrel {

// The screens of the session and the conversions between the coordinate spaces:
// - Cocoa global: points, y up, origin at the primary screen's bottom edge;
// - Quartz global: points, y down, origin at the primary screen's top edge (Qt's global space
//   shifted by the primary's top, which is 0 in usual layouts);
// - Quartz local: points, y down, origin at one screen's top-left corner;
// - native: X root pixels.
// x is the same in every global space.
class ScreenLayout {
public:
    ScreenLayout() = default;
    // Screens whose Cocoa frames are known; the primary comes first.
    explicit ScreenLayout(std::vector<CaptureScreen> screens) : m_screens(std::move(screens)) {}
    // The window system's screens, primary first, with their Cocoa frames worked out.
    static ScreenLayout fromPlatform(const std::vector<ScreenInfo> &screens);
    static ScreenLayout current();

    const std::vector<CaptureScreen> &screens() const { return m_screens; }
    // The primary screen: the one the window system marks, else the first; null with none.
    const CaptureScreen *main() const;
    const CaptureScreen *screen(uint32_t displayID) const;
    // The primary's scale, or 2 with no screens.
    double mainScale() const;

    // The top edge of the primary screen in Cocoa global points; 0 with no screens.
    double primaryTop() const;
    static Rect quartzLocalRect(const Rect &cocoaGlobal, const CaptureScreen &screen);
    Rect quartzGlobalFrame(const CaptureScreen &screen) const;
    Point quartzGlobalPoint(Point cocoaGlobal) const;
    Rect cocoaGlobalRect(const Rect &quartzGlobal) const;
    // A Cocoa global rectangle in Qt's global points, where this program's windows are placed.
    Rect qtGlobalRect(const Rect &cocoaGlobal) const;

    // A rectangle of root pixels in Quartz global points, through the screen holding its centre.
    Rect quartzGlobalRect(const Rect &native) const;
    // The scale of the screen that holds the centre of a Quartz global frame; else mainScale().
    double scaleFactor(const Rect &quartzGlobalWindowFrame) const;
    // The root pixels of a Quartz local rectangle of a screen: sizes truncated, at least 2
    // pixels, then clipped to the screen. Null when nothing of it lies on the screen.
    static Rect nativeSourceRect(const CaptureScreen &screen, const Rect &quartzLocal);

private:
    double primaryQtTop() const;

    std::vector<CaptureScreen> m_screens;
};

} // namespace vintrel
