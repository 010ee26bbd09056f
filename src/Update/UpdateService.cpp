/*
 * Runs the self-updater on the GUI thread, in two chains. A check goes check → runCheck →
 * UpdateFeedFetch → checkFinished. An install goes installAvailableUpdate → downloadAndInstall →
 * UpdateDownload → downloadFinished → installer on the SerialQueue worker → installFinished →
 * quit. Each stage's owner (m_fetch, m_download, m_install) is what isBusyUpdating and the guards
 * in check test, and resetting an owner drops that stage's callback. Results reach the UI only
 * through setStatus, setChecking and setUiState, which emit a signal only when the value really
 * changes. The destructor relies on the shared m_installed flag to decide whether the archive
 * still belongs to this process.
 */
#include "Update/UpdateService.h"

#include "Foundation/Brand.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/Files.h"
#include "Foundation/PreferenceStore.h"
#include "Foundation/SerialQueue.h"
#include "Foundation/SharedInstance.h"
#include "Platform/Desktop.h"
#include "Update/UpdateDownload.h"
#include "Update/UpdateFeedFetch.h"
#include "Update/UpdateInstaller.h"
#include "Update/UpdatePreferences.h"
#include "Update/UpdateVersion.h"
#include "Update/UpdateWindowController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

namespace vintrel {

namespace {

using Kind = UpdateUIState::Kind;
namespace keys = updatePreferenceKeys;

SharedInstance<UpdateService> &updateServiceSlot()
{
    // A function-local static, so the default service is built on first use of shared();
    // setSharedForTesting swaps what the same slot hands out.
    static SharedInstance<UpdateService> instance([] { return std::make_shared<UpdateService>(); });
    return instance;
}

// Falls back twice: Setup's version, then the build's, then a fixed "1.0.0"; with an empty Setup
// version and a build version "2.1", the result is "2.1".
QString versionOrDefault(const QString &version)
{
    if (!version.isEmpty())
        return version;
    const QString built = Brand::version();
    return built.isEmpty() ? QStringLiteral("1.0.0") : built;
}

} // namespace

UpdateService::UpdateService(QObject *parent) : UpdateService(Setup{}, parent) {}

UpdateService::UpdateService(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)),
      m_currentVersion(versionOrDefault(m_setup.currentVersion)), m_status(tr("Not checked yet")),
      m_network(new QNetworkAccessManager(this))
{
    // A build with no endpoints shows the not-configured sentence from the start instead of "Not
    // checked yet".
    if (!isConfigured())
        m_status = notConfiguredMessage();
}

// The fetch and the download stop their replies while the network manager still lives.
UpdateService::~UpdateService()
{
    // Nothing to clean up unless an install was started and its result has not yet come back.
    if (!m_install.isPending())
        return;
    // The program quits while the update unpacks: the installer stops unzip and removes its
    // folder; the download goes too, as nothing would come back for it.
    m_install.cancel();
    m_installQueue.reset();
    // The flag is null when no install ever started, and the worker sets it only after the
    // installer succeeded. At that point the archive belongs to the relaunch script, which removes
    // it after the swap.
    if (m_installed && m_installed->load())
        return; // in place already; the relaunch script takes over
    QFile::remove(m_installingArchive);
    DiagnosticLogger::log(QStringLiteral("Update install stopped by the quit; removed the "
                                         "unpacked files and the download ") +
                          m_installingArchive);
}

UpdateService &UpdateService::shared()
{
    return updateServiceSlot().get();
}

void UpdateService::setSharedForTesting(std::shared_ptr<UpdateService> service)
{
    updateServiceSlot().replace(std::move(service));
}

bool UpdateService::autoCheck()
{
    return keys::autoCheck.value();
}

void UpdateService::setAutoCheck(bool on)
{
    keys::autoCheck.set(on);
}

QList<QUrl> UpdateService::feedEndpoints() const
{
    return m_setup.feedUrls ? *m_setup.feedUrls : updatefeed::endpoints();
}

