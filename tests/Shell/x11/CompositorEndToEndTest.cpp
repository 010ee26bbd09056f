// The real program on a composited desktop: picom draws the screen over a plain-coloured
// wallpaper, and a capture shows that desktop and none of the program's own windows.

#include "EndToEndFixture.h"
#include "Platform/XcbConnection.h"
#include "support/X11TopLevelEvents.h"

#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <optional>

#include <signal.h>
#include <sys/prctl.h>

using namespace vintrel;

namespace {

constexpr QRgb wallpaperColour = 0x2040c0;

// A plain-coloured wallpaper on the root window for as long as it lives, set as wallpaper
// programs set it; the server's own background comes back afterwards.
class Wallpaper {
public:
    enum class Announced {
        // Named by _XROOTPMAP_ID, which compositors draw as the desktop.
        asRootPixmap,
        // As xsetroot and ImageMagick's `display -window root` leave it: _XSETROOT_ID names a
        // one-pixel, one-bit placeholder, which a compositor that takes it for the picture
        // cannot draw.
        asSetrootPlaceholder,
    };

    Wallpaper(XcbConnection &x, QRgb colour, Announced how) : m_x(x)
    {
        xcb_connection_t *c = x.get();
        const xcb_screen_t *screen = x.screen();
        m_picture = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, m_picture, x.root(), screen->width_in_pixels,
                          screen->height_in_pixels);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        const uint32_t foreground[] = {colour & 0xffffffu};
        xcb_create_gc(c, gc, m_picture, XCB_GC_FOREGROUND, foreground);
        const xcb_rectangle_t all{0, 0, screen->width_in_pixels, screen->height_in_pixels};
        xcb_poly_fill_rectangle(c, m_picture, gc, 1, &all);
        xcb_free_gc(c, gc);
        const uint32_t background[] = {m_picture};
        xcb_change_window_attributes(c, x.root(), XCB_CW_BACK_PIXMAP, background);
        if (how == Announced::asRootPixmap) {
            for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, x.root(), x.atom(name),
                                    XCB_ATOM_PIXMAP, 32, 1, &m_picture);
        } else {
            m_placeholder = xcb_generate_id(c);
            xcb_create_pixmap(c, 1, m_placeholder, x.root(), 1, 1);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, x.root(), x.atom("_XSETROOT_ID"),
                                XCB_ATOM_PIXMAP, 32, 1, &m_placeholder);
        }
        xcb_clear_area(c, 0, x.root(), 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    ~Wallpaper()
    {
        xcb_connection_t *c = m_x.get();
        for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID", "_XSETROOT_ID"})
            xcb_delete_property(c, m_x.root(), m_x.atom(name));
        // None brings back the root's default background.
        const uint32_t background[] = {XCB_BACK_PIXMAP_NONE};
        xcb_change_window_attributes(c, m_x.root(), XCB_CW_BACK_PIXMAP, background);
        xcb_clear_area(c, 0, m_x.root(), 0, 0, 0, 0);
        xcb_free_pixmap(c, m_picture);
        if (m_placeholder)
            xcb_free_pixmap(c, m_placeholder);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    Wallpaper(const Wallpaper &) = delete;
    Wallpaper &operator=(const Wallpaper &) = delete;

private:
    XcbConnection &m_x;
    xcb_pixmap_t m_picture = 0;
    xcb_pixmap_t m_placeholder = 0;
};

// picom drawing the screen with its plain settings, for as long as it lives. It ends with the
// test process, however that ends, so the tests after it run without a compositor.
class Picom {
public:
    explicit Picom(XcbConnection &x) : m_x(x)
    {
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("picom"),
                        {QStringLiteral("--backend"), QStringLiteral("xrender"),
                         QStringLiteral("--config"), QStringLiteral("/dev/null")});
        m_process.waitForStarted(5000);
    }

    ~Picom()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // Gone once it no longer holds the compositing selection.
        waitFor([&] { return owner() == XCB_WINDOW_NONE; }, 10000);
    }

    Picom(const Picom &) = delete;
    Picom &operator=(const Picom &) = delete;

    // Whether it has taken over the screen: it holds the compositing manager's selection.
    bool compositing() const
    {
        return m_process.state() == QProcess::Running && owner() != XCB_WINDOW_NONE;
    }

private:
    xcb_window_t owner() const
    {
        xcb_connection_t *c = m_x.get();
        const std::string name = "_NET_WM_CM_S" + std::to_string(m_x.screenNumber());
        const auto answer = xcbAsk<xcb_get_selection_owner_reply_t>(
            c, xcb_get_selection_owner_reply, xcb_get_selection_owner(c, m_x.atom(name)));
        return answer ? answer->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

    XcbConnection &m_x;
    QProcess m_process;
};

// A small solid window of another program's, past the window manager, for as long as it lives.
class Marker {
public:
    static constexpr QRect place{0, 0, 8, 8};
    static constexpr QRgb colour = 0xff00ff;

