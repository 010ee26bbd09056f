/*
 * Tests pinned captures without a real display. The static sizing helpers of PinPanel are checked
 * against tables of cases, and a PinController is driven with synthetic keys, wheel events and
 * button clicks. The fixture holds a FakeDisplayServer in a ScopedShared slot for the test's
 * lifetime. On teardown it drains pending events so that closed panels are deleted. pinned() pins
 * a fresh image and returns the last entry of panels(), which the close test shows keeps pins in
 * the order they were made.
 */
#include "MenuBar/PinController.h"
#include "MenuBar/PinChromeView.h"
#include "MenuBar/PinImageView.h"
#include "MenuBar/PinPanel.h"
#include "support/DrainEvents.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"
#include "support/WidgetInput.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Builds a solid red test image whose bitmap is always at least 1x1. A zero or negative size is
// carried only as the point size through withPointSize, which lets the {0, 0} cases reach PinPanel
// with an empty size.
Image image(double width, double height)
{
    QImage bitmap(std::max(1, int(width)), std::max(1, int(height)),
                  QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::red);
    return width > 0 && height > 0 ? Image::fromQImage(bitmap)
                                   : Image::withPointSize(bitmap, Size(width, height));
}

TEST(PinPanelSizeTest, FirstSizeFitsTheImageAndTheScreen)
{
    struct Case {
        Size image;
        std::optional<Size> visible;
        Size pin;
    };
    // The expectations show a floor of 160 wide and 100 tall. For example, 1280x720 scaled to 420
    // wide is 420 * 720 / 1280 = 236.25 tall. In the other direction, 840x8000 capped at the
    // 1000-tall free area is only 105 wide, which is raised to 160.
    const Case cases[] = {
        {{1280, 720}, std::nullopt, {420, 236.25}},
        {{300, 50}, std::nullopt, {300, 100}},
        {{100, 100}, std::nullopt, {160, 100}},
        {{0, 0}, std::nullopt, {160, 100}},
        // A tall scrolling capture fits the screen's free area, aspect kept.
        {{840, 8000}, Size(1920, 1000), {160, 1000}},
        {{1280, 720}, Size(1920, 1000), {420, 236.25}},
        {{420, 2000}, Size(800, 500), {160, 500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.image.width) + " x " +
                     ::testing::PrintToString(c.image.height));
        EXPECT_EQ(PinPanel::fitted(c.image, c.visible), c.pin);
    }
}

TEST(PinPanelSizeTest, WheelStepsResizeWithinTheirLimits)
{
    struct Case {
        Size from;
        double dy;
        double scale;
        Size to;
    };
    // Each unit of dy moves the width by 2, and the height keeps the ratio: 420 + 10 = 430, and
    // 236.25 * 430 / 420 = 241.875. The result never goes below 120x80. A step that would take
    // width times scale too far leaves the size unchanged. At scale 2, 16800 (33600 device pixels)
    // is refused, while 16200 (32400) is accepted.
    const Case cases[] = {
        {{420, 236.25}, 5, 1, {430, 241.875}},
        {{160, 100}, -200, 1, {120, 80}},
        {{0, 0}, 5, 1, {120, 80}},
        // X's largest window side, in device pixels.
        {{16000, 8000}, 400, 2, {16000, 8000}},
        {{32000, 100}, 400, 1, {32000, 100}},
        {{32000, 100}, -400, 1, {31200, 97.5}},
        {{16000, 8000}, 100, 2, {16200, 8100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.from.width) + " by " +
                     ::testing::PrintToString(c.dy));
        EXPECT_EQ(PinPanel::resized(c.from, c.dy, c.scale), c.to);
    }
}

class PinControllerTest : public ::testing::Test {
protected:
    // Panels closed during a test are deleted only once queued events run, so they are drained
    // here rather than left for the next test.
    ~PinControllerTest() override { drainEvents(); }

    PinPanel &pinned(double width = 1280, double height = 720)
    {
        m_pins.pin(image(width, height));
        return *m_pins.panels().back();
    }

    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    PinController m_pins;
};

