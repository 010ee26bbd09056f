/*
 * Tests ScrollingHUD against a FakeDisplayServer: the panel's window flags, size and text; Done
 * and Return raising the stop flags; the Escape grab held from show to hide; reopening while a
 * panel is up; and where panelPosition places the panel. Each test gets a fresh fixture. A panel
 * closed by hide or a second show is only deleted once the posted deferred deletes are flushed, so
 * tests that check deletion flush them by hand.
 */
#include "Capture/ScrollingHUD.h"
#include "Capture/ScrollingHUDView.h"
#include "Foundation/Brand.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FakeDisplayServer;
using vintrel::testing::ScopedShared;

namespace {

// server is declared before hud, so it is built first and destroyed after the HUD.
class ScrollingHUDTest : public ::testing::Test {
protected:
    // Sends the key straight to the widget, synchronously, without needing keyboard focus or an
    // event loop.
    static void pressReturn(QWidget *widget)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
    }
    // Runs pending deleteLater calls with no event loop, so a QPointer to a closed panel turns
    // null.
    static void deleteClosedPanels()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScopedShared<DisplayServer, FakeDisplayServer> server;
    ScrollingHUD hud;
};

} // namespace

TEST_F(ScrollingHUDTest, PanelFloatsWithoutButtonsOrTakingTheFocus)
{
    hud.show();
    ScrollingHUDView *panel = hud.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Scrolling capture"));
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel->size(), QSize(280, 88));
    EXPECT_EQ(panel->sentence(),
              QStringLiteral("Scroll the page. %1 stitches as you go.").arg(Brand::displayName()));
    EXPECT_EQ(panel->doneButton()->text(), QStringLiteral("Done"));
}

// Round 0 uses the Done button and round 1 uses Return. Either one sets done on the flags, and
// hide clears the request and drops the panel.
TEST_F(ScrollingHUDTest, DoneIsClearedByEveryShowAndHide)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        hud.show();
        EXPECT_FALSE(hud.stopRequested());
        const auto flags = hud.stopFlags();
        // A click on Done, or Return once the panel has the focus.
        if (round == 0)
            hud.panel()->doneButton()->click();
        else
            pressReturn(hud.panel());
        EXPECT_TRUE(hud.stopRequested());
        EXPECT_TRUE(flags->done);
        hud.hide();
        EXPECT_FALSE(hud.stopRequested());
        EXPECT_EQ(hud.panel(), nullptr);
    }
    // The flags a finished capture held are not those of the next one.
    hud.show();
    // Each show hands out a new flags object, so a Done on the next panel leaves this one false.
    const auto first = hud.stopFlags();
    hud.hide();
    hud.show();
    hud.panel()->doneButton()->click();
    EXPECT_FALSE(first->done);
    hud.hide();
}

TEST_F(ScrollingHUDTest, EscapeIsGrabbedFromShowToHideAndCancels)
{
    hud.show();
    // The grab count sits on the server; after a grab, a fake Escape press raises cancel and not
    // stop.
    EXPECT_EQ(server->escapeGrabs(), 1);
    EXPECT_TRUE(hud.panel()->escapeHintShown());
    server->pressEscape();
    EXPECT_TRUE(hud.cancelRequested());
    EXPECT_FALSE(hud.stopRequested());
    hud.hide();
    EXPECT_EQ(server->escapeGrabs(), 0);
    EXPECT_FALSE(hud.cancelRequested());

    // When another program holds Escape the panel does not promise it.
    server->escapeHeldElsewhere = true;
    hud.show();
    EXPECT_EQ(server->escapeGrabs(), 0);
    EXPECT_FALSE(hud.panel()->escapeHintShown());
    hud.hide();
}

TEST_F(ScrollingHUDTest, SecondShowClosesTheFirstPanel)
{
    hud.show();
    const QPointer<ScrollingHUDView> first = hud.panel();
    hud.panel()->doneButton()->click();
    // A second show replaces the panel and clears Done, and the escape grab count stays at 1
    // instead of rising to 2.
    hud.show();
    EXPECT_NE(hud.panel(), first.data());
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_FALSE(hud.stopRequested());
    EXPECT_EQ(server->escapeGrabs(), 1);
    deleteClosedPanels();
    EXPECT_TRUE(first.isNull());
    hud.hide();
    deleteClosedPanels();
    EXPECT_EQ(server->escapeGrabs(), 0);
}

// The usual place is centred, with the frame's bottom 48 points above the available bottom. For
// 1440 wide, x = (1440 - 280) / 2 = 580 and y = 820 - 88 - 48 = 684. When the area or the pointer
// meets that place, the panel moves 48 points from the top. When the top place is blocked as well,
// it goes elsewhere.
TEST_F(ScrollingHUDTest, PanelSitsCentredAboveTheBottomOfTheFreeAreaOrClearOfAreaAndPointer)
{
    struct Case {
        const char *name;
        QRect available; // Qt's global points
        QSize frame;
        QRect area;
        std::optional<QPoint> pointer;
        QPoint origin;
    };
    const QRect laptop(0, 0, 1280, 800);
    const QSize framed(282, 112);
    const Case cases[] = {
        // A 1440 x 900 screen with a 25-point bar on top and an 80-point panel at the bottom:
        // the frame's bottom edge lies 128 points above the screen's bottom.
        {"a panel at the bottom",
         QRect(0, 25, 1440, 795),
         QSize(280, 88),
         {},
         {},
         QPoint(580, 684)},
        {"a second screen to the right",
         QRect(1920, 0, 1280, 1024),
         QSize(280, 100),
         {},
         {},
         QPoint(2420, 876)},
        {"an area and a pointer away from the usual place", laptop, framed,
         QRect(100, 100, 300, 300), QPoint(400, 400), QPoint(499, 640)},
        // The wheel turns where the pointer rests: on the panel it would scroll nothing.
        {"a drag that ends where the panel would stand", laptop, framed, QRect(202, 190, 500, 500),
         QPoint(702, 690), QPoint(499, 48)},
        {"the pointer alone there", laptop, framed, {}, QPoint(640, 700), QPoint(499, 48)},
        {"an area down the middle, full height", laptop, framed, QRect(400, 0, 480, 800),
         QPoint(880, 800), QPoint(905, 343)},
        // No place clear of the whole screen: the usual one, away from the pointer.
        {"an area of the whole screen", laptop, framed, laptop, QPoint(1279, 799),
         QPoint(499, 640)},
        {"an area of the whole screen, the pointer in the middle", laptop, framed, laptop,
         QPoint(640, 700), QPoint(499, 48)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint origin = ScrollingHUD::panelPosition(c.available, c.frame, c.area, c.pointer);
        EXPECT_EQ(origin, c.origin);
        const QRect frame(origin, c.frame);
        // Whatever the case, the frame stays inside the available rectangle and off the pointer.
        EXPECT_TRUE(c.available.contains(frame));
        if (c.pointer) {
            EXPECT_FALSE(frame.contains(*c.pointer));
        }
    }
}
