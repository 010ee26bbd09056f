#include "Platform/X11DisplayServer.h"
#include "support/RootWallpaper.h"
#include "support/X11TestWindow.h"

#include <QFile>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

constexpr QRgb red = 0xffe01010;
constexpr QRgb blue = 0xff1020e0;
constexpr QRgb white = 0xffffffff;

class X11DisplayServerTest : public X11ConnectionTest {
protected:
    // Rests the pointer in the middle of a white window and waits until a grab without the
    // cursor reads white all around it. The 80-pixel square around the pointer, or nothing.
    std::optional<Rect> pointerOver(const X11TestWindow &sheet)
    {
        const auto shown = sheet.waitUntilShown(server);
        if (!shown)
            return std::nullopt;
        const Point middle = shown->nativeClientRect.center();
        xcb_warp_pointer(x->get(), XCB_WINDOW_NONE, x->root(), 0, 0, 0, 0, int16_t(middle.x),
                         int16_t(middle.y));
        xcb_flush(x->get());
        const Rect around(middle.x - 40, middle.y - 40, 80, 80);
        const bool white = waitFor([&] {
            const auto plain = server.grabArea(around, false);
            return plain && allPixels(plain.value(), QRect(0, 0, 80, 80), 0xffffffff);
        });
        return white ? std::optional<Rect>(around) : std::nullopt;
    }

    X11DisplayServer server;
};

} // namespace

TEST_F(X11DisplayServerTest, ListsTheScreenAndGrantsAccess)
{
    EXPECT_TRUE(server.access().granted);
    const auto screens = server.screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(screens[0].primary);
    EXPECT_EQ(screens[0].nativeFrame, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(screens[0].scale, 1);
}

TEST_F(X11DisplayServerTest, ListsWindowsFrontToBackWithTheirProperties)
{
    const X11TestWindow back(*x, Rect(100, 100, 300, 200), red, "VintrelRed");
    ASSERT_TRUE(back.waitUntilShown(server));
    const X11TestWindow front(*x, Rect(200, 150, 300, 200), blue, "VintrelBlue",
                              "_NET_WM_WINDOW_TYPE_DIALOG");
    const auto shown = front.waitUntilShown(server);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->className, QStringLiteral("VintrelBlue"));
    EXPECT_EQ(shown->title, QStringLiteral("VintrelBlue"));
    EXPECT_EQ(shown->type, WindowType::dialog);
    EXPECT_EQ(shown->pid, QCoreApplication::applicationPid() + 1);
    EXPECT_EQ(shown->nativeClientRect.size, Size(300, 200));
    EXPECT_TRUE(shown->nativeFrame.contains(shown->nativeClientRect));
    EXPECT_DOUBLE_EQ(shown->opacity, 1.0);

    const auto windows = server.windows();
    const auto position = [&](uint32_t id) {
        return std::find_if(windows.begin(), windows.end(),
                            [id](const WindowInfo &w) { return w.id == id; }) -
               windows.begin();
    };
    EXPECT_LT(position(front.id()), position(back.id()));
    EXPECT_FALSE(server.describeWindow(0x7ffffff0));
}

