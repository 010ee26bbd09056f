#include "PopoverFixture.h"

#include "Design/Tokens/FailureNotice.h"
#include "MenuBar/FailureNoticePanel.h"
#include "support/WaitFor.h"
#include "support/WidgetInput.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

TEST(CapturePopoverSizeTest, PreviewAndPanelSizesFollowTheImage)
{
    struct Case {
        Size image;
        Size preview;
        Size panel;
    };
    const Case cases[] = {
        {{2000, 1000}, {280, 140}, {280, 184}}, {{100, 50}, {100, 50}, {268, 94}},
        {{600, 2200}, {60, 220}, {268, 264}},   {{0, 0}, {200, 120}, {268, 164}},
        {{-5, 40}, {200, 120}, {268, 164}},     {{281, 3}, {280, 3}, {280, 47}}, // 2.99 rounds up
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.image.width) + " x " +
                     ::testing::PrintToString(c.image.height));
        const Size preview = CapturePopoverController::fitted(c.image);
        EXPECT_EQ(preview, c.preview);
        EXPECT_EQ(Size(std::max(preview.width, CapturePopoverController::toolbarMinWidth),
                       preview.height + CapturePopoverController::toolbarHeight),
                  c.panel);
    }
}

CaptureScreen screen(Rect frame, Rect visible, bool primary = true)
{
    CaptureScreen s;
    s.info.primary = primary;
    s.frame = frame;
    s.visibleFrame = visible;
    return s;
}

