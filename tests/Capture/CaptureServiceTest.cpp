/*
 * Tests the capture service against a fake display server that records what it is asked for:
 * grabbed areas, cursor flags, hide and show calls, and lists of windows left out of a grab. Each
 * test checks those records as well as the image returned. The fixture gives two monitors side by
 * side: a primary at scale 2 and a second at scale 1 starting at native x 1920. Areas passed to
 * the service are in points, while the fake records native pixels, so many expected values are the
 * inputs scaled or shifted by a monitor's origin.
 */
#include "Capture/CaptureService.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"

#include <QCoreApplication>

#include <limits>

#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FakeDisplayServer;
using vintrel::testing::ScopedShared;

namespace {

// Builds a monitor whose visible frame is its whole frame, so no part of it is reserved, named "M"
// followed by its id.
ScreenInfo serviceMonitor(uint32_t id, Rect native, double scale, bool primary)
{
    ScreenInfo info;
    info.id = id;
    info.name = QStringLiteral("M%1").arg(id);
    info.nativeFrame = native;
    info.nativeVisibleFrame = native;
    info.scale = scale;
    info.primary = primary;
    return info;
}

// Builds a viewable window whose frame id is its id plus 1000; the left-out lists (1010, 1012) and
// the active frame 1006 below rest on that offset. Tests that want one of the program's own
// windows overwrite the fixed pid with the application's pid.
WindowInfo serviceWindow(uint32_t id, Rect native, QString className = QStringLiteral("Other"),
                         WindowType type = WindowType::normal)
{
    WindowInfo w;
    w.id = id;
    w.frameId = id + 1000;
    w.nativeFrame = native;
    w.nativeClientRect = native;
    w.className = std::move(className);
    w.type = type;
    w.viewable = true;
    w.pid = 4242;
    return w;
}

class CaptureServiceTest : public ::testing::Test {
protected:
    // Runs before each test, so a test may shrink or change the screen list without affecting the
    // others.
    void SetUp() override
    {
        // A 1920 x 1080 primary at scale 2 and a 1280 x 1024 monitor to its right.
        server->screenList = {serviceMonitor(1, Rect(0, 0, 1920, 1080), 2, true),
                              serviceMonitor(2, Rect(1920, 0, 1280, 1024), 1, false)};
    }
    // Assumes the listing succeeds; tests that expect a failure call the service directly instead.
    ShareableContent content(const CaptureSettings &settings = {})
    {
        return CaptureService::shareable(settings).value();
    }

    // The service under test reaches this fake for the fixture's lifetime, so fields set on it
    // before a call shape what the service sees. The 3200 x 1080 desktop is both monitors' widths
    // together at the primary's height.
    ScopedShared<DisplayServer, FakeDisplayServer> server{
        std::make_shared<FakeDisplayServer>(QSize(3200, 1080))};
};

} // namespace

// The primary is 1920 x 1080 pixels at scale 2, so its image measures 960 x 540 points.
TEST_F(CaptureServiceTest, DisplayCaptureHasPixelsAndPointsOfItsScale)
{
    const ShareableContent c = content();
    const auto image = CaptureService::captureDisplay(c.displays()[0], {});
    ASSERT_TRUE(image) << image.error().message().toStdString();
    EXPECT_EQ(image->pixelWidth(), 1920);
    EXPECT_EQ(image->pixelHeight(), 1080);
    EXPECT_EQ(image->size(), Size(960, 540));
    // The program's windows were hidden around the grab, and shown again after it.
    EXPECT_EQ(server->hiddenDuringLastGrab, 1);
    EXPECT_EQ(server->showCalls.load(), 1);
}

