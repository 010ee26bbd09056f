/*
 * Tests the scroller that ScrollingCapture::displayScroller builds, and how a capture hides the
 * program's own windows while it takes pages. Each case holds a FakeDisplayServer through
 * ScopedShared<DisplayServer, FakeDisplayServer>. Its fields set the pointer place and the window
 * list, and they record wheel scrolls, hide and show calls and the rectangles hidden over. A
 * scroller is made after the starting pointer is set and asked about later pointers, so each test
 * sets the server before and after that call in that order.
 */
#include "Capture/ScrollingCapture.h"
#include "StripePage.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FakeDisplayServer;
using vintrel::testing::ScopedShared;
using vintrel::testing::StripePage;

namespace {

// Builds a viewable 800 x 600 window whose frame id is id + 1000, so windows 1001 and 1002 get
// frames 2001 and 2002, the values of pageFrame and ownFrame below.
WindowInfo managed(uint32_t id, int64_t pid)
{
    WindowInfo w;
    w.id = id;
    w.frameId = id + 1000;
    w.nativeFrame = Rect(0, 0, 800, 600);
    w.nativeClientRect = w.nativeFrame;
    w.viewable = true;
    w.pid = pid;
    return w;
}

// pageFrame is the frame of window 1001, owned by pid 4242; ownFrame is that of window 1002, owned
// by this test's own process.
constexpr uint32_t pageFrame = 2001;
constexpr uint32_t ownFrame = 2002;

} // namespace

// atStart is the pointer when the scroller is made and later is the pointer when reachesPage is
// asked. Only a pointer inside the area at both times and over the same frame of another process
// reaches. The area's far corner (500, 400) counts as inside; (600, 200) and (700, 200) lie
// outside.
TEST(ScrollingCaptureScrollerTest, ClicksOnlyWhileThePointerRestsOnThePageItStartedOn)
{
    struct Case {
        const char *name;
        std::optional<PointerPlace> atStart;
        std::optional<PointerPlace> later;
        bool reaches;
    };
    const PointerPlace onPage{Point(300, 200), pageFrame};
    const Case cases[] = {
        {"on the page", onPage, onPage, true},
        // The pick leaves the pointer on the area's far corner.
        {"on the area's edge", PointerPlace{Point(500, 400), pageFrame}, onPage, true},
        {"moved off the area", onPage, PointerPlace{Point(600, 200), pageFrame}, false},
        {"another window came over the area", onPage, PointerPlace{Point(300, 200), 3000}, false},
        {"the pointer was on our own panel", PointerPlace{Point(300, 200), ownFrame},
         PointerPlace{Point(300, 200), ownFrame}, false},
        {"outside the area at the start", PointerPlace{Point(700, 200), pageFrame}, onPage, false},
        {"over the bare root", PointerPlace{Point(300, 200), 0}, PointerPlace{Point(300, 200), 0},
         false},
        {"no pointer", std::nullopt, onPage, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case, so no pointer or window list carries over from the case
        // before.
        ScopedShared<DisplayServer, FakeDisplayServer> server;
        server->windowList = {managed(1001, 4242),
                              managed(1002, QCoreApplication::applicationPid())};
        // The pointer must be set before displayScroller runs, because the later pointer is judged
        // against this one.
        server->pointer = c.atStart;
        const auto scroller = ScrollingCapture::displayScroller(Rect(100, 100, 400, 300));
        server->pointer = c.later;
        EXPECT_EQ(scroller->reachesPage(), c.reaches);
    }
}

// Wheel turns reach the server in order, with their sign. Once the server cannot synthesize input,
// scroll returns a cannotScroll error rather than recording a turn.
TEST(ScrollingCaptureScrollerTest, TurnsTheWheelOrSaysWhyItCannot)
{
    ScopedShared<DisplayServer, FakeDisplayServer> server;
    server->pointer = PointerPlace{Point(300, 200), pageFrame};
    const auto scroller = ScrollingCapture::displayScroller(Rect(100, 100, 400, 300));
    ASSERT_TRUE(scroller->scroll(3));
    ASSERT_TRUE(scroller->scroll(-2));
    EXPECT_EQ(server->scrolls, (std::vector<int>{3, -2}));

    server->synthesizesInput = false;
    const auto failed = scroller->scroll(1);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), ScrollingCaptureError::Kind::cannotScroll);
    EXPECT_EQ(failed.error().message(), QStringLiteral("The X server has no XTEST extension."));
}

