// The canvas's mouse catcher under a real X server: a press, drag and release through XTEST,
// one leaving the window, and a triple click, counted by the catcher itself.

#include "Editor/CanvasMouseCatcher.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// The fixture is a 320x240 window with a line edit at the top-left holding the keyboard, and the
// catcher at (40, 50), 240x160, inside it. Every callback appends a tagged Event, and the tests
// wait on counts of those tags.
class CanvasMouseCatcherX11Test : public X11ConnectionTest {
protected:
    // The tag is 'd' for down, 'm' for drag, 'u' for up and 'c' for cancel; clicks is set only for
    // downs.
    struct Event {
        char what;
        QPointF point;
        int clicks = 0;
    };

    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        // With no X server the test is skipped and every member stays empty.
        if (IsSkipped())
            return;
        input = std::make_unique<X11Input>(*x);
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Catcher");
        window->resize(320, 240);
        field = new QLineEdit(window.get());
        field->setGeometry(0, 0, 120, 24);
        catcher = new CanvasMouseCatcher(window.get());
        catcher->setGeometry(40, 50, 240, 160);
        catcher->onDown = [this](QPointF p, int clicks, Qt::KeyboardModifiers) {
            events.push_back({'d', p, clicks});
        };
        catcher->onDrag = [this](QPointF p, Qt::KeyboardModifiers) { events.push_back({'m', p}); };
        catcher->onUp = [this](QPointF p, Qt::KeyboardModifiers) { events.push_back({'u', p}); };
        catcher->onCancel = [this] { events.push_back({'c', {}}); };
        window->show();
        window->activateWindow();
        // Focus starts in the line edit so a test can check that pressing on the catcher leaves it
        // there.
        field->setFocus();
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow() && field->hasFocus(); }));
    }
    void TearDown() override
    {
        // Pending events are flushed after the window goes, before the next test starts.
        window.reset();
        QCoreApplication::processEvents();
    }
    // Tests give points in the catcher's own coordinates, and the catcher reports points in those
    // same coordinates, even negative ones.
    QPoint screen(QPoint inCatcher) const { return catcher->mapToGlobal(inCatcher); }
    int count(char what) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const Event &e) { return e.what == what; }));
    }

    std::unique_ptr<X11Input> input;
    std::unique_ptr<QWidget> window;
    QLineEdit *field = nullptr;
    CanvasMouseCatcher *catcher = nullptr;
    std::vector<Event> events;
};

TEST_F(CanvasMouseCatcherX11Test, ADragThatLeavesTheWindowKeepsReportingUntilTheRelease)
{
    const QPoint start = screen({30, 40});
    input->moveTo(start.x(), start.y());
    input->press();
    ASSERT_TRUE(waitFor([&] { return count('d') == 1; }));
    // Each step is awaited: Qt folds moves that queue up into one.
    for (int step = 1; step <= 3; ++step) {
        // Steps go to (50,50), (70,60) and (90,70) within the catcher.
        const QPoint at = screen({30 + 20 * step, 40 + 10 * step});
        input->moveTo(at.x(), at.y());
        ASSERT_TRUE(waitFor([&] { return count('m') == step; }));
        EXPECT_EQ(events.back().point, QPointF(30 + 20 * step, 40 + 10 * step));
    }
    // Out past the window's top-left corner.
    const QPoint outside = screen({-60, -70});
    input->moveTo(outside.x(), outside.y());
    ASSERT_TRUE(waitFor([&] { return count('m') == 4; }));
    EXPECT_EQ(events.back().point, QPointF(-60, -70));
    input->release();
    ASSERT_TRUE(waitFor([&] { return count('u') == 1; }));

    // At least a down, one drag and an up.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().what, 'd');
    EXPECT_EQ(events.front().point, QPointF(30, 40));
    EXPECT_EQ(events.front().clicks, 1);
    EXPECT_EQ(events.back().what, 'u');
    EXPECT_EQ(events.back().point, QPointF(-60, -70));
    EXPECT_EQ(count('c'), 0);
    // The press left the keyboard where it was.
    EXPECT_TRUE(field->hasFocus());
}

// Three clicks on one spot must report click counts of 1, 2 and 3 on the downs; the longer wait
// gives the clicks time to be delivered.
TEST_F(CanvasMouseCatcherX11Test, ATripleClickCountsOneTwoThree)
{
    const QPoint at = screen({100, 80});
    for (int i = 0; i < 3; ++i)
        input->click(at.x(), at.y());
    ASSERT_TRUE(waitFor([&] { return count('u') == 3; }, 10000));
    std::vector<int> clicks;
    for (const Event &e : events)
        if (e.what == 'd')
            clicks.push_back(e.clicks);
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 3}));
}

// Another window is made active first, and the catcher must still turn the very first press into a
// down at the press point.
TEST_F(CanvasMouseCatcherX11Test, APressOnAnInactiveWindowIsAPressAtOnce)
{
    QWidget other;
    other.setWindowTitle("Other");
    // Placed 40 pixels right of the editor window so it does not cover the catcher.
    other.setGeometry(window->geometry().right() + 40, window->geometry().top(), 200, 120);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));

    const QPoint at = screen({60, 60});
    input->moveTo(at.x(), at.y());
    input->press();
    const QPoint to = screen({90, 70});
    input->moveTo(to.x(), to.y());
    input->release();
    ASSERT_TRUE(waitFor([&] { return count('u') == 1; }));
    EXPECT_EQ(events.front().what, 'd');
    EXPECT_EQ(events.front().point, QPointF(60, 60));
    EXPECT_EQ(events.back().point, QPointF(90, 70));
}

} // namespace