TEST_F(CaptureServiceTest, RegionIsClippedToItsScreenAndNeverShowsTheCursor)
{
    const CaptureSettings withCursor{.includeCursor = true};
    const ShareableContent c = content();
    const CaptureScreen &second = c.displays()[1];
    // 200 points wide from 100 points before the right edge of the 1280-pixel monitor.
    const auto image = CaptureService::captureRegion(second, Rect(1180, 10, 200, 50), withCursor);
    ASSERT_TRUE(image);
    ASSERT_EQ(server->grabbedAreas.size(), 1u);
    // Local x 1180 plus the monitor's origin 1920 gives native x 3100; the monitor ends at 3200,
    // so the 200-point width is cut to 100.
    EXPECT_EQ(server->grabbedAreas[0], Rect(3100, 10, 100, 50));
    EXPECT_FALSE(server->grabsWithCursor[0]);
    // Only our windows over the area are hidden for the grab.
    EXPECT_EQ(server->hiddenOverAreas, std::vector<Rect>{Rect(3100, 10, 100, 50)});
    EXPECT_EQ(server->hiddenDuringLastGrab, 1);
    EXPECT_EQ(image->size(), Size(100, 50));

    // Local x 2000 lies past the monitor's 1280-point width, so nothing overlaps and no display is
    // found. A whole-display grab, in contrast, does honour the cursor setting.
    EXPECT_EQ(CaptureService::captureRegion(second, Rect(2000, 10, 20, 20), withCursor).error(),
              CaptureError::noDisplay());
    ASSERT_TRUE(CaptureService::captureDisplay(second, withCursor));
    EXPECT_TRUE(server->grabsWithCursor.back());
}

TEST_F(CaptureServiceTest, ErrorsCarryTheirMessages)
{
    // When access is refused with a reason, the error keeps the server's reason in place of the
    // default text checked just below.
    server->accessAnswer = {false, QStringLiteral("Screen capture needs an X11 session.")};
    const auto denied = CaptureService::captureMainDisplay({});
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().kind(), CaptureError::Kind::denied);
    EXPECT_EQ(denied.error().message(), QStringLiteral("Screen capture needs an X11 session."));
    EXPECT_EQ(CaptureError::denied().message(),
              QStringLiteral("Screen Recording permission is required."));
    EXPECT_EQ(CaptureError::noWindow().message(),
              QStringLiteral("No window available to capture."));
    EXPECT_EQ(CaptureError::exportFailed().message(),
              QStringLiteral("Video export didn't finish \u2014 the recording may be incomplete "
                             "or corrupt."));

    // Access is granted but no screens exist, so both a single capture and a capture of every
    // screen report no display.
    server->accessAnswer = {true, {}};
    server->screenList.clear();
    EXPECT_EQ(CaptureService::captureMainDisplay({}).error(), CaptureError::noDisplay());
    EXPECT_EQ(CaptureService::snapshotAll({}).error(), CaptureError::noDisplay());
}

// Equality and hashing use only the kind, so errors of one kind with different texts compare and
// hash alike.
TEST(CaptureError, IsEqualAndHashedByKindWhateverItsText)
{
    // A known cause changes the text, not which error it is; equal errors must hash alike.
    const CaptureError explained = CaptureError::denied(QStringLiteral("No X session."));
    EXPECT_EQ(explained, CaptureError::denied());
    EXPECT_EQ(qHash(explained), qHash(CaptureError::denied()));
    EXPECT_EQ(CaptureError::windowSystem(QStringLiteral("a")),
              CaptureError::windowSystem(QStringLiteral("b")));
    EXPECT_FALSE(CaptureError::noWindow() == CaptureError::noDisplay());
}

TEST_F(CaptureServiceTest, SnapshotsFreezeEveryScreenOrFailWhole)
{
    const auto snapshots = CaptureService::snapshotAll({});
    ASSERT_TRUE(snapshots);
    ASSERT_EQ(snapshots->size(), 2u);
    // The first snapshot is the primary at scale 2; the second is the 1280 x 1024 monitor at full
    // pixel size.
    EXPECT_EQ(snapshots->at(0).scale(), 2);
    EXPECT_EQ(snapshots->at(1).image().size(), Size(1280, 1024));
    // One hiding covers both grabs.
    EXPECT_EQ(server->hideCalls - server->showCalls, 0);

    // Counted from the grabs already recorded, so one grab of the next call fails, and the whole
    // call then fails instead of returning the screens that did grab.
    server->failGrabNumber = int(server->grabbedAreas.size()) + 1;
    const auto failed = CaptureService::snapshotAll({});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), CaptureError::Kind::windowSystem);
}

