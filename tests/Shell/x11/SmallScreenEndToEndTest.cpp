// The program on a laptop's screen of 1280 × 800 with openbox, a private X server of the test's
// own: the editor keeps the place it was given while its Backdrop popover opens and closes, the
// failure notices that are up at once can all be read, apart from each other and over our
// popovers, and a scrolling capture scrolls the page wherever the drag ends, the panel window
// kept off the page while it runs. Everything is read from that server.

#include "PrivateScreenFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace vintrel::testing {
namespace {

class SmallScreenEndToEndTest : public PrivateScreenEndToEndTest {
protected:
    void SetUp() override { startScreen(QStringLiteral("1280x800")); }
    void TearDown() override
    {
        // Another program on the test's screen: it goes before the screen does.
        if (m_page.state() != QProcess::NotRunning) {
            m_page.terminate();
            if (!m_page.waitForFinished(10000))
                m_page.kill();
        }
        PrivateScreenEndToEndTest::TearDown();
    }

    // Another program's page of numbered stripes, 40 rows a wheel click, its window at `at`;
    // where its page shows on the screen, or an empty rectangle (with a failure) when it never
    // showed.
    QRect showStripePage(QPoint at, QSize size, int stripes)
    {
        m_page.start(testPaths::stripePage(),
                     {QString::number(size.width()), QString::number(size.height()),
                      QString::number(stripes), QStringLiteral("40"), QString::number(at.x()),
                      QString::number(at.y())});
        EXPECT_TRUE(m_page.waitForStarted());
        const QString pid = QString::number(m_page.processId());
        QString page;
        waitFor(
            [&] {
                page = visibleWindows(QStringLiteral("--pid"), pid).value(0);
                return !page.isEmpty() && clientArea(page).size() == size;
            },
            10000);
        EXPECT_FALSE(page.isEmpty()) << "the page never showed";
        return page.isEmpty() ? QRect() : clientArea(page);
    }
    // The area picker covers the whole screen while it waits for a drag.
    static bool pickerShown()
    {
        for (const QRect &frame : windowFrames())
            if (frame.width() >= 1280 && frame.height() >= 800)
                return true;
        return false;
    }
    // A scrolling capture of the area dragged from `from` to `to`, saved; the scrolling panel's
    // frame while the capture ran, empty when it was not seen.
    QRect scrollingCapture(QPoint from, QPoint to)
    {
        EXPECT_EQ(launch({QStringLiteral("vintrel://grab/scrolling?then=save")}), 0);
        EXPECT_TRUE(waitFor(pickerShown, 10000)) << "the area picker never showed";
        drag(from, to);
        const QString panel = windowTitledId(QStringLiteral("Scrolling capture"), 10000);
        return panel.isEmpty() ? QRect() : frameOf(panel);
    }

    QProcess m_page;

    // Automatic saves into a file where the folder should be: each fails and says so.
    void startWithFailingSaves()
    {
        const QString blocker = QDir(shotsFolder()).filePath("Screenshots");
        ASSERT_TRUE(QDir().mkpath(shotsFolder()));
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        startProgram([&](PreferenceStore &store) {
            store.setBool(QStringLiteral("autoCopy"), false);
            store.setBool(QStringLiteral("autoSave"), true);
            store.setString(QStringLiteral("screenshotsFolder"), blocker);
        });
    }

    // The editor, once a full-screen capture has opened it: the largest window of ours.
    QString editorWindow() const
    {
        QString editor;
        waitFor(
            [&] {
                int largest = 0;
                for (const QString &id : ourWindows()) {
                    const QRect frame = frameOf(id);
                    if (frame.width() * frame.height() > largest) {
                        largest = frame.width() * frame.height();
                        editor = id;
                    }
                }
                return largest > 900 * 560;
            },
            20000);
        return editor;
    }
    bool gone(const QString &id) const
    {
        return waitFor([&] { return !ourWindows().contains(id); });
    }
    static void activate(const QString &id)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
    }
    static void key(const QString &name) { xdotool({QStringLiteral("key"), name}); }
    static void click(QPoint at)
    {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }
};

