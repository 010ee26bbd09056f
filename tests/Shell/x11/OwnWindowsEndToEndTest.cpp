// What captures leave of the program's own windows, read from an X server of the test's own
// with openbox managing the screen and no tray: a window the user minimised stays minimised
// through every kind of capture; the panel window keeps the place the window manager gave it,
// or the user moved it to; and the thumbnail panel, and a notice shown beside it, stand clear of
// it and of each other.

#include "Picom.h"
#include "PrivateScreenFixture.h"

#include "MenuBar/CapturePopoverController.h"
#include "Platform/XcbConnection.h"

#include <QDir>
#include <QFile>
#include <QSize>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vintrel::testing {
namespace {

enum class CaptureKind { screen, area, copyText };

const char *nameOf(CaptureKind kind)
{
    switch (kind) {
    case CaptureKind::screen:
        return "Capture Screen";
    case CaptureKind::area:
        return "Capture Area";
    case CaptureKind::copyText:
        return "Copy Text from Screen";
    }
    return "";
}

class OwnWindowsEndToEndTest : public PrivateScreenEndToEndTest {
protected:
    // The screen, picom drawing it when `composited`, and the program on it.
    void startOn(const QSize &screen, const std::function<void(PreferenceStore &)> &settings = {},
                 bool composited = false)
    {
        m_screen = screen;
        startScreen(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
        if (HasFatalFailure() || IsSkipped())
            return;
        if (composited) {
            if (QStandardPaths::findExecutable(QStringLiteral("picom")).isEmpty())
                GTEST_SKIP() << "picom is not installed: no compositor to test under";
            QString failure;
            m_x = XcbConnection::open(&failure);
            ASSERT_TRUE(m_x) << failure.toStdString();
            m_picom.emplace(*m_x);
            ASSERT_TRUE(waitFor([&] { return m_picom->compositing(); }, 10000))
                << "picom never took over the screen";
        }
        startProgram([&](PreferenceStore &store) {
            store.setBool(QStringLiteral("autoCopy"), false);
            if (settings)
                settings(store);
        });
    }

    // The panel window, once the window manager has placed it.
    QString panelWindow()
    {
        const QString panel = windowTitledId(QStringLiteral("Vintrel"), 20000);
        if (!panel.isEmpty())
            waitFor([&] { return windowState(panel) == QLatin1String("Normal"); });
        return panel;
    }

    // Takes a capture of `kind` as a user does, dragging over `area` on the picker, and returns
    // once it has ended: its thumbnail panel (new, returned) shows, or for Copy Text, the
    // picker has gone and the program has handled what came after.
    QString capture(CaptureKind kind, const QRect &area)
    {
        const QStringList thumbnails = visibleWindows(QStringLiteral("--name"), "^Capture$");
        switch (kind) {
        case CaptureKind::screen:
            EXPECT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen")}), 0);
            break;
        case CaptureKind::area:
        case CaptureKind::copyText:
            EXPECT_EQ(launch({kind == CaptureKind::area ? QStringLiteral("vintrel://grab/area")
                                                        : QStringLiteral("vintrel://ocr")}),
                      0);
            if (!waitFor([&] { return pickerShown(); }, 10000)) {
                ADD_FAILURE() << "the area picker never showed";
                return {};
            }
            drag(area.topLeft(), area.topLeft() + QPoint(area.width(), area.height()));
            if (!waitFor([&] { return !pickerShown(); }, 10000))
                ADD_FAILURE() << "the area picker stayed";
            break;
        }
        if (kind == CaptureKind::copyText) {
            waitForTheProgram();
            return {};
        }
        QString thumbnail;
        const bool shown = waitFor(
            [&] {
                for (const QString &id : visibleWindows(QStringLiteral("--name"), "^Capture$"))
                    if (!thumbnails.contains(id))
                        return thumbnail = id, true;
                return false;
            },
            20000);
        EXPECT_TRUE(shown) << "no thumbnail panel after the capture";
        return thumbnail;
    }

    // The region picker covers the whole screen while it waits for a drag.
    bool pickerShown() const
    {
        for (const QRect &frame : windowFrames())
            if (frame.width() >= m_screen.width() && frame.height() >= m_screen.height())
                return true;
        return false;
    }

    // Once the program has come round to what happened before: a refused URL is logged then.
    void waitForTheProgram()
    {
        const QString mark = QStringLiteral("vintrel://after-%1").arg(++m_rounds);
        EXPECT_EQ(launch({mark}), 0);
        EXPECT_TRUE(waitFor([&] { return !logLinesWith(mark).isEmpty(); }, 10000));
    }

    void TearDown() override
    {
        PrivateScreenEndToEndTest::TearDown();
        m_picom.reset();
        m_x.reset();
    }

    QSize m_screen;
    int m_rounds = 0;
    std::unique_ptr<XcbConnection> m_x;
    std::optional<Picom> m_picom;
};

// Each window of ours, minimised by the user as a window manager does it, through each kind of
// capture: every capture came with a hiding of our windows for the grab, and the showing after
// it brought the minimised ones back as normal windows.
TEST_F(OwnWindowsEndToEndTest, AWindowTheUserMinimisedStaysMinimisedThroughEveryCapture)
{
    startOn(QSize(1920, 1080));
    ASSERT_FALSE(HasFatalFailure());
    struct Window {
        const char *name;
        QString id;
    };
    Window windows[] = {{"the panel window", panelWindow()}, {"the editor", {}}, {"Settings", {}}};
    ASSERT_FALSE(windows[0].id.isEmpty()) << "no panel window";
    QStringList before = ourWindows();
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=edit")}), 0);
    windows[1].id = newWindowOn(m_display, before, 20000);
    before = ourWindows();
    ASSERT_EQ(launch({QStringLiteral("vintrel://settings")}), 0);
    windows[2].id = newWindowOn(m_display, before, 20000);
    for (const Window &window : windows) {
        SCOPED_TRACE(window.name);
        ASSERT_FALSE(window.id.isEmpty()) << "never shown";
        ASSERT_TRUE(waitFor([&] { return windowState(window.id) == QLatin1String("Normal"); }));
        xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window.id});
        ASSERT_TRUE(waitFor([&] { return windowState(window.id) == QLatin1String("Iconic"); }))
            << "the window manager did not minimise it";
    }