TEST_F(CaptureServiceTest, DesktopIconsAreLeftOutOnlyWithWindowPixmaps)
{
    WindowInfo own = serviceWindow(10, Rect(0, 0, 100, 100), QStringLiteral("Vintrel"));
    own.pid = QCoreApplication::applicationPid();
    server->windowList = {
        own, serviceWindow(11, Rect(0, 0, 300, 300)),
        serviceWindow(12, Rect(0, 0, 1920, 1080), QStringLiteral("Desk"), WindowType::desktop)};
    const CaptureSettings hidden{.hideDesktopIcons = true};

    // With desktop icons hidden, the program's own window (10) and the desktop window (12) are
    // excluded, while the ordinary window 11 stays in.
    const auto excluded = CaptureService::excludedWindows(content(hidden));
    ASSERT_EQ(excluded.size(), 2u);
    EXPECT_EQ(excluded[0].id, 10u);
    EXPECT_EQ(excluded[1].id, 12u);

    // No compositor: the setting has no effect, the grab is a plain one.
    ASSERT_TRUE(CaptureService::captureMainDisplay(hidden));
    // Without a compositor no left-out list reaches the server.
    EXPECT_TRUE(server->leftOutLists.empty());

    server->compositor = true;
    ASSERT_TRUE(CaptureService::captureMainDisplay(hidden));
    ASSERT_EQ(server->leftOutLists.size(), 1u);
    // With a compositor, the excluded windows are passed by frame id, each being id plus 1000.
    EXPECT_EQ(server->leftOutLists[0], (std::vector<uint32_t>{1010, 1012}));
    // The program's own windows are hidden on this road too: its popups are in no list.
    EXPECT_EQ(server->hiddenDuringLastGrab, 1);

    // Without the setting, only the program's own window is excluded.
    EXPECT_EQ(CaptureService::excludedWindows(content()).size(), 1u);
    ASSERT_TRUE(CaptureService::captureMainDisplay({}));
    // The count stays at 1, so this grab sent no new list.
    EXPECT_EQ(server->leftOutLists.size(), 1u); // a plain grab again
}

TEST_F(CaptureServiceTest, FrontWindowIsAnOrdinaryWindowOfTheTargetApplication)
{
    WindowInfo own = serviceWindow(1, Rect(0, 0, 500, 500), QStringLiteral("Vintrel"));
    own.pid = QCoreApplication::applicationPid();
    WindowInfo minimised = serviceWindow(4, Rect(0, 0, 500, 500), QStringLiteral("Editor"));
    minimised.hidden = true;
    WindowInfo classless = serviceWindow(7, Rect(0, 0, 500, 500), QString());
    ShareableContent c;
    c.windows = {
        own,
        serviceWindow(2, Rect(0, 0, 1920, 30), QStringLiteral("Panel"), WindowType::dock),
        serviceWindow(3, Rect(0, 0, 1920, 1080), QStringLiteral("Desk"), WindowType::desktop),
        minimised,
        serviceWindow(5, Rect(0, 0, 500, 500), QStringLiteral("Browser")),
        serviceWindow(6, Rect(0, 0, 500, 500), QStringLiteral("Editor")),
        classless};
    struct Case {
        std::optional<QString> target;
        uint32_t chosen;
    };
    // Editor picks 6 over 4 because 4 is minimised. Panel is a dock, so it falls back to the first
    // candidate: window 1 is the program's own, 2 is a dock, 3 is the desktop and 4 is hidden,
    // which leaves 5. With no target, the first classless window, 7, is chosen.
    const Case cases[] = {
        {QStringLiteral("Editor"), 6},
        {QStringLiteral("Panel"), 5}, // docks are never chosen; the first candidate is
        {std::nullopt, 7},            // absent target: the first window without application
    };
    for (const Case &k : cases)
        EXPECT_EQ(CaptureService::frontWindow(c, k.target)->id, k.chosen);
    // With window 7 gone there is no classless window, and the first candidate, 5, is chosen.
    c.windows.pop_back();
    EXPECT_EQ(CaptureService::frontWindow(c, std::nullopt)->id, 5u);

    c.activeWindow = 1006; // the frame of window 6
    EXPECT_EQ(CaptureService::frontApplication(c), QStringLiteral("Editor"));
    // No listed window has frame 1, since frames are 1001 to 1007, so no application is named.
    c.activeWindow = 1;
    EXPECT_EQ(CaptureService::frontApplication(c), std::nullopt);

    c.windows = {own,
                 serviceWindow(2, Rect(0, 0, 1920, 30), QStringLiteral("Panel"), WindowType::dock)};
    // Only the program's own window and a dock are left, and neither may be chosen.
    EXPECT_FALSE(CaptureService::frontWindow(c, std::nullopt));
}