// Opening the Backdrop popover asks the editor window to grow for the frame; a window that
// cannot grow any more, as a full-screen capture's on this screen, keeps its place. It once
// went up 3 points with each opening until its title bar met the top of the screen.
TEST_F(SmallScreenEndToEndTest, TheEditorKeepsItsPlaceWhileItsBackdropPopoverOpensAndCloses)
{
    startProgram([](PreferenceStore &store) { store.setBool(QStringLiteral("autoCopy"), false); });
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=edit")}), 0);
    const QString editor = editorWindow();
    ASSERT_FALSE(editor.isEmpty()) << "no editor";
    activate(editor);
    const QRect placed = frameOf(editor);

    // K and Escape, then the Backdrop button and Escape, eight rounds each.
    std::optional<QPoint> backdropButton;
    for (const bool byKey : {true, false}) {
        for (int round = 1; round <= 8; ++round) {
            SCOPED_TRACE(::testing::Message()
                         << (byKey ? "K" : "the Backdrop button") << ", round " << round);
            const QStringList before = ourWindows();
            if (byKey) {
                key(QStringLiteral("k"));
            } else {
                ASSERT_TRUE(backdropButton);
                click(*backdropButton);
            }
            const QString popover = newWindowOn(m_display, before, 10000);
            ASSERT_FALSE(popover.isEmpty()) << "the popover did not open";
            // It stands centred under the button that opens it, 6 points below it.
            const QRect below = frameOf(popover);
            backdropButton = QPoint(below.center().x(), below.top() - 6 - 8);
            key(QStringLiteral("Escape"));
            ASSERT_TRUE(gone(popover)) << "Escape left the popover open";
            const QRect now = frameOf(editor);
            EXPECT_EQ(now.topLeft(), placed.topLeft())
                << "moved from " << placed.x() << "," << placed.y() << " to " << now.x() << ","
                << now.y();
            EXPECT_EQ(now.size(), placed.size());
        }
    }
}

// A held thumbnail's own failure note and a notice of another capture's failed save, both up at
// once, once lay one over the other in the middle of the screen; and with the Backdrop popover
// open over them, they sat half under it and could not be read.
TEST_F(SmallScreenEndToEndTest, NoticesUpAtOnceStandApartAndOverTheBackdropPopover)
{
    startWithFailingSaves();
    // The panel window out of the way, as where a tray holds the panel: the thumbnail and the
    // notice stand in the middle of the screen, where the Backdrop popover opens.
    const QString panel = windowTitledId(QStringLiteral("Vintrel"), 20000);
    ASSERT_FALSE(panel.isEmpty()) << "no panel window";
    ASSERT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Normal"); }));
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), panel});
    ASSERT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Iconic"); }));
    // The pointer away from them, so no hover changes how they look.
    xdotool({"mousemove", "4", "796"});
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen")}), 0);
    const QString thumbnail = windowTitledId(QStringLiteral("Capture"));
    ASSERT_FALSE(thumbnail.isEmpty()) << "no thumbnail panel";
    ASSERT_TRUE(
        waitFor([&] { return logLinesWith(QStringLiteral("Automatic save")).size() == 1; }, 15000));
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=edit")}), 0);
    const QString notice = windowTitledId(QStringLiteral("Notice"), 15000);
    ASSERT_FALSE(notice.isEmpty()) << "the second failure was told nowhere";
    ASSERT_TRUE(windowTitled(QStringLiteral("Capture"))) << "the thumbnail left";

    const QRect held = frameOf(thumbnail);
    const QRect told = frameOf(notice);
    EXPECT_FALSE(held.intersects(told))
        << "the notice at " << told.x() << "," << told.y() << " " << told.width() << "×"
        << told.height() << " meets the thumbnail at " << held.x() << "," << held.y() << " "
        << held.width() << "×" << held.height();
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(told));

    // Inside their rounded corners, which show what lies behind, once they stand still.
    struct Shown {
        const char *name;
        QRect inside;
        QImage alone;
    };
    Shown shown[] = {{"the thumbnail", held.adjusted(14, 0, -14, 0), {}},
                     {"the notice", told.adjusted(14, 0, -14, 0), {}}};
    for (Shown &one : shown) {
        ASSERT_TRUE(waitFor([&] {
            const QImage now = screenPixels(one.inside);
            const bool still = !now.isNull() && now == one.alone;
            one.alone = now;
            return still;
        })) << one.name;
    }

    const QString editor = editorWindow();
    ASSERT_FALSE(editor.isEmpty()) << "no editor";
    activate(editor);
    const QStringList before = ourWindows();
    key(QStringLiteral("k"));
    const QString popover = newWindowOn(m_display, before, 10000);
    ASSERT_FALSE(popover.isEmpty()) << "the popover did not open";
    const QRect open = frameOf(popover);
    for (const Shown &one : shown) {
        SCOPED_TRACE(one.name);
        ASSERT_TRUE(open.intersects(one.inside)) << "the popover opened clear of it";
        EXPECT_EQ(screenPixels(one.inside), one.alone) << "the popover came over it";
    }
}

