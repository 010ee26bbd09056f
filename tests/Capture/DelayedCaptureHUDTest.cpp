#include "Capture/DelayedCaptureHUD.h"
#include "Capture/DelayedCaptureHUDView.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"
#include "support/WidgetInput.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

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

// The number as the badge draws it: every pixel of the digits lies inside the circle, clear of
// its edge, whatever the count; a short count keeps the badge's full size.
TEST(DelayedCaptureHUD, TheNumberFitsInsideTheCircle)
{
    struct Case {
        int seconds;
        int tallest; // the digits' height in pixels at least
    };
    const Case cases[] = {{3, 25}, {30, 25}, {598, 12}, {86400, 6}, {2147483647, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        DelayedCaptureHUDView view(false);
        view.setSeconds(c.seconds);
        // Drawn on green, which neither the circle nor the digits use.
        QImage drawn(view.size(), QImage::Format_RGB32);
        drawn.fill(Qt::green);
        view.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRectF badge = view.badgeRect();
        const qreal radius = badge.width() / 2;
        QRect digits;
        int outside = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel.red() < 128 || pixel.blue() < 128)
                    continue; // the circle, the green around it, or the faint edge of a glyph
                digits |= QRect(x, y, 1, 1);
                const QPointF d = QPointF(x + 0.5, y + 0.5) - badge.center();
                if (std::hypot(d.x(), d.y()) > radius - 4)
                    ++outside;
            }
        }
        EXPECT_EQ(outside, 0) << "digit pixels at the circle's edge or beyond; digits span "
                              << digits.width() << "x" << digits.height();
        EXPECT_GE(digits.height(), c.tallest);
    }
}