    // Away from where the windows stood, so the area picked is empty desktop.
    const QRect area(1500, 700, 200, 200);
    for (const CaptureKind kind :
         {CaptureKind::screen, CaptureKind::area, CaptureKind::copyText, CaptureKind::screen}) {
        SCOPED_TRACE(nameOf(kind));
        capture(kind, area);
        for (const Window &window : windows) {
            SCOPED_TRACE(window.name);
            EXPECT_EQ(windowState(window.id).toStdString(), "Iconic");
            EXPECT_TRUE(stateHidden(window.id)) << "shown on screen again";
        }
    }
}

// The panel window minimised right after a start, on a fresh profile: the recent strip's first
// appearance, then a recording's row, grew its content, and the resizing brought it back as a
// normal, focused window, over which a thumbnail panel placed meanwhile stood.
TEST_F(OwnWindowsEndToEndTest, AMinimisedPanelWindowStaysMinimisedWhenItsContentGrows)
{
    startOn(QSize(1280, 800));
    ASSERT_FALSE(HasFatalFailure());
    const QString panel = panelWindow();
    ASSERT_FALSE(panel.isEmpty()) << "no panel window";
    const QRect before = clientArea(panel);
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), panel});
    ASSERT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Iconic"); }))
        << "the window manager did not minimise it";
    const auto expectMinimised = [&] {
        EXPECT_EQ(windowState(panel).toStdString(), "Iconic");
        EXPECT_TRUE(stateHidden(panel)) << "shown on screen again";
    };

    {
        SCOPED_TRACE("the first capture, whose recent strip appears");
        const QString thumbnail = capture(CaptureKind::screen, {});
        ASSERT_FALSE(thumbnail.isEmpty());
        expectMinimised();
    }
    {
        SCOPED_TRACE("a recording, whose row appears");
        ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
        ASSERT_TRUE(waitFor(
            [&] {
                return xdotool({QStringLiteral("getwindowname"), panel})
                    .startsWith(QLatin1String("Recording"));
            },
            20000))
            << "no recording was started";
        expectMinimised();
        ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
        ASSERT_TRUE(
            waitFor([] { return windowTitled(QStringLiteral("Vintrel Recording")); }, 30000))
            << "the review window never opened";
        expectMinimised();
    }
    // Brought back by the user, it shows its new content whole: the recent strip.
    xdotool({QStringLiteral("windowactivate"), panel});
    ASSERT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Normal"); }));
    EXPECT_TRUE(waitFor([&] { return clientArea(panel).height() > before.height(); }))
        << "still " << clientArea(panel).height() << " high, as before the strip appeared";
    // Where it stood, once the window manager's restoring has ended: on the way, openbox shows
    // the frame moving from the bottom of the screen.
    EXPECT_TRUE(waitFor([&] { return clientArea(panel).topLeft() == before.topLeft(); }))
        << "moved from " << before.x() << "," << before.y() << " to " << clientArea(panel).x()
        << "," << clientArea(panel).y();
}