bool UpdateService::isConfigured() const
{
    return !feedEndpoints().isEmpty();
}

QString UpdateService::notConfiguredMessage()
{
    return QCoreApplication::translate("UpdateService",
                                       "Updates are not configured in this build.");
}

void UpdateService::checkOnLaunchIfNeeded()
{
    // A check that can only fail would run, and log, every interval for nothing.
    if (!isConfigured())
        return;
    startAutomaticChecks();
    if (!autoCheck())
        return;
    // Empty or unparsable stored text gives an invalid date, which falls through to a check. With
    // the last check at 10:00 and now 10:10, 600000 ms is below 900000 and nothing runs; at 10:15
    // it runs.
    const QDateTime last = QDateTime::fromString(keys::lastCheck.value(), Qt::ISODate);
    const QDateTime now = m_setup.clock ? m_setup.clock() : QDateTime::currentDateTimeUtc();
    // A date in the future (the clock was set back) counts as recent.
    if (last.isValid() && last.msecsTo(now) < qint64(interval * 1000))
        return;
    check(false);
}

void UpdateService::startAutomaticChecks()
{
    if (!isConfigured())
        return;
    // Assigning over the previous handle is how a second call restarts the timer. The autoCheck
    // preference is read at each tick, so toggling it needs no restart.
    m_timer = scheduler().every(interval, this, [this] {
        if (autoCheck())
            check(false);
    });
}

bool UpdateService::isBusyUpdating() const
{
    // A download counts from its start until downloadFinished releases it; an install counts until
    // its result is delivered.
    return m_download || m_install.isPending();
}

void UpdateService::check(bool interactive)
{
    if (m_install.isPending()) {
        // The program is about to be replaced; there is nothing left to check.
        if (interactive)
            showWindow();
        return;
    }
    // Only automatic checks stop here; an interactive one goes on and stops the download below.
    if (!interactive && isBusyUpdating())
        return;
    if (!isConfigured()) {
        if (interactive) {
            // At rest, the window's title is the status: the sentence and an OK button, with
            // no "Try Again" that could only fail again.
            setStatus(notConfiguredMessage());
            setUiState(UpdateUIState::idle());
            showWindow();
        }
        return;
    }
    // Destroying the old fetch drops its callback, which is what keeps a replaced check from
    // publishing.
    m_fetch.reset();
    stopDownload();
    runCheck(interactive);
}

void UpdateService::runCheck(bool interactive)
{
    setChecking(true);
    setStatus(tr("Checking…"));
    setUiState(UpdateUIState::checking());
    if (interactive)
        showWindow();

    UpdateFeedFetch::Setup fetch;
    fetch.endpoints = feedEndpoints();
    fetch.allowLoopbackHttp = m_setup.allowLoopbackHttp || updatefeed::allowsLoopbackHttp();
    fetch.scheduler = &scheduler();
    fetch.network = m_network;
    m_fetch = std::make_unique<UpdateFeedFetch>(
        std::move(fetch), [this, interactive](Result<RemoteVersion, UpdateError> result) {
            checkFinished(std::move(result), interactive);
        });
    m_fetch->start();
}

