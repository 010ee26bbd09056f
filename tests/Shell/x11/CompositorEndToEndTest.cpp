// The real program on a composited desktop: picom draws the screen over a plain-coloured
// wallpaper, and a capture shows that desktop and none of the program's own windows.

#include "EndToEndFixture.h"
#include "Picom.h"
#include "Platform/XcbConnection.h"
#include "support/ColourPatches.h"
#include "support/RootWallpaper.h"
#include "support/X11TopLevelEvents.h"

#include <QDir>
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

using Wallpaper = vintrel::testing::RootWallpaper;
using vintrel::testing::Picom;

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

    // A wallpaper announced as `how` (the plain colour, or `picture`), picom drawing the screen
    // over it, and the program.
    void startOnComposedDesktop(Wallpaper::Announced how, std::vector<Wallpaper::Fill> picture = {})
    {
        if (picture.empty())
            m_wallpaper.emplace(*m_x, wallpaperColour, how);
        else
            m_wallpaper.emplace(*m_x, std::move(picture), how);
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

    // A wallpaper of squares of the five patch colours, in an order that no shift by a square
    // repeats, picom drawing it, the program's panel on it and a recording of the whole screen
    // under way.
    void startRecordingOverSquares()
    {
        for (int row = 0; row * side < 1080; ++row) {
            for (int column = 0; column * side < 1920; ++column) {
                const auto &patch = vintrel::testing::colourPatches[size_t(column + 3 * row) % 5];
                m_squares.push_back({QRect(column * side, row * side, side, side), patch.colour});
            }
        }
        startOnComposedDesktop(Wallpaper::Announced::asRootPixmap, m_squares);
        ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel")); }, 10000))
            << "the panel never showed";
        const QPoint free(1919 - side / 2, 1079 - side / 2);
        ASSERT_EQ(screenPixel(free).value_or(0) & 0xffffff,
                  m_wallpaper->colourAt(free.x(), free.y()))
            << "picom drew no wallpaper";
        // The pointer in the screen's corner, where it covers no square's middle.
        xdotool({"mousemove", "1919", "1079"});
        ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
        ASSERT_TRUE(waitFor([&] { return recordingSeconds() >= 0; }, 20000))
            << "the recording never started";
    }

    // The seconds the running recording has lasted, as the panel's title tells them; -1 when
    // none runs.
    static int recordingSeconds()
    {
        const QStringList ids = visibleWindows(QStringLiteral("--name"), "^Recording [0-9]+:");
        if (ids.isEmpty())
            return -1;
        const QString name = xdotool({QStringLiteral("getwindowname"), ids.front()}).trimmed();
        const QStringList parts = name.mid(name.indexOf(QLatin1Char(' ')) + 1).split(':');
        return parts.size() == 2 ? parts[0].toInt() * 60 + parts[1].toInt() : -1;
    }

    // Stops the recording and waits for its review window; the movie's path.
    QString stopRecording()
    {
        const QStringList movies =
            QDir(recordingsFolder()).entryList({QStringLiteral("pelto-*.mp4")}, QDir::Files);
        EXPECT_EQ(movies.size(), 1);
        EXPECT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
        EXPECT_TRUE(
            waitFor([] { return windowTitled(QStringLiteral("Vintrel Recording")); }, 30000))
            << "the review window never opened";
        return movies.size() == 1 ? QDir(recordingsFolder()).filePath(movies.front()) : QString();
    }

    // Every square of the wallpaper shows its own colour in `shown`, those under our windows'
    // places `ours` among them.
    void expectSquaresShown(const QImage &shown, const QList<QRect> &ours) const
    {
        ASSERT_EQ(shown.size(), QSize(1920, 1080));
        QStringList wrong;
        int underOurs = 0;
        for (const Wallpaper::Fill &square : m_squares) {
            const QRgb seen = vintrel::testing::middleColour(shown, square.place);
            const bool ourPlace = std::any_of(ours.begin(), ours.end(), [&](const QRect &frame) {
                return frame.contains(square.place.center());
            });
            underOurs += ourPlace ? 1 : 0;
            if (vintrel::testing::channelDistance(seen, square.colour) > 16)
                wrong << QStringLiteral("%1,%2%3: %4 for %5")
                             .arg(square.place.x())
                             .arg(square.place.y())
                             .arg(ourPlace ? QStringLiteral(" (under our window)") : QString())
                             .arg(QColor(seen).name(), QColor(square.colour).name());
        }
        EXPECT_GT(underOurs, 0) << "no square lies under our windows";
        EXPECT_TRUE(wrong.isEmpty())
            << wrong.size() << " of " << m_squares.size()
            << " squares differ: " << wrong.mid(0, 8).join("; ").toStdString();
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
    static constexpr int side = 120;
    std::vector<Wallpaper::Fill> m_squares;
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

// A recording shows the desktop as picom draws it, the wallpaper in its place, and none of the
// program's windows: where the panel lies, the wallpaper under it. Squares of the wallpaper
// each show their own colour, in a player's picture and in the first picture that the review
// window shows.
TEST_F(CompositorEndToEndTest, ARecordingUnderPicomShowsTheWallpaperAndNoneOfTheProgramsWindows)
{
    if (!vintrel::testing::hasFfmpegTools())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    startRecordingOverSquares();
    const QList<QRect> ours = windowFrames();
    ASSERT_FALSE(ours.isEmpty());
    ASSERT_TRUE(waitFor([&] { return recordingSeconds() >= 2; }, 20000))
        << "the recording never ran two seconds";
    const QString movie = stopRecording();
    ASSERT_FALSE(movie.isEmpty());
    for (const auto &[decoder, shown] : vintrel::testing::shownByEachDecoder(movie, 1.0)) {
        SCOPED_TRACE(decoder);
        expectSquaresShown(shown, ours);
    }
}

// Windows of ours that move or show while a recording runs stay out of its frames from then on:
// where the panel went, where it was and where Settings opened, the wallpaper shows.
TEST_F(CompositorEndToEndTest, WindowsOfOursThatMoveOrShowMidRecordingStayOutOfItsFrames)
{
    if (!vintrel::testing::hasFfmpegTools())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    startRecordingOverSquares();
    // While it records, the panel's title tells for how long.
    const QStringList panels = visibleWindows(QStringLiteral("--name"), "^Recording [0-9]+:");
    ASSERT_EQ(panels.size(), 1);
    const QString panel = panels.front();
    const QRect before = frameOf(panel);
    ASSERT_TRUE(waitFor([&] { return recordingSeconds() >= 1; }, 20000))
        << "the recording never ran a second";

    xdotool({QStringLiteral("windowmove"), panel, QStringLiteral("1100"), QStringLiteral("500")});
    ASSERT_TRUE(waitFor([&] { return frameOf(panel).topLeft() != before.topLeft(); }, 10000))
        << "the panel never moved";
    ASSERT_EQ(launch({QStringLiteral("vintrel://settings")}), 0);
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Settings")); }, 20000))
        << "Settings never showed";
    QList<QRect> ours = windowFrames();
    ours << before;
    // Two seconds more, so the movie's last second shows the windows where they are now.
    const int changedAt = recordingSeconds();
    ASSERT_TRUE(waitFor([&] { return recordingSeconds() >= changedAt + 2; }, 20000))
        << "the recording never ran two seconds more";
    const QString movie = stopRecording();
    ASSERT_FALSE(movie.isEmpty());
    const auto streams = vintrel::testing::probedStreams(movie, QStringLiteral("duration"), "v:0");
    ASSERT_FALSE(streams.is_null());
    const double duration =
        QString::fromStdString(streams.at(0).at("duration").get<std::string>()).toDouble();
    ASSERT_GT(duration, 2.5);
    expectSquaresShown(vintrel::testing::decodedByFfmpeg(movie, duration - 0.5), ours);
}
