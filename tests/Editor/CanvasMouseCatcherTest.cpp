/*
 * Drives a CanvasMouseCatcher laid over part of a window whose line edit holds keyboard focus, and
 * checks what it passes on through its callbacks. SetUp wires onDown, onDrag, onUp and onCancel so
 * each one appends a tagged Event to one shared vector, and each test compares that vector, or its
 * size, with what it expects. Presses made through send carry a timestamp the test chooses, which
 * is how quick repeats are told from slow ones; other events come from the shared WidgetInput
 * helpers. The tests cover points and modifiers, click counts, input that falls through to the
 * widget below, and cancelling an interrupted gesture.
 */
#include "Editor/CanvasMouseCatcher.h"

#include "support/WidgetInput.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <gtest/gtest.h>

#include <memory>

namespace vintrel::testing {
namespace {

// A catcher laid over part of a plain window, recording what it hands on.
class CanvasMouseCatcherTest : public ::testing::Test {
protected:
    // One recorded callback. Defaulted equality lets a whole expected sequence be compared in one
    // EXPECT_EQ, with point, click count and modifiers included.
    struct Event {
        char what; // 'd'own, 'm'ove, 'u'p, 'c'ancel
        QPointF point;
        int clicks = 0;
        Qt::KeyboardModifiers modifiers;
        friend bool operator==(const Event &, const Event &) = default;
    };

    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        field = new QLineEdit(window.get());
        field->setGeometry(0, 0, 100, 20);
        catcher = new CanvasMouseCatcher(window.get());
        // The catcher starts at (40, 30) in the window, so its own points differ from window
        // points. Every expected point below is in the catcher's points.
        catcher->setGeometry(40, 30, 200, 150);
        catcher->onDown = [this](QPointF p, int clicks, Qt::KeyboardModifiers m) {
            events.push_back({'d', p, clicks, m});
        };
        catcher->onDrag = [this](QPointF p, Qt::KeyboardModifiers m) {
            events.push_back({'m', p, 0, m});
        };
        catcher->onUp = [this](QPointF p, Qt::KeyboardModifiers m) {
            events.push_back({'u', p, 0, m});
        };
        // A cancel has no point, clicks or modifiers, so it is stored with empty values and only
        // its tag matters.
        catcher->onCancel = [this] { events.push_back({'c', {}, 0, {}}); };
        window->show();
        window->activateWindow();
        // The line edit has keyboard focus before any test starts, so the first test can check
        // that a press leaves it there.
        field->setFocus();
        // Lets the show, the activation and the focus change settle before a test sends its first
        // event.
        QCoreApplication::processEvents();
    }