void UpdateService::checkFinished(Result<RemoteVersion, UpdateError> result, bool interactive)
{
    // Called from inside the fetch, which therefore goes later.
    m_fetch.release()->deleteLater();

    if (result) {
        const RemoteVersion &remote = result.value();
        const QDateTime now = m_setup.clock ? m_setup.clock() : QDateTime::currentDateTimeUtc();
        m_lastChecked = now;
        emit lastCheckedChanged();
        keys::lastCheck.set(now.toUTC().toString(Qt::ISODate));

        // Zero or less means the feed's version is not newer; remote "2.0" against current "2.0"
        // is up to date.
        if (updateversion::compare(remote.version, m_currentVersion) <= 0) {
            presentUpToDate(interactive);
        } else {
            // The address is chosen in order: the feed's url if webAddress accepts it, then
            // Setup's fallback, then the service root. An empty QUrl is used only when all of
            // these are absent.
            std::optional<QUrl> address =
                remote.url ? updatefeed::webAddress(*remote.url) : std::nullopt;
            if (!address)
                address =
                    m_setup.fallbackAddress ? m_setup.fallbackAddress : updatefeed::serviceRoot();
            setStatus(tr("Version %1 is available").arg(remote.version));
            setUiState(UpdateUIState::available(remote.version, m_currentVersion,
                                                address.value_or(QUrl()), remote.notes));
            // With "2.0" suppressed, an automatic check finding "2.1" still opens the window;
            // finding "2.0" it only updates the state.
            if (interactive || keys::suppressedVersion.value() != remote.version)
                showWindow();
        }
        DiagnosticLogger::log(QStringLiteral("Update check: current=") + m_currentVersion +
                              QStringLiteral(" remote=") + remote.version);
    } else {
        DiagnosticLogger::log(QStringLiteral("Update check failed: ") + result.error().message());
        setStatus(tr("Could not check for updates"));
        if (interactive) {
            // Only a check the user asked for surfaces the failure; an automatic one leaves the
            // window's state at rest and changes just the status line.
            setUiState(UpdateUIState::failed(
                tr("%1 could not reach the update feed to check for a newer build.")
                    .arg(Brand::displayName())));
            showWindow();
        } else {
            setUiState(UpdateUIState::idle());
        }
    }
    setChecking(false);
}

void UpdateService::presentUpToDate(bool interactive)
{
    setStatus(tr("You’re on the latest version (%1)").arg(m_currentVersion));
    setUiState(UpdateUIState::upToDate(m_currentVersion));
    // An automatic check passes through upToDate and settles at idle, so listeners see two state
    // changes.
    if (interactive)
        showWindow();
    else
        setUiState(UpdateUIState::idle());
}

void UpdateService::cancelCheck()
{
    m_fetch.reset();
    stopDownload();
    setChecking(false);
    // "Cancelled" appears only when a check or download was actually running; otherwise the status
    // keeps its text.
    if (m_uiState.is(Kind::checking) || m_uiState.is(Kind::downloading))
        setStatus(tr("Cancelled"));
    setUiState(UpdateUIState::idle());
}

void UpdateService::installAvailableUpdate()
{
    if (!m_uiState.is(Kind::available))
        return;
    // Copies: the state changes under the download's feet.
    const QString version = m_uiState.version();
    const QUrl url = m_uiState.url();
    downloadAndInstall(version, url);
}

void UpdateService::remindLater()
{
    if (m_uiState.is(Kind::available))
        keys::suppressedVersion.set(m_uiState.version());
    closeWindow();
}

void UpdateService::downloadAndInstall(const QString &version, const QUrl &url)
{
    // Only the URL path is examined, so a query string does not matter, and "Update.ZIP" counts as
    // "zip".
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    if (extension != QLatin1String("zip") && extension != QLatin1String("dmg")) {
        // Not an archive: a page that explains the update.
        if (updatefeed::webAddress(url.toString()))
            desktop().openUrl(url);
        return;
    }
    setUiState(UpdateUIState::downloading(version, 0));
    setStatus(tr("Downloading %1…").arg(version));

    QString folder;
    if (m_setup.downloadFolder) {
        folder = m_setup.downloadFolder();
    } else {
        const auto privateFolder = files::privateTemporaryFolder();
        // The failure goes through downloadFinished so it gets the same log and failed state;
        // m_download is still null here, hence the check there.
        if (!privateFolder) {
            downloadFinished(UpdateError::fileFailed(privateFolder.error().message()), version);
            return;
        }
        folder = privateFolder.value();
    }

    UpdateDownload::Setup download;
    download.url = url;
    download.folder = folder;
    download.allowLoopbackHttp = m_setup.allowLoopbackHttp || updatefeed::allowsLoopbackHttp();
    download.scheduler = &scheduler();
    download.network = m_network;
    m_download = std::make_unique<UpdateDownload>(
        std::move(download),
        [this, version](double fraction) {
            // Reports after the state moved on are dropped.
            if (m_uiState.is(Kind::downloading))
                setUiState(UpdateUIState::downloading(version, fraction));
        },
        [this, version](Result<QString, UpdateError> result) {
            // The version is captured by value, because the window state it came from may change
            // before the download ends.
            downloadFinished(std::move(result), version);
        });
    m_download->start();
}