TEST_F(X11DisplayServerTest, ChoosesWindowsByOwnerAndDescribesThemAsTheWholeListDoes)
{
    const X11TestWindow back(*x, Rect(100, 100, 300, 200), red, "VintrelRed");
    ASSERT_TRUE(back.waitUntilShown(server));
    const X11TestWindow front(*x, Rect(200, 150, 300, 200), blue, "VintrelBlue");
    ASSERT_TRUE(front.waitUntilShown(server));
    const auto all = server.windows();
    const auto listed = [&](uint32_t id) {
        return *std::find_if(all.begin(), all.end(),
                             [id](const WindowInfo &w) { return w.id == id; });
    };

    const auto blue = server.windowsOwnedBy([](const WindowOwner &owner) {
        return owner.className == QLatin1String("VintrelBlue") &&
               owner.instanceName == QLatin1String("VintrelBlue");
    });
    ASSERT_EQ(blue.size(), 1u);
    const WindowInfo whole = listed(front.id());
    EXPECT_EQ(blue[0].id, whole.id);
    EXPECT_EQ(blue[0].frameId, whole.frameId);
    EXPECT_EQ(blue[0].nativeFrame, whole.nativeFrame);
    EXPECT_EQ(blue[0].nativeClientRect, whole.nativeClientRect);
    EXPECT_EQ(blue[0].title, whole.title);
    EXPECT_EQ(blue[0].pid, whole.pid);
    EXPECT_EQ(blue[0].viewable, whole.viewable);

    // Both test windows give the same pid; they come front first.
    const int64_t pid = QCoreApplication::applicationPid() + 1;
    const auto both = server.windowsOwnedBy([pid](const WindowOwner &o) { return o.pid == pid; });
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].id, front.id());
    EXPECT_EQ(both[1].id, back.id());
    EXPECT_TRUE(server.windowsOwnedBy([](const WindowOwner &) { return false; }).empty());

    // One window's owner by its id, as its description gives it; none for a window that
    // does not exist.
    for (const uint32_t id : {front.id(), back.id()}) {
        const std::optional<WindowOwner> owner = server.windowOwner(id);
        ASSERT_TRUE(owner);
        const WindowInfo described = listed(id);
        EXPECT_EQ(owner->pid, described.pid);
        EXPECT_EQ(owner->className, described.className);
        EXPECT_EQ(owner->instanceName, described.instanceName);
    }
    EXPECT_FALSE(server.windowOwner(0x7ffffff0));
}

// A window inside a managed one sits two levels below the manager's frame: it is placed in
// that frame, as the window holding it is.
TEST_F(X11DisplayServerTest, AWindowInsideAnotherIsPlacedInTheFrameHoldingBoth)
{
    const X11TestWindow outer(*x, Rect(150, 120, 400, 300), blue, "VintrelBlue");
    const auto holder = outer.waitUntilShown(server);
    ASSERT_TRUE(holder);
    ASSERT_NE(holder->frameId, holder->id) << "no window manager frames the window";
    xcb_connection_t *c = x->get();
    const xcb_window_t inner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, inner, outer.id(), 30, 20, 100, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, inner);
    xcb_flush(c);
    std::optional<WindowInfo> described;
    ASSERT_TRUE(waitFor([&] {
        described = server.describeWindow(inner);
        return described && described->viewable;
    }));
    EXPECT_EQ(described->frameId, holder->frameId);
    EXPECT_EQ(described->nativeFrame, holder->nativeFrame);
    EXPECT_EQ(described->nativeClientRect.size, Size(100, 80));
    EXPECT_TRUE(holder->nativeClientRect.contains(described->nativeClientRect));
    xcb_destroy_window(c, inner);
    xcb_flush(c);
}

TEST_F(X11DisplayServerTest, GrabsAreClippedToTheRootAndNeverFatal)
{
    const X11TestWindow corner(*x, Rect(1700, 900, 300, 300), red, "VintrelCorner");
    const auto shown = corner.waitUntilShown(server);
    ASSERT_TRUE(shown);
    // Reaching past the bottom-right corner: only the part on the root comes back.
    const auto image = server.grabArea(Rect(1800, 1000, 300, 300), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(120, 80));
    const Rect client = shown->nativeClientRect.intersection(Rect(1800, 1000, 120, 80));
    EXPECT_TRUE(allPixels(image.value(), client.offsetBy(-1800, -1000).toQt().toRect(), red));

    EXPECT_FALSE(server.grabArea(Rect(2000, 0, 10, 10), false));
    EXPECT_FALSE(server.grabArea(Rect(-50, -50, 10, 10), false));
    WindowInfo bogus;
    bogus.id = 0x7ffffff0;
    EXPECT_FALSE(server.grabWindow(bogus, false));
    // Still usable after the refusals.
    EXPECT_TRUE(server.grabArea(Rect(0, 0, 4, 4), false));
}

