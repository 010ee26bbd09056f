#pragma once

#include "Capture/CaptureError.h"
#include "Capture/CaptureScreen.h"
#include "Capture/CaptureSettings.h"
#include "Capture/ScrollingCaptureError.h"
#include "Capture/ScrollingStopFlags.h"
#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace vintrel {

class DisplayServer;

// Turns the wheel over the page that a scrolling capture takes. Used from the capture's
// worker thread only.
class PageScroller {
public:
    virtual ~PageScroller() = default;
    // Whether wheel clicks now would reach the page the capture began on.
    virtual bool reachesPage() = 0;
    // Why they would not, once reachesPage() said so: the pointer off the page, unless a
    // window of this program stands under it.
    virtual ScrollingCaptureError missedPage() { return ScrollingCaptureError::pointerOffPage(); }
    // Turns the wheel `clicks` notches: positive shows what lies below, negative above.
    virtual Result<Done, ScrollingCaptureError> scroll(int clicks) = 0;
};

// A picture of an area taller than the screen: the area is captured, the page under it
// scrolled with wheel clicks and captured again, and the pages are stitched into one image
// where each part of the page appears once, in order.
namespace ScrollingCapture {

constexpr int defaultPages = 24;
// Share of the area's height that one scroll aims to move the page by.
constexpr double stepFraction = 0.65;
constexpr int maximumClicks = 20;
// Seconds between the clicks and the next capture, for the page to settle.
constexpr double pauseSeconds = 0.26;
// A join of fewer points than this, or none, is a stall; two in a row end the capture.
constexpr double stallPoints = 4.0;
constexpr int64_t defaultMaximumHeight = 20000;

// What the caller's preferences decide, read once for the capture.
struct Settings {
    int pages = defaultPages;                     // pages to take at most; below 1 reads as 1
    bool reverseScroll = false;                   // the wheel turns the other way
    int64_t maximumHeight = defaultMaximumHeight; // pixels; 0 or less reads as the default
    CaptureSettings capture; // what the caller read once for the pick; pages never show the pointer
};

using PageSource = std::function<Result<Image, CaptureError>()>;

// The parts of a capture that tests and callers may replace; a null member takes the default.
struct Setup {
    // Captures the area once. Default: CaptureService::captureRegion of the area.
    PageSource pageSource;
    // Default: wheel clicks through the display server while the pointer rests on the area,
    // over the window found there when the capture starts (never one of this program's). With
    // it, this program's windows over the area or under the pointer are hidden for the whole
    // capture, so that none takes the clicks, and come back where they stood when it ends.
    std::shared_ptr<PageScroller> scroller;
    // Waits the given seconds after each scroll. Default: a sleep that ends early on Escape.
    std::function<void(double seconds)> pause;
    // Runs before the first page, so that the picker's panels are gone from the screen.
    std::function<void()> settle;
    // Done and Escape, usually the panel's. Default: nothing stops the capture early.
    std::shared_ptr<const ScrollingStopFlags> stopFlags;
    // A request ends the capture as Done does, keeping what was taken: the program's quit,
    // which must not lose the pages the user waited for.
    std::stop_token finish;
};

// Takes the area (a rectangle of `display` in its Quartz local points) page by page and
// returns the stitched image, or the first page alone when no second one was kept.
//
// Stops before a scroll on Done, a request on `setup.finish`, or when the pointer left the page
// (all keep what was taken); after a page when two pages in a row joined nothing, when the page
// came back unchanged (the end of the page), when the stitched image grew past the maximum height,
// or after `pages` pages. Errors: noScroll when the second page was the first again, or when the
// wheel could not reach the page before the first scroll (the scroller's missedPage); cancelled on
// Escape or when `stop` is requested; the page capture's error; cannotScroll when no click can be
// sent. Blocks for the length of the capture: run it on a worker thread, never the GUI thread,
// which it needs for hiding this program's windows from each grab.
Result<Image, ScrollingCaptureError> capture(const CaptureScreen &display,
                                             const Rect &quartzLocalRect, const Settings &settings,
                                             const Setup &setup = {}, std::stop_token stop = {});

// The scroller that capture() uses by default, for an area in root pixels: it remembers the
// top-level window under the pointer now.
std::shared_ptr<PageScroller> displayScroller(const Rect &nativeArea);

// Keeps this program's windows out of the wheel's way while it lives: those whose frame meets
// the area (root pixels, with the pixel past its edge where the pick leaves the pointer) or
// lies under the pointer now are hidden, and come back where they stood when it goes. The
// scrolling panel, which keeps clear of both, stays. Blocks until they are off the screen: not
// for the GUI thread.
class OwnWindowsOffPage {
public:
    OwnWindowsOffPage(DisplayServer &server, const Rect &nativeArea);
    ~OwnWindowsOffPage();
    OwnWindowsOffPage(const OwnWindowsOffPage &) = delete;
    OwnWindowsOffPage &operator=(const OwnWindowsOffPage &) = delete;

private:
    DisplayServer &m_server;
    int m_hidings = 0; // hidings asked for, each undone once
};

// The height in pixel rows of `pages` stitched with the overlaps between neighbours
// (`overlapRows[i]` joins page i and page i + 1): every page's height less every overlap.
int64_t stitchedHeight(const std::vector<Image> &pages, const std::vector<int> &overlapRows);

// The pages, each drawn `overlapRows` rows up into the one before (over the band they share),
// at the first page's width and pixel scale. The first page itself when there is only one;
// nothing when no bitmap can be made.
std::optional<Image> stitch(const std::vector<Image> &pages, const std::vector<int> &overlapRows);

// The tallest stitched image, in pixel rows, that a bitmap `pixelWidth` wide can hold.
int64_t stitchCapacity(int pixelWidth);

} // namespace ScrollingCapture

} // namespace vintrel
