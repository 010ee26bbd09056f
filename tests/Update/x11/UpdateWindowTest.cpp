/*
 * Drives the software update window on a real X server through an UpdateService that reads its
 * feed from a local test HTTP server and writes into a temporary download folder. Installation is
 * a callback that blocks until endInstallation is called, and each call to terminate is counted.
 * The tests check for updates, press keys, close and reopen the window, then read its buttons, its
 * shown text and the activation coordinator's list of window owners. Under any other platform the
 * constructor builds nothing and SetUp skips the test.
 */
#include "Update/UpdateWindowController.h"

#include "Platform/AppActivationCoordinator.h"
#include "Update/SoftwareUpdateView.h"
#include "Update/UpdateService.h"
#include "UpdateTestEnvironment.h"
#include "support/DrainEvents.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/ScopedShared.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace vintrel;
using namespace vintrel::testing;
using Kind = UpdateUIState::Kind;
using Owner = AppActivationCoordinator::Owner;
using Response = TestHttpServer::Response;

namespace {

class UpdateWindowTest : public ::testing::Test {
protected:
    UpdateWindowTest()
    {
        // The constructor runs before SetUp can skip, so without xcb it returns early and leaves
        // m_service and m_controller empty; the skipped test never touches them, and resetting an
        // empty optional in the destructor does nothing.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        QDir().mkpath(m_env.path("downloads"));
        UpdateService::Setup setup;
        setup.scheduler = m_scheduler.get();
        setup.feedUrls = QList<QUrl>{m_server.url("/version.json")};
        setup.allowLoopbackHttp = true;
        // With 1.5 as the running version, a feed saying "1.5" is up to date and one saying "2.0"
        // is an available update.
        setup.currentVersion = "1.5";
        setup.downloadFolder = [this] { return m_env.path("downloads"); };
        // Ignores the path arguments and the stop token, and waits until m_installMayEnd is set
        // before reporting success; the ten-second limit keeps a test that never releases it from
        // hanging for good.
        setup.installer = [this](const QString &, const QString &, std::stop_token) {
            // Holds the installation until the test lets it end.
            std::unique_lock lock(m_installMutex);
            m_installCondition.wait_for(lock, std::chrono::seconds(10),
                                        [this] { return m_installMayEnd; });
            return Result<Done, UpdateInstallError>(Done{});
        };
        // The second test expects exactly one call once the held installation is let go.
        setup.terminate = [this] { ++m_terminated; };
        m_service.emplace(std::make_shared<UpdateService>(std::move(setup)));
        m_controller.emplace(std::make_shared<UpdateWindowController>());
    }
    ~UpdateWindowTest() override
    {
        // Wakes a blocked installer before anything it belongs to is destroyed, then drops the
        // controller before the service, in reverse of the order they were made.
        endInstallation();
        m_controller.reset();
        m_service.reset();
    }
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
    }

    UpdateService &service() { return **m_service; }
    SoftwareUpdateView *window() { return (*m_controller)->window(); }
    bool isOpen() { return window() && window()->isVisible(); }
    bool isHeld() const
    {
        // True only when the software update window appears exactly once among the coordinator's
        // regular window owners.
        return m_coordinator->regularWindowOwners().count(Owner::softwareUpdate) == 1;
    }
    void press(int key)
    {
        // Sends only the key press, no release; sendEvent delivers it at once, and drainEvents
        // lets any work it queued finish before the test looks.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window(), &down);
        drainEvents();
    }
    QStringList buttonTexts()
    {
        QStringList texts;
        for (QPushButton *button : window()->buttons())
            texts.append(button->text() + (button->isEnabled() ? "" : " (off)"));
        return texts;
    }
    void check(const QByteArray &feed)
    {
        m_server.respond("/version.json", Response::withBody(feed));
        service().check(true);
        ASSERT_TRUE(waitFor([this] { return !service().isChecking(); }));
    }
    void endInstallation()
    {
        {
            // The flag is set under the mutex that the installer's wait predicate reads, so the
            // wakeup cannot be missed between its check and its wait.
            std::lock_guard lock(m_installMutex);
            m_installMayEnd = true;
        }
        m_installCondition.notify_all();
    }

    // Declared first, so the temporary folder and the shared preferences and logger exist before
    // the server and service are made and are destroyed after them.
    UpdateTestEnvironment m_env;
    TestHttpServer m_server;
    std::shared_ptr<ManualScheduler> m_scheduler = std::make_shared<ManualScheduler>();
    ScopedShared<AppActivationCoordinator> m_coordinator;
    std::optional<ScopedShared<UpdateService>> m_service;
    std::optional<ScopedShared<UpdateWindowController>> m_controller;
    std::mutex m_installMutex;
    std::condition_variable m_installCondition;
    bool m_installMayEnd = false;
    int m_terminated = 0;
};

} // namespace

