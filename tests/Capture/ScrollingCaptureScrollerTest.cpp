#include "Capture/ScrollingCapture.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FakeDisplayServer;
using vintrel::testing::ScopedShared;

namespace {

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

constexpr uint32_t pageFrame = 2001;
constexpr uint32_t ownFrame = 2002;

} // namespace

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
        ScopedShared<DisplayServer, FakeDisplayServer> server;
        server->windowList = {managed(1001, 4242),
                              managed(1002, QCoreApplication::applicationPid())};
        server->pointer = c.atStart;
        const auto scroller = ScrollingCapture::displayScroller(Rect(100, 100, 400, 300));
        server->pointer = c.later;
        EXPECT_EQ(scroller->reachesPage(), c.reaches);
    }
}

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