    // A mouse event with its own clock, so quick and slow presses can be told apart.
    void send(QEvent::Type type, QPointF at, quint64 time, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A release reports no buttons held. A press or double click reports its own button as
        // held.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
        QMouseEvent event(type, at, catcher->mapToGlobal(at), button, buttons, modifiers);
        // This timestamp is the only clock click counting sees here, so tests pick times instead
        // of waiting.
        event.setTimestamp(time);
        // Sent straight to the catcher, without going through the window's hit testing.
        QCoreApplication::sendEvent(catcher, &event);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *field = nullptr;
    CanvasMouseCatcher *catcher = nullptr;
    std::vector<Event> events;
};

TEST_F(CanvasMouseCatcherTest, PressDragAndReleaseArriveInTheCatchersPointsUnclamped)
{
    const auto shift = Qt::ShiftModifier;
    send(QEvent::MouseButtonPress, {10, 20}, 1000, Qt::LeftButton, shift);
    sendMove(catcher, {50, 60}, Qt::LeftButton, Qt::AltModifier);
    // This point and the release are outside the catcher's 200 x 150 rect, some of them negative.
    // They must arrive as they are, not clamped to its edge.
    sendMove(catcher, {-15, 170}, Qt::LeftButton);
    sendRelease(catcher, {-20, -5}, Qt::LeftButton, Qt::ControlModifier);
    const std::vector<Event> expected = {
        {'d', {10, 20}, 1, shift},
        {'m', {50, 60}, 0, Qt::AltModifier},
        {'m', {-15, 170}, 0, Qt::NoModifier},
        {'u', {-20, -5}, 0, Qt::ControlModifier},
    };
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(catcher->isPressed());
    // The press never took the keyboard from where it was.
    EXPECT_EQ(QApplication::focusWidget(), field);
    // NoFocus is what keeps a click on the catcher from taking focus from the line edit.
    EXPECT_EQ(catcher->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(catcher->testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(CanvasMouseCatcherTest, QuickPressesCountAsOneClickMore)
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    // Quick is half the platform's double-click interval and slow is just over it. Far is two
    // units beyond the double-click distance, so each press falls plainly on one side of each
    // limit.
    const quint64 quick = quint64(hints->mouseDoubleClickInterval()) / 2;
    const quint64 slow = quint64(hints->mouseDoubleClickInterval()) + 1;
    const double far = hints->mouseDoubleClickDistance() + 2;
    struct Press {
        QEvent::Type type;
        quint64 after;
        QPointF at;
        int clicks;
    };
    // Each row gives the gap since the previous press. In order: a first press; Qt's double click;
    // a quick third press counted as 3; a slow press back to 1; a quick but distant press back to
    // 1; a quick press at that same distant point giving 2; and a slow, distant double click still
    // counted as 2.
    const Press presses[] = {
        {QEvent::MouseButtonPress, 10000, {50, 50}, 1},
        {QEvent::MouseButtonDblClick, quick, {51, 50}, 2}, // Qt's double click
        {QEvent::MouseButtonPress, quick, {50, 51}, 3},    // Qt says nothing of a third
        {QEvent::MouseButtonPress, slow, {50, 50}, 1},
        {QEvent::MouseButtonPress, quick, {50 + far, 50}, 1},
        {QEvent::MouseButtonPress, quick, {50 + far, 50}, 2},
        {QEvent::MouseButtonDblClick, slow, {0, 0}, 2}, // Qt's word is never lowered
    };
    quint64 time = 0;
    for (const Press &p : presses) {
        time += p.after;
        send(p.type, p.at, time);
        // The release one tick later completes each click, so every row gives exactly one down and
        // one up.
        send(QEvent::MouseButtonRelease, p.at, time + 1);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].what, 'd');
        EXPECT_EQ(events[0].clicks, p.clicks) << "at " << time;
        EXPECT_EQ(events[1].what, 'u');
        events.clear();
    }
}

TEST_F(CanvasMouseCatcherTest, OtherButtonsAndHoverGoToTheWidgetBelow)
{
    struct Recorder : QWidget {
        explicit Recorder(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }
        int presses = 0;
        int hovers = 0;
        void mousePressEvent(QMouseEvent *) override { ++presses; }
        void mouseMoveEvent(QMouseEvent *) override { ++hovers; }
    };
    // The catcher becomes Recorder's child, so mouse events it does not accept go on to Recorder
    // under Qt's usual propagation.
    auto *below = new Recorder(window.get());
    below->setGeometry(catcher->geometry());
    catcher->setParent(below);
    // The geometry is now relative to the new parent, which already covers the catcher's old area.
    catcher->setGeometry(0, 0, 200, 150);
    catcher->show();
    sendPress(catcher, {20, 20}, Qt::RightButton);
    sendRelease(catcher, {20, 20}, Qt::RightButton);
    sendMove(catcher, {30, 30});
    sendPress(catcher, {20, 20});
    sendRelease(catcher, {20, 20});
    sendMove(catcher, {40, 40});
    // Only the left press and release reach the callbacks. The right press and both moves end up
    // at the widget below.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(below->presses, 1);
    EXPECT_EQ(below->hovers, 2);
}

TEST_F(CanvasMouseCatcherTest, AGestureWhoseReleaseNeverComesIsCancelledOnce)
{
    struct Case {
        const char *name;
        std::function<void()> interrupt;
    };
    // Each case breaks a held, dragged gesture in a different way. It is called twice and then
    // followed by a late release.
    const Case cases[] = {
        {"a move with the button up",
         [&] {
             sendMove(catcher, {30, 30}, Qt::NoButton);
         }},
        {"hiding", [&] { window->hide(); }},
        {"the grab taken",
         [&] {
             QEvent event(QEvent::UngrabMouse);
             QCoreApplication::sendEvent(catcher, &event);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Shown again each round, because the hiding case leaves the window hidden.
        window->show();
        events.clear();
        sendPress(catcher, {20, 20});
        sendMove(catcher, {25, 25}, Qt::LeftButton);
        c.interrupt();
        c.interrupt();
        sendRelease(catcher, {30, 30});
        // Down, move and a single cancel. The second interruption adds nothing, and the late
        // release gives no up.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[2].what, 'c');
        EXPECT_FALSE(catcher->isPressed());
    }
}

} // namespace
} // namespace vintrel::testing
