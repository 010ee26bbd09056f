/*
 * Tests UpdateService, which checks feed endpoints in order and compares the remote version with
 * the current one. It publishes a status string and an UpdateUIState, and on request downloads the
 * offered archive, hands it to an installer and then terminates. The fixture injects everything
 * the service reaches: a ManualScheduler for the timer, a TestHttpServer serving two feed paths, a
 * fixed clock, a download folder, and lambdas that count installer calls, terminations and window
 * shows and closes. Signal connections record each published status and UI state kind, so tests
 * can assert the exact sequence. Checks and downloads finish asynchronously, so tests wait with
 * waitFor and drainEvents.
 */
#include "Update/UpdateService.h"

#include "Foundation/Brand.h"
#include "Update/SoftwareUpdateView.h"
#include "Update/UpdatePreferences.h"
#include "UpdateTestEnvironment.h"
#include "support/DrainEvents.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <mutex>

using namespace vintrel;
using namespace vintrel::testing;
using Kind = UpdateUIState::Kind;
using Response = TestHttpServer::Response;
namespace keys = updatePreferenceKeys;

namespace {

// feedFor("2.0") gives {"version": "2.0", "notes": "Sharper arrows"}; the url member is added only
// when one is given.
QByteArray feedFor(const QString &version, const QString &url = {})
{
    QByteArray json = "{\"version\": \"" + version.toUtf8() + "\"";
    if (!url.isEmpty())
        json += ", \"url\": \"" + url.toUtf8() + "\"";
    return json + ", \"notes\": \"Sharper arrows\"}";
}

// The server sends `after` bytes of the body and then holds until releaseStalls. With 1000 bytes
// held at 125, a download reports a fraction of 0.125.
Response stalled(QByteArray body, qint64 after)
{
    Response response = Response::withBody(std::move(body));
    response.stallAfter = after;
    return response;
}

class UpdateServiceTest : public ::testing::Test {
protected:
    UpdateServiceTest() { QDir().mkpath(downloads()); }

    std::unique_ptr<UpdateService> makeService()
    {
        UpdateService::Setup setup;
        setup.scheduler = m_scheduler.get();
        // Two endpoints in order: the service tries /a first and falls back to /b.
        setup.feedUrls =
            QList<QUrl>{m_server.url("/a/version.json"), m_server.url("/b/version.json")};
        // The address offered when the feed gives no usable archive url.
        setup.fallbackAddress = QUrl("https://updates.example/");
        // Lets the service reach the test server over plain http on loopback; other http hosts are
        // still refused.
        setup.allowLoopbackHttp = true;
        setup.currentVersion = QStringLiteral("1.5");
        // The service reads time only from this lambda, so the stored last-check value is exact.
        setup.clock = [this] { return m_now; };
        setup.downloadFolder = [this] { return downloads(); };
        // Records "archive version" under the mutex and returns m_installResult. The stop token is
        // not consulted.
        setup.installer = [this](const QString &archive, const QString &version, std::stop_token) {
            std::lock_guard lock(m_installMutex);
            m_installed.append(archive + " " + version);
            return m_installResult;
        };
        setup.terminate = [this] { ++m_terminated; };
        setup.showWindow = [this] { ++m_shown; };
        setup.closeWindow = [this] { ++m_closed; };
        auto service = std::make_unique<UpdateService>(std::move(setup));
        QObject::connect(service.get(), &UpdateService::statusChanged,
                         [this, s = service.get()] { m_statuses.append(s->status()); });
        QObject::connect(service.get(), &UpdateService::uiStateChanged,
                         [this, s = service.get()] { m_states.push_back(s->uiState().kind()); });
        QObject::connect(service.get(), &UpdateService::isCheckingChanged,
                         [this] { ++m_checkingChanges; });
        return service;
    }
    // Created on first use, so a test can set preferences before the service reads them.
    UpdateService &service()
    {
        if (!m_service)
            m_service = makeService();
        return *m_service;
    }