// The README's word: without a tray, starting the program again brings the panel window back,
// a minimised one too.
TEST_F(OwnWindowsEndToEndTest, ASecondLaunchBringsAMinimisedPanelWindowBack)
{
    startOn(QSize(1920, 1080));
    ASSERT_FALSE(HasFatalFailure());
    const QString panel = panelWindow();
    ASSERT_FALSE(panel.isEmpty()) << "no panel window";
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), panel});
    ASSERT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Iconic"); }))
        << "the window manager did not minimise it";

    ASSERT_EQ(launch({}), 0);
    EXPECT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Normal"); }))
        << "still " << windowState(panel).toStdString();
    EXPECT_FALSE(stateHidden(panel));
    EXPECT_TRUE(visibleWindows(QStringLiteral("--name"), "^Vintrel$").contains(panel))
        << "not mapped";
    // On top of the stacking, and given the keyboard.
    const QString stacking = run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    EXPECT_TRUE(waitFor([&] {
        const QString top = run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"})
                                .section(u',', -1)
                                .section(u'#', -1)
                                .trimmed();
        return top.toULongLong(nullptr, 16) == panel.toULongLong();
    })) << stacking.toStdString();
    EXPECT_TRUE(waitFor([&] {
        return run(QStringLiteral("xprop"), {"-root", "_NET_ACTIVE_WINDOW"})
                   .section(u'#', -1)
                   .trimmed()
                   .toULongLong(nullptr, 16) == panel.toULongLong();
    }));
}

class PanelPlaceEndToEndTest : public OwnWindowsEndToEndTest,
                               public ::testing::WithParamInterface<QSize> {};

// Every capture hid the panel window for its grab, and the window manager placed it anew when
// it came back: it went up, down and across the screen, and the thumbnail panel, centred where
// no area was picked yet, opened over its rows.
TEST_P(PanelPlaceEndToEndTest, ThePanelWindowKeepsItsPlaceThroughCapturesAndTheThumbnailStandsClear)
{
    const QSize screen = GetParam();
    startOn(screen);
    ASSERT_FALSE(HasFatalFailure());
    const QString panel = panelWindow();
    ASSERT_FALSE(panel.isEmpty()) << "no panel window";
    // The pointer rests away from the panel, so no row under it holds the panel's layout.
    xdotool({"mousemove", "4", QString::number(screen.height() - 4)});
    // Near the bottom right corner, away from the panel in the middle.
    const QRect area(screen.width() - 300, screen.height() - 250, 200, 190);
    const QRect whole(QPoint(0, 0), screen);

    const auto expectPlaceKept = [&](const QPoint &placed, const QString &thumbnail) {
        const QRect now = decoratedArea(panel);
        EXPECT_EQ(windowState(panel).toStdString(), "Normal");
        EXPECT_EQ(now.topLeft(), placed) << "moved from " << placed.x() << "," << placed.y()
                                         << " to " << now.x() << "," << now.y();
        if (thumbnail.isEmpty())
            return;
        const QRect shown = decoratedArea(thumbnail);
        EXPECT_FALSE(shown.intersects(now))
            << "the thumbnail panel at " << shown.x() << "," << shown.y() << " " << shown.width()
            << "×" << shown.height() << " covers the panel window at " << now.x() << "," << now.y()
            << " " << now.width() << "×" << now.height();
        EXPECT_TRUE(whole.contains(shown));
    };

    const QPoint placed = decoratedArea(panel).topLeft();
    for (const CaptureKind kind : {CaptureKind::screen, CaptureKind::area, CaptureKind::screen,
                                   CaptureKind::copyText, CaptureKind::area}) {
        SCOPED_TRACE(nameOf(kind));
        const QString thumbnail = capture(kind, area);
        expectPlaceKept(placed, thumbnail);
    }

    // Where the user moves it, it stays too.
    const QPoint target(40, 60);
    xdotool(
        {"windowmove", "--sync", panel, QString::number(target.x()), QString::number(target.y())});
    ASSERT_TRUE(waitFor([&] { return decoratedArea(panel).topLeft() != placed; }))
        << "the window manager did not move the panel";
    const QPoint moved = decoratedArea(panel).topLeft();
    for (const CaptureKind kind : {CaptureKind::screen, CaptureKind::area}) {
        SCOPED_TRACE(::testing::Message() << "moved, " << nameOf(kind));
        const QString thumbnail = capture(kind, area);
        expectPlaceKept(moved, thumbnail);
    }
}

