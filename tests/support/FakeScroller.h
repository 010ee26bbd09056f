#pragma once

#include "Capture/ScrollingCapture.h"
#include "Foundation/Image.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <vector>

namespace vintrel::testing {

// A window onto a tall page that a fake wheel moves by a fixed number of pixel rows a click.
struct FakePage {
    QImage tall;
    double scale = 1;
    int viewRows = 200;
    int rowsPerClick = 7;
    int offset = 0;
    std::map<int, int> jumps; // scroll number (from 1) -> offset the page jumps to instead
    int failingCapture = -1;  // capture number (from 0) that fails
    int captures = 0;

    int maxOffset() const { return tall.height() - viewRows; }
    Result<Image, CaptureError> capture()
    {
        if (captures++ == failingCapture)
            return CaptureError::windowSystem(QStringLiteral("The X server refused the request."));
        return Image::fromQImage(tall.copy(0, offset, tall.width(), viewRows), scale);
    }
};

class FakeScroller final : public PageScroller {
public:
    explicit FakeScroller(FakePage &page) : m_page(page) {}

    std::vector<int> clicks;
    int reachesForScrolls = INT_MAX;             // the pointer leaves after this many scrolls
    std::function<void(int scroll)> afterScroll; // runs after each scroll, numbered from 1

    bool reachesPage() override { return int(clicks.size()) < reachesForScrolls; }
    Result<Done, ScrollingCaptureError> scroll(int n) override
    {
        clicks.push_back(n);
        const int number = int(clicks.size());
        if (const auto jump = m_page.jumps.find(number); jump != m_page.jumps.end())
            m_page.offset = jump->second;
        else
            m_page.offset =
                std::clamp(m_page.offset + n * m_page.rowsPerClick, 0, m_page.maxOffset());
        if (afterScroll)
            afterScroll(number);
        return Done{};
    }

private:
    FakePage &m_page;
};

} // namespace vintrel::testing