    QString downloads() const { return m_env.path("downloads"); }
    QStringList downloadedFiles() const
    {
        return QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Only /a is served. The /b path is used only by tests that set it themselves.
    void serveFeed(const QByteArray &body)
    {
        m_server.respond("/a/version.json", Response::withBody(body));
    }
    void finishCheck(UpdateService &updates)
    {
        ASSERT_TRUE(waitFor([&] { return !updates.isChecking(); }));
    }
    void finishCheck() { finishCheck(service()); }
    // A check that finds 2.0 at `/files/update.zip`, so "Install Update" downloads it.
    void offerUpdate(const Response &archive)
    {
        m_server.respond("/files/update.zip", archive);
        serveFeed(feedFor("2.0", m_server.url("/files/update.zip").toString()));
        service().check(true);
        finishCheck();
        ASSERT_TRUE(service().uiState().is(Kind::available));
        m_statuses.clear();
        m_states.clear();
    }
    QStringList installed()
    {
        std::lock_guard lock(m_installMutex);
        return m_installed;
    }

    UpdateTestEnvironment m_env;
    TestHttpServer m_server;
    // The fixture owns the scheduler; the service is given a raw pointer to it.
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>();
    QDateTime m_now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    std::unique_ptr<UpdateService> m_service;
    std::mutex m_installMutex;
    QStringList m_installed;
    // Installs succeed unless a test sets an error here.
    Result<Done, UpdateInstallError> m_installResult = Done{};
    int m_terminated = 0;
    int m_shown = 0;
    int m_closed = 0;
    int m_checkingChanges = 0;
    QStringList m_statuses;
    std::vector<Kind> m_states;
};

} // namespace

// A launch check runs when there is no stored time, when 900 s or more have passed, or when the
// stored text is not a date. It is skipped at 899 s and for a time in the future.
TEST_F(UpdateServiceTest, ChecksAtLaunchOnlyWhenTheLastCheckIsOldEnough)
{
    serveFeed(feedFor("1.5"));
    const struct {
        const char *name;
        std::optional<QString> stored;
        bool checks;
    } cases[] = {
        {"never checked", std::nullopt, true},
        {"899 s ago", m_now.addSecs(-899).toString(Qt::ISODate), false},
        {"900 s ago", m_now.addSecs(-900).toString(Qt::ISODate), true},
        {"in the future", m_now.addSecs(3600).toString(Qt::ISODate), false},
        {"not a date", QStringLiteral("yesterday"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            keys::lastCheck.set(*c.stored);
        else
            keys::lastCheck.remove();
        const int before = m_server.requestCount("/a/version.json");
        auto updates = makeService();
        updates->checkOnLaunchIfNeeded();
        EXPECT_EQ(updates->isChecking(), c.checks);
        finishCheck(*updates);
        EXPECT_EQ(m_server.requestCount("/a/version.json") - before, c.checks ? 1 : 0);
        if (c.checks) {
            // A check stores the injected clock's time in ISO form with a Z suffix.
            EXPECT_EQ(keys::lastCheck.value(), "2024-05-01T12:00:00Z");
        }
    }
    EXPECT_EQ(m_shown, 0);
}

TEST_F(UpdateServiceTest, TimerTicksEvery900SecondsAndChecksOnlyWhenSwitchedOn)
{
    serveFeed(feedFor("1.5"));
    UpdateService::setAutoCheck(false);
    service().checkOnLaunchIfNeeded();
    // The first 900 s tick comes with automatic checks off, so no request is made.
    m_scheduler->advance(900);
    drainEvents();
    EXPECT_EQ(m_server.requestCount("/a/version.json"), 0);

    UpdateService::setAutoCheck(true);
    // Ticks fall at 900 s intervals from the start, so after 900 + 899 s no check runs and the
    // next second's tick at 1800 s starts one.
    m_scheduler->advance(899);
    EXPECT_FALSE(service().isChecking());
    m_scheduler->advance(1);
    EXPECT_TRUE(service().isChecking());
    finishCheck();
    EXPECT_EQ(m_server.requestCount("/a/version.json"), 1);
}

// A failing first endpoint is silent when the second one answers: the log shows only the
// comparison line.
TEST_F(UpdateServiceTest, FailedFirstEndpointFallsToTheSecondWithoutALogLine)
{
    m_server.respond("/a/version.json", Response::withBody("gone", 404));
    m_server.respond("/b/version.json", Response::withBody(feedFor("2.0")));
    service().check(false);
    finishCheck();

    EXPECT_TRUE(service().uiState().is(Kind::available));
    EXPECT_EQ(service().status(), "Version 2.0 is available");
    EXPECT_TRUE(service().lastChecked().has_value());
    const QString log = m_env.log();
    EXPECT_TRUE(log.contains("Update check: current=1.5 remote=2.0")) << log.toStdString();
    EXPECT_FALSE(log.contains("failed")) << log.toStdString();
}

TEST_F(UpdateServiceTest, BothEndpointsFailingReportsTheSecondError)
{
    m_server.respond("/a/version.json", Response::withBody("gone", 404));
    Response page = Response::withBody(feedFor("2.0"));
    page.headers.append(
        std::pair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
    // The second endpoint returns a good feed labelled as HTML, which is refused with
    // cannotParseResponse; that is the error reported, not the first endpoint's 404.
    m_server.respond("/b/version.json", page);

    service().check(false);
    finishCheck();
    // A check the user did not ask for fails quietly: idle state, a short status, no window, and
    // no time recorded.
    EXPECT_TRUE(service().uiState().is(Kind::idle));
    EXPECT_EQ(service().status(), "Could not check for updates");
    EXPECT_EQ(m_shown, 0);
    EXPECT_FALSE(service().lastChecked().has_value());

    service().check(true);
    finishCheck();
    EXPECT_EQ(
        service().uiState(),
        UpdateUIState::failed(Brand::displayName() +
                              " could not reach the update feed to check for a newer build."));
    // A check the user asked for shows the window twice: when it starts and when it fails.
    EXPECT_EQ(m_shown, 2); // when it started and when it failed
    const QString log = m_env.log();
    // One failure line per check; the first endpoint's 404 never appears.
    EXPECT_EQ(log.count("Update check failed: " + UpdateError::cannotParseResponse().message()), 2)
        << log.toStdString();
    EXPECT_FALSE(log.contains("404")) << log.toStdString();
}

// A build that names no update host: the service as the program makes it, with the build's
// own endpoints.
TEST_F(UpdateServiceTest, WithoutAnUpdateHostNothingIsCheckedAndTheUserIsToldWhy)
{
    ASSERT_FALSE(qEnvironmentVariableIsSet("VINTREL_TEST_UPDATE_FEED"));
    UpdateService::Setup setup;
    setup.scheduler = m_scheduler.get();
    setup.showWindow = [this] { ++m_shown; };
    UpdateService updates(std::move(setup));
    ASSERT_FALSE(updates.isConfigured());
    const QString notConfigured = QStringLiteral("Updates are not configured in this build.");
    EXPECT_EQ(updates.status(), notConfigured);

    // No launch check, and no timer to run one later.
    updates.checkOnLaunchIfNeeded();
    EXPECT_FALSE(updates.isChecking());
    // Three full intervals pass with no check, because an unconfigured service starts no timer.
    m_scheduler->advance(UpdateService::interval * 3);
    drainEvents();
    EXPECT_FALSE(updates.isChecking());
    updates.check(false);
    EXPECT_FALSE(updates.isChecking());
    EXPECT_EQ(m_shown, 0);

    // Check for Updates… opens the window, whose title at rest is the status.
    updates.check(true);
    EXPECT_FALSE(updates.isChecking());
    EXPECT_EQ(m_shown, 1);
    EXPECT_TRUE(updates.uiState().is(Kind::idle));
    EXPECT_EQ(updates.status(), notConfigured);
    // The view's title at rest is the status text.
    EXPECT_EQ(SoftwareUpdateView::content(updates.uiState(), updates.status(), "Vintrel", {}).title,
              notConfigured);
    drainEvents();
    EXPECT_FALSE(m_env.log().contains("Update check")) << m_env.log().toStdString();
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(UpdateServiceTest, NothingNewerIsReportedOnlyWhenTheUserAsked)
{
    serveFeed(feedFor("1.5.0"));
    service().check(false);
    finishCheck();
    // A check the user did not ask for passes through upToDate and returns to idle. "1.5.0" counts
    // as equal to the current "1.5".
    EXPECT_EQ(m_states, (std::vector<Kind>{Kind::checking, Kind::upToDate, Kind::idle}));
    EXPECT_EQ(service().status(), "You’re on the latest version (1.5)");
    EXPECT_EQ(m_shown, 0);

    service().check(true);
    finishCheck();
    EXPECT_EQ(service().uiState(), UpdateUIState::upToDate("1.5"));
    // When the user asked, upToDate is kept, and the window is shown twice, at start and on the
    // result.
    EXPECT_EQ(m_shown, 2);

    // Cancelling a finished check keeps its status.
    service().cancelCheck();
    EXPECT_TRUE(service().uiState().is(Kind::idle));
    EXPECT_EQ(service().status(), "You’re on the latest version (1.5)");
}

TEST_F(UpdateServiceTest, PutOffVersionOpensTheWindowOnlyWhenTheUserAsks)
{
    keys::suppressedVersion.set("2.0");
    serveFeed(feedFor("2.0"));
    // A version the user put off is still reported as available, but a check the user did not ask
    // for does not open the window for it.
    service().check(false);
    finishCheck();
    EXPECT_TRUE(service().uiState().is(Kind::available));
    EXPECT_EQ(service().status(), "Version 2.0 is available");
    EXPECT_EQ(m_shown, 0);

    serveFeed(feedFor("2.1"));
    service().check(false);
    finishCheck();
    // A newer version than the one put off opens the window even without the user asking.
    EXPECT_EQ(m_shown, 1);

    serveFeed(feedFor("2.0"));
    service().check(true);
    finishCheck();
    // Asking shows the window even for the put-off version: at start and on the result, 1 to 3.
    EXPECT_EQ(m_shown, 3);

    // Reminding later closes the window and leaves the put-off version and the available state as
    // they were.
    service().remindLater();
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(keys::suppressedVersion.value(), "2.0");
    EXPECT_TRUE(service().uiState().is(Kind::available));
}

TEST_F(UpdateServiceTest, FeedWithoutAUsableAddressOffersTheServiceRoot)
{
    // An empty url, a file url and unparseable text all fall back to the service root.
    for (const QString &url : {QString(), QString("file:///tmp/x.zip"), QString("not a url")}) {
        SCOPED_TRACE(url.toStdString());
        serveFeed(feedFor("2.0", url));
        service().check(true);
        finishCheck();
        EXPECT_EQ(service().uiState(),
                  UpdateUIState::available("2.0", "1.5", QUrl("https://updates.example/"),
                                           QString("Sharper arrows")));
    }
    // That page is not an archive: it opens in the browser, and nothing is downloaded.
    service().installAvailableUpdate();
    EXPECT_EQ(m_env.desktop().calls, QStringList{"open https://updates.example/"});
    EXPECT_TRUE(service().uiState().is(Kind::available));
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(UpdateServiceTest, SupersededCheckPublishesNothing)
{
    // Both requests hang; the first check is replaced while its request is still open.
    m_server.respond("/a/version.json", stalled(feedFor("2.0"), 0));
    // Stalling after 0 bytes keeps the first request open with nothing sent.
    service().check(true);
    ASSERT_TRUE(waitFor([&] { return m_server.requestCount("/a/version.json") == 1; }));
    m_statuses.clear();
    m_states.clear();
    m_checkingChanges = 0;

    service().check(false);
    ASSERT_TRUE(waitFor([&] { return m_server.requestCount("/a/version.json") == 2; }));
    drainEvents();
    EXPECT_TRUE(service().isChecking());
    EXPECT_EQ(service().status(), "Checking…");
    EXPECT_TRUE(service().uiState().is(Kind::checking));

    m_server.releaseStalls();
    finishCheck();
    drainEvents();
    // After the release, the replaced check publishes nothing: one status, one state and one
    // isChecking change, all from the second check.
    EXPECT_EQ(m_statuses, QStringList{"Version 2.0 is available"});
    EXPECT_EQ(m_states, std::vector<Kind>{Kind::available});
    EXPECT_EQ(m_checkingChanges, 1);
}

TEST_F(UpdateServiceTest, TimerTickLeavesARunningDownloadAlone)
{
    offerUpdate(stalled(QByteArray(1000, 'z'), 125));
    // The 850 s advance puts the 900 s tick 50 s after the download starts.
    service().startAutomaticChecks();
    // The tick falls 50 s into the download, before it would count as stalled.
    m_scheduler->advance(850);
    service().installAvailableUpdate();
    EXPECT_EQ(service().status(), "Downloading 2.0…");
    ASSERT_TRUE(waitFor([&] { return service().uiState().fraction() == 0.125; }));

    m_scheduler->advance(50);
    drainEvents();
    // Only the check made by offerUpdate reached the feed; the tick during the download made no
    // request.
    EXPECT_EQ(m_server.requestCount("/a/version.json"), 1);
    EXPECT_EQ(service().uiState(), UpdateUIState::downloading("2.0", 0.125));

    m_server.releaseStalls();
    // Once released, the download goes to the installer, which records a .zip path with version
    // 2.0, and the service terminates once.
    ASSERT_TRUE(waitFor([&] { return m_terminated == 1; }));
    ASSERT_EQ(installed().size(), 1);
    EXPECT_TRUE(installed()[0].endsWith(".zip 2.0"));
    EXPECT_EQ(m_states.front(), Kind::downloading);
    EXPECT_EQ(m_states.back(), Kind::installing);
}

TEST_F(UpdateServiceTest, CancelledDownloadLeavesNoFileAndTheCancellersState)
{
    offerUpdate(stalled(QByteArray(1000, 'z'), 500));
    service().installAvailableUpdate();
    ASSERT_TRUE(waitFor([&] { return service().uiState().fraction() == 0.5; }));
    ASSERT_EQ(downloadedFiles().size(), 1);

    // Cancelling mid-download returns to idle at once and deletes the partly written file.
    service().cancelCheck();
    EXPECT_TRUE(service().uiState().is(Kind::idle));
    EXPECT_EQ(service().status(), "Cancelled");
    EXPECT_TRUE(downloadedFiles().isEmpty());
    m_server.releaseStalls();
    drainEvents();
    // Releasing the stalled response later does not revive the cancelled download or log a
    // failure.
    EXPECT_TRUE(service().uiState().is(Kind::idle));
    EXPECT_FALSE(m_env.log().contains("Update install failed"));

    // A check the user starts during a download stops it the same way, and reports its own
    // result.
    offerUpdate(stalled(QByteArray(1000, 'z'), 500));
    service().installAvailableUpdate();
    ASSERT_TRUE(waitFor([&] { return service().uiState().fraction() == 0.5; }));
    service().check(true);
    // The user's check cancels the download before returning: the file is already gone.
    EXPECT_TRUE(downloadedFiles().isEmpty());
    finishCheck();
    drainEvents();
    // Two downloading states (the start and the 0.5 progress), then the new check's own states; no
    // install runs.
    EXPECT_EQ(m_states, (std::vector<Kind>{Kind::downloading, Kind::downloading, Kind::checking,
                                           Kind::available}));
    EXPECT_TRUE(installed().isEmpty());
}

TEST_F(UpdateServiceTest, FailingDownloadNamesTheStatusAndLeavesNoFile)
{
    offerUpdate(Response::withBody("<html>Not here</html>", 404));
    service().installAvailableUpdate();
    ASSERT_TRUE(waitFor([&] { return service().uiState().is(Kind::failed); }));

    const QString message = "The update server answered with status 404.";
    // A 404 on the download is reported with its status code, the same text in state, status and
    // log.
    EXPECT_EQ(service().uiState(), UpdateUIState::failed(message));
    EXPECT_EQ(service().status(), message);
    EXPECT_TRUE(m_env.log().contains("Update install failed: " + message));
    EXPECT_TRUE(downloadedFiles().isEmpty());
    EXPECT_TRUE(installed().isEmpty());
}

TEST_F(UpdateServiceTest, DownloadIsRefusedOverPlainHttp)
{
    // Plain HTTP is allowed to the test server only, so this address meets the rule.
    serveFeed(feedFor("2.0", "http://example.org/update.zip"));
    service().check(true);
    finishCheck();
    service().installAvailableUpdate();
    ASSERT_TRUE(waitFor([&] { return service().uiState().is(Kind::failed); }));
    EXPECT_EQ(service().uiState().message(),
              "The update address http://example.org/update.zip does not use HTTPS.");
    EXPECT_TRUE(downloadedFiles().isEmpty());

    // Nor is a redirect followed there.
    offerUpdate(Response::redirect(QUrl("http://example.org/moved.zip")));
    service().installAvailableUpdate();
    ASSERT_TRUE(waitFor([&] { return service().uiState().is(Kind::failed); }));
    EXPECT_EQ(service().uiState().message(),
              "The update address http://example.org/moved.zip does not use HTTPS.");
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(UpdateServiceTest, RedirectedDownloadKeepsTheAskedExtensionAndInstalls)
{
    keys::suppressedVersion.set("2.0");
    m_server.respond("/blob/data.bin", Response::withBody("PK\x03\x04 archive"));
    offerUpdate(Response::redirect(m_server.url("/blob/data.bin")));
    service().installAvailableUpdate();
    ASSERT_TRUE(waitFor([&] { return m_terminated == 1; }));

    ASSERT_EQ(installed().size(), 1);
    const QString archive = installed()[0].section(' ', 0, 0);
    // Though the redirect ends at a .bin path, the saved file keeps the .zip extension of the
    // address asked for, under a UUID name.
    EXPECT_TRUE(QRegularExpression("/Vintrel-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.zip$")
                    .match(archive)
                    .hasMatch())
        << archive.toStdString();
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file holds the body byte for byte.
    EXPECT_EQ(file.readAll(), "PK\x03\x04 archive");
    EXPECT_TRUE(service().uiState().is(Kind::installing));
    EXPECT_EQ(service().status(), "Installing 2.0…");
    // Starting the install clears the put-off version from the store.
    EXPECT_FALSE(m_env.store().contains("suppressedUpdateVersion"));
}

TEST_F(UpdateServiceTest, FailedInstallationOpensTheKeptArchive)
{
    keys::suppressedVersion.set("1.9");
    // The injected installer refuses the archive with wrongBundle.
    m_installResult = UpdateInstallError::make(UpdateInstallError::Kind::wrongBundle);
    offerUpdate(Response::withBody("PK"));
    service().installAvailableUpdate();
    ASSERT_TRUE(waitFor([&] { return service().uiState().is(Kind::failed); }));

    const QString message =
        UpdateInstallError::make(UpdateInstallError::Kind::wrongBundle).message();
    EXPECT_EQ(service().uiState().message(), message);
    EXPECT_EQ(service().status(), message);
    ASSERT_EQ(downloadedFiles().size(), 1);
    const QString archive = QDir(downloads()).filePath(downloadedFiles()[0]);
    // On failure the kept archive is opened on the desktop as a file URL, so the user can unpack
    // it by hand.
    EXPECT_EQ(m_env.desktop().calls,
              QStringList{"open " + QUrl::fromLocalFile(archive).toString()});
    EXPECT_TRUE(m_env.log().contains("Update install failed: " + message));
    // A failed install leaves the put-off version as it was and does not terminate.
    EXPECT_EQ(keys::suppressedVersion.value(), "1.9");
    EXPECT_EQ(m_terminated, 0);

    // Installing again needs a new check first.
    service().installAvailableUpdate();
    // After a failure, a second install request does not call the installer again without a new
    // check.
    EXPECT_EQ(installed().size(), 1);
}
