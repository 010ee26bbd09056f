#include "Capture/CaptureService.h"
#include "Capture/ScrollingCapture.h"
#include "Capture/ScrollingHUD.h"
#include "Foundation/Background.h"
#include "Foundation/PreferenceStore.h"
#include "StripePage.h"
#include "support/ScopedShared.h"
#include "support/TestPaths.h"
#include "support/X11TestWindow.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vintrel;
using vintrel::testing::StripePage;

namespace {

constexpr int pageWidth = 400;
constexpr int viewRows = 300;
constexpr int stripes = 40; // 1088 rows: 40 stripes and 8 bands, the last at the bottom
constexpr int rowsPerClick = 37;

// What a row of a stitched stripe page shows.
struct RowReading {
    bool rule = false; // the black line at a stripe's top
    int number = -1;   // the stripe whose cells the row crosses, else -1
};

RowReading readRow(const QImage &image, int y)
{
    const int cellWidth = (pageWidth - StripePage::marginPoints) / (StripePage::bits + 1);
    RowReading reading;
    reading.rule = (image.pixel(StripePage::marginPoints + 2, y) & 0xffffffu) == 0;
    int number = 0;
    for (int bit = 0; bit < StripePage::bits; ++bit) {
        const QColor cell = image.pixelColor(
            StripePage::marginPoints + cellWidth / 2 + bit * cellWidth + cellWidth / 2 - 2, y);
        if (cell.red() > 150 && cell.blue() < 80)
            number |= 1 << bit;
        else if (!(cell.blue() > 150 && cell.red() < 80))
            return reading;
    }
    reading.number = number;
    return reading;
}

// The stripes of a stitched page, top to bottom: each stripe's number once per run of rows,
// with the rows from its rule to the next rule.
struct Stripe {
    int number;
    int cellRows;
    int height; // rule to rule, or to the bottom for the last
};

std::vector<Stripe> readStripes(const QImage &image)
{
    std::vector<Stripe> found;
    int lastRule = -1;
    for (int y = 0; y < image.height(); ++y) {
        const RowReading row = readRow(image, y);
        if (row.rule) {
            if (!found.empty() && lastRule >= 0)
                found.back().height = y - lastRule;
            lastRule = y;
            found.push_back({-1, 0, 0});
        } else if (row.number >= 0 && !found.empty()) {
            if (found.back().number == -1)
                found.back().number = row.number;
            if (found.back().number == row.number)
                ++found.back().cellRows;
        }
    }
    if (!found.empty() && lastRule >= 0)
        found.back().height = image.height() - lastRule;
    return found;
}

// Counts the clicks it passes on, and notes the view before each, so that the pause can wait
// for the other program to show the scrolled page.
class WatchedScroller final : public PageScroller {
public:
    WatchedScroller(std::shared_ptr<PageScroller> inner, Rect view)
        : m_inner(std::move(inner)), m_view(view)
    {
    }
    std::atomic<int> scrolls{0};

    bool reachesPage() override { return m_inner->reachesPage(); }
    Result<Done, ScrollingCaptureError> scroll(int clicks) override
    {
        m_before = grab();
        ++scrolls;
        return m_inner->scroll(clicks);
    }
    // Waits until the view changed and then holds still: the page repainted. A scroll at the
    // end of the page changes nothing, so the wait is bounded, generously for a busy machine.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        QImage last = grab();
        while (last == m_before && timer.elapsed() < 3000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            last = grab();
        }
        for (QImage now = grab(); now != last && timer.elapsed() < 5000; now = grab()) {
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    QImage grab() const
    {
        const auto pixels = DisplayServer::shared().grabArea(m_view, false);
        return pixels ? pixels.value() : QImage();
    }

    std::shared_ptr<PageScroller> m_inner;
    Rect m_view;
    QImage m_before;
};

class ScrollingCaptureX11Test : public X11ConnectionTest {
protected:
    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        if (IsSkipped())
            return;
        page.setProgram(testPaths::stripePage());
        page.setArguments({QString::number(pageWidth), QString::number(viewRows),
                           QString::number(stripes), QString::number(rowsPerClick),
                           QStringLiteral("300"), QStringLiteral("150")});
        page.start();
        ASSERT_TRUE(page.waitForStarted());
        // Shown once the window is listed and its first stripe's rule is on the screen.
        ASSERT_TRUE(waitFor(
            [&] {
                for (const WindowInfo &w : DisplayServer::shared().windows()) {
                    if (w.pid == page.processId() && w.viewable &&
                        w.nativeClientRect.size == Size(pageWidth, viewRows))
                        view = w.nativeClientRect;
                }
                if (view.isEmpty())
                    return false;
                const auto shown = DisplayServer::shared().grabArea(view, false);
                return shown && readRow(shown.value(), 0).rule;
            },
            10000));
        pointTo(view.center());
    }
    void TearDown() override
    {
        page.kill();
        page.waitForFinished();
    }

    void pointTo(Point p) const
    {
        xcb_warp_pointer(x->get(), XCB_NONE, x->root(), 0, 0, 0, 0, int16_t(p.x), int16_t(p.y));
        xcb_flush(x->get());
        ASSERT_TRUE(waitFor([&] {
            const auto place = DisplayServer::shared().pointerPlace();
            return place && place->native == p;
        }));
    }