// The scrolling capture's panel once stood where a drag on this screen may well end, at the
// bottom in the middle: the pointer then rested on the panel, not one wheel click reached the
// page, and the dragged area was saved alone, 500 × 500, as if it were the whole page.
TEST_F(SmallScreenEndToEndTest, AScrollingCaptureScrollsThePageWhenTheDragEndsWhereItsPanelStood)
{
    startProgram([](PreferenceStore &store) { store.setBool(QStringLiteral("autoCopy"), false); });
    // 60 stripes: 1632 rows of page, 560 of them shown at once.
    const QRect page = showStripePage(QPoint(150, 150), QSize(600, 560), 60);
    ASSERT_FALSE(page.isEmpty());
    // The end lies in the place the panel took whatever the drag: centred, 48 points above the
    // bottom of the screen.
    const QPoint end(702, 690);
    const QPoint start = end - QPoint(500, 500);
    ASSERT_TRUE(page.contains(start) && page.contains(end));
    // Seen while the capture runs, which takes some seconds once it scrolls.
    const QRect panel = scrollingCapture(start, end);

    ASSERT_TRUE(waitFor([&] { return !logLinesWith(QStringLiteral("Captured")).isEmpty(); }, 60000))
        << "the capture never ended";
    QImage image;
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList saved =
                QDir(shotsFolder()).entryList({QStringLiteral("*.png")}, QDir::Files);
            return !saved.isEmpty() &&
                   image.load(QDir(shotsFolder()).filePath(saved.value(0)), "PNG");
        },
        20000))
        << "nothing was saved: "
        << logLinesWith(QStringLiteral("Captured")).join('\n').toStdString();
    EXPECT_GE(image.width(), 500);
    // Scrolled to the page's end: more than the dragged area, as much as the page holds below it.
    EXPECT_GT(image.height(), 1000)
        << logLinesWith(QStringLiteral("Captured")).join('\n').toStdString();

    ASSERT_FALSE(panel.isEmpty()) << "the scrolling capture never showed its panel";
    EXPECT_FALSE(panel.contains(end)) << "the panel stands under the pointer";
    EXPECT_FALSE(panel.intersects(QRect(start, end)))
        << "the panel at " << panel.x() << "," << panel.y() << " stands over the area";
}

