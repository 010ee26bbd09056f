#include "Capture/ScrollingCapture.h"

#include "Capture/CaptureService.h"
#include "Capture/PageSamples.h"
#include "Capture/ScreenLayout.h"
#include "Platform/DisplayServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace vintrel::ScrollingCapture {

namespace {

// Sleeps in short slices so that Escape is noticed during the pause.
void sleepUnless(double seconds, const std::function<bool()> &interrupted)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!interrupted() && Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        std::this_thread::sleep_for(
            std::clamp(left, std::chrono::milliseconds(1), std::chrono::milliseconds(10)));
    }
}

// What one scroll moves the page by, learnt from the steps that joined: the clicks of the
// next step aim at `stepFraction` of the page's height.
class StepPlanner {
public:
    explicit StepPlanner(int pageRows) : m_pageRows(pageRows) {}

    int clicks() const { return m_clicks; }
    // The shift in rows that the next step should make, once one step has been measured.
    std::optional<int> expectedShift() const
    {
        if (m_measuredClicks == 0)
            return std::nullopt;
        return int(std::lround(m_clicks * rowsPerClick()));
    }
    void measured(int shiftRows)
    {
        m_measuredRows += shiftRows;
        m_measuredClicks += m_clicks;
        const double wanted = stepFraction * m_pageRows / rowsPerClick();
        m_clicks = int(std::clamp<long>(std::lround(wanted), 1, maximumClicks));
    }

private:
    double rowsPerClick() const
    {
        return std::max(1.0, double(m_measuredRows) / double(m_measuredClicks));
    }

    int m_pageRows;
    int m_clicks = 1;
    int64_t m_measuredRows = 0;
    int64_t m_measuredClicks = 0;
};

} // namespace

Result<Image, ScrollingCaptureError> capture(const CaptureScreen &display,
                                             const Rect &quartzLocalRect, const Settings &settings,
                                             const Setup &setup, std::stop_token stop)
{
    static const ScrollingStopFlags nothingStops;
    const ScrollingStopFlags &flags = setup.stopFlags ? *setup.stopFlags : nothingStops;
    const auto cancelled = [&] { return flags.cancelled.load() || stop.stop_requested(); };
    const PageSource pageSource =
        setup.pageSource
            ? setup.pageSource
            : PageSource([display, quartzLocalRect, capture = settings.capture] {
                  return CaptureService::captureRegion(display, quartzLocalRect, capture);
              });
    const int pageLimit = std::max(1, settings.pages);
    const int64_t heightLimit =
        settings.maximumHeight > 0 ? settings.maximumHeight : defaultMaximumHeight;
    const int direction = settings.reverseScroll ? -1 : 1;

    if (setup.settle)
        setup.settle();
    if (cancelled())
        return ScrollingCaptureError::cancelled();
    std::shared_ptr<PageScroller> scroller = setup.scroller;
    // A window of ours where the drag ended, as the panel window, would take the wheel clicks
    // and come back between the pages: they stay off the page until the capture ends, on every
    // road, and the scroller learns the page with them gone.
    std::optional<OwnWindowsOffPage> offPage;
    if (!scroller && pageLimit > 1) {
        const Rect nativeArea = ScreenLayout::nativeSourceRect(display, quartzLocalRect);
        offPage.emplace(DisplayServer::shared(), nativeArea);
        scroller = displayScroller(nativeArea);
    }

    auto first = pageSource();
    if (!first)
        return ScrollingCaptureError::capture(first.error());
    std::vector<Image> pages{first.value()};
    std::vector<int> overlaps;
    PageSamples last(pages.front());
    const int pageRows = last.rows();
    const double stallRows = stallPoints * pages.front().pixelScale();
    const int64_t capacity = stitchCapacity(pages.front().pixelWidth());
    int64_t height = pageRows; // of the stitched image, in pixel rows
    StepPlanner planner(pageRows);
    int stalls = 0;
    int scrolls = 0;
    bool cameBackUnchanged = false;

    for (int taken = 1; taken < pageLimit; ++taken) {
        if (cancelled())
            return ScrollingCaptureError::cancelled();
        // Done, a finish, or a pointer gone from the page, keeps what was taken.
        if (flags.done.load() || setup.finish.stop_requested())
            break;
        if (!scroller->reachesPage()) {
            // Not one click could be sent: the first page alone would pass for the whole page.
            if (scrolls == 0)
                return scroller->missedPage();
            break;
        }
        if (auto scrolled = scroller->scroll(direction * planner.clicks()); !scrolled)
            return scrolled.error();
        ++scrolls;
        if (setup.pause)
            setup.pause(pauseSeconds);
        else
            sleepUnless(pauseSeconds, cancelled);
        if (cancelled())
            return ScrollingCaptureError::cancelled();

        auto next = pageSource();
        if (!next)
            return ScrollingCaptureError::capture(next.error());
        PageSamples samples(next.value());
        const int overlap = last.overlapWith(samples, planner.expectedShift());
        const bool stalled = overlap < stallRows;
        stalls = stalled ? stalls + 1 : 0;
        if (stalls >= 2)
            break;
        if (last.showsSameAs(samples)) {
            cameBackUnchanged = true;
            break;
        }
        // A page the stitched image could not hold is left out, rather than losing them all.
        const int64_t grown = height + next->pixelHeight() - overlap;
        if (grown > capacity)
            break;
        pages.push_back(std::move(next).value());
        overlaps.push_back(overlap);
        height = grown;
        last = std::move(samples);
        if (!stalled)
            planner.measured(pageRows - overlap);
        if (height > heightLimit)
            break;
    }

    if (pages.size() == 1)
        return cameBackUnchanged
                   ? Result<Image, ScrollingCaptureError>(ScrollingCaptureError::noScroll())
                   : Result<Image, ScrollingCaptureError>(pages.front());
    auto stitched = stitch(pages, overlaps);
    if (!stitched)
        return ScrollingCaptureError::stitchFailed();
    return *stitched;
}

} // namespace vintrel::ScrollingCapture