    explicit Marker(XcbConnection &x) : m_x(x), m_id(xcb_generate_id(x.get()))
    {
        xcb_connection_t *c = x.get();
        const uint32_t values[] = {colour, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_id, x.root(), int16_t(place.x()),
                          int16_t(place.y()), uint16_t(place.width()), uint16_t(place.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, m_id);
        xcb_flush(c);
    }
    ~Marker()
    {
        xcb_destroy_window(m_x.get(), m_id);
        xcb_flush(m_x.get());
    }
    Marker(const Marker &) = delete;
    Marker &operator=(const Marker &) = delete;

private:
    XcbConnection &m_x;
    xcb_window_t m_id;
};

class CompositorEndToEndTest : public vintrel::testing::EndToEndTest {
protected:
    // The program starts in each test, once the desktop is in place.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (QStandardPaths::findExecutable(QStringLiteral("picom")).isEmpty())
            GTEST_SKIP() << "picom is not installed: no compositor to test under";
        QString failure;
        m_x = XcbConnection::open(&failure);
        ASSERT_TRUE(m_x) << failure.toStdString();
    }

    void TearDown() override
    {
        // The program first, then the compositor, then the wallpaper under it, then the tray.
        EndToEndTest::TearDown();
        m_picom.reset();
        m_marker.reset();
        m_wallpaper.reset();
        if (m_trayer.state() != QProcess::NotRunning) {
            m_trayer.terminate();
            if (!m_trayer.waitForFinished(5000))
                m_trayer.kill();
        }
    }

    // A wallpaper announced as `how`, picom drawing the screen over it, and the program.
    void startOnComposedDesktop(Wallpaper::Announced how)
    {
        m_wallpaper.emplace(*m_x, wallpaperColour, how);
        m_picom.emplace(*m_x);
        ASSERT_TRUE(waitFor([&] { return m_picom->compositing(); }, 10000))
            << "picom never took over the screen";
        // Until its first frame picom shows the screen as it was, which on a busy machine can
        // last until the program is up. A window shown once picom has taken over reaches the
        // screen only through one of its frames.
        m_marker.emplace(*m_x);
        ASSERT_TRUE(waitFor(
            [&] {
                return (screenPixel(Marker::place.center()).value_or(0) & 0xffffff) ==
                       Marker::colour;
            },
            10000))
            << "picom never drew a frame";
        startProgram([](PreferenceStore &store) {
            store.setBool(QStringLiteral("autoCopy"), false);
            store.setBool(QStringLiteral("applyFrameOnExport"), false);
        });
    }