// The panel window, left by the user over the corner of another program's long page, stood
// where the drag ended: hidden only for the pick, it came back under the pointer, took the wheel
// clicks, and the capture failed saying the pointer was not over the page. It keeps off the page
// while the capture runs, and comes back where it stood.
TEST_F(SmallScreenEndToEndTest, AScrollingCaptureKeepsThePanelWindowOffThePageAndPutsItBack)
{
    startProgram([](PreferenceStore &store) { store.setBool(QStringLiteral("autoCopy"), false); });
    const QString panel = windowTitledId(QStringLiteral("Vintrel"), 20000);
    ASSERT_FALSE(panel.isEmpty()) << "no panel window";
    ASSERT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Normal"); }));
    // 100 stripes: 2720 rows of page, 700 of them shown at once.
    const QRect page = showStripePage(QPoint(600, 20), QSize(660, 700), 100);
    ASSERT_FALSE(page.isEmpty());
    const QPoint start(700, 400);
    const QPoint end(1200, 75);
    ASSERT_TRUE(page.contains(start) && page.contains(end));

    // Its client area at 980,40, in front of the page. xdotool's place is taken for the frame's
    // or the client's by the window's gravity: the request is corrected until it stands there.
    const QPoint placed(980, 40);
    QPoint asked = placed;
    for (int round = 0; round < 3 && clientArea(panel).topLeft() != placed; ++round) {
        const QRect was = clientArea(panel);
        xdotool({"windowmove", "--sync", panel, QString::number(asked.x()),
                 QString::number(asked.y())});
        waitFor([&] { return clientArea(panel) != was; });
        asked += placed - clientArea(panel).topLeft();
    }
    ASSERT_EQ(clientArea(panel).topLeft(), placed) << "the window manager did not move the panel";
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), panel});
    ASSERT_TRUE(decoratedArea(panel).contains(end)) << "the drag would not end on the panel";

    scrollingCapture(start, end);
    ASSERT_TRUE(waitFor(
        [&] {
            return !logLinesWith(QStringLiteral("Captured")).isEmpty() ||
                   !logLinesWith(QStringLiteral("No capture for the URL")).isEmpty();
        },
        60000))
        << "the capture never ended";
    ASSERT_TRUE(logLinesWith(QStringLiteral("No capture for the URL")).isEmpty())
        << logLinesWith(QStringLiteral("No capture for the URL")).join('\n').toStdString();
    const QImage image = savedPicture();
    ASSERT_FALSE(image.isNull()) << "nothing was saved";
    // The dragged area's width, scrolled to the page's end: about 2000 rows more than its 325.
    const QString captured = logLinesWith(QStringLiteral("Captured")).join('\n');
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Captured (\\d+)×(\\d+)")).match(captured);
    ASSERT_TRUE(size.hasMatch()) << captured.toStdString();
    EXPECT_EQ(size.captured(1).toInt(), end.x() - start.x()) << captured.toStdString();
    EXPECT_GT(size.captured(2).toInt(), 1500) << captured.toStdString();
    // Saved with the frame around it.
    EXPECT_GE(image.width(), end.x() - start.x());
    EXPECT_GT(image.height(), 1500);

    // Back where it stood, as the window manager shows it.
    EXPECT_TRUE(waitFor([&] {
        return ourWindows().contains(panel) && windowState(panel) == QLatin1String("Normal") &&
               clientArea(panel).topLeft() == placed;
    })) << "the panel window is at "
        << clientArea(panel).x() << "," << clientArea(panel).y() << ", "
        << windowState(panel).toStdString();
}

// A drag that ends off the page leaves the pointer where no wheel click reaches the page: that
// is told, and no plain area passes for a scrolled page.
TEST_F(SmallScreenEndToEndTest, AScrollingCaptureThePointerEndsOffThePageSaysSoAndSavesNothing)
{
    startProgram([](PreferenceStore &store) { store.setBool(QStringLiteral("autoCopy"), false); });
    const QRect page = showStripePage(QPoint(150, 150), QSize(400, 400), 60);
    ASSERT_FALSE(page.isEmpty());
    // From the page to the bare screen right of it.
    const QPoint start = page.topLeft() + QPoint(50, 50);
    const QPoint end(page.right() + 150, page.top() + 300);
    // Its panel may be gone before it can be seen: nothing is scrolled.
    scrollingCapture(start, end);

    const QString expected = QStringLiteral("The page did not scroll");
    const QString notice = windowTitledId(QStringLiteral("Notice"), 20000);
    ASSERT_FALSE(notice.isEmpty()) << "the failure was told nowhere";
    QString told;
    // Read from this screen, which the test's own connection does not show.
    const auto read = [&] {
        const QImage shown = screenPixels(frameOf(notice));
        return recognizedText(
            shown.scaled(shown.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    };
    EXPECT_TRUE(waitFor([&] { return (told = read()).contains(expected); }, 10000))
        << told.toStdString();
    EXPECT_EQ(
        logLinesWith(QStringLiteral("No capture for the URL vintrel://grab/scrolling")).size(), 1);
    EXPECT_TRUE(logLinesWith(QStringLiteral("Captured")).isEmpty());
    EXPECT_TRUE(QDir(shotsFolder()).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
}

} // namespace
} // namespace vintrel::testing
