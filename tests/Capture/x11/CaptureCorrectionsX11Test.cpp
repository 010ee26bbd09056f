/*
 * Runs capture corrections against a real X display. A capture must leave another program's active
 * window active and in front of ours. Captures from two threads at once must never show our own
 * window. A minimised window must be refused with the windowHidden error, with or without a
 * compositor. The fixture shows a yellow window of this program and reads the window manager's
 * stacking order.
 */
#include "Capture/CaptureService.h"
#include "Foundation/PreferenceStore.h"
#include "support/ScopedShared.h"
#include "support/X11TestWindow.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vintrel;
using vintrel::testing::ScopedShared;

namespace {

constexpr QRgb blue = 0xff1020e0;
constexpr QRgb yellow = 0xffe0e010;

class CaptureCorrectionsX11Test : public X11ConnectionTest {
protected:
    static DisplayServer &server() { return DisplayServer::shared(); }

    // A yellow window of this program, shown where the screen can see it; its middle in root
    // pixels, or nothing when it never showed.
    static std::optional<QPoint> showOwn(QWidget &own, QRect place)
    {
        // The yellow fill lets a single root pixel tell whether our window is actually on screen.
        own.setAutoFillBackground(true);
        QPalette palette = own.palette();
        palette.setColor(QPalette::Window, QColor(yellow));
        own.setPalette(palette);
        own.setGeometry(place);
        own.show();
        QPoint middle;
        // The middle is recomputed on every try, since the window's global position is known only
        // once it is placed.
        const bool shown = waitFor([&] {
            middle = own.mapToGlobal(own.rect().center());
            return rootPixel(server(), middle.x(), middle.y()) == yellow;
        });
        return shown ? std::optional<QPoint>(middle) : std::nullopt;
    }

    // Position of a window in the manager's stacking, 0 at the front; -1 when not listed.
    static int depth(uint32_t id)
    {
        // The list is taken front first, so the index is the depth.
        const auto listed = server().windows();
        for (size_t i = 0; i < listed.size(); ++i) {
            if (listed[i].id == id)
                return int(i);
        }
        return -1;
    }

    // The folder is declared before the preferences, so it exists when the store is built inside
    // it.
    QTemporaryDir folder;
    ScopedShared<PreferenceStore> preferences{
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json")))};
};

} // namespace

TEST_F(CaptureCorrectionsX11Test, AForeignActiveWindowStaysActiveAndOnTopAfterACapture)
{
    QWidget own;
    own.setWindowTitle(QStringLiteral("Vintrel editor"));
    ASSERT_TRUE(showOwn(own, QRect(500, 300, 400, 300)));
    const uint32_t ours = uint32_t(own.winId());
    const X11TestWindow foreign(*x, Rect(600, 400, 400, 300), blue, "VintrelForeign");
    ASSERT_TRUE(foreign.waitUntilShown(server()));
    ASSERT_TRUE(waitFor([&] { return server().activeWindow() == foreign.id(); }));
    // Precondition: the foreign window is active and stacked above ours before any capture.
    ASSERT_LT(depth(foreign.id()), depth(ours));

    for (int capture = 0; capture < 3; ++capture) {
        SCOPED_TRACE(capture);
        ASSERT_TRUE(CaptureService::captureMainDisplay({}));
        // Our window is out of the list during a grab. The check waits until it is listed again
        // before watching.
        ASSERT_TRUE(waitFor([&] { return depth(ours) >= 0; }));
        // Whatever the window manager does after our window came back happens now; watch it.
        QElapsedTimer watched;
        watched.start();
        // For 300 ms, events are processed in 10 ms slices, and each slice asserts that activation
        // and stacking are unchanged.
        while (watched.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_EQ(server().activeWindow(), foreign.id());
            ASSERT_LT(depth(foreign.id()), depth(ours));
        }
    }
}

TEST_F(CaptureCorrectionsX11Test, CapturesFromTwoThreadsNeverShowOurWindow)
{
    QWidget own;
    const auto middle = showOwn(own, QRect(200, 200, 300, 300));
    ASSERT_TRUE(middle);
    // Each thread runs eight captures. The counters are atomic because both threads update them.
    std::atomic<int> running{2};
    std::atomic<int> showing{0};
    std::atomic<int> failed{0};
    const auto captures = [&] {
        for (int i = 0; i < 8; ++i) {
            const auto image = CaptureService::captureMainDisplay({});
            if (!image)
                ++failed;
            else if ((image->bitmap().pixel(*middle) | 0xff000000u) == yellow)
                ++showing;
        }
        --running;
    };
    std::thread first(captures);
    std::thread second(captures);
    // The grabs hide and show our window through this thread's event loop.
    const bool done = waitFor([&] { return running == 0; }, 60000);
    first.join();
    second.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(showing, 0);
    EXPECT_TRUE(own.isVisible());
}

TEST_F(CaptureCorrectionsX11Test, AMinimisedWindowIsNotCapturableInPlainWords)
{
    X11TestWindow window(*x, Rect(300, 300, 300, 200), blue, "VintrelMinimised");
    const auto shown = window.waitUntilShown(server());
    ASSERT_TRUE(shown);
    const ScreenLayout layout = ScreenLayout::current();
    // The native frame is converted to quartz and then cocoa global coordinates, the frame form
    // that captureWindow is given.
    const Rect cocoaFrame = layout.cocoaGlobalRect(layout.quartzGlobalRect(shown->nativeFrame));
    minimiseThroughWindowManager(*x, window.id());
    // The test waits until the server itself reports the window as not viewable, so the capture
    // sees it minimised.
    ASSERT_TRUE(waitFor([&] {
        const auto now = server().describeWindow(window.id());
        return now && !now->viewable;
    }));

    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor ? "with a compositor" : "without a compositor");
        // The compositor lives only for its own iteration, so the first pass runs without one.
        std::optional<AutomaticCompositor> composite;
        if (compositor) {
            composite.emplace(*x);
            ASSERT_TRUE(waitFor([] { return server().providesWindowPixmaps(); }));
        }
        const auto image = CaptureService::captureWindow(window.id(), cocoaFrame, {});
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().kind(), CaptureError::Kind::windowHidden);
        // The message must match the shared windowHidden message word for word.
        EXPECT_EQ(image.error().message(), CaptureError::windowHidden().message());
    }
}