// Settings, placed by the window manager by its frame (or by the user), came back from the
// first capture's hiding after a start with its client area where its frame had stood: moved
// left and up by the decorations, and from the top edge with its title bar off the screen.
TEST_P(PanelPlaceEndToEndTest, SettingsComesBackWhereItStoodFromTheFirstCaptureOn)
{
    const QSize screen = GetParam();
    startOn(screen);
    ASSERT_FALSE(HasFatalFailure());
    // The bottom right corner, away from Settings in the middle.
    const QRect area(screen.width() - 250, screen.height() - 250, 200, 190);
    for (const bool atTop : {false, true}) {
        SCOPED_TRACE(atTop ? "moved to the top edge" : "where the window manager placed it");
        if (atTop) {
            // Started again, for a first capture after the move.
            m_first.terminate();
            ASSERT_TRUE(m_first.waitForFinished(quitHangBoundMs));
            ASSERT_TRUE(waitFor([&] { return socketFiles().isEmpty(); }));
            startProgram(
                [](PreferenceStore &store) { store.setBool(QStringLiteral("autoCopy"), false); });
            ASSERT_FALSE(HasFatalFailure());
        }
        ASSERT_FALSE(panelWindow().isEmpty()) << "no panel window";
        const QStringList before = ourWindows();
        ASSERT_EQ(launch({QStringLiteral("vintrel://settings")}), 0);
        const QString settings = newWindowOn(m_display, before, 20000);
        ASSERT_FALSE(settings.isEmpty()) << "Settings never showed";
        ASSERT_TRUE(waitFor([&] { return windowState(settings) == QLatin1String("Normal"); }));
        if (atTop) {
            // Its frame at the top edge, as the user drags it there. xdotool asks for the client
            // area's place, which openbox takes for the frame's or the client's by the window's
            // gravity: the request is corrected until the frame stands at the top.
            const QRect placed = clientArea(settings);
            int asked = placed.y();
            for (int round = 0; round < 3 && decoratedArea(settings).top() != 0; ++round) {
                asked -= decoratedArea(settings).top();
                const QRect was = decoratedArea(settings);
                xdotool({"windowmove", "--sync", settings, QString::number(placed.x() - 100),
                         QString::number(asked)});
                waitFor([&] { return decoratedArea(settings) != was; });
            }
            ASSERT_EQ(decoratedArea(settings).top(), 0)
                << "the window manager did not move Settings";
        }
        const QRect client = clientArea(settings);
        for (const CaptureKind kind :
             {CaptureKind::screen, CaptureKind::area, CaptureKind::screen}) {
            SCOPED_TRACE(nameOf(kind));
            capture(kind, area);
            const QRect now = clientArea(settings);
            EXPECT_EQ(windowState(settings).toStdString(), "Normal");
            EXPECT_EQ(now.topLeft(), client.topLeft())
                << "moved from " << client.x() << "," << client.y() << " to " << now.x() << ","
                << now.y();
            EXPECT_GE(decoratedArea(settings).top(), 0) << "its title bar is off the screen";
        }
    }
}

