/*
 * Runs capture service checks on a real X display at 1920 x 1080, using coloured test windows. A
 * display capture shows other programs' windows but leaves our own out, whether it is called on
 * the GUI thread or on a worker. A region capture is clipped to the screen. A window capture shows
 * whatever covers the window unless a compositor supplies window pixmaps. The front window is
 * taken from the remembered application rather than from the active window or a dock. Desktop
 * icons are hidden only when a compositor runs.
 */
#include "Capture/CaptureService.h"
#include "Foundation/Background.h"
#include "support/X11TestWindow.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

constexpr QRgb serviceRed = 0xffe01010;
constexpr QRgb serviceBlue = 0xff1020e0;
constexpr QRgb serviceYellow = 0xffe0e010;

class CaptureServiceX11Test : public X11ConnectionTest {
protected:
    static DisplayServer &server() { return DisplayServer::shared(); }

    // The part of a window's client area, in image pixels of an image whose top-left pixel
    // lies at `origin` in root pixels.
    static QRect inImage(const Rect &native, Point origin)
    {
        // Moving by minus the origin puts root pixels into image pixels. With origin (1820, 450),
        // a rect starting at (1820, 450) maps to (0, 0).
        return native.offsetBy(-origin.x, -origin.y).toQt().toRect();
    }
};

} // namespace

TEST_F(CaptureServiceX11Test, DisplayCaptureShowsTheWindowsButNotOurOwn)
{
    const X11TestWindow left(*x, Rect(100, 100, 300, 200), serviceRed, "VintrelLeft");
    const X11TestWindow right(*x, Rect(900, 300, 300, 200), serviceBlue, "VintrelRight");
    const auto leftShown = left.waitUntilShown(server());
    const auto rightShown = right.waitUntilShown(server());
    ASSERT_TRUE(leftShown && rightShown);

    // Our own window is filled yellow and placed clear of both test windows, so its absence from
    // the capture can be read at one pixel.
    QWidget own;
    own.setAutoFillBackground(true);
    QPalette palette = own.palette();
    palette.setColor(QPalette::Window, QColor(serviceYellow));
    own.setPalette(palette);
    own.setGeometry(1300, 600, 200, 200);
    own.show();
    QPoint ownMiddle;
    ASSERT_TRUE(waitFor([&] {
        ownMiddle = own.mapToGlobal(QPoint(100, 100));
        return rootPixel(server(), ownMiddle.x(), ownMiddle.y()) == serviceYellow;
    }));

    // Called on the GUI thread, and from a worker as the program does, where hiding and
    // showing our windows has to go through the GUI thread.
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "on a worker" : "on the GUI thread");
        std::optional<CaptureService::ImageResult> image;
        if (onWorker) {
            // The receiver outlives the wait, so the worker's result is delivered to a live object
            // before this scope ends.
            QObject receiver;
            background::run(
                &receiver, [] { return CaptureService::captureMainDisplay({}); },
                [&](CaptureService::ImageResult result) { image.emplace(std::move(result)); });
            ASSERT_TRUE(waitFor([&] { return image.has_value(); }));
        } else {
            image.emplace(CaptureService::captureMainDisplay({}));
        }
        ASSERT_TRUE(*image) << image->error().message().toStdString();
        const QImage &bitmap = (*image)->bitmap();
        // The main display here is 1920 x 1080, and the image has that size.
        EXPECT_EQ((*image)->size(), Size(1920, 1080));
        EXPECT_TRUE(allPixels(bitmap, inImage(leftShown->nativeClientRect, {}), serviceRed));
        EXPECT_TRUE(allPixels(bitmap, inImage(rightShown->nativeClientRect, {}), serviceBlue));
        // Where our window sits, the capture must show something other than yellow.
        EXPECT_NE(bitmap.pixel(ownMiddle) | 0xff000000u, serviceYellow);
        // Shown again once the grab is done.
        EXPECT_TRUE(own.isVisible());
        // After the grab the window must be drawn on screen again, not just marked visible.
        EXPECT_TRUE(waitFor(
            [&] { return rootPixel(server(), ownMiddle.x(), ownMiddle.y()) == serviceYellow; }));
    }
}

