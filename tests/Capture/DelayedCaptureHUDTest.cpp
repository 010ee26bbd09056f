#include "Capture/DelayedCaptureHUD.h"
#include "Capture/DelayedCaptureHUDView.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"
#include "support/WidgetInput.h"

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

TEST(DelayedCaptureHUD, SitsTwentyInAndTwentyEightBelowTheTopOfTheFreeArea)
{
    struct Case {
        QRect available;
        QRect expected;
    };
    const Case cases[] = {
        {QRect(0, 25, 1920, 1055), QRect(1812, 53, 88, 88)},
        {QRect(1512, 0, 1920, 1055), QRect(3324, 28, 88, 88)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DelayedCaptureHUD::frame(c.available), c.expected);
}

TEST(DelayedCaptureHUD, CountsDownInOneWindowThatAClickDoesNotClose)
{
    const ScopedShared<DisplayServer, FakeDisplayServer> server;
    DelayedCaptureHUD hud;
    int cancels = 0;
    hud.show(3, [&] { ++cancels; });
    QWidget *panel = hud.panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(hud.isShown());
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    for (int seconds : {2, 1}) {
        hud.show(seconds, [&] { ++cancels; });
        EXPECT_EQ(hud.panel(), panel);
    }
    auto *view = panel->findChild<DelayedCaptureHUDView *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->seconds(), 1);
    EXPECT_EQ(view->toolTip(), QStringLiteral("Click to cancel"));

    // A click in a corner, off the circle, does nothing; one on the circle cancels.
    sendPress(view, QPointF(2, 2));
    sendRelease(view, QPointF(2, 2));
    EXPECT_EQ(cancels, 0);
    sendPress(view, QPointF(44, 44));
    sendRelease(view, QPointF(44, 44));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(hud.isShown()) << "the cancel action decides";

    hud.hide();
    EXPECT_FALSE(hud.isShown());
    hud.hide();
    hud.show(5, [] {});
    EXPECT_TRUE(hud.isShown());
    hud.hide();
}
