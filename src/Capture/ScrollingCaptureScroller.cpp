// The wheel clicks of a scrolling capture, sent only while the pointer rests on the page.
#include "Capture/ScrollingCapture.h"

#include "Capture/CaptureService.h"
#include "Platform/DisplayServer.h"

#include <optional>

namespace vintrel::ScrollingCapture {

namespace {

// Whether `p` lies on `area`, or on the pixel past its edge where the pick leaves the pointer.
bool meets(const Rect &area, Point p)
{
    const Rect around = area.standardized().insetBy(-1, -1);
    return p.x >= around.minX() && p.x <= around.maxX() && p.y >= around.minY() &&
           p.y <= around.maxY();
}

// Clicks go where the pointer is, so they are sent only while it still rests on the area and
// over the top-level window that was there when the capture began; never into a window of
// this program (its panel included), whatever the pointer does meanwhile.
class DisplayPageScroller final : public PageScroller {
public:
    explicit DisplayPageScroller(const Rect &nativeArea) : m_area(nativeArea.standardized())
    {
        DisplayServer &server = DisplayServer::shared();
        const auto place = server.pointerPlace();
        if (place && onArea(place->native) && place->topLevel != 0 &&
            !isOurs(server, place->topLevel))
            m_target = place->topLevel;
    }

    bool reachesPage() override
    {
        if (m_target == 0)
            return false;
        const auto place = DisplayServer::shared().pointerPlace();
        return place && place->topLevel == m_target && onArea(place->native);
    }

    ScrollingCaptureError missedPage() override
    {
        DisplayServer &server = DisplayServer::shared();
        const auto place = server.pointerPlace();
        if (place && place->topLevel != 0 && isOurs(server, place->topLevel))
            return ScrollingCaptureError::ownWindowInTheWay();
        return ScrollingCaptureError::pointerOffPage();
    }

    Result<Done, ScrollingCaptureError> scroll(int clicks) override
    {
        auto scrolled = DisplayServer::shared().scroll(clicks);
        if (!scrolled)
            return ScrollingCaptureError::cannotScroll(scrolled.error().message());
        return Done{};
    }

private:
    bool onArea(Point p) const { return !m_area.isEmpty() && meets(m_area, p); }

    static bool isOurs(DisplayServer &server, uint32_t topLevel)
    {
        for (const WindowInfo &window : server.windows()) {
            if (window.frameId == topLevel || window.id == topLevel)
                return CaptureService::isOwnWindow(window);
        }
        const auto described = server.describeWindow(topLevel);
        return described && CaptureService::isOwnWindow(*described);
    }

    Rect m_area;
    uint32_t m_target = 0;
};

} // namespace

std::shared_ptr<PageScroller> displayScroller(const Rect &nativeArea)
{
    return std::make_shared<DisplayPageScroller>(nativeArea);
}

OwnWindowsOffPage::OwnWindowsOffPage(DisplayServer &server, const Rect &nativeArea)
    : m_server(server)
{
    const Rect around = nativeArea.standardized().insetBy(-1, -1);
    if (!nativeArea.isEmpty()) {
        m_server.hideOwnWindowsOver(around);
        ++m_hidings;
    }
    // A window under the pointer meets the area already when the pointer lies on it.
    const auto pointer = m_server.pointerPlace();
    if (pointer && (nativeArea.isEmpty() || !around.contains(pointer->native))) {
        m_server.hideOwnWindowsOver(Rect(pointer->native, Size(1, 1)));
        ++m_hidings;
    }
}

OwnWindowsOffPage::~OwnWindowsOffPage()
{
    for (int i = 0; i < m_hidings; ++i)
        m_server.showOwnWindows();
}

} // namespace vintrel::ScrollingCapture