// The panel window, moved low by the user on a small screen, grew down past the screen's
// bottom edge when the recent strip first appeared; it moves up only as far as it must.
TEST_F(OwnWindowsEndToEndTest, APanelWindowThatGrowsLowOnTheScreenStaysOnIt)
{
    const QSize screen(1280, 800);
    startOn(screen);
    ASSERT_FALSE(HasFatalFailure());
    const QString panel = panelWindow();
    ASSERT_FALSE(panel.isEmpty()) << "no panel window";
    xdotool({"mousemove", "4", QString::number(screen.height() - 4)});
    // Its frame 400 px from the top: the strip's arrival would take it past the bottom.
    const QRect start = decoratedArea(panel);
    xdotool({"windowmove", "--sync", panel, "969",
             QString::number(400 + clientArea(panel).y() - start.y())});
    ASSERT_TRUE(waitFor([&] { return decoratedArea(panel).topLeft() == QPoint(968, 400); }))
        << "the window manager did not move the panel";
    const QRect low = decoratedArea(panel);

    const QString thumbnail = capture(CaptureKind::area, QRect(100, 100, 200, 190));
    ASSERT_FALSE(thumbnail.isEmpty());
    ASSERT_TRUE(waitFor([&] { return decoratedArea(panel).height() > low.height(); }))
        << "the panel window did not grow";
    const QRect grown = decoratedArea(panel);
    const auto described = [](const QRect &r) {
        return ::testing::Message()
               << r.x() << "," << r.y() << " " << r.width() << "×" << r.height();
    };
    ASSERT_GT(low.y() + grown.height(), screen.height()) << "it had room to grow where it stood";
    EXPECT_EQ(grown.bottom(), screen.height() - 1) << described(grown);
    EXPECT_EQ(grown.left(), low.left()) << described(grown);
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(grown)) << described(grown);
}