TEST_F(CaptureServiceX11Test, RegionAcrossTheScreenEdgeIsClippedToTheScreen)
{
    const X11TestWindow edge(*x, Rect(1700, 400, 220, 200), serviceRed, "VintrelEdge");
    const auto shown = edge.waitUntilShown(server());
    ASSERT_TRUE(shown);
    const auto content = CaptureService::shareable({});
    ASSERT_TRUE(content);
    const CaptureScreen &display = content->displays().front();
    // From 100 points before the right edge to 100 points past it.
    const Rect local(1820, 450, 200, 100);
    const auto image = CaptureService::captureRegion(display, local, {});
    ASSERT_TRUE(image) << image.error().message().toStdString();
    EXPECT_EQ(image->pixelWidth(), 100);
    EXPECT_EQ(image->pixelHeight(), 100);
    // The expected red is only the part of the window's client area inside the clipped region.
    const Rect visible = shown->nativeClientRect.intersection(Rect(1820, 450, 100, 100));
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_TRUE(allPixels(image->bitmap(), inImage(visible, Point(1820, 450)), serviceRed));

    // A region that begins at 1950 lies wholly past the screen edge and yields noDisplay.
    EXPECT_EQ(CaptureService::captureRegion(display, Rect(1950, 10, 40, 40), {}).error(),
              CaptureError::noDisplay());
}

TEST_F(CaptureServiceX11Test, CoveredWindowShowsItsCoverUnlessAWindowPixmapExists)
{
    const X11TestWindow covered(*x, Rect(200, 500, 400, 300), serviceRed, "VintrelCovered");
    const auto shown = covered.waitUntilShown(server());
    ASSERT_TRUE(shown);
    const X11TestWindow cover(*x, Rect(450, 650, 300, 300), serviceBlue, "VintrelCover");
    const auto coverShown = cover.waitUntilShown(server());
    ASSERT_TRUE(coverShown);
    const ScreenLayout layout = ScreenLayout::current();
    const Rect cocoaFrame = layout.cocoaGlobalRect(layout.quartzGlobalRect(shown->nativeFrame));
    const Rect overlap = shown->nativeClientRect.intersection(coverShown->nativeClientRect);
    ASSERT_FALSE(overlap.isEmpty());
    // This is the covered window's client area from its left edge up to the cover's frame, where
    // no other window lies.
    const Rect uncovered(shown->nativeClientRect.minX(), shown->nativeClientRect.minY(),
                         coverShown->nativeFrame.minX() - shown->nativeClientRect.minX(),
                         shown->nativeClientRect.height());

    // Without a compositor the screen under the window is all there is.
    const auto plain = CaptureService::captureWindow(covered.id(), cocoaFrame, {});
    ASSERT_TRUE(plain) << plain.error().message().toStdString();
    const Point origin = shown->nativeFrame.origin;
    // The image spans the whole frame, and the client area sits at its offset from the frame
    // origin.
    EXPECT_EQ(plain->bitmap().size(), shown->nativeFrame.size.toQt().toSize());
    EXPECT_TRUE(allPixels(plain->bitmap(), inImage(uncovered, origin), serviceRed));
    EXPECT_TRUE(allPixels(plain->bitmap(), inImage(overlap, origin), serviceBlue));

    // The compositor stays active until the end of the test.
    const AutomaticCompositor compositor(*x);
    ASSERT_TRUE(waitFor([] { return server().providesWindowPixmaps(); }));
    // Redirection repaints the windows into their pixmaps; wait until the screen is whole.
    ASSERT_TRUE(cover.waitUntilShown(server()));
    const auto whole = CaptureService::captureWindow(covered.id(), cocoaFrame, {});
    ASSERT_TRUE(whole) << whole.error().message().toStdString();
    // With a window pixmap the whole client area is red, including the part under the cover.
    EXPECT_TRUE(allPixels(whole->bitmap(), inImage(shown->nativeClientRect, origin), serviceRed));
}