// Windows of ours over the area or under the pointer, as the panel window where a drag ended,
// would take the wheel clicks: the capture hides them before it learns the page and brings them
// back once it ends, on every road. A window of ours under the pointer anyway is no fault of the
// user's, and the message says so.
TEST(ScrollingCaptureScrollerTest, KeepsOurWindowsOffThePageUntilTheCaptureEnds)
{
    // Each road is one way a capture can end; error is empty for a success, and message is null
    // where only the kind is checked.
    enum class Road { pageEnd, escape, failedPage, ownWindowUnderPointer, pointerOffArea };
    struct Case {
        const char *name;
        Road road;
        std::optional<ScrollingCaptureError::Kind> error;
        const char *message;
    };
    const Case cases[] = {
        {"to the page's end", Road::pageEnd, std::nullopt, nullptr},
        {"Escape", Road::escape, ScrollingCaptureError::Kind::cancelled, nullptr},
        {"a page that fails", Road::failedPage, ScrollingCaptureError::Kind::capture, nullptr},
        {"a window of ours under the pointer", Road::ownWindowUnderPointer,
         ScrollingCaptureError::Kind::noScroll,
         "The page did not scroll: a window of Vintrel stood under the pointer. Try again."},
        {"the pointer off the area", Road::pointerOffArea, ScrollingCaptureError::Kind::noScroll,
         "The page did not scroll: the pointer was not over it. Keep the pointer on the page "
         "while it is captured."},
    };
    // Matches the 160 x 200 views that pageSource cuts from the tall page.
    const Rect area(100, 100, 160, 200);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedShared<DisplayServer, FakeDisplayServer> server;
        server->windowList = {managed(1001, 4242),
                              managed(1002, QCoreApplication::applicationPid())};
        // The pick leaves the pointer on the area's far corner.
        const Point end(area.maxX(), area.maxY());
        // A point 200 to the right of the area's right edge, level with its top.
        const Point off(area.maxX() + 200, area.minY());
        server->pointer = c.road == Road::ownWindowUnderPointer ? PointerPlace{end, ownFrame}
                          : c.road == Road::pointerOffArea      ? PointerPlace{off, pageFrame}
                                                                : PointerPlace{end, pageFrame};
        // Thirty stripes of 24 rows plus six 16-row bands: 816 rows, so the view can move down at
        // most 616 rows.
        const QImage tall = StripePage::draw(160, 30);
        const auto flags = std::make_shared<ScrollingStopFlags>();
        std::vector<int> hiddenAtPages;
        ScrollingCapture::Setup setup;
        // Records, for each page, how many hide calls are still unanswered by a show. On the
        // failedPage road the third page fails.
        setup.pageSource = [&]() -> Result<Image, CaptureError> {
            hiddenAtPages.push_back(server->hideCalls - server->showCalls);
            if (c.road == Road::failedPage && hiddenAtPages.size() == 3)
                return CaptureError::windowSystem(QStringLiteral("The X server refused it."));
            int clicks = 0;
            for (const int turned : server->scrolls)
                clicks += turned;
            // Nine rows per net wheel click, clamped so the 200-row view stays on the page; 5
            // clicks give offset 45. Once held at 616, the pages stop changing, and the pageEnd
            // road expects all 816 rows back.
            const int offset = std::clamp(clicks * 9, 0, tall.height() - 200);
            return Image::fromQImage(tall.copy(0, offset, 160, 200), 1);
        };
        // On the Escape road, cancellation is raised during the pause after the second wheel turn.
        setup.pause = [&](double) {
            if (c.road == Road::escape && server->scrolls.size() == 2)
                flags->cancelled = true;
        };
        setup.stopFlags = flags;
        CaptureScreen display;
        display.info.nativeFrame = Rect(0, 0, 1920, 1080);
        display.info.scale = 1;
        ScrollingCapture::Settings settings;
        // Allows far more pages than the 816-row page needs, so the page count is not what ends
        // the capture.
        settings.pages = 100;

        const auto result = ScrollingCapture::capture(display, area, settings, setup);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), *c.error);
            if (c.message) {
                EXPECT_EQ(result.error().message().toStdString(), c.message);
            }
        } else {
            ASSERT_TRUE(result) << result.error().message().toStdString();
            EXPECT_EQ(result->pixelHeight(), tall.height());
        }
        ASSERT_FALSE(hiddenAtPages.empty());
        // Every page must have been taken while a hide call was still in force.
        EXPECT_TRUE(std::all_of(hiddenAtPages.begin(), hiddenAtPages.end(), [](int hidings) {
            return hidings > 0;
        })) << "a page was taken with our windows back";
        // Hides and shows must balance on every road, errors included.
        EXPECT_EQ(server->hideCalls, server->showCalls) << "our windows did not come back";
        // The area with the pixel past its edges, and the pointer where it lies off the area.
        std::vector<Rect> expected{area.insetBy(-1, -1)};
        if (c.road == Road::pointerOffArea)
            expected.push_back(Rect(off, Size(1, 1)));
        EXPECT_EQ(server->hiddenOverAreas, expected);
    }
}
