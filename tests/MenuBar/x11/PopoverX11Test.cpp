// The capture popover and pinned captures on a real X server with a window manager, driven by
// synthetic input as a user's hands would.

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "Foundation/PreferenceStore.h"
#include "MenuBar/CapturePopoverController.h"
#include "MenuBar/CapturePopoverView.h"
#include "MenuBar/PinChromeView.h"
#include "MenuBar/PinController.h"
#include "MenuBar/PinPanel.h"
#include "MenuBar/PopoverPreview.h"
#include "MenuBar/ThumbnailPanel.h"
#include "support/RecordingHistoryStore.h"
#include "support/ScopedShared.h"
#include "support/TestPaths.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include <X11/keysym.h>

#include <QDir>
#include <QDrag>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// An opaque solid colour lets a sampled screen pixel match the capture exactly. Any other value
// means something else is in front.
Image solid(int width, int height, QColor colour)
{
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(colour);
    return Image::fromQImage(bitmap);
}

// The primary screen's area free of panels, in Qt's global space.
QRect visibleArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

class PopoverX11Test : public X11ConnectionTest {
protected:
    // The temporary folder backs every file a test writes: preferences, history and the Shots
    // folder. When the base class skips, there is no X connection, so nothing else is set up.
    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        if (IsSkipped())
            return;
        m_input = std::make_unique<X11Input>(*x);
        CapturePreferences::setScreenshotsFolder(m_dir.filePath("Shots"));
        CapturePreferences::setThumbnailTimeout(0); // no countdown: the tests decide
        m_model = std::make_unique<AppModel>();
    }
    void TearDown() override
    {
        m_controller->dismiss();
        // A fixed number of event rounds after dismissing lets the popover's closing events run
        // while the fixture's objects still exist.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // A new capture and its popover, shown and focused.
    ThumbnailPanel &showPopover(const Image &image)
    {
        // The model is given the image as a fresh shot before the controller shows its popover.
        // The same image is passed as both images.
        m_model->resetEditorState(image);
        m_model->beginShot(image);
        m_controller->show(image, image, *m_model);
        ThumbnailPanel *panel = m_controller->panel();
        // Synthetic keys go to whichever window has focus, so each test waits for the window
        // manager to focus the panel before typing.
        EXPECT_TRUE(waitFor([&] { return focused(panel); }));
        return *panel;
    }

    // This is true only when the widget is shown and its native window is Qt's focus window. A
    // null pointer counts as not focused.
    static bool focused(QWidget *window)
    {
        return window && window->isVisible() &&
               QGuiApplication::focusWindow() == window->windowHandle();
    }

    bool isOpen() const { return m_controller->panel() != nullptr; }

    std::vector<uint32_t> property(QWidget &window, const char *name, xcb_atom_t type)
    {
        return windowProperty32(*x, uint32_t(window.winId()), name, type);
    }
    // Above other windows, on every desktop, out of the taskbar.
    void expectFloating(QWidget &window)
    {
        // The window manager sets these states asynchronously, so they are polled until both ABOVE
        // and SKIP_TASKBAR appear.
        EXPECT_TRUE(waitFor([&] {
            const auto states = property(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
            const auto has = [&](const char *atom) {
                return std::find(states.begin(), states.end(), x->atom(atom)) != states.end();
            };
            return has("_NET_WM_STATE_ABOVE") && has("_NET_WM_STATE_SKIP_TASKBAR");
        }));
        // Under EWMH, 0xFFFFFFFF on _NET_WM_DESKTOP means the window shows on all desktops.
        EXPECT_EQ(property(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL),
                  std::vector<uint32_t>{0xFFFFFFFFu});
    }

    // The window's client area as the X server has it.
    static Rect nativeRect(QWidget &window)
    {
        const auto info = DisplayServer::shared().describeWindow(uint32_t(window.winId()));
        // An empty Rect is returned when the display server cannot describe the window, so size
        // checks then fail instead of reading an absent value.
        return info ? info->nativeClientRect : Rect();
    }

    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<CaptureHistoryStore, RecordingHistoryStore> m_store{
        std::make_shared<RecordingHistoryStore>(
            CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")})};
    ScopedShared<PinController> m_pins;
    ScopedShared<CapturePopoverController> m_controller;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<X11Input> m_input;
};

TEST_F(PopoverX11Test, APopoverOfALargeCaptureIsSizedAndPlaced)
{
    // A 2:1 capture of 2000x1000 gives a 280x184 client area.
    ThumbnailPanel &panel = showPopover(solid(2000, 1000, Qt::red));
    const Rect native = nativeRect(panel);
    EXPECT_EQ(native.size, Size(280, 184));
    // No region was picked this run: centred in the free area of the main screen.
    const QRect area = visibleArea();
    EXPECT_NEAR(native.midX(), area.center().x(), 1);
    EXPECT_NEAR(native.midY(), area.center().y(), 1);
    expectFloating(panel);
    // The preview shows the capture.
    ASSERT_TRUE(waitFor([&] {
        // Reading the root window checks what the X server actually shows. The sample sits 40
        // pixels below the top at the centre, on the preview, and is polled until the first paint
        // lands.
        return rootPixel(DisplayServer::shared(), int(native.midX()), int(native.minY() + 40)) ==
               qRgb(255, 0, 0);
    }));
}

TEST_F(PopoverX11Test, CtrlCLeavesThePreviewOnTheClipboardForOtherPrograms)
{
    showPopover(solid(2000, 1000, Qt::red));
    // The toast is awaited so the copy has run before xclip asks for the CLIPBOARD selection as
    // PNG.
    m_input->chord({XK_Control_L, XK_c});
    ASSERT_TRUE(waitFor([&] { return isOpen() && m_controller->panel()->view()->toast(); }));
    EXPECT_EQ(m_controller->panel()->view()->toast(), QString("Copied"));
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    // We own the selection: keep serving it while the other program reads.
    ASSERT_TRUE(waitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
    QImage read;
    ASSERT_TRUE(read.loadFromData(xclip.readAllStandardOutput(), "PNG"));
    EXPECT_EQ(read.size(), QSize(2000, 1000));
    // OR-ing in 0xff000000 sets the alpha byte, so only the colour is compared at the image's
    // centre.
    EXPECT_EQ(read.pixel(1000, 500) | 0xff000000u, qRgb(255, 0, 0));
}

TEST_F(PopoverX11Test, CtrlSSavesIntoTheScreenshotsFolder)
{
    showPopover(solid(640, 480, Qt::red));
    m_input->chord({XK_Control_L, XK_s});
    // Saving ends with a toast, and the name it shows must be that of the only file in Shots.
    ASSERT_TRUE(waitFor([&] { return m_controller->panel()->view()->toast().has_value(); }));
    const QStringList files = QDir(m_dir.filePath("Shots")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(m_controller->panel()->view()->toast(), "Saved " + files.front());
    EXPECT_TRUE(m_controller->panel()->view()->saveConfirmed());
}

TEST_F(PopoverX11Test, ReturnBackspaceAndEscapeCloseIt)
{
    // Each key closes the popover, so every pass opens a new one.
    for (const xcb_keysym_t key : {XK_Return, XK_BackSpace, XK_Escape}) {
        SCOPED_TRACE(key);
        showPopover(solid(640, 480, Qt::red));
        m_input->chord({key});
        EXPECT_TRUE(waitFor([&] { return !isOpen(); }));
    }
}

TEST_F(PopoverX11Test, AClickElsewhereClosesItAndOneInsideDoesNot)
{
    // A window from another X client gives a place to click that is outside the popover.
    X11TestWindow other(*x, Rect(40, 60, 300, 200), qRgb(0, 0, 200), "OtherProgram");
    ASSERT_TRUE(other.waitUntilShown(DisplayServer::shared()));
    ThumbnailPanel &panel = showPopover(solid(640, 480, Qt::red));
    const Rect native = nativeRect(panel);
    // The padding at the left end of the action row: a press there runs nothing.
    m_input->click(int(native.minX() + 2), int(native.maxY() - 3));
    // Nothing should happen here, so there is no condition to wait for. Instead, a fixed 30 rounds
    // of up to 10 ms give a close time to arrive.
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(isOpen());
    // This point lies inside the other window, which spans 40 to 340 across and 60 to 260 down.
    m_input->click(120, 140);
    EXPECT_TRUE(waitFor([&] { return !isOpen(); }));
}

TEST_F(PopoverX11Test, DraggingThePreviewDropsAPngIntoAnotherProgram)
{
    QProcess target;
    // The helper program opens its own window and reports on standard output when it is shown,
    // when a drag is over it, and what was dropped.
    target.start(testPaths::dropChild(), {"60", "80", "360", "280"});
    ASSERT_TRUE(target.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return target.readAllStandardOutput().contains("shown"); }, 10000));
    std::optional<WindowInfo> window;
    // The drop is aimed at the centre of the helper's viewable window, which is found by its
    // process id.
    ASSERT_TRUE(waitFor(
        [&] {
            for (const WindowInfo &w : DisplayServer::shared().windows()) {
                if (w.pid == target.processId() && w.viewable)
                    window = w;
            }
            return window.has_value();
        },
        10000));
    ThumbnailPanel &panel = showPopover(solid(2000, 1000, Qt::red));
    const Rect native = nativeRect(panel);
    // The press lands 50 pixels below the panel's top, on the preview, where a drag can start.
    const QPointF from(native.midX(), native.minY() + 50);
    const QPointF to = window->nativeClientRect.toQt().center();

    // The drag runs a loop of its own on this thread, so another thread moves the pointer. A
    // timer, which runs inside that loop too, tells it how far the drag has come.
    std::atomic<bool> dragging{false};
    std::atomic<bool> over{false};
    QByteArray output;
    QTimer watch;
    // Both this timer and the outer wait append to one buffer, so no output is lost between them.
    // Once a QDrag child exists, dragging stays true.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        output += target.readAllStandardOutput();
        dragging = dragging || panel.findChild<QDrag *>() != nullptr;
        over = output.contains("over");
    });
    watch.start(10);
    // Each wait gives up after 500 rounds of 10 ms, so a drag that never starts cannot hold the
    // thread for more than 5 seconds.
    auto waitUntil = [](const std::atomic<bool> &flag) {
        for (int i = 0; i < 500 && !flag; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    std::thread hands([&] {
        QString failure;
        // The thread opens a connection of its own instead of sharing the main thread's. If
        // opening fails, it just returns, and the drop wait below times out.
        auto connection = XcbConnection::open(&failure);
        if (!connection)
            return;
        X11Input input(*connection);
        input.moveTo(int(from.x()), int(from.y()));
        input.press(1);
        // The pointer moves in 30 straight-line steps of 20 ms. At the third step, it pauses until
        // Qt has begun the drag, so the rest of the motion reaches the drag loop.
        for (int step = 1; step <= 30; ++step) {
            if (step == 3)
                waitUntil(dragging);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const QPointF at = from + (to - from) * (step / 30.0);
            input.moveTo(int(at.x()), int(at.y()));
        }
        // The button is released only after the helper says the drag is over it.
        waitUntil(over);
        input.release(1);
    });
    const bool dropped = waitFor(
        [&] {
            output += target.readAllStandardOutput();
            return output.contains("dropped");
        },
        20000);
    // Joining before any assertion makes sure the thread is done with the locals it captured.
    hands.join();
    target.kill();
    target.waitForFinished(3000);
    // On failure, the helper's output is printed to show how far the drag got.
    ASSERT_TRUE(dropped) << output.constData();
    EXPECT_TRUE(output.contains("type image/png"));
    // The helper reports the decoded PNG's size and a pixel value, so the full-size red capture
    // must have arrived.
    EXPECT_TRUE(output.contains("png 2000x1000 ffff0000"));
    EXPECT_TRUE(output.contains("url file://"));
}

class PinX11Test : public PopoverX11Test {
protected:
    PinPanel &pinned(const Image &image)
    {
        m_pins->pin(image);
        // pin() adds the newest panel at the back of the list.
        PinPanel *pin = m_pins->panels().back();
        EXPECT_TRUE(waitFor([&] { return focused(pin); }));
        return *pin;
    }
    QRgb pixelAt(const Rect &native)
    {
        // The colour is sampled at the pin's centre on the root window, so it shows the screen as
        // composed.
        return rootPixel(DisplayServer::shared(), int(native.midX()), int(native.midY()));
    }
};

// Notes when a widget has been handed a button press.
class PressWatch final : public QObject {
public:
    explicit PressWatch(QWidget &widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            pressed = true;
        // The filter only observes. Returning false lets the press still reach the widget.
        return false;
    }
    bool pressed = false;
};

// Only the RGB channels are compared, each within the tolerance, to allow for rounding in blending
// and scaling.
bool near(QRgb a, QRgb b, int tolerance = 4)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST_F(PinX11Test, APinOpensCentredAndTheWheelGrowsItFromTheBottomLeft)
{
    PinPanel &pin = pinned(solid(1280, 720, Qt::red));
    EXPECT_EQ(pin.frameSize(), Size(420, 236.25));
    const Rect before = nativeRect(pin);
    // The X window takes whole pixels, so the 236.25 frame becomes 236.
    EXPECT_EQ(before.size, Size(420, 236));
    const QRect area = visibleArea();
    EXPECT_NEAR(before.midX(), area.center().x(), 1);
    EXPECT_NEAR(before.midY(), area.center().y(), 1);
    expectFloating(pin);

    m_input->moveTo(int(before.midX()), int(before.midY()));
    // X buttons 4 and 5 are the wheel, and each press of 4 is one notch up. Two notches add 10
    // each, so the width goes from 420 to 440 and the height from 236.25 * 440 / 420 = 247.5.
    m_input->press(4);
    m_input->release(4);
    m_input->press(4);
    m_input->release(4);
    ASSERT_TRUE(waitFor([&] { return nativeRect(pin).width() == 440; }));
    const Rect after = nativeRect(pin);
    EXPECT_EQ(pin.frameSize(), Size(440, 247.5));
    // The left and bottom edges stay where they were.
    EXPECT_EQ(after.minX(), before.minX());
    EXPECT_EQ(after.maxY(), before.maxY());
}

TEST_F(PinX11Test, DigitsFadeTheImageAndZeroRestoresIt)
{
    PinPanel &pin = pinned(solid(1280, 720, Qt::red));
    const Rect native = nativeRect(pin);
    // Full red is awaited first, so the fade is measured from a painted pin.
    ASSERT_TRUE(waitFor([&] { return near(pixelAt(native), qRgb(255, 0, 0)); }));
    m_input->chord({XK_5});
    // Half the image over the pin's own background (no compositor), or over the desktop.
    const QColor background =
        pin.isTranslucent() ? QColor(Qt::black) : PinChromeView::opaqueBackground();
    // Half of red over the background c is (255 + c.red) / 2 in red and c / 2 in green and blue.
    const QRgb half =
        qRgb((255 + background.red()) / 2, background.green() / 2, background.blue() / 2);
    // With translucency, whatever lies under the pin shows through, so the blended colour is only
    // checked over the opaque background.
    if (!pin.isTranslucent()) {
        EXPECT_TRUE(waitFor([&] { return near(pixelAt(native), half); }))
            << std::hex << pixelAt(native) << " wanted " << half;
    }
    EXPECT_DOUBLE_EQ(pin.opacity(), 0.5);
    m_input->chord({XK_0});
    EXPECT_TRUE(waitFor([&] { return near(pixelAt(native), qRgb(255, 0, 0)); }));
    EXPECT_DOUBLE_EQ(pin.opacity(), 1.0);
}

TEST_F(PinX11Test, DraggingMovesThePin)
{
    PinPanel &pin = pinned(solid(640, 480, Qt::red));
    // The watch confirms that Qt saw the press before any move starts.
    PressWatch watch(pin.chrome());
    const Rect before = nativeRect(pin);
    const QPoint start(int(before.midX()), int(before.midY()));
    // The pointer comes in from outside, as a hand would bring it.
    m_input->moveTo(start.x() - 240, start.y());
    m_input->moveTo(start.x(), start.y());
    ASSERT_TRUE(waitFor([&] { return pin.underMouse(); }));
    m_input->press(1);
    ASSERT_TRUE(waitFor([&] { return watch.pressed; }));
    // The window manager takes the move over a moment after the press: jiggle the first step
    // until the pin follows.
    int jiggle = 0;
    ASSERT_TRUE(waitFor([&] {
        // Each poll moves to 12 or 13 left in turn, so every call is a real motion even if the
        // pointer has not moved on.
        m_input->moveTo(start.x() - 12 - (jiggle++ % 2), start.y() + 6);
        return nativeRect(pin).minX() != before.minX();
    }));
    // Later steps go 12 left and 6 down each, ending 120 left and 60 down by step 10.
    for (int step = 2; step <= 10; ++step) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_input->moveTo(start.x() - 12 * step, start.y() + 6 * step);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_input->release(1);
    // Whether the manager counts from the press or from the first step it saw.
    ASSERT_TRUE(waitFor([&] {
        const Rect now = nativeRect(pin);
        // The tolerances of 13 and 7 allow one step's worth of offset, including the one-pixel
        // jiggle.
        return std::abs(now.minX() - (before.minX() - 120)) <= 13 &&
               std::abs(now.minY() - (before.minY() + 60)) <= 7;
    })) << nativeRect(pin).minX()
        << "," << nativeRect(pin).minY();
}

TEST_F(PinX11Test, EscapeAndTheCloseButtonCloseThePins)
{
    PinPanel &first = pinned(solid(640, 480, Qt::red));
    m_input->chord({XK_Escape});
    ASSERT_TRUE(waitFor([&] { return m_pins->panels().empty(); }));

    PinPanel &second = pinned(solid(640, 480, Qt::red));
    const Rect native = nativeRect(second);
    // The close button: 22 points square, 6 in from the top-right corner.
    m_input->click(int(native.maxX() - 17), int(native.minY() + 17));
    EXPECT_TRUE(waitFor([&] { return m_pins->panels().empty(); }));
    // The cast marks first as unused after the Escape step.
    static_cast<void>(first);
}

} // namespace