void UpdateService::downloadFinished(Result<QString, UpdateError> result, const QString &version)
{
    if (m_download)
        m_download.release()->deleteLater(); // called from inside it

    if (!result) {
        const QString message = result.error().message();
        DiagnosticLogger::log(QStringLiteral("Update install failed: ") + message);
        setUiState(UpdateUIState::failed(message));
        setStatus(message);
        return;
    }
    const QString archive = result.value();
    setUiState(UpdateUIState::installing(version));
    setStatus(tr("Installing %1…").arg(version));
    // The default installer forwards the stop token, so quitting can kill unzip.
    Installer installer = m_setup.installer;
    if (!installer) {
        installer = [](const QString &file, const QString &expected, std::stop_token stop) {
            UpdateInstaller::Setup setup;
            setup.stop = std::move(stop);
            return UpdateInstaller::installAndRelaunch(file, expected, setup);
        };
    }
    // Created once and reused, so the destructor always has one queue to wait on.
    if (!m_installQueue)
        m_installQueue =
            std::make_unique<SerialQueue>(QStringLiteral("app.vintrel.update.install"));
    m_installingArchive = archive;
    // A fresh flag for each install, shared with the worker and read by the destructor after the
    // queue is gone.
    m_installed = std::make_shared<std::atomic<bool>>(false);
    m_install = background::run(
        *m_installQueue, this,
        [installer, archive, version, installed = m_installed](std::stop_token stop) {
            auto result = installer(archive, version, std::move(stop));
            if (result)
                *installed = true;
            return result;
        },
        [this, archive](Result<Done, UpdateInstallError> installed) {
            installFinished(installed, archive);
        });
}

void UpdateService::installFinished(const Result<Done, UpdateInstallError> &result,
                                    const QString &archive)
{
    if (result) {
        // The offered version is no longer pending. Preferences are flushed before the exit so the
        // write is not lost.
        keys::suppressedVersion.remove();
        PreferenceStore::shared().flush();
        if (m_setup.terminate)
            m_setup.terminate();
        else
            QCoreApplication::exit(0); // quit() could be refused by a window that stays open
        return;
    }
    // The archive stays, so the user can still unpack it by hand.
    desktop().openUrl(QUrl::fromLocalFile(archive));
    const QString message = result.error().message();
    DiagnosticLogger::log(QStringLiteral("Update install failed: ") + message);
    setUiState(UpdateUIState::failed(message));
    setStatus(message);
}

void UpdateService::stopDownload()
{
    m_download.reset(); // removes what it saved so far
}

void UpdateService::setStatus(const QString &status)
{
    // Comparing first keeps repeated identical updates from emitting; setChecking and setUiState
    // follow the same rule.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void UpdateService::setChecking(bool checking)
{
    if (checking == m_isChecking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged();
}

void UpdateService::setUiState(const UpdateUIState &state)
{
    if (state == m_uiState)
        return;
    m_uiState = state;
    emit uiStateChanged();
}

void UpdateService::showWindow()
{
    if (m_setup.showWindow)
        m_setup.showWindow();
    else
        UpdateWindowController::shared().show();
}

void UpdateService::closeWindow()
{
    if (m_setup.closeWindow)
        m_setup.closeWindow();
    else
        UpdateWindowController::shared().close();
}

Scheduler &UpdateService::scheduler() const
{
    // A Setup pointer overrides the shared instance; desktop() below does the same.
    return m_setup.scheduler ? *m_setup.scheduler : Scheduler::shared();
}

Desktop &UpdateService::desktop() const
{
    return m_setup.desktop ? *m_setup.desktop : Desktop::shared();
}

} // namespace vintrel