TEST_F(CaptureServiceTest, WindowWithoutCompositorIsReadFromItsScreen)
{
    server->paint(Rect(0, 0, 3200, 1080), Qt::white);
    server->paint(Rect(1800, 100, 400, 300), Qt::red);
    server->windowList = {serviceWindow(20, Rect(1800, 100, 400, 300))};
    const auto image =
        CaptureService::captureWindow(20, Rect(900, 490, 200, 150), {.includeCursor = true});
    ASSERT_TRUE(image);
    EXPECT_TRUE(server->grabsWithCursor.back());
    // The window straddles both monitors; its centre is on the second, so only that part.
    EXPECT_EQ(server->grabbedAreas.back(), Rect(1920, 100, 280, 300));
    EXPECT_EQ(image->bitmap().pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image->pixelScale(), 1);

    // Its centre off every screen: the screen showing most of it, never beyond that screen.
    server->windowList = {serviceWindow(21, Rect(-300, 100, 400, 300))};
    ASSERT_TRUE(CaptureService::captureWindow(21, Rect(-150, 490, 200, 150), {}));
    // The window spans x −300 to 100 with its centre at −100, off every screen; the primary shows
    // the most of it, so only x 0 to 100 is grabbed. The default settings leave out the cursor.
    EXPECT_EQ(server->grabbedAreas.back(), Rect(0, 100, 100, 300));
    EXPECT_FALSE(server->grabsWithCursor.back());
}

TEST_F(CaptureServiceTest, WindowCaptureModesShapeThePixmap)
{
    server->compositor = true;
    QImage pixmap(200, 100, QImage::Format_ARGB32_Premultiplied);
    pixmap.fill(Qt::transparent);
    // The pixmap is transparent except for a 140 x 60 blue block, which stands for a window body
    // inside a shadow margin.
    for (int y = 20; y < 80; ++y) {
        for (int x = 30; x < 170; ++x)
            pixmap.setPixel(x, y, qRgb(0, 0, 255));
    }
    server->windowPixmaps[30] = pixmap;
    WindowInfo w = serviceWindow(30, Rect(100, 100, 200, 100));
    server->windowList = {w};

    const CaptureSettings trim{.windowCaptureMode = WindowCaptureMode::trimShadow};
    // The default mode keeps the full 200-pixel pixmap, transparent margin included.
    EXPECT_EQ(CaptureService::captureWindow(w, {})->pixelWidth(), 200); // shadowTransparent
    const auto trimmed = CaptureService::captureWindow(w, trim);
    EXPECT_EQ(trimmed->pixelWidth(), 140);
    // Trimming leaves the 140 x 60 opaque block, which is 70 x 30 points because the window lies
    // on the scale-2 primary.
    EXPECT_EQ(trimmed->size(), Size(70, 30)); // on the primary at scale 2
    const CaptureSettings solid{.windowCaptureMode = WindowCaptureMode::shadowSolid};
    // In solid mode even the transparent corner comes out fully opaque.
    EXPECT_EQ(qAlpha(CaptureService::captureWindow(w, solid)->bitmap().pixel(0, 0)), 255);

    // A client-side decorated window: its drawn shadow is cut by its frame extents.
    w.clientSideShadow = {10, 10, 5, 5};
    server->windowList = {w};
    pixmap.fill(qRgb(0, 0, 255));
    server->windowPixmaps[30] = pixmap;
    // The pixmap is now fully opaque, so only the frame extents trim it: 20 pixels of width and 10
    // of height, which gives 180 x 90.
    EXPECT_EQ(CaptureService::captureWindow(w, trim)->bitmap().size(), QSize(180, 90));
}