// A failure told while the thumbnail panel is open (the save of a second capture, which a URL
// asked for) stood clear of the thumbnail panel but could land on the panel window's rows: it
// was moved off the panel window first, then off the thumbnail panel and onto the panel window.
TEST_P(PanelPlaceEndToEndTest, ANoticeShownBesideTheThumbnailCoversNeitherItNorThePanelWindow)
{
    const QSize screen = GetParam();
    // Saves go to a file where the folder should be: each fails and says so. The thumbnail
    // stays until used, so it is still open when the failure is told.
    const QString blocker = QDir(shotsFolder()).filePath("Screenshots");
    ASSERT_TRUE(QDir().mkpath(shotsFolder()));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    startOn(screen, [&](PreferenceStore &store) {
        store.setString(QStringLiteral("screenshotsFolder"), blocker);
        store.setBool(QStringLiteral("thumbnailUntilUsed"), true);
    });
    ASSERT_FALSE(HasFatalFailure());
    const QString panel = panelWindow();
    ASSERT_FALSE(panel.isEmpty()) << "no panel window";
    xdotool({"mousemove", "4", QString::number(screen.height() - 4)});
    const QRect placed = decoratedArea(panel);
    ASSERT_GT(placed.top(), 150) << "the window manager put the panel window at the top";

    // An area picked above the panel window, its right edge over it: its thumbnail stands in
    // the band between the panel window and the top of the screen, too high for the notice to
    // stand above it and too low for it to stand below it but on the panel window; the notice
    // wants the same place, beside the area.
    const int tallest =
        int(CapturePopoverController::imageMax.height + CapturePopoverController::toolbarHeight);
    const int thumbnailHeight = std::min(tallest, placed.top() - 60);
    const int pickedHeight = thumbnailHeight - int(CapturePopoverController::toolbarHeight);
    const int bottom = (placed.top() + thumbnailHeight) / 2;
    const QRect abovePanel(placed.left() + 40 - 200, bottom - pickedHeight, 200, pickedHeight);

    const QRect whole(QPoint(0, 0), screen);
    struct Round {
        const char *name;
        CaptureKind kind;
        QRect area;
    };
    const Round rounds[] = {
        {"a full-screen capture, its thumbnail centred", CaptureKind::screen, {}},
        {"an area picked above the panel window", CaptureKind::area, abovePanel}};
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.name);
        const QString thumbnail = capture(round.kind, round.area);
        ASSERT_FALSE(thumbnail.isEmpty());
        // The new thumbnail takes the place of the last round's notice.
        ASSERT_TRUE(waitFor([] { return !windowTitled(QStringLiteral("Notice")); }));
        ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}), 0);
        const QString notice = windowTitledId(QStringLiteral("Notice"), 20000);
        ASSERT_FALSE(notice.isEmpty()) << "the failed save was told nowhere";
        ASSERT_TRUE(visibleWindows(QStringLiteral("--name"), "^Capture$").contains(thumbnail))
            << "the thumbnail panel left";

        struct Shown {
            const char *name;
            QRect area;
        };
        const Shown shown[] = {{"the panel window", decoratedArea(panel)},
                               {"the thumbnail panel", decoratedArea(thumbnail)},
                               {"the notice", decoratedArea(notice)}};
        if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty())
            run(QStringLiteral("import"), {"-window", "root",
                                           QStringLiteral("%1/notice-%2x%3-%4.png")
                                               .arg(QString::fromLocal8Bit(dir))
                                               .arg(screen.width())
                                               .arg(screen.height())
                                               .arg(int(round.kind))});
        const auto described = [](const Shown &one) {
            return ::testing::Message() << one.name << " at " << one.area.x() << "," << one.area.y()
                                        << " " << one.area.width() << "×" << one.area.height();
        };
        EXPECT_EQ(shown[0].area.topLeft(), placed.topLeft()) << described(shown[0]);
        for (const Shown &one : shown) {
            EXPECT_TRUE(whole.contains(one.area)) << described(one);
            for (const Shown &other : shown) {
                if (&one < &other) {
                    EXPECT_FALSE(one.area.intersects(other.area))
                        << described(one) << " meets " << described(other);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelPlaceEndToEndTest,
                         ::testing::Values(QSize(1920, 1080), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

enum class Compositor { none, picom };

// The panel window on a small screen, with picom drawing it or without a compositor: its
// content changes while the window manager holds the window, minimised or moving.
class PanelWindowEndToEndTest : public OwnWindowsEndToEndTest,
                                public ::testing::WithParamInterface<Compositor> {
protected:
    // Started anew, the pointer away from the panel window: the window's id.
    QString startOnSmallScreen()
    {
        startOn(QSize(1280, 800), {}, GetParam() == Compositor::picom);
        if (HasFatalFailure() || IsSkipped())
            return {};
        const QString panel = panelWindow();
        EXPECT_FALSE(panel.isEmpty()) << "no panel window";
        xdotool({"mousemove", "--sync", "4", "796"});
        return panel;
    }

    // What the last rows of the panel window read on the screen.
    static QString lastRowsRead(const QString &panel)
    {
        const QRect client = clientArea(panel);
        const QImage picture =
            screenPixels(QRect(client.left(), client.bottom() - 40, client.width(), 41));
        if (picture.isNull())
            return {};
        // Enlarged for the recogniser, as screenText() does.
        return recognizedText(
            picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    // Whether a menu of the window manager's shows: openbox's window menu, for one.
    static bool windowManagerMenuShown()
    {
        for (const QString &id :
             xdotool({"search", "--onlyvisible", "--maxdepth", "1", "--class", ""})
                 .split(u'\n', Qt::SkipEmptyParts)) {
            if (run(QStringLiteral("xprop"), {"-id", id, "_NET_WM_WINDOW_TYPE"})
                    .contains(QLatin1String("_NET_WM_WINDOW_TYPE_POPUP_MENU")))
                return true;
        }
        return false;
    }

    static ::testing::Message described(const QRect &r)
    {
        return ::testing::Message()
               << r.x() << "," << r.y() << " " << r.width() << "×" << r.height();
    }
};

// The pointer rested on the panel window's rows when a capture came, so the recent strip waited
// for it to leave. Minimised without a move of the pointer, the window was left by the pointer
// as it went, the strip came in, and the resizing for it, asked before Qt had heard of the
// minimising, mapped the window again: it came back where it stood, grown.
TEST_P(PanelWindowEndToEndTest, APanelWindowMinimisedUnderTheRestingPointerStaysMinimised)
{
    const QString panel = startOnSmallScreen();
    if (IsSkipped())
        return;
    ASSERT_FALSE(HasFatalFailure());
    const QRect before = clientArea(panel);
    xdotool({"mousemove", "--sync", QString::number(before.center().x()),
             QString::number(before.center().y())});
    ASSERT_FALSE(capture(CaptureKind::screen, {}).isEmpty());
    // Back from the capture's hiding, which may end after the thumbnail panel shows.
    ASSERT_TRUE(waitFor([&] {
        return windowState(panel) == QLatin1String("Normal") &&
               visibleWindows(QStringLiteral("--name"), "^Vintrel$").contains(panel);
    })) << "the panel window did not come back from the capture";
    ASSERT_EQ(clientArea(panel).height(), before.height())
        << "the recent strip did not wait for the pointer to leave";

    // It came back at once: the minimising is read once the program has handled it.
    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), panel});
    waitForTheProgram();
    EXPECT_EQ(windowState(panel).toStdString(), "Iconic") << "not minimised, or shown again";
    EXPECT_TRUE(stateHidden(panel)) << "shown on screen";

    // Brought back by the user, it shows the strip, where it stood.
    xdotool({QStringLiteral("windowactivate"), panel});
    ASSERT_TRUE(waitFor([&] { return windowState(panel) == QLatin1String("Normal"); }));
    EXPECT_TRUE(waitFor([&] { return clientArea(panel).height() > before.height(); }))
        << "still " << clientArea(panel).height() << " high, as before the strip appeared";
    EXPECT_TRUE(waitFor([&] { return clientArea(panel).topLeft() == before.topLeft(); }))
        << described(clientArea(panel));
}

// The window manager moves a window under the user's hand without telling it where until the
// move ends, and then gives it the size it had when the move began. A recording that started or
// stopped meanwhile had the panel window resized from where it stood before the move, so it
// jumped back there, and once dropped it was as high as before: the recording's row pushed
// "Quit Vintrel" out of view, or an empty band stayed where the row had been.
TEST_P(PanelWindowEndToEndTest, ASizeThatComesDuringAMoveIsTakenWhereTheWindowIsDropped)
{
    const QString panel = startOnSmallScreen();
    if (IsSkipped())
        return;
    ASSERT_FALSE(HasFatalFailure());
    const auto recording = [&] {
        return xdotool({QStringLiteral("getwindowname"), panel})
            .startsWith(QLatin1String("Recording"));
    };
    // Started or stopped; a stopped one once its review window has opened, which takes the
    // focus from the window manager's menu.
    const auto toggleRecording = [&] {
        const bool was = recording();
        const auto reviews = [] {
            return visibleWindows(QStringLiteral("--name"), "^Vintrel Recording$").size();
        };
        const auto before = reviews();
        EXPECT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
        return waitFor([&] { return recording() != was && (!was || reviews() > before); }, 30000);
    };
    // After a capture, as a user has it: its hiding and showing again has the window placed by
    // the program, which then asks for its place with every size. Its thumbnail panel goes.
    const QString thumbnail = capture(CaptureKind::screen, {});
    ASSERT_FALSE(thumbnail.isEmpty());
    ASSERT_TRUE(waitFor(
        [&] { return !visibleWindows(QStringLiteral("--name"), "^Capture$").contains(thumbnail); },
        30000))
        << "the thumbnail panel stayed";
    // The window's heights without and with the recording's row, taken with the window at
    // rest and the pointer off it.
    const int restingHeight = clientArea(panel).height();
    ASSERT_TRUE(toggleRecording()) << "no recording was started";
    ASSERT_TRUE(waitFor([&] { return clientArea(panel).height() > restingHeight; }))
        << "the recording's row did not show";
    const int recordingHeight = clientArea(panel).height();
    const auto fits = [&](bool recordingRow) {
        return clientArea(panel).height() == (recordingRow ? recordingHeight : restingHeight);
    };

    enum class Move { titleBar, keys };
    struct Round {
        const char *name;
        Move move;
        bool startsRecording;
        QPoint by;
    };
    // Each dropped where the window has room to grow.
    const Round rounds[] = {
        {"dragged by its title bar while a recording starts", Move::titleBar, true, {-200, 56}},
        {"moved by the window manager's keys while the recording stops",
         Move::keys,
         false,
         {0, 40}},
        // Where a size asked for is taken at once, and undone by the move's end.
        {"moved by the keys and back to where it began while a recording starts",
         Move::keys,
         true,
         {0, 0}},
        {"dragged by its title bar while the recording stops", Move::titleBar, false, {200, -96}},
    };
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.name);
        // Before the move the window fits its content, the recording on or off as the round
        // wants to change it: a change with the window at rest, the pointer off it, fits it.
        xdotool({"mousemove", "--sync", "4", "796"});
        for (int toggles = 0;
             toggles < 2 && !(recording() != round.startsRecording && fits(!round.startsRecording));
             ++toggles) {
            ASSERT_TRUE(toggleRecording()) << "the recording did not start or stop";
            waitFor([&] { return fits(recording()); });
        }
        ASSERT_NE(recording(), round.startsRecording);
        ASSERT_TRUE(fits(!round.startsRecording))
            << "at rest " << described(clientArea(panel)) << ", " << restingHeight << " high "
            << "without the recording's row, " << recordingHeight << " with it";

        // Above the recording's review window, which may have opened over it.
        xdotool({"windowactivate", "--sync", panel});
        const QRect from = clientArea(panel);
        const QPoint to = from.topLeft() + round.by;
        if (round.move == Move::titleBar) {
            const QPoint title(from.center().x(), (decoratedArea(panel).top() + from.top()) / 2);
            xdotool({"mousemove", "--sync", QString::number(title.x()), QString::number(title.y()),
                     "mousedown", "1"});
            for (int step = 1; step <= 4; ++step) {
                const QPoint at = title + round.by * step / 4;
                xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
            }
        } else {
            // Its window menu's "Move", then the arrow keys, 8 pixels a press. The menu takes
            // the keyboard once it shows; a key before that goes to the window.
            xdotool({"key", "alt+space"});
            ASSERT_TRUE(waitFor(windowManagerMenuShown)) << "no window menu";
            xdotool({"key", "m"});
            QList<std::pair<QString, int>> presses;
            for (int y = from.top() + 8; y <= to.y(); y += 8)
                presses.append({QStringLiteral("Down"), y});
            if (presses.isEmpty())
                presses = {{QStringLiteral("Down"), from.top() + 8},
                           {QStringLiteral("Up"), to.y()}};
            for (const auto &[key, y] : presses) {
                xdotool({"key", key});
                ASSERT_TRUE(waitFor([&] { return clientArea(panel).top() == y; }))
                    << "the window manager did not move the window: "
                    << described(clientArea(panel));
            }
        }
        ASSERT_TRUE(waitFor([&] { return clientArea(panel).topLeft() == to; }))
            << "the window manager did not move the window: " << described(clientArea(panel));

        ASSERT_TRUE(toggleRecording())
            << "the recording did not " << (round.startsRecording ? "start" : "stop");
        waitForTheProgram();
        // Held by the hand, it stays under it.
        EXPECT_EQ(clientArea(panel), QRect(to, from.size())) << described(clientArea(panel));

        if (round.move == Move::titleBar)
            xdotool({"mouseup", "1"});
        else
            xdotool({"key", "Return"});
        EXPECT_TRUE(waitFor([&] {
            return clientArea(panel).topLeft() == to && fits(round.startsRecording);
        })) << described(clientArea(panel))
            << ", " << restingHeight << " high without the recording's row, " << recordingHeight
            << " with it";
        if (round.startsRecording) {
            QString read;
            EXPECT_TRUE(waitFor([&] { return (read = lastRowsRead(panel)).contains("Quit"); }))
                << "the last rows read \"" << read.toStdString() << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Compositors, PanelWindowEndToEndTest,
                         ::testing::Values(Compositor::none, Compositor::picom),
                         [](const ::testing::TestParamInfo<Compositor> &info) {
                             return info.param == Compositor::none ? std::string("NoCompositor")
                                                                   : std::string("Picom");
                         });

} // namespace
} // namespace vintrel::testing