// The segment the X server writes grabs into: whether this process has one mapped.
bool holdsSharedSegment()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("SYSV");
}

// A quiet program lets go of the shared segment; the next grab, and grabs racing a release on
// another thread, still read the screen.
TEST_F(X11DisplayServerTest, ReleasingTheGrabBuffersFreesTheSegmentAndGrabsStillReadTheScreen)
{
    const X11TestWindow patch(*x, Rect(200, 200, 300, 200), red, "VintrelReleasePatch");
    const auto shown = patch.waitUntilShown(server);
    ASSERT_TRUE(shown);
    const Rect inside(shown->nativeClientRect.minX() + 10, shown->nativeClientRect.minY() + 10, 100,
                      60);
    const auto readsRed = [&] {
        const auto image = server.grabArea(inside, false);
        return image && allPixels(image.value(), QRect(0, 0, 100, 60), red);
    };
    ASSERT_TRUE(readsRed());
    ASSERT_TRUE(holdsSharedSegment());

    server.releaseGrabBuffers();
    EXPECT_FALSE(holdsSharedSegment());
    EXPECT_TRUE(readsRed());
    EXPECT_TRUE(holdsSharedSegment());

    std::atomic<bool> done{false};
    std::thread releaser([&] {
        for (int i = 0; i < 200 && !done; ++i)
            server.releaseGrabBuffers();
    });
    int redReads = 0;
    for (int i = 0; i < 50; ++i)
        redReads += readsRed() ? 1 : 0;
    done = true;
    releaser.join();
    EXPECT_EQ(redReads, 50);
}

TEST_F(X11DisplayServerTest, DrawsTheCursorWhenAsked)
{
    const X11TestWindow sheet(*x, Rect(300, 300, 400, 400), white, "VintrelSheet");
    const auto around = pointerOver(sheet);
    ASSERT_TRUE(around);
    const auto withCursor = server.grabArea(*around, true);
    ASSERT_TRUE(withCursor);
    EXPECT_FALSE(allPixels(withCursor.value(), QRect(0, 0, 80, 80), white));
}

TEST_F(X11DisplayServerTest, LendsTheSamePixelsAGrabReadsCursorIncluded)
{
    const X11TestWindow sheet(*x, Rect(1500, 700, 420, 380), white, "VintrelLentSheet");
    const auto pointed = pointerOver(sheet);
    ASSERT_TRUE(pointed);
    const Rect around = *pointed;
    struct Case {
        const char *name;
        Rect area;
        QSize size; // of the view; empty when the grab fails
    };
    const Case cases[] = {
        {"around the pointer", around, QSize(80, 80)},
        {"cut by the root's corner", Rect(1800, 1000, 300, 300), QSize(120, 80)},
        {"outside the root", Rect(2000, 0, 10, 10), QSize()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool cursor : {false, true}) {
            SCOPED_TRACE(cursor ? "with the cursor" : "without the cursor");
            QImage lent;
            const auto result = server.lendArea(c.area, cursor, [&](const QImage &view) {
                // The view is only valid now: keep an opaque copy to compare.
                lent = view.convertToFormat(QImage::Format_RGB32);
            });
            const auto grabbed = server.grabArea(c.area, cursor);
            if (c.size.isEmpty()) {
                EXPECT_FALSE(result);
                EXPECT_TRUE(lent.isNull()) << "nothing is lent when the grab fails";
                continue;
            }
            ASSERT_TRUE(result);
            ASSERT_TRUE(grabbed);
            ASSERT_EQ(lent.size(), c.size);
            EXPECT_EQ(lent, grabbed->convertToFormat(QImage::Format_RGB32));
        }
    }
    // The cursor is drawn into the lent pixels, not only into copies.
    QImage withCursor;
    ASSERT_TRUE(server.lendArea(around, true, [&](const QImage &view) {
        withCursor = view.convertToFormat(QImage::Format_RGB32);
    }));
    EXPECT_FALSE(allPixels(withCursor, QRect(0, 0, 80, 80), white));
}

