#pragma once

#include "Foundation/Background.h"
#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"
#include "Update/UpdateFeed.h"
#include "Update/UpdateInstallError.h"
#include "Update/UpdateUIState.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

namespace vintrel {
class SerialQueue;
}

namespace vintrel {

class Desktop;
class UpdateDownload;
class UpdateFeedFetch;

// The self-updater: checks the update feed at launch, every 900 s and on request, publishes
// what it found for the Software Update window and the About pane, and downloads, installs and
// relaunches into a newer build.
//
// GUI thread; every member returns at once and results arrive through the change signals.
// Only the newest check publishes anything: a check that a newer one or `cancelCheck()`
// replaced ends silently. Automatic checks leave a running download or installation alone.
class UpdateService : public QObject {
    Q_OBJECT
public:
    // The period of automatic checks and the least age of the last check for a launch check,
    // in seconds.
    static constexpr double interval = 900;

    // Runs on a worker; `stop` is requested when the program quits meanwhile.
    using Installer = std::function<Result<Done, UpdateInstallError>(
        const QString &archive, const QString &version, std::stop_token stop)>;

    struct Setup {
        Scheduler *scheduler = nullptr; // null: the shared one
        Desktop *desktop = nullptr;     // null: the shared one
        // None: the build's endpoints (updatefeed::endpoints).
        std::optional<QList<QUrl>> feedUrls;
        // Where a feed without a usable "url" sends the user; none: updatefeed::serviceRoot.
        std::optional<QUrl> fallbackAddress;
        // Tests only: feed and download may use plain HTTP to 127.0.0.1.
        bool allowLoopbackHttp = false;
        QString currentVersion;                        // empty: the build's version
        std::function<QDateTime()> clock;              // empty: the system clock
        std::function<QString()> downloadFolder;       // empty: the private temporary folder
        Installer installer;                           // empty: UpdateInstaller; runs on a worker
        std::function<void()> terminate;               // empty: quits the application
        std::function<void()> showWindow, closeWindow; // empty: the Software Update window
    };

    explicit UpdateService(QObject *parent = nullptr);
    explicit UpdateService(Setup setup, QObject *parent = nullptr);
    // An installation still running (the program quits) is stopped and waited for, and its
    // unpacked files and the downloaded archive are removed, with a line in the log.
    ~UpdateService() override;

    static UpdateService &shared();
    static void setSharedForTesting(std::shared_ptr<UpdateService> service);

    // The "autoCheckUpdates" preference: on unless a false is stored. Writing it starts or
    // stops nothing; the timer reads it at each tick.
    static bool autoCheck();
    static void setAutoCheck(bool on);

    // Whether there is an update feed to ask: the build names a host (or the test feed is
    // set). Without one nothing is checked, automatically or on request.
    bool isConfigured() const;
    // What a build without an update feed says wherever updates are offered.
    static QString notConfiguredMessage();

    // The last successful feed fetch of this run.
    const std::optional<QDateTime> &lastChecked() const { return m_lastChecked; }
    // The About pane's line: "Not checked yet", "Checking…", "Version 2.0 is available", …
    const QString &status() const { return m_status; }
    bool isChecking() const { return m_isChecking; }
    const UpdateUIState &uiState() const { return m_uiState; }
    QString currentVersion() const { return m_currentVersion; }

    // Starts the timer and, when automatic checks are on and the last one is at least
    // `interval` old (or unknown), one automatic check. Does nothing when not configured.
    void checkOnLaunchIfNeeded();
    // (Re)starts the repeating timer; each tick checks when `autoCheck()` is on. Does nothing
    // when not configured.
    void startAutomaticChecks();
    // Starts a check, replacing a running one. `interactive`: the user asked, so the window
    // opens and reports the result; an interactive check also stops a running download. An
    // automatic check does nothing while an update downloads or installs, and no check
    // interrupts an installation. When not configured, an interactive check opens the window
    // at rest with that as its title, and an automatic one does nothing.
    void check(bool interactive);
    // Stops a running check or download; the state becomes `idle`, the status "Cancelled"
    // when something was stopped.
    void cancelCheck();
    // In `available`: downloads the update, installs it and ends the program, or, for an
    // address that is not a zip or dmg archive, opens it in the browser.
    void installAvailableUpdate();
    // Puts off the offered version for automatic checks, and closes the window.
    void remindLater();

signals:
    void lastCheckedChanged();
    void statusChanged();
    void isCheckingChanged();
    void uiStateChanged();

private:
    QList<QUrl> feedEndpoints() const;
    void runCheck(bool interactive);
    void checkFinished(Result<RemoteVersion, UpdateError> result, bool interactive);
    void presentUpToDate(bool interactive);
    void downloadAndInstall(const QString &version, const QUrl &url);
    void downloadFinished(Result<QString, UpdateError> result, const QString &version);
    void installFinished(const Result<Done, UpdateInstallError> &result, const QString &archive);
    void stopDownload();
    bool isBusyUpdating() const;

    void setStatus(const QString &status);
    void setChecking(bool checking);
    void setUiState(const UpdateUIState &state);
    void showWindow();
    void closeWindow();
    Scheduler &scheduler() const;
    Desktop &desktop() const;

    const Setup m_setup;
    const QString m_currentVersion;
    std::optional<QDateTime> m_lastChecked;
    QString m_status;
    bool m_isChecking = false;
    UpdateUIState m_uiState = UpdateUIState::idle();

    QNetworkAccessManager *m_network;
    std::unique_ptr<UpdateFeedFetch> m_fetch;
    std::unique_ptr<UpdateDownload> m_download;
    BackgroundTask m_install;
    QString m_installingArchive;
    // Set by the installer's worker once the new build is in place for the relaunch.
    std::shared_ptr<std::atomic<bool>> m_installed;
    // The installer's own worker, so the end of the service can wait for it.
    std::unique_ptr<SerialQueue> m_installQueue;
    ScopedTask m_timer;
};

} // namespace vintrel