    // Runs a capture of the view on a worker, as the program does, pausing with `pause`.
    Result<Image, ScrollingCaptureError>
    capture(const std::shared_ptr<WatchedScroller> &scroller,
            std::function<void(int)> afterPause = {},
            std::shared_ptr<const ScrollingStopFlags> flags = {})
    {
        const auto content = CaptureService::shareable({});
        EXPECT_TRUE(content);
        const CaptureScreen display = content->displays().front();
        const Rect local =
            view.offsetBy(-display.info.nativeFrame.minX(), -display.info.nativeFrame.minY());
        ScrollingCapture::Settings settings;
        settings.pages = 60;
        ScrollingCapture::Setup setup;
        setup.scroller = scroller;
        setup.stopFlags = std::move(flags);
        setup.pause = [scroller, afterPause, pauses = std::make_shared<int>(0)](double) {
            scroller->settle();
            if (afterPause)
                afterPause(++*pauses);
        };
        std::optional<Result<Image, ScrollingCaptureError>> result;
        QObject receiver;
        background::run(
            &receiver, [=] { return ScrollingCapture::capture(display, local, settings, setup); },
            [&](Result<Image, ScrollingCaptureError> r) { result.emplace(std::move(r)); });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }, 60000));
        if (!result)
            return ScrollingCaptureError::cannotScroll(QStringLiteral("The capture never ended."));
        return std::move(*result);
    }

    std::shared_ptr<WatchedScroller> watchedScroller() const
    {
        return std::make_shared<WatchedScroller>(ScrollingCapture::displayScroller(view), view);
    }

    xcb_keycode_t escapeKey() const
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(x->get());
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, 0xff1b);
        const xcb_keycode_t escape = codes ? codes[0] : 0;
        free(codes);
        xcb_key_symbols_free(symbols);
        return escape;
    }

    // Whether another client may grab Escape on the root now; lets it go again at once.
    bool escapeIsFree() const
    {
        xcb_connection_t *c = x->get();
        const xcb_keycode_t escape = escapeKey();
        const bool grabbed = x->check(xcb_grab_key_checked(
            c, 0, x->root(), 0, escape, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (grabbed)
            xcb_ungrab_key(c, escape, x->root(), 0);
        xcb_flush(c);
        return grabbed;
    }

    void pressEscape() const
    {
        xcb_connection_t *c = x->get();
        const xcb_keycode_t escape = escapeKey();
        xcb_test_fake_input(c, XCB_KEY_PRESS, escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }

    QTemporaryDir folder;
    vintrel::testing::ScopedShared<PreferenceStore> preferences{
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json")))};
    QProcess page;
    Rect view = Rect::null();
};

} // namespace

TEST_F(ScrollingCaptureX11Test, StitchesTheWholePageOfAnotherProgramWithWheelClicks)
{
    const auto scroller = watchedScroller();
    const auto result = capture(scroller);
    ASSERT_TRUE(result) << result.error().message().toStdString();
    EXPECT_EQ(result->pixelHeight(), StripePage::draw(pageWidth, stripes).height());
    const std::vector<Stripe> found = readStripes(result->bitmap());
    ASSERT_EQ(int(found.size()), stripes);
    for (int n = 0; n < stripes; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(found[size_t(n)].number, n);
        // None cut short or doubled: every rule-to-rule distance is a stripe, or a stripe and
        // a band.
        EXPECT_EQ(found[size_t(n)].cellRows, StripePage::stripePoints - 8);
        EXPECT_EQ(found[size_t(n)].height,
                  StripePage::stripePoints + (n % 5 == 4 ? StripePage::bandPoints : 0));
    }
}

TEST_F(ScrollingCaptureX11Test, EscapeCancelsAndFreesTheKey)
{
    ScrollingHUD hud;
    hud.show();
    EXPECT_FALSE(escapeIsFree());
    const auto flags = hud.stopFlags();
    const auto result = capture(
        watchedScroller(),
        [&](int pause) {
            if (pause != 2)
                return;
            pressEscape();
            // The press reaches the panel on the GUI thread, which the test keeps running.
            QElapsedTimer timer;
            timer.start();
            while (!flags->cancelled && timer.elapsed() < 3000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        flags);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ScrollingCaptureError::Kind::cancelled);
    hud.hide();
    EXPECT_TRUE(escapeIsFree());
}

TEST_F(ScrollingCaptureX11Test, PointerLeavingThePageEndsTheCaptureBeforeTheNextScroll)
{
    const auto scroller = watchedScroller();
    const Point away(view.maxX() + 200, view.minY());
    std::atomic<bool> moved{false};
    const auto result = capture(scroller, [&](int pause) {
        if (pause == 2)
            background::runOnGuiThreadAndWait([&] {
                pointTo(away);
                moved = true;
            });
    });
    ASSERT_TRUE(moved);
    ASSERT_TRUE(result) << result.error().message().toStdString();
    EXPECT_EQ(scroller->scrolls, 2);
    // The three pages taken, joined: the first stripes in order.
    const std::vector<Stripe> found = readStripes(result->bitmap());
    ASSERT_GE(found.size(), 10u);
    for (size_t n = 0; n < found.size(); ++n)
        EXPECT_EQ(found[n].number, int(n));
}