TEST_F(X11DisplayServerTest, HidesOwnWindowsUntilTheyAreGone)
{
    QWidget own;
    own.setWindowTitle(QStringLiteral("Vintrel own window"));
    own.setAutoFillBackground(true);
    QPalette palette = own.palette();
    palette.setColor(QPalette::Window, QColor(0x10, 0xc0, 0x20));
    own.setPalette(palette);
    own.setGeometry(600, 400, 200, 200);
    own.show();
    const QRgb green = QColor(0x10, 0xc0, 0x20).rgb();
    QPoint middle;
    ASSERT_TRUE(waitFor([&] {
        middle = own.mapToGlobal(QPoint(100, 100));
        return rootPixel(server, middle.x(), middle.y()) == green;
    }));

    // Hidings nest: the window comes back only when the last one ends.
    server.hideOwnWindows();
    EXPECT_NE(rootPixel(server, middle.x(), middle.y()), green);
    server.hideOwnWindows();
    server.showOwnWindows();
    EXPECT_FALSE(own.isVisible());
    server.showOwnWindows();
    EXPECT_TRUE(own.isVisible());
    EXPECT_TRUE(waitFor([&] { return rootPixel(server, middle.x(), middle.y()) == green; }));
}

TEST_F(X11DisplayServerTest, HidingsFromTwoThreadsBringTheWindowBackOnlyAfterTheLast)
{
    QWidget own;
    own.setGeometry(600, 400, 200, 200);
    own.show();
    ASSERT_TRUE(waitFor([&] { return own.windowHandle() && own.windowHandle()->isExposed(); }));

    std::atomic<int> step{0};
    std::thread other([&] {
        server.hideOwnWindows();
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        server.showOwnWindows();
        step = 3;
    });
    ASSERT_TRUE(waitFor([&] { return step == 1; }));
    EXPECT_FALSE(own.isVisible());
    server.hideOwnWindows(); // joins the hiding the other thread began
    step = 2;
    const bool shown = waitFor([&] { return step == 3; });
    other.join();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(own.isVisible()) << "shown again while this thread still grabs";
    server.showOwnWindows();
    EXPECT_TRUE(own.isVisible());
}

namespace {

// Returns once the window manager has handled whatever `server` asked of it so far: a state
// change the test asks after it, set and taken back, shows in the window's state only when
// the manager got there, with the focus events that its earlier work caused.
bool managerCaughtUp(XcbConnection &x, X11DisplayServer &server, uint32_t window)
{
    server.activeWindow(); // a round trip: the server has passed on all it was sent
    const xcb_atom_t state = x.atom("_NET_WM_STATE");
    const xcb_atom_t skipPager = x.atom("_NET_WM_STATE_SKIP_PAGER");
    for (const uint32_t add : {1u, 0u}) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = state;
        message.data.data32[0] = add;
        message.data.data32[1] = skipPager;
        message.data.data32[3] = 2;
        xcb_send_event(x.get(), 0, x.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(x.get());
        const bool done = waitFor([&] {
            const auto states = windowProperty32(x, window, "_NET_WM_STATE", XCB_ATOM_ATOM);
            const bool has = std::find(states.begin(), states.end(), skipPager) != states.end();
            return has == (add == 1);
        });
        if (!done)
            return false;
    }
    return true;
}

} // namespace