    // A system tray along the top edge, as most desktops have: the panel then waits in it.
    void startTray()
    {
        m_trayer.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_trayer.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"),
                        QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28"),
                        QStringLiteral("--expand"), QStringLiteral("false")});
        ASSERT_TRUE(m_trayer.waitForStarted(5000)) << "trayer is not installed";
        ASSERT_TRUE(waitFor([] { return trayBar().isValid(); }, 10000))
            << "trayer never showed its bar";
    }
    // Where the tray shows, our icon in it: trayer's windows together.
    static QRect trayBar()
    {
        QRect bar;
        for (const QString &id :
             visibleWindows(QStringLiteral("--class"), QStringLiteral("trayer")))
            bar |= frameOf(id);
        return bar;
    }

    // The desktop as the compositor shows it, read off the screen beside `ours`.
    QRgb desktopBeside(const QList<QRect> &ours)
    {
        const QPoint beside(2, 1077);
        for (const QRect &frame : ours) {
            EXPECT_FALSE(frame.contains(beside)) << "a window covers the screen's corner";
        }
        const auto desktop = screenPixel(beside);
        EXPECT_TRUE(desktop.has_value());
        return desktop.value_or(0) & 0xffffff;
    }

    // Every pixel of the saved full-screen capture outside `others` (windows of other
    // programs) holds the desktop's colour; the report tells which of our windows' places
    // (`ours`) the other pixels lie in.
    void expectOnlyTheDesktop(QRgb desktop, const QList<QRect> &ours,
                              const QList<QRect> &others = {})
    {
        const QImage saved = savedPicture();
        ASSERT_FALSE(saved.isNull()) << "no PNG was saved";
        ASSERT_EQ(saved.size(), QSize(1920, 1080));
        qint64 differing = 0;
        QRect where;
        QList<int> inWindow(ours.size(), 0);
        const QImage pixels = saved.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                if ((line[x] & 0xffffff) == desktop ||
                    std::any_of(others.begin(), others.end(),
                                [&](const QRect &other) { return other.contains(x, y); }))
                    continue;
                ++differing;
                where |= QRect(x, y, 1, 1);
                for (qsizetype i = 0; i < ours.size(); ++i)
                    inWindow[i] += ours[i].contains(x, y) ? 1 : 0;
            }
        }
        QString report;
        for (qsizetype i = 0; i < ours.size(); ++i)
            report += QStringLiteral(" %1 in the place of our window at %2,%3 %4x%5;")
                          .arg(inWindow[i])
                          .arg(ours[i].x())
                          .arg(ours[i].y())
                          .arg(ours[i].width())
                          .arg(ours[i].height());
        EXPECT_EQ(differing, 0) << "pixels other than the desktop's within " << where.x() << ","
                                << where.y() << " " << where.width() << "x" << where.height() << ":"
                                << report.toStdString();
    }

    // Settings, the panel and the editor on a desktop of `how`, under picom: a full-screen
    // capture saved by URL holds the desktop's colour and nothing else.
    void expectCapturesShowOnlyTheDesktop(Wallpaper::Announced how)
    {
        startOnComposedDesktop(how);
        // Without a tray the panel is a window of its own from the start.
        ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel")); }, 10000))
            << "the panel never showed";
        ASSERT_EQ(launch({QStringLiteral("vintrel://settings")}), 0);
        ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Settings")); }, 10000))
            << "Settings never showed";
        ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=edit")}), 0);
        const auto editorShown = [] {
            const QList<QRect> frames = windowFrames();
            return std::any_of(frames.begin(), frames.end(),
                               [](const QRect &frame) { return frame.width() >= 1000; });
        };
        ASSERT_TRUE(waitFor(editorShown, 20000)) << "the editor never showed";
        const QList<QRect> ours = windowFrames();
        ASSERT_GE(ours.size(), 3) << "the panel, Settings and the editor";
        const QRgb desktop = desktopBeside(ours);
        if (how == Wallpaper::Announced::asRootPixmap) {
            EXPECT_EQ(desktop, wallpaperColour) << "picom drew no wallpaper";
        }

        ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}), 0);
        expectOnlyTheDesktop(desktop, ours, {Marker::place});
    }

    std::optional<QRgb> screenPixel(QPoint at) const
    {
        xcb_connection_t *c = m_x->get();
        const auto image = xcbAsk<xcb_get_image_reply_t>(c, xcb_get_image_reply,
                                                         xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                                       m_x->root(), int16_t(at.x()),
                                                                       int16_t(at.y()), 1, 1, ~0u));
        if (!image || xcb_get_image_data_length(image.reply.get()) < 4)
            return std::nullopt;
        QRgb pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(image.reply.get()), sizeof pixel);
        return pixel;
    }

    std::unique_ptr<XcbConnection> m_x;
    std::optional<Wallpaper> m_wallpaper;
    std::optional<Picom> m_picom;
    std::optional<Marker> m_marker;
    QProcess m_trayer;
};

} // namespace

TEST_F(CompositorEndToEndTest, ACaptureUnderPicomShowsTheWallpaperAndNoneOfTheProgramsWindows)
{
    expectCapturesShowOnlyTheDesktop(Wallpaper::Announced::asRootPixmap);
}

// picom then draws no desktop and keeps showing there whatever it drew last, our windows too
// once they are hidden: the capture shows what it shows where it never drew.
TEST_F(CompositorEndToEndTest, ACaptureUnderPicomThatDrawsNoDesktopShowsNoneOfTheProgramsWindows)
{
    expectCapturesShowOnlyTheDesktop(Wallpaper::Announced::asSetrootPlaceholder);
}

// With the panel in a tray nothing of ours is on screen but the badge of a delayed capture,
// which goes just before the grab.
TEST_F(CompositorEndToEndTest, ADelayedCaptureUnderPicomThatDrawsNoDesktopShowsNoBadge)
{
    startTray();
    startOnComposedDesktop(Wallpaper::Announced::asSetrootPlaceholder);
    // A capture shows the tray as it is, with the program's icon in it: the bar, once it grew
    // around the icon.
    ASSERT_TRUE(waitFor([] { return trayBar().width() > 16; }, 10000))
        << "the program's icon never docked in the tray";
    const QRect tray = trayBar();
    const QRgb desktop = desktopBeside({tray});

    // The badge shows for a second only, which a busy machine can pass before a look at the
    // screen: it is seen by the server's report that it was shown.
    vintrel::testing::X11TopLevelEvents events;
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/delayed?seconds=1&then=save")}), 0);
    QList<QRect> badge;
    ASSERT_TRUE(waitFor(
        [&] {
            // Shown past the window manager, where it was last placed; not in the tray.
            QHash<xcb_window_t, QRect> places;
            badge.clear();
            for (const auto &event : events.reported()) {
                if (event.type == XCB_MAP_NOTIFY && event.overrideRedirect &&
                    !places.value(event.window).isEmpty() &&
                    !tray.contains(places.value(event.window)))
                    badge << places.value(event.window);
                else if (!event.place.isEmpty())
                    places[event.window] = event.place;
            }
            return !badge.isEmpty();
        },
        10000))
        << "the badge never showed";
    expectOnlyTheDesktop(desktop, badge, {tray, Marker::place});
}
