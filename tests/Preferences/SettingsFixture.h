/*
 * Members are built in declaration order, so each may use those above it. The temporary folder
 * comes first, then the variables pointing the XDG folders into it, then the preference store and
 * the services. The update service is given the scheduler and desktop, the downloader is given the
 * discovery, and the preferences controller is built last around the model. Destruction runs in
 * reverse, after the destructor body has closed the window and flushed history.
 */
#pragma once

// A private world for the settings window: preferences, XDG folders, history store, update
// service, hotkeys, display, dialogs and desktop, each a test instance.

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/HotkeyCenter.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIDownloader.h"
#include "Platform/AppActivationCoordinator.h"
#include "Preferences/PermissionCoach.h"
#include "Preferences/PreferencesController.h"
#include "Rendering/RedactTileCache.h"
#include "Update/UpdateService.h"
#include "support/DrainEvents.h"
#include "support/FakeDesktop.h"
#include "support/FakeDisplayServer.h"
#include "support/FakeHotkeys.h"
#include "support/FakePlatform.h"
#include "support/LocalAIStandIns.h"
#include "support/ManualScheduler.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vintrel::testing {

// The logger writes into the given folder, captured by value, and its clock reads real time.
inline std::shared_ptr<DiagnosticLogger> makeLogger(const QString &folder)
{
    DiagnosticLogger::Setup setup;
    setup.folder = [folder] { return folder; };
    setup.clock = [] { return QDateTime::currentDateTime(); };
    return std::make_shared<DiagnosticLogger>(setup);
}

// An update service that fetches only from `feeds` (none: every check fails) and opens no
// window.
inline std::shared_ptr<UpdateService> makeUpdateService(QList<QUrl> feeds, Scheduler &scheduler,
                                                        Desktop &desktop)
{
    // Loopback http feeds are allowed and the current version is fixed at 1.0, while both window
    // callbacks are no-ops.
    UpdateService::Setup setup;
    setup.scheduler = &scheduler;
    setup.desktop = &desktop;
    setup.feedUrls = std::move(feeds);
    setup.allowLoopbackHttp = true;
    setup.currentVersion = QStringLiteral("1.0");
    setup.showWindow = [] {};
    setup.closeWindow = [] {};
    return std::make_shared<UpdateService>(setup);
}

class SettingsFixture : public ::testing::Test {
protected:
    // Only the config folder is made here; XDG_CONFIG_HOME below points at it.
    SettingsFixture() { QDir().mkpath(m_dir.filePath("config")); }
    ~SettingsFixture() override
    {
        // Closing first lets the window give up its hold and run its close handling while every
        // member still exists. Flushing history and draining events then settle pending work
        // before the members are destroyed.
        if (QWidget *window = m_settings->window())
            window->close();
        m_history->flush();
        drainEvents();
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString preferencesPath() const { return m_dir.filePath("preferences.json"); }
    PreferenceStore &store() { return *m_store; }

    QTemporaryDir m_dir;
    // Each variable points into the temporary folder for as long as the fixture lives.
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config"))};
    ScopedEnvironment m_data{"XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data"))};
    ScopedEnvironment m_cache{"XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath("cache"))};
    // Uses the same file that preferencesPath() returns.
    ScopedShared<PreferenceStore> m_store{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    ScopedShared<AppActivationCoordinator> m_coordinator;
    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    ScopedShared<FolderDialog, FakeFolderDialog> m_folders;
    ScopedShared<Desktop, FakeDesktop> m_desktop;
    ScopedShared<CaptureHistoryStore> m_history{std::make_shared<CaptureHistoryStore>(
        CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")})};
    ScopedShared<RedactTileCache> m_tiles;
    ScopedShared<AppModel> m_model;
    ScopedShared<DiagnosticLogger> m_logger{makeLogger(m_dir.filePath("Logs"))};
    // Depends on m_scheduler and m_desktop being declared, and so built, before it.
    ScopedShared<UpdateService> m_updates{makeUpdateService({}, *m_scheduler, *m_desktop)};
    ScopedShared<GlobalHotkeys, FakeHotkeys> m_hotkeys;
    ScopedShared<HotkeyCenter> m_hotkeyCenter;
    ScopedShared<PermissionCoach> m_coach;
    ScopedShared<LocalAIDiscovery> m_discovery{makeDiscovery()};
    ScopedShared<LocalAIDownloader> m_downloader{makeDownloader(*m_scheduler, *m_discovery)};
    // Built last, from the model declared above.
    ScopedShared<PreferencesController> m_settings{std::make_shared<PreferencesController>(
        PreferencesController::Setup{.model = m_model.get().get()})};
};

} // namespace vintrel::testing