// The keyboard goes back only where a hiding took it from; a window of ours that the program
// brings forward while the hiding lasts (a launch showing the panel in the middle of a
// scrolling capture) keeps it.
TEST_F(X11DisplayServerTest, AfterAHidingTheKeyboardIsWhereItWouldBeWithoutIt)
{
    const X11TestWindow other(*x, Rect(200, 200, 500, 400), blue, "VintrelOtherProgram");
    ASSERT_TRUE(other.waitUntilShown(server));
    QWidget own;
    own.setGeometry(600, 400, 200, 200);
    own.show();
    const auto ownId = [&] { return uint32_t(own.winId()); };
    ASSERT_TRUE(waitFor([&] { return server.activeWindow() == ownId(); }))
        << "the window manager did not activate the newest window";

    {
        SCOPED_TRACE("ours had the keyboard");
        server.hideOwnWindows();
        ASSERT_TRUE(waitFor([&] { return server.activeWindow() != ownId(); }));
        server.showOwnWindows();
        EXPECT_TRUE(waitFor([&] { return server.activeWindow() == ownId(); }));
    }
    {
        SCOPED_TRACE("brought forward while another program had the keyboard");
        server.activateWindow(other.id());
        ASSERT_TRUE(waitFor([&] { return server.activeWindow() == other.id(); }));
        server.hideOwnWindows();
        // As a launch brings the panel forward: it shows once the hiding ends, and takes the
        // keyboard then.
        own.show();
        own.raise();
        own.activateWindow();
        server.showOwnWindows();
        EXPECT_TRUE(waitFor([&] { return server.activeWindow() == ownId(); }));
        ASSERT_TRUE(managerCaughtUp(*x, server, other.id()));
        EXPECT_EQ(server.activeWindow(), ownId()) << "the keyboard went back to the other program";
    }
}

// A window the user minimised shows nothing, so a hiding for a grab leaves it alone: shown again
// it came back as a normal window. One the user moved comes back where it stood, not where the
// window manager places a new window.
TEST_F(X11DisplayServerTest, AfterAHidingAMinimisedWindowIsStillMinimisedAndAMovedOneInPlace)
{
    const xcb_atom_t wmState = x->atom("WM_STATE");
    constexpr uint32_t normal = 1;
    constexpr uint32_t iconic = 3;
    const auto stateOf = [&](const QWidget &window) {
        const auto state = windowProperty32(*x, uint32_t(window.winId()), "WM_STATE", wmState);
        return state.empty() ? 0u : state.front();
    };
    const auto clientPlace = [&](const QWidget &window) {
        xcb_connection_t *c = x->get();
        const auto at = xcbAsk<xcb_translate_coordinates_reply_t>(
            c, xcb_translate_coordinates_reply,
            xcb_translate_coordinates(c, xcb_window_t(window.winId()), x->root(), 0, 0));
        return at ? QPoint(at->dst_x, at->dst_y) : QPoint(-1, -1);
    };
    // Both shown without a place of their own: the window manager chooses it.
    QWidget minimised;
    minimised.resize(200, 150);
    minimised.show();
    QWidget moved;
    moved.resize(200, 150);
    moved.show();
    if (!waitFor([&] { return stateOf(minimised) == normal && stateOf(moved) == normal; }))
        GTEST_SKIP() << "no window manager manages the screen";

    // Minimised and moved by another client, as the title bar's button and a drag of the title
    // bar ask the window manager.
    minimiseThroughWindowManager(*x, uint32_t(minimised.winId()));
    const QPoint before = clientPlace(moved);
    const uint32_t to[] = {90, 110};
    xcb_configure_window(x->get(), xcb_window_t(moved.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
    xcb_flush(x->get());
    ASSERT_TRUE(waitFor([&] { return stateOf(minimised) == iconic; }));
    ASSERT_TRUE(waitFor([&] { return clientPlace(moved) != before; }));
    const QPoint place = clientPlace(moved);

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        server.hideOwnWindows();
        EXPECT_FALSE(moved.isVisible());
        server.showOwnWindows();
        EXPECT_EQ(stateOf(minimised), iconic) << "shown again";
        EXPECT_EQ(stateOf(moved), normal);
        EXPECT_EQ(clientPlace(moved), place);
    }
}

TEST_F(X11DisplayServerTest, RectanglesThatAreNotFiniteAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Rect &bad :
         {Rect(nan, 0, 10, 10), Rect(0, 0, nan, 10), Rect(0, inf, 10, 10), Rect(0, 0, 10, -inf)}) {
        const auto plain = server.grabArea(bad, false);
        ASSERT_FALSE(plain);
        EXPECT_TRUE(plain.error().message().contains(QLatin1String("not a valid rectangle")));
        EXPECT_EQ(plain.error().kind, PlatformError::Kind::invalidArea);
        EXPECT_FALSE(server.grabAreaWithout(bad, {}, false));
    }
}

