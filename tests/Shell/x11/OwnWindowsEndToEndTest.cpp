// What captures leave of the program's own windows, read from an X server of the test's own
// with openbox managing the screen and no tray: a window the user minimised stays minimised
// through every kind of capture; the panel window keeps the place the window manager gave it,
// or the user moved it to; and the thumbnail panel stands clear of it.

#include "PrivateScreenFixture.h"

#include <QSize>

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
    void startOn(const QSize &screen)
    {
        m_screen = screen;
        startScreen(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
        if (HasFatalFailure() || IsSkipped())
            return;
        startProgram(
            [](PreferenceStore &store) { store.setBool(QStringLiteral("autoCopy"), false); });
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
            // A refused URL is logged once the program has come round to it.
            const QString mark = QStringLiteral("vintrel://after-capture-%1").arg(++m_rounds);
            EXPECT_EQ(launch({mark}), 0);
            EXPECT_TRUE(waitFor([&] { return !logLinesWith(mark).isEmpty(); }, 10000));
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

    QSize m_screen;
    int m_rounds = 0;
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

INSTANTIATE_TEST_SUITE_P(Screens, PanelPlaceEndToEndTest,
                         ::testing::Values(QSize(1920, 1080), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

} // namespace
} // namespace vintrel::testing
