/*
 * Tests windowCandidates::build over ShareableContent laid out as two monitors, checking which
 * windows are offered and how their titles and Cocoa frames come out. One helper makes a window
 * that passes every check, and each case changes one field of it.
 */
#include "Capture/WindowCandidates.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// The visible frame is set equal to the full frame, so no bar or panel shrinks either monitor.
ScreenInfo monitor(uint32_t id, Rect native, double scale, bool primary)
{
    ScreenInfo info;
    info.id = id;
    info.nativeFrame = native;
    info.nativeVisibleFrame = native;
    info.scale = scale;
    info.primary = primary;
    return info;
}

// pid is this process's pid + 1, so by default the window belongs to another program; owner fills
// className and name fills title.
WindowInfo window(uint32_t id, Rect native, QString owner = QStringLiteral("Editor"),
                  QString name = QStringLiteral("Report"))
{
    WindowInfo w;
    w.id = id;
    w.frameId = id + 1000;
    w.nativeFrame = native;
    w.nativeClientRect = native;
    w.className = std::move(owner);
    w.title = std::move(name);
    w.viewable = true;
    w.pid = QCoreApplication::applicationPid() + 1;
    return w;
}

// A 1000 x 800 primary at scale 1 and a scale-2 monitor of 2000 x 1600 pixels to its right.
ShareableContent contentWith(std::vector<WindowInfo> windows)
{
    ShareableContent content;
    content.layout = ScreenLayout::fromPlatform({monitor(1, Rect(0, 0, 1000, 800), 1, true),
                                                 monitor(2, Rect(1000, 0, 2000, 1600), 2, false)});
    content.windows = std::move(windows);
    return content;
}

} // namespace

// A window must be more than 40 points on both sides and have opacity above 0.05. It must be
// viewable, not hidden, and neither a dock nor the desktop. It must not belong to this process,
// and it needs an owner or a name. A pid of 0 still passes.
TEST(WindowCandidates, OffersOnlyShownApplicationWindowsOfOthersAboveFortyPoints)
{
    struct Case {
        const char *name;
        std::function<void(WindowInfo &)> change;
        bool offered;
    };
    const Case cases[] = {
        {"an ordinary window", [](WindowInfo &) {}, true},
        {"41 x 41 points", [](WindowInfo &w) { w.nativeFrame.size = Size(41, 41); }, true},
        {"40 points wide", [](WindowInfo &w) { w.nativeFrame.size = Size(40, 300); }, false},
        {"40 points high", [](WindowInfo &w) { w.nativeFrame.size = Size(300, 40); }, false},
        {"opacity 0.05", [](WindowInfo &w) { w.opacity = 0.05; }, false},
        {"opacity 0.06", [](WindowInfo &w) { w.opacity = 0.06; }, true},
        {"not viewable", [](WindowInfo &w) { w.viewable = false; }, false},
        {"minimised", [](WindowInfo &w) { w.hidden = true; }, false},
        {"a dock", [](WindowInfo &w) { w.type = WindowType::dock; }, false},
        {"the desktop", [](WindowInfo &w) { w.type = WindowType::desktop; }, false},
        {"a dialog", [](WindowInfo &w) { w.type = WindowType::dialog; }, true},
        {"our own window", [](WindowInfo &w) { w.pid = QCoreApplication::applicationPid(); },
         false},
        {"a window that names no process", [](WindowInfo &w) { w.pid = 0; }, true},
        {"neither owner nor name",
         [](WindowInfo &w) {
             w.className.clear();
             w.title.clear();
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A 300 x 200 window on the scale-1 primary, well clear of every limit before the change.
        WindowInfo w = window(7, Rect(100, 100, 300, 200));
        c.change(w);
        EXPECT_EQ(windowCandidates::build(contentWith({w})).size(), c.offered ? 1u : 0u);
    }
}

TEST(WindowCandidates, KeepFrontToBackOrderTitlesAndCocoaFrames)
{
    // Window id 1 appears twice and only its front entry is kept, so four entries give three
    // candidates.
    const auto candidates = windowCandidates::build(contentWith({
        window(1, Rect(100, 100, 300, 200)),
        window(2, Rect(1200, 400, 600, 300), QStringLiteral("Editor"), QString()),
        window(1, Rect(500, 500, 300, 200)), // listed again further back
        window(3, Rect(50, 50, 100, 100), QString(), QStringLiteral("Report")),
    }));
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].id, 1u);
    // With both an owner and a name, they are joined with an em dash; with only one, it stands
    // alone.
    EXPECT_EQ(candidates[0].title, QStringLiteral("Editor — Report"));
    // Cocoa frames: y up from the primary's bottom edge (800 points).
    EXPECT_EQ(candidates[0].cocoaFrame, Rect(100, 500, 300, 200));
    EXPECT_EQ(candidates[1].title, QStringLiteral("Editor"));
    // On the scale-2 monitor the pixels halve into points.
    EXPECT_EQ(candidates[1].cocoaFrame, Rect(1100, 450, 300, 150));
    EXPECT_EQ(candidates[2].title, QStringLiteral("Report"));
}