TEST_F(X11DisplayServerTest, ReadsCoveredWindowsFromTheirPixmaps)
{
    EXPECT_FALSE(server.providesWindowPixmaps());
    const AutomaticCompositor compositor(*x);
    ASSERT_TRUE(waitFor([&] { return server.providesWindowPixmaps(); }));
    const X11TestWindow covered(*x, Rect(100, 500, 300, 200), red, "VintrelCovered");
    const auto shown = covered.waitUntilShown(server);
    ASSERT_TRUE(shown);
    const X11TestWindow cover(*x, Rect(250, 550, 300, 200), blue, "VintrelCover");
    ASSERT_TRUE(cover.waitUntilShown(server));

    const auto image = server.grabWindow(*shown, false);
    ASSERT_TRUE(image) << image.error().message().toStdString();
    EXPECT_EQ(image->size(), shown->nativeFrame.size.toQt().toSize());
    const Rect client =
        shown->nativeClientRect.offsetBy(-shown->nativeFrame.minX(), -shown->nativeFrame.minY());
    EXPECT_TRUE(allPixels(image.value(), client.toQt().toRect(), red));

    // Composed from pixmaps without the cover, the covered window shows whole.
    const auto coverInfo = server.describeWindow(cover.id());
    ASSERT_TRUE(coverInfo);
    const auto composed =
        server.grabAreaWithout(shown->nativeClientRect, {coverInfo->frameId}, false);
    ASSERT_TRUE(composed);
    EXPECT_TRUE(allPixels(composed.value(), composed->rect(), red));
}

// Composed from the windows' pixmaps, which hold no desktop, a grab shows the wallpaper where
// a compositor draws it: wherever no window lies, under the windows left out too, repeated from
// the root's corner. A wallpaper named only by xsetroot's placeholder, which a compositor cannot
// draw, leaves those places black.
TEST_F(X11DisplayServerTest, ComposedGrabsShowTheWallpaperWhereACompositorDrawsIt)
{
    using vintrel::testing::RootWallpaper;
    const AutomaticCompositor compositor(*x);
    ASSERT_TRUE(waitFor([&] { return server.providesWindowPixmaps(); }));
    const X11TestWindow kept(*x, Rect(300, 200, 200, 150), red, "VintrelKept");
    const auto keptInfo = kept.waitUntilShown(server);
    ASSERT_TRUE(keptInfo);
    const X11TestWindow leftOut(*x, Rect(700, 300, 200, 150), blue, "VintrelLeftOut");
    const auto leftOutInfo = leftOut.waitUntilShown(server);
    ASSERT_TRUE(leftOutInfo);
    // Quarters of four colours: a piece read from the wrong place of the picture shows.
    const auto quarters = [](QSize size) {
        const int w = size.width() / 2, h = size.height() / 2;
        return std::vector<RootWallpaper::Fill>{{QRect(0, 0, w, h), 0x20c040},
                                                {QRect(w, 0, w, h), 0xc0c020},
                                                {QRect(0, h, w, h), 0x8020c0},
                                                {QRect(w, h, w, h), 0x20c0c0}};
    };
    const struct {
        const char *name;
        QSize size; // empty: the screen's
        RootWallpaper::Announced how;
    } cases[] = {
        {"a picture of the screen's size", {}, RootWallpaper::Announced::asRootPixmap},
        {"a small picture, repeated", QSize(250, 140), RootWallpaper::Announced::asRootPixmap},
        {"xsetroot's placeholder", {}, RootWallpaper::Announced::asSetrootPlaceholder},
    };
    // Across both windows, the picture's edges and its middle.
    const Rect area(250, 150, 1100, 600);
    const QRect keptFrame = keptInfo->nativeFrame.toQt().toAlignedRect();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RootWallpaper wallpaper(*x, quarters(c.size.isEmpty() ? QSize(1920, 1080) : c.size),
                                      c.how, c.size);
        const auto composed = server.grabAreaWithout(area, {leftOutInfo->frameId}, false);
        ASSERT_TRUE(composed) << composed.error().message().toStdString();
        ASSERT_EQ(composed->size(), QSize(1100, 600));
        int wrong = 0;
        QString first;
        for (int y = 0; y < composed->height(); ++y) {
            for (int x = 0; x < composed->width(); ++x) {
                const QPoint root(x + 250, y + 150);
                if (keptFrame.contains(root))
                    continue;
                const QRgb expected = c.how == RootWallpaper::Announced::asRootPixmap
                                          ? wallpaper.colourAt(root.x(), root.y())
                                          : 0;
                const QRgb seen = composed->pixel(x, y) & 0xffffff;
                if (seen == expected)
                    continue;
                if (wrong++ == 0)
                    first = QStringLiteral("%1,%2 shows %3 for %4")
                                .arg(root.x())
                                .arg(root.y())
                                .arg(seen, 6, 16, QLatin1Char('0'))
                                .arg(expected, 6, 16, QLatin1Char('0'));
            }
        }
        EXPECT_EQ(wrong, 0) << first.toStdString();
        const QRect keptClient =
            keptInfo->nativeClientRect.toQt().toAlignedRect().translated(-250, -150);
        EXPECT_TRUE(allPixels(composed.value(), keptClient, red));
    }
}

