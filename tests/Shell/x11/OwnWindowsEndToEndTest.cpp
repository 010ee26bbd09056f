// What captures leave of the program's own windows, read from an X server of the test's own
// with openbox managing the screen and no tray: a window the user minimised stays minimised
// through every kind of capture.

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

} // namespace
} // namespace vintrel::testing