TEST_F(PinControllerTest, DigitsFadeTheImageOnly)
{
    PinPanel &pin = pinned();
    struct Case {
        int key;
        double opacity;
        bool shadow;
    };
    // Key_9 goes with Shift to show that the modifier does not stop a digit. Key_A leaves the
    // previous 0.1 in place. The shadow shows only at full opacity.
    const Case cases[] = {{Qt::Key_5, 0.5, false}, {Qt::Key_0, 1.0, true},  {Qt::Key_9, 0.9, false},
                          {Qt::Key_1, 0.1, false}, {Qt::Key_A, 0.1, false}, {Qt::Key_0, 1.0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        sendKey(&pin.chrome(), c.key, c.key == Qt::Key_9 ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_DOUBLE_EQ(pin.opacity(), c.opacity);
        EXPECT_DOUBLE_EQ(pin.chrome().imageView().alpha(), c.opacity);
        EXPECT_EQ(pin.hasShadow(), c.shadow);
        // The fade goes to the image view's alpha, never to the whole window.
        EXPECT_DOUBLE_EQ(pin.windowOpacity(), 1.0);
    }
    // setOpacity clamps to the range 0.1 to 1.0.
    pin.setOpacity(0);
    EXPECT_DOUBLE_EQ(pin.opacity(), 0.1);
    pin.setOpacity(7);
    EXPECT_DOUBLE_EQ(pin.opacity(), 1.0);
}

TEST_F(PinControllerTest, TheWheelGrowsThePinFromItsBottomLeftCorner)
{
    PinPanel &pin = pinned();
    // The widget size is whole pixels, so the 236.25-tall frame shows as 236.
    EXPECT_EQ(pin.size(), QSize(420, 236));
    const QRect before = pin.geometry();
    // One notch is an angle delta of 120 with no pixel delta. It grows the pin exactly as the
    // table's first wheel case does.
    QWheelEvent notch(QPointF(10, 10), pin.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&pin.chrome(), &notch);
    EXPECT_EQ(pin.frameSize(), Size(430, 241.875));
    EXPECT_EQ(pin.geometry().left(), before.left());
    EXPECT_EQ(pin.geometry().bottom(), before.bottom());
    // A touchpad's own distance.
    QWheelEvent pixels(QPointF(10, 10), pin.mapToGlobal(QPointF(10, 10)), QPoint(0, -400),
                       QPoint(0, -480), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // With both deltas set, the pin shrinks to its 120-wide floor while the bottom edge stays put.
    QCoreApplication::sendEvent(&pin.chrome(), &pixels);
    EXPECT_EQ(pin.frameSize().width, 120);
    EXPECT_EQ(pin.geometry().bottom(), before.bottom());
}

TEST_F(PinControllerTest, EscapeAndTheCloseButtonCloseOnlyTheirPin)
{
    PinPanel &first = pinned();
    PinPanel &second = pinned(); // the same image again: a second, independent pin
    PinPanel &third = pinned();
    ASSERT_EQ(m_pins.panels().size(), 3u);
    sendKey(&second.chrome(), Qt::Key_Escape);
    EXPECT_EQ(m_pins.panels(), (std::vector<PinPanel *>{&first, &third}));
    QAbstractButton &close = first.chrome().closeButton();
    EXPECT_EQ(close.toolTip(), "Close");
    // The button is 22 square, 6 in from the top and right edges, so its left edge is width - 22 -
    // 6.
    EXPECT_EQ(close.geometry(), QRect(first.chrome().width() - 28, 6, 22, 22));
    close.click();
    EXPECT_EQ(m_pins.panels(), (std::vector<PinPanel *>{&third}));
    EXPECT_TRUE(third.isVisible());
    // The closed panel is already out of panels(), but its object lives on until queued events
    // run. The QPointer turns null once it is deleted.
    QPointer<PinPanel> gone(&first);
    drainEvents();
    EXPECT_TRUE(gone.isNull());
}

TEST_F(PinControllerTest, APinOpensCentredOnItsScreen)
{
    PinPanel &pin = pinned(300, 50);
    // A 50-tall image is raised to the 100-tall floor while the width stays at 300.
    EXPECT_EQ(pin.size(), QSize(300, 100));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(pin.geometry().center().x(), area.center().x(), 1);
    EXPECT_NEAR(pin.geometry().center().y(), area.center().y(), 1);
    // The image keeps its aspect inside, with bands above and below.
    EXPECT_EQ(pin.chrome().imageView().imageRect(), QRectF(0, 25, 300, 50));
}

} // namespace