TEST_F(X11DisplayServerTest, HidesOnlyTheOwnWindowsOverAnArea)
{
    QWidget over;
    over.setGeometry(600, 400, 200, 200);
    QWidget beside;
    beside.setGeometry(1200, 400, 200, 200);
    over.show();
    beside.show();
    ASSERT_TRUE(waitFor([&] {
        const auto a = server.describeWindow(uint32_t(over.winId()));
        const auto b = server.describeWindow(uint32_t(beside.winId()));
        return a && a->viewable && b && b->viewable;
    }));

    server.hideOwnWindowsOver(Rect(650, 450, 40, 40));
    EXPECT_FALSE(over.isVisible());
    EXPECT_TRUE(beside.isVisible());
    // A full hiding asked meanwhile takes the rest too; one showing ends both.
    server.hideOwnWindows();
    EXPECT_FALSE(beside.isVisible());
    server.showOwnWindows();
    EXPECT_FALSE(over.isVisible());
    server.showOwnWindows();
    EXPECT_TRUE(over.isVisible());
    EXPECT_TRUE(beside.isVisible());
}

TEST_F(X11DisplayServerTest, ScrollsWithWheelClicksWhereThePointerRests)
{
    // A window of the test's own connection that hears its button presses.
    xcb_connection_t *c = x->get();
    const X11TestWindow target(*x, Rect(300, 300, 200, 200), red, "VintrelWheel");
    const auto shown = target.waitUntilShown(server);
    ASSERT_TRUE(shown);
    const uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_change_window_attributes(c, target.id(), XCB_CW_EVENT_MASK, &mask);
    const Point inside = shown->nativeClientRect.center();
    xcb_warp_pointer(c, XCB_NONE, x->root(), 0, 0, 0, 0, int16_t(inside.x), int16_t(inside.y));
    xcb_flush(c);
    ASSERT_TRUE(waitFor([&] {
        const auto place = server.pointerPlace();
        return place && place->native == inside;
    }));
    EXPECT_EQ(server.pointerPlace()->topLevel, shown->frameId);

    ASSERT_TRUE(server.scroll(2));
    ASSERT_TRUE(server.scroll(-1));
    std::vector<int> buttons;
    ASSERT_TRUE(waitFor([&] {
        while (auto event = xcbReply(xcb_poll_for_event(c))) {
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS)
                buttons.push_back(
                    reinterpret_cast<xcb_button_press_event_t *>(event.get())->detail);
        }
        return buttons.size() >= 3;
    }));
    // Down is button 5, up is button 4.
    EXPECT_EQ(buttons, (std::vector<int>{5, 5, 4}));
}
