/*
 * Provides the fixture and helpers that the setup tests share. `screen` and `window` fill in
 * display-server records from a single native rectangle. `SetupFixture` starts with one primary
 * 1600×1000 screen and lets a test set both permission checks through `grant`. `activate` replays
 * the application leaving and then returning to the front. The controller is built over the
 * settings model that the base fixture already owns.
 */
#pragma once

// The settings world plus a private setup controller, and helpers that lay out screens and
// windows on the fake display server.

#include "Preferences/SetupController.h"

#include "SettingsFixture.h"

#include <QAbstractButton>
#include <QGuiApplication>

namespace vintrel::testing {

// The visible frame is the native one shortened from the top: for example, (0,0,1600,1000) with an
// inset of 30 gives (0,30,1600,970).
inline ScreenInfo screen(uint32_t id, const Rect &native, bool primary, double visibleInsetTop = 0)
{
    ScreenInfo info;
    info.id = id;
    info.name = QStringLiteral("S%1").arg(id);
    info.nativeFrame = native;
    info.nativeVisibleFrame = Rect(native.minX(), native.minY() + visibleInsetTop, native.width(),
                                   native.height() - visibleInsetTop);
    info.primary = primary;
    return info;
}

// The client rect equals the frame and `frameId` equals `id`, so the window stands as its own
// frame; the instance name is the lowercased class.
inline WindowInfo window(uint32_t id, const Rect &native, int64_t pid,
                         const QString &className = QStringLiteral("Gnome-control-center"))
{
    WindowInfo info;
    info.id = id;
    info.frameId = id;
    info.nativeFrame = native;
    info.nativeClientRect = native;
    info.pid = pid;
    info.className = className;
    info.instanceName = className.toLower();
    info.viewable = true;
    return info;
}

class SetupFixture : public SettingsFixture {
protected:
    SetupFixture() { m_display->screenList = {screen(1, Rect(0, 0, 1600, 1000), true)}; }

    // Both checks answer as told.
    void grant(bool screenCapture, bool synthesizesInput)
    {
        // A denied screen check carries the reason "untrusted", while a granted one carries an
        // empty reason.
        m_display->accessAnswer = {screenCapture,
                                   screenCapture ? QString() : QStringLiteral("untrusted")};
        m_display->synthesizesInput = synthesizesInput;
    }

    // The application comes to the front again.
    static void activate()
    {
        // Going inactive first makes the switch to active a real transition for anything listening
        // to the state change.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    }

    // The base fixture is constructed before this member, so `m_model` already exists when the
    // controller is made.
    ScopedShared<SetupController> m_setup{
        std::make_shared<SetupController>(SetupController::Setup{.model = m_model.get().get()})};
};

} // namespace vintrel::testing