TEST_F(CaptureServiceTest, PickedWindowFallsBackToItsPlaceThenToSnapshots)
{
    server->compositor = true;
    server->paint(Rect(0, 0, 3200, 1080), Qt::green);
    // Listed but its pixmap fails: the window's place on screen is read instead.
    WindowInfo listed = serviceWindow(40, Rect(100, 100, 100, 100));
    server->windowList = {listed};
    QImage small(100, 100, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::yellow);
    server->unlisted[41] = serviceWindow(41, Rect(0, 0, 100, 100));
    server->windowPixmaps[41] = small;
    const auto listedResult = CaptureService::captureWindow(40, Rect(50, 490, 50, 50), {});
    // Window 40 has no pixmap, and neither has its place, so the first failure is reported as a
    // window-system error.
    EXPECT_FALSE(listedResult); // its place has no pixmap either: the first error stands
    EXPECT_EQ(listedResult.error().kind(), CaptureError::Kind::windowSystem);

    // Not listed, but the window system knows it: its own pixels, scaled by the picked frame.
    const auto known = CaptureService::captureWindow(41, Rect(0, 490, 50, 50), {});
    ASSERT_TRUE(known);
    // The picked frame is 50 points wide for a 100-pixel pixmap, giving a pixel scale of 2.
    EXPECT_EQ(known->pixelScale(), 2);

    // Unknown everywhere: a crop of fresh snapshots of the frame widened by 2 points.
    const auto cropped = CaptureService::captureWindow(99, Rect(100, 100, 20, 20), {});
    ASSERT_TRUE(cropped);
    // The 20-point frame widened by 2 points on each side gives 24 x 24, cropped from the
    // green-painted screens.
    EXPECT_EQ(cropped->size(), Size(24, 24));
    EXPECT_EQ(cropped->bitmap().pixel(1, 1), qRgb(0, 255, 0));
    // A frame lying on no screen leaves nothing to crop, so the result is no window.
    EXPECT_EQ(CaptureService::captureWindow(99, Rect(-5000, 0, 20, 20), {}).error(),
              CaptureError::noWindow());
}

TEST_F(CaptureServiceTest, RectanglesThatAreNotFiniteAreRefusedAndOthersClipped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        Rect rect;
        std::optional<CaptureError::Kind> error; // none: captured, clipped to the screen
        Size pixels;
    };
    // Case 5 normalises to x 10 to 60. Case 6 runs past the second monitor's 1280-point edge at
    // 1250, leaving 30 pixels. Case 7 starts past that edge.
    const Case cases[] = {
        {"NaN width", Rect(10, 10, nan, 50), CaptureError::Kind::invalidArea, {}},
        {"NaN height", Rect(10, 10, 50, nan), CaptureError::Kind::invalidArea, {}},
        {"NaN origin", Rect(nan, nan, 50, 50), CaptureError::Kind::invalidArea, {}},
        {"infinite width", Rect(10, 10, inf, 50), CaptureError::Kind::invalidArea, {}},
        {"negative width reads as the same area", Rect(60, 10, -50, 50), std::nullopt,
         Size(50, 50)},
        {"beyond the right edge is cut there", Rect(1250, 10, 100, 50), std::nullopt, Size(30, 50)},
        {"wholly off the screen", Rect(2000, 10, 50, 50), CaptureError::Kind::noDisplay, {}},
    };
    const CaptureScreen second = content().displays()[1];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = CaptureService::captureRegion(second, c.rect, {});
        if (c.error) {
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error().kind(), *c.error);
        } else {
            ASSERT_TRUE(image) << image.error().message().toStdString();
            EXPECT_EQ(Size(image->pixelWidth(), image->pixelHeight()), c.pixels);
        }
    }
    EXPECT_EQ(CaptureError::invalidArea().message(),
              QStringLiteral("The area to capture is not a valid rectangle."));
    // A picked window the system does not know, with a frame that is not finite, is refused
    // rather than read as a whole screen.
    const auto unknown = CaptureService::captureWindow(99, Rect(nan, 0, nan, nan), {});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind(), CaptureError::Kind::invalidArea);
}

TEST_F(CaptureServiceTest, AMinimisedWindowIsNotCapturedWithOrWithoutACompositor)
{
    WindowInfo minimised = serviceWindow(50, Rect(100, 100, 200, 200));
    minimised.hidden = true;
    minimised.viewable = false;
    server->windowList = {minimised};
    QImage pixels(200, 200, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::red);
    server->windowPixmaps[50] = pixels;
    // Both capture paths are refused whether or not a compositor is running, even though the fake
    // holds a pixmap for the window.
    for (const bool compositor : {false, true}) {
        SCOPED_TRACE(compositor);
        server->compositor = compositor;
        for (const auto &image : {CaptureService::captureWindow(minimised, {}),
                                  CaptureService::captureWindow(50, Rect(50, 490, 100, 100), {})}) {
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error().kind(), CaptureError::Kind::windowHidden);
            EXPECT_TRUE(image.error().message().contains(QLatin1String("minimised")));
        }
    }
}