TEST_F(CaptureServiceX11Test, FrontWindowIsTheRememberedApplicationsWindowNeverADock)
{
    const X11TestWindow back(*x, Rect(300, 200, 300, 300), serviceRed, "VintrelBack");
    ASSERT_TRUE(back.waitUntilShown(server()));
    const X11TestWindow front(*x, Rect(700, 200, 300, 300), serviceBlue, "VintrelFront");
    const auto frontShown = front.waitUntilShown(server());
    ASSERT_TRUE(frontShown);
    // The dock spans the top strip of the screen and must never be taken as the front window.
    const X11TestWindow dock(*x, Rect(0, 0, 1920, 40), serviceYellow, "VintrelDock",
                             "_NET_WM_WINDOW_TYPE_DOCK");
    ASSERT_TRUE(dock.waitUntilShown(server()));
    ASSERT_TRUE(waitFor([&] {
        const uint32_t active = server().activeWindow();
        return active == front.id();
    })) << "the window manager did not activate the newest window";

    // The remembered application wins over the window that is active now: a command run from
    // our panel finds our panel active.
    struct Case {
        const char *target;
        const X11TestWindow *window;
        QRgb colour;
    };
    // Each target names the window that must be captured. The back window is chosen by name even
    // though the front one is active.
    const Case cases[] = {{"VintrelFront", &front, serviceBlue},
                          {"VintrelBack", &back, serviceRed}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.target);
        const auto image = CaptureService::captureFrontWindow(QString::fromLatin1(k.target), {});
        ASSERT_TRUE(image) << image.error().message().toStdString();
        // The window is described again after the capture, and the image is compared with the
        // frame as it is now.
        const auto now = server().describeWindow(k.window->id());
        ASSERT_TRUE(now);
        EXPECT_EQ(image->bitmap().size(), now->nativeFrame.size.toQt().toSize());
        EXPECT_TRUE(allPixels(image->bitmap(),
                              inImage(now->nativeClientRect, now->nativeFrame.origin), k.colour));
    }
}

TEST_F(CaptureServiceX11Test, DesktopWindowIsLeftOutWhenAWindowPixmapExists)
{
    const X11TestWindow desktop(*x, Rect(0, 0, 1920, 1080), serviceYellow, "VintrelDesktop",
                                "_NET_WM_WINDOW_TYPE_DESKTOP");
    const auto desktopShown = desktop.waitUntilShown(server());
    ASSERT_TRUE(desktopShown);
    const X11TestWindow app(*x, Rect(400, 300, 300, 200), serviceBlue, "VintrelApp");
    const auto appShown = app.waitUntilShown(server());
    ASSERT_TRUE(appShown);
    // At (1900, 1060) only the desktop window lies, so the pixel there shows whether the desktop
    // was captured.
    const Point corner(1900, 1060); // desktop only
    ASSERT_EQ(rootPixel(server(), int(corner.x), int(corner.y)), serviceYellow);

    const CaptureSettings hidden{.hideDesktopIcons = true};
    // Without a compositor the setting has no effect.
    auto image = CaptureService::captureMainDisplay(hidden);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap().pixel(int(corner.x), int(corner.y)) | 0xff000000u, serviceYellow);

    const AutomaticCompositor compositor(*x);
    ASSERT_TRUE(waitFor([] { return server().providesWindowPixmaps(); }));
    // The app is waited for again, so its pixmap is painted before the second capture.
    ASSERT_TRUE(app.waitUntilShown(server()));
    image = CaptureService::captureMainDisplay(hidden);
    ASSERT_TRUE(image) << image.error().message().toStdString();
    // With a compositor the desktop is left out, while the app window is still captured in full.
    EXPECT_NE(image->bitmap().pixel(int(corner.x), int(corner.y)) | 0xff000000u, serviceYellow);
    EXPECT_TRUE(allPixels(image->bitmap(), inImage(appShown->nativeClientRect, {}), serviceBlue));
}