TEST(CapturePopoverPlacementTest, SitsBesideTheRegionInsideTheVisibleFrame)
{
    // Two screens side by side; the visible frames leave a 40-point dock at the bottom.
    const Rect left(0, 0, 1440, 900);
    const Rect right(1440, 0, 1920, 1080);
    const ScreenLayout layout(
        {screen(left, Rect(0, 40, 1440, 860)), screen(right, Rect(1440, 40, 1920, 1040), false)});
    const Size panel(280, 184);
    struct Case {
        const char *name;
        LastRegion region;
        std::optional<Point> origin;
    };
    const Case cases[] = {
        {"right of the region", {Rect(100, 300, 400, 300), left}, Point(512, 300)},
        {"left of a region near the right edge",
         {Rect(1000, 300, 300, 300), left},
         Point(1000 - 280 - 12, 300)},
        {"above the dock for a region along the bottom",
         {Rect(100, 0, 400, 100), left},
         Point(512, 52)},
        {"below the top edge", {Rect(100, 800, 400, 100), left}, Point(512, 900 - 184 - 12)},
        {"on the second screen", {Rect(1500, 500, 200, 200), right}, Point(1712, 500)},
        {"on the main screen when its screen is gone",
         {Rect(3000, 500, 200, 200), Rect(3360, 0, 1000, 1000)},
         Point(1440 - 280 - 12, 500)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto origin = CapturePopoverController::placement(panel, c.region, layout);
        ASSERT_EQ(origin.has_value(), c.origin.has_value());
        if (origin) {
            EXPECT_EQ(*origin, *c.origin);
        }
    }
    EXPECT_FALSE(CapturePopoverController::placement(panel, std::nullopt, layout));
    EXPECT_FALSE(CapturePopoverController::placement(panel, cases[0].region, ScreenLayout()));
}

TEST(CapturePopoverPlacementTest, ANoticeStandsClearOfTheOpenPopover)
{
    const QRect area(0, 0, 1280, 800);
    const QRect notice(480, 371, 320, 58); // centred, as the popover is
    struct Case {
        const char *name;
        QRect popover;
        QRect placed;
    };
    const Case cases[] = {
        {"apart already: stays", QRect(900, 500, 280, 219), notice},
        {"above it, 12 apart", QRect(500, 300, 280, 219), QRect(480, 230, 320, 58)},
        {"below it, when that is a point nearer", QRect(500, 290, 280, 219),
         QRect(480, 521, 320, 58)},
        {"moved off it when less than 12 apart", QRect(500, 435, 280, 219),
         QRect(480, 365, 320, 58)},
        {"below it when the top has no room", QRect(500, 40, 280, 360), QRect(480, 412, 320, 58)},
        {"left of it when neither has", QRect(500, 30, 280, 740), QRect(168, 371, 320, 58)},
        {"right of it at the left edge", QRect(0, 30, 560, 740), QRect(572, 371, 320, 58)},
        {"no room anywhere: stays", QRect(100, 30, 1080, 740), notice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect others[] = {c.popover};
        EXPECT_EQ(CapturePopoverController::clearOf(notice, others, area), c.placed);
    }
}

// A popover that would cover the panel window moves off it to the nearest side with room, so it
// stays as near as it can to the capture it stood beside.
TEST(CapturePopoverPlacementTest, APopoverMovesOffThePanelWindowToTheNearestSideWithRoom)
{
    const QRect area(0, 0, 1280, 800);
    const QRect panelWindow(489, 227, 302, 413); // where the window manager put it
    struct Case {
        const char *name;
        QRect wanted;
        QRect placed;
    };
    const Case cases[] = {
        {"apart already: stays", QRect(803, 506, 268, 234), QRect(803, 506, 268, 234)},
        {"right of it, beside a region right of it", QRect(700, 506, 268, 234),
         QRect(803, 506, 268, 234)},
        {"above it, when that is nearest", QRect(500, 300, 280, 100), QRect(500, 115, 280, 100)},
        {"left of it, the first of two sides as near", QRect(500, 290, 280, 219),
         QRect(197, 290, 280, 219)},
        {"no room anywhere: stays", QRect(100, 30, 1080, 740), QRect(100, 30, 1080, 740)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CapturePopoverController::clearOf(c.wanted, {&panelWindow, 1}, area), c.placed);
    }
}

// Without a tray, a notice shown while the popover is open stands clear of both: moved off the
// panel window and then off the popover, it once landed on the panel window's rows again.
TEST(CapturePopoverPlacementTest, ANoticeStandsClearOfThePopoverAndThePanelWindowAtOnce)
{
    struct Case {
        const char *name;
        QRect area;
        QRect panelWindow;
        QRect popover;
        QRect wanted;
        QRect placed;
    };
    const Case cases[] = {
        // The popover beside an area picked above the panel window, with no room above it.
        {"right of the popover, not under it onto the panel window", QRect(0, 0, 1280, 800),
         QRect(489, 227, 302, 413), QRect(541, 30, 268, 167), QRect(541, 139, 320, 58),
         QRect(821, 139, 320, 58)},
        {"the same on a larger screen", QRect(0, 0, 1920, 1080), QRect(809, 367, 302, 413),
         QRect(861, 51, 268, 264), QRect(861, 257, 320, 58), QRect(1141, 257, 320, 58)},
        {"below the popover and right of the panel window, when no side of one has room",
         QRect(0, 0, 1280, 800), QRect(489, 227, 302, 413), QRect(160, 30, 960, 167),
         QRect(541, 139, 320, 58), QRect(803, 209, 320, 58)},
        {"beside both at once: right of one and below the other", QRect(0, 0, 500, 300),
         QRect(0, 0, 200, 300), QRect(212, 0, 288, 120), QRect(50, 50, 100, 50),
         QRect(212, 132, 100, 50)},
        {"apart from both already: stays", QRect(0, 0, 1280, 800), QRect(489, 227, 302, 413),
         QRect(100, 100, 268, 167), QRect(900, 100, 320, 58), QRect(900, 100, 320, 58)},
        {"no room anywhere: stays", QRect(0, 0, 1280, 800), QRect(0, 200, 1280, 600),
         QRect(0, 0, 1280, 190), QRect(480, 150, 320, 58), QRect(480, 150, 320, 58)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect others[] = {c.panelWindow, c.popover};
        const QRect placed = CapturePopoverController::clearOf(c.wanted, others, c.area);
        EXPECT_EQ(placed, c.placed);
        if (placed != c.wanted) {
            for (const QRect &other : others)
                EXPECT_FALSE(placed.intersects(other));
        }
    }
}

class CapturePopoverControllerTest : public PopoverFixture {};

TEST_F(CapturePopoverControllerTest, CountsDownTheTimeoutAndThenCloses)
{
    CapturePreferences::setThumbnailTimeout(4);
    showPopover(solidImage(2000, 1000));
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(panel()->size(), QSize(280, 184));
    EXPECT_TRUE(controller().isWatchingClicks());
    EXPECT_TRUE(controller().isCountingDown());
    advance(3.9);
    EXPECT_TRUE(isOpen());
    advance(0.2);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(m_presses->subscribers(), 0);
    freeClosed();
}

TEST_F(CapturePopoverControllerTest, UntilUsedAndTimeoutZeroKeepThePopover)
{
    CapturePreferences::setThumbnailUntilUsed(true);
    showPopover();
    EXPECT_FALSE(controller().isWatchingClicks());
    EXPECT_FALSE(controller().isCountingDown());
    m_presses->press({PointerButton::left, Point(5, 5), false});
    advance(120);
    EXPECT_TRUE(isOpen());

    CapturePreferences::setThumbnailUntilUsed(false);
    CapturePreferences::setThumbnailTimeout(0);
    showPopover();
    EXPECT_TRUE(controller().isWatchingClicks());
    EXPECT_FALSE(controller().isCountingDown());
    advance(120);
    EXPECT_TRUE(isOpen());
    m_presses->press({PointerButton::left, Point(5, 5), false});
    EXPECT_FALSE(isOpen());
}

TEST_F(CapturePopoverControllerTest, OnlyPressesOfOtherProgramsOutsideClose)
{
    showPopover();
    // On a window of ours (this popover, the editor, a dialog).
    m_presses->press({PointerButton::left, Point(5, 5), true});
    // The middle button and wheel steps do not count.
    m_presses->press({PointerButton::middle, Point(5, 5), false});
    m_presses->press({PointerButton::other, Point(5, 5), false});
    EXPECT_TRUE(isOpen());
    m_presses->press({PointerButton::right, Point(5, 5), false});
    EXPECT_FALSE(isOpen());
}

TEST_F(CapturePopoverControllerTest, ANewShowReplacesThePopoverItsTimerAndMonitor)
{
    showPopover();
    QPointer<ThumbnailPanel> first = panel();
    advance(5);
    showPopover();
    EXPECT_NE(panel(), first.data());
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_EQ(m_presses->subscribers(), 1);
    // The first popover's timer is gone: the new one gets its full six seconds.
    advance(5.9);
    EXPECT_TRUE(isOpen());
    advance(0.2);
    EXPECT_FALSE(isOpen());
    freeClosed();
    EXPECT_TRUE(first.isNull());
}

TEST_F(CapturePopoverControllerTest, NamingTheCaptureHoldsTheTimerUntilItEnds)
{
    present();
    nameRunning(*model().currentShotID());
    const Image image = *model().capturedImage();
    controller().show(image, image, model());
    EXPECT_FALSE(controller().isCountingDown());
    advance(30);
    EXPECT_TRUE(isOpen());
    // Ends with a failure: the full timeout runs from now.
    m_intelligence->setStateForTesting(CaptureIntelligencePhase::failed("no model"), std::nullopt);
    EXPECT_TRUE(controller().isCountingDown());
    advance(5.9);
    EXPECT_TRUE(isOpen());
    advance(0.2);
    EXPECT_FALSE(isOpen());
}

TEST_F(CapturePopoverControllerTest, NamingAnotherCaptureStillCountsDown)
{
    nameRunning(QUuid::createUuid());
    showPopover();
    EXPECT_TRUE(controller().isCountingDown());
    advance(6.1);
    EXPECT_FALSE(isOpen());
}

TEST_F(CapturePopoverControllerTest, HoldAndResumeStartTheTimeoutAfresh)
{
    showPopover();
    advance(4);
    controller().holdForNaming();
    EXPECT_TRUE(controller().isWatchingClicks());
    advance(10);
    EXPECT_TRUE(isOpen());
    controller().resumeAutoDismissIfNeeded();
    controller().resumeAutoDismissIfNeeded(); // one timer, not two
    advance(5.9);
    EXPECT_TRUE(isOpen());
    advance(0.2);
    EXPECT_FALSE(isOpen());
    controller().resumeAutoDismissIfNeeded();
    EXPECT_FALSE(controller().isCountingDown());
    controller().dismiss();
    controller().dismiss();
}

// A failure on the popover keeps it up past its timeout, however the naming holds and resumes
// meanwhile, and for failureNotice::seconds at most, counted from the failure.
TEST_F(CapturePopoverControllerTest, AFailureKeepsThePopoverForItsOwnBound)
{
    CapturePreferences::setThumbnailTimeout(4);
    present();
    const Image image = *model().capturedImage();
    controller().show(image, image, model());
    advance(3);
    view().showFailure(QStringLiteral("Save failed — disk full"));
    EXPECT_TRUE(controller().isHeldForFailure());
    advance(5);
    EXPECT_TRUE(isOpen());
    // Naming starts and ends: the countdown that follows is still the failure's.
    nameRunning(*model().currentShotID());
    advance(60);
    EXPECT_TRUE(isOpen());
    namingEnded();
    advance(failureNotice::seconds - 0.1);
    EXPECT_TRUE(isOpen());
    advance(0.2);
    EXPECT_FALSE(isOpen());
    freeClosed();

    // The next popover counts its own timeout again.
    showPopover();
    EXPECT_FALSE(controller().isHeldForFailure());
    advance(4.1);
    EXPECT_FALSE(isOpen());
}

// A failure of a request with no window of its own shows where the thumbnail shows: on the open
// popover, else on a notice of its own in the popover's place until a click, the next notice or
// popover, or its bound.
TEST_F(CapturePopoverControllerTest, ANoticeShowsOnThePopoverOrInItsPlace)
{
    controller().showNotice(QStringLiteral("No windows available to capture."));
    QPointer<FailureNoticePanel> notice = controller().noticePanel();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Notice"));
    EXPECT_EQ(notice->lines().join(u' '), QStringLiteral("No windows available to capture."));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(notice->geometry().center().x(), area.center().x());

    // A long text wraps within the panel and is there whole.
    const QString reason = QStringLiteral(
        "Couldn’t open /home/someone/Pictures/a-very-long-scrolling-capture-name.png — too large: "
        "40000 × 10 px, the longest side Vintrel opens is 32768 px");
    const int oneLineHigh = notice->height();
    controller().showNotice(reason);
    freeClosed();
    ASSERT_EQ(controller().noticePanel(), notice.data()) << "the newer failure joins the notice";
    EXPECT_EQ(notice->failures(),
              QStringList({QStringLiteral("No windows available to capture."), reason}));
    EXPECT_GT(notice->lines().size(), 3);
    QString joined = notice->lines().join(QString());
    EXPECT_EQ(joined.remove(u' '),
              QStringLiteral("No windows available to capture.%1").arg(reason).remove(u' '));
    EXPECT_GT(notice->height(), oneLineHigh + 3 * notice->fontMetrics().height());
    // The same failure again is not shown twice.
    controller().showNotice(reason);
    EXPECT_EQ(notice->failures().size(), 2);

    // A click takes it away.
    sendPress(notice.data(), notice->rect().center());
    sendRelease(notice.data(), notice->rect().center());
    freeClosed();
    EXPECT_TRUE(notice.isNull());

    // Its bound takes it away too.
    controller().showNotice(QStringLiteral("No window available to capture."));
    notice = controller().noticePanel();
    advance(failureNotice::seconds - 0.1);
    EXPECT_TRUE(notice && notice->isVisible());
    advance(0.2);
    freeClosed();
    EXPECT_TRUE(notice.isNull());

    // A popover takes the place of a notice, and takes the next notice as its failure.
    controller().showNotice(QStringLiteral("No window available to capture."));
    notice = controller().noticePanel();
    showPopover();
    freeClosed();
    EXPECT_TRUE(notice.isNull());
    controller().showNotice(QStringLiteral("No windows available to capture."));
    EXPECT_FALSE(controller().noticePanel());
    EXPECT_EQ(view().failure(), QStringLiteral("No windows available to capture."));
}

// One URL asks for a save, a copy and a pin of a capture: the save and the copy fail at once,
// and both stay on screen to be read, each with its reason, beside the log's lines. Without a
// popover both are on the notice; with the capture's popover open, the newer is its note and
// the older stands on the notice beside it.
TEST_F(CapturePopoverControllerTest, FailuresOfOneRequestAllStayOnScreen)
{
    controller().tellExportFailuresOf(model());
    QFile blocker(m_dir.filePath("Shots"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    CapturePreferences::setScreenshotsFolder(m_dir.filePath("Shots"));
    CapturePreferences::setThumbnailTimeout(4);
    m_clipboard->accepts = false;
    const QString copyFailed = QString::fromUtf8("Copy failed — The clipboard did not take it.");
    for (const bool withPopover : {false, true}) {
        SCOPED_TRACE(withPopover ? "with its popover" : "without a popover");
        if (withPopover)
            showPopover(solidImage(80, 60));
        else
            present(solidImage(80, 60));
        const qsizetype logged = log().count("Copy failed: The clipboard did not take it.");
        model().runThenActions({ThenAction::save, ThenAction::copy, ThenAction::pin});
        // Both told, whichever way they show.
        QStringList shown;
        const auto collect = [&] {
            shown.clear();
            if (controller().noticePanel())
                shown += controller().noticePanel()->failures();
            if (withPopover && view().failure())
                shown << *view().failure();
            return shown.size() == 2;
        };
        ASSERT_TRUE(waitFor(collect, 60000)) << shown.join(u'\n').toStdString();
        drainEvents();
        collect();
        ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8("Save failed — ")))
            << shown[0].toStdString();
        EXPECT_EQ(shown[1], copyFailed);
        const QPointer<FailureNoticePanel> notice = controller().noticePanel();
        ASSERT_TRUE(notice && notice->isVisible());
        if (withPopover) {
            EXPECT_TRUE(isOpen());
            EXPECT_FALSE(notice->geometry().intersects(panel()->geometry()));
        }
        const QString saveReason = shown[0].section(QString::fromUtf8(" — "), 1);
        EXPECT_TRUE(log().contains(
            QStringLiteral("Save into %1 failed: %2").arg(m_dir.filePath("Shots"), saveReason)))
            << log().toStdString();
        EXPECT_EQ(log().count("Copy failed: The clipboard did not take it."), logged + 1)
            << log().toStdString();
        // The pin went ahead.
        EXPECT_EQ(m_views->kinds().filter(QStringLiteral("pin")).size(), withPopover ? 2 : 1);
        // Each stays its whole time: the notice counted from its newest failure.
        advance(CapturePreferences::thumbnailTimeout() + 1);
        EXPECT_EQ(isOpen(), withPopover);
        advance(failureNotice::seconds - CapturePreferences::thumbnailTimeout() - 1.1);
        EXPECT_TRUE(notice && notice->isVisible());
        advance(0.2);
        freeClosed();
        EXPECT_TRUE(notice.isNull());
        EXPECT_FALSE(isOpen());
    }
}

TEST_F(CapturePopoverControllerTest, APopoverWithoutARegionIsCentred)
{
    showPopover(solidImage(100, 50));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel()->geometry().center().x(), area.center().x());
    EXPECT_NEAR(panel()->geometry().center().y(), area.center().y(), 1);
}

} // namespace