TEST_F(UpdateWindowTest, ReturnAndEscapeAnswerOnlyTheButtonsOfTheirRole)
{
    // Up to date: Escape does nothing, Return closes and gives the hold back.
    check("{\"version\": \"1.5\"}");
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(buttonTexts(), QStringList{"OK"});
    EXPECT_TRUE(isHeld());
    press(Qt::Key_Escape);
    EXPECT_TRUE(isOpen());
    press(Qt::Key_Return);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(isHeld());

    // Failed: neither key acts (this build names no web site to open).
    m_server.respond("/version.json", Response::withBody("gone", 404));
    service().check(true);
    ASSERT_TRUE(waitFor([this] { return service().uiState().is(Kind::failed); }));
    EXPECT_EQ(buttonTexts(), (QStringList{"Cancel", "Try Again"}));
    press(Qt::Key_Escape);
    press(Qt::Key_Return);
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(service().uiState().is(Kind::failed));

    // Available: Escape does nothing, Return starts the download in the open window.
    Response archive = Response::withBody(QByteArray(1000, 'z'));
    // Of 1000 bytes, 125 are sent before the response stalls, so progress holds at 0.125, which is
    // one eighth: shown as "13% complete", with the bar's value times 8 equal to its maximum.
    archive.stallAfter = 125;
    m_server.respond("/update.zip", archive);
    check("{\"version\": \"2.0\", \"url\": \"" + m_server.url("/update.zip").toEncoded() +
          "\", \"notes\": \"Sharper arrows\"}");
    EXPECT_EQ(buttonTexts(), (QStringList{"Later", "Install Update"}));
    EXPECT_EQ(window()->shown().notes, QString("Sharper arrows"));
    press(Qt::Key_Escape);
    EXPECT_TRUE(service().uiState().is(Kind::available));
    press(Qt::Key_Return);
    EXPECT_TRUE(isOpen());
    ASSERT_TRUE(waitFor([this] { return service().uiState().fraction() == 0.125; }));
    EXPECT_EQ(window()->shown().detail, "13% complete");
    EXPECT_EQ(window()->progressBar()->value() * 8, window()->progressBar()->maximum());
    EXPECT_EQ(buttonTexts(), QStringList{"Cancel"});

    // Downloading: Escape cancels and closes; opened again, the window says so.
    press(Qt::Key_Escape);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(service().uiState().is(Kind::idle));
    EXPECT_TRUE(QDir(m_env.path("downloads")).isEmpty());
    (*m_controller)->show();
    EXPECT_EQ(window()->shown().title, "Cancelled");
    EXPECT_TRUE(window()->progressBar()->parentWidget()->isHidden());
    press(Qt::Key_Return);
    EXPECT_FALSE(isOpen());
}

TEST_F(UpdateWindowTest, ClosingStopsACheckOrADownloadButNotAnInstallation)
{
    // A check that hangs, closed by its window.
    Response hanging = Response::withBody("{\"version\": \"2.0\"}");
    // No byte of the body is sent, so the check stays in progress while the window offers only
    // Cancel.
    hanging.stallAfter = 0;
    m_server.respond("/version.json", hanging);
    service().check(true);
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(buttonTexts(), QStringList{"Cancel"});
    window()->close();
    EXPECT_TRUE(service().uiState().is(Kind::idle));
    EXPECT_FALSE(service().isChecking());
    EXPECT_EQ(service().status(), "Cancelled");
    EXPECT_FALSE(isHeld());

    // An installation: its Cancel is off, Escape does nothing, and closing leaves it running.
    m_server.respond("/update.zip", Response::withBody("PK"));
    check("{\"version\": \"2.0\", \"url\": \"" + m_server.url("/update.zip").toEncoded() + "\"}");
    // The blocking installer keeps the service in the installing state until endInstallation is
    // called.
    service().installAvailableUpdate();
    ASSERT_TRUE(waitFor([this] { return service().uiState().is(Kind::installing); }));
    EXPECT_EQ(buttonTexts(), QStringList{"Cancel (off)"});
    press(Qt::Key_Escape);
    EXPECT_TRUE(isOpen());
    window()->close();
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(service().uiState().is(Kind::installing));
    // Once released, the installation ends and the service calls terminate exactly once.
    endInstallation();
    EXPECT_TRUE(waitFor([this] { return m_terminated == 1; }));
}

TEST_F(UpdateWindowTest, ShowingAgainKeepsItsPlaceAndHoldsOnce)
{
    (*m_controller)->show();
    ASSERT_TRUE(waitFor([this] { return window()->isVisible(); }));
    window()->move(window()->pos() + QPoint(40, 30));
    // The move takes effect asynchronously, so the test waits for it and drains events before it
    // records the place.
    ASSERT_TRUE(waitFor([this] { return window()->pos().x() > 0; }));
    drainEvents();
    const QPoint place = window()->pos();
    (*m_controller)->show();
    drainEvents();
    EXPECT_EQ(window()->pos(), place);
    EXPECT_EQ(m_coordinator->regularWindowOwners().size(), 1u);
    (*m_controller)->close();
    EXPECT_TRUE(m_coordinator->regularWindowOwners().empty());
}
