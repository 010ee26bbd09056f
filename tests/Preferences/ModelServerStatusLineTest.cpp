// The model server's status line in Settings → Intelligence follows the address as it is typed:
// what the fields hold is marked as not checked yet, checked once typing pauses, and only its
// own answer shows; a server on another computer is named as such. Every request goes to a
// test server on 127.0.0.1: the owner check's stand-in routes each typed address there.
#include "AIContract/LocalModelServerSettings.h"
#include "Design/Controls/DesignText.h"
#include "Intelligence/Model/IntelligenceSettings.h"
#include "Intelligence/Model/LocalModelServerForm.h"
#include "Intelligence/Model/LocalModelServerStatus.h"

#include "SettingsFixture.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

using namespace vintrel;
using namespace vintrel::testing;
using Response = TestHttpServer::Response;

namespace {

class ModelServerStatusLineTest : public SettingsFixture {
protected:
    ModelServerStatusLineTest()
    {
        m_ready.respond(QStringLiteral("/v1/models"),
                        Response::withBody(R"({"data":[{"id":"llava:latest"}]})"));
    }
    ~ModelServerStatusLineTest() override
    {
        m_pane.reset();
        m_slow.releaseStalls();
    }

    // The Intelligence pane on screen, the server address field focused and emptied.
    void showPane()
    {
        m_pane = std::make_unique<IntelligenceSettings>(*m_downloader, *m_discovery);
        m_pane->resize(680, 900);
        m_pane->show();
        QApplication::setActiveWindow(m_pane.get());
        m_line = m_pane->findChild<DesignText *>(QStringLiteral("serverStatus"));
        m_address = m_pane->findChild<QLineEdit *>(QStringLiteral("serverAddress"));
        ASSERT_TRUE(m_line && m_address);
        m_address->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([&] { return m_address->hasFocus(); }));
    }
    // Replaces the address, key by key as a user types it.
    void typeAddress(const QString &text)
    {
        m_address->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(m_address, &erase);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(m_address, &press);
        }
        ASSERT_EQ(m_address->text(), text);
    }
    void pause() { m_scheduler->advance(LocalModelServerForm::typingPauseSeconds); }
    QString line() const { return m_line->text(); }
    // Waits until the line reads `text`; false with the last reading otherwise.
    ::testing::AssertionResult lineReads(const QString &text)
    {
        if (waitFor([&] { return line() == text; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the line reads: " << line().toStdString();
    }

    static QString at(const char *host, const TestHttpServer &server, const char *path = "/v1")
    {
        return QStringLiteral("http://%1:%2%3")
            .arg(QLatin1String(host))
            .arg(server.port())
            .arg(QLatin1String(path));
    }

    // Whatever address is typed, the request goes to this computer's test server at its port.
    // Made once the model is stored, so the status has asked nothing before a test sets the
    // address.
    std::shared_ptr<LocalModelServerStatus> makeStatus()
    {
        localModelServerKeys::model.set(QStringLiteral("llava"));
        LocalModelServerStatus::Setup setup;
        setup.ownerCheck.route = [this](const QList<QHostAddress> &addresses, quint16) {
            m_routed << addresses;
            return LocalModelServerClient::Route{QHostAddress(QHostAddress::LocalHost), {}};
        };
        return std::make_shared<LocalModelServerStatus>(setup);
    }

    TestHttpServer m_ready; // offers "llava"
    TestHttpServer m_slow;  // holds its answer until released
    QList<QHostAddress> m_routed;
    ScopedShared<LocalModelServerStatus> m_status{makeStatus()};
    std::unique_ptr<IntelligenceSettings> m_pane;
    DesignText *m_line = nullptr;
    QLineEdit *m_address = nullptr;
};

} // namespace

TEST_F(ModelServerStatusLineTest, TheLineFollowsTheTypedAddressAndALateAnswerForAnOldOneNeverShows)
{
    // The stored server answers 404 only once released.
    Response notFound = Response::withBody("nothing here", 404);
    notFound.stallAfter = 2;
    m_slow.setFallback(notFound);
    localModelServerKeys::endpoint.set(at("127.0.0.1", m_slow));
    showPane();
    ASSERT_TRUE(lineReads("Asking the server…"));
    ASSERT_TRUE(waitFor([&] { return m_slow.requestCount("/v1/models") == 1; }));

    // Typing: not checked yet, and nothing is asked until typing pauses.
    typeAddress(at("127.0.0.1", m_ready));
    EXPECT_EQ(line(), "Not checked yet.");
    EXPECT_EQ(m_ready.requestCount("/v1/models"), 0);
    pause();
    EXPECT_TRUE(lineReads("Ready: the server offers “llava”."));
    EXPECT_EQ(localModelServerKeys::endpoint.value(), at("127.0.0.1", m_slow)); // not stored

    // The stored address's answer comes late: it is the status's, not the line's.
    m_slow.releaseStalls();
    ASSERT_TRUE(waitFor([&] { return !m_status->isChecking(); }));
    EXPECT_EQ(m_status->problem(), "The local model server answered with the error 404.");
    EXPECT_EQ(line(), "Ready: the server offers “llava”.");

    // An answer for an address typed before, once the field holds another, shows neither.
    m_slow.setFallback(notFound);
    typeAddress(at("127.0.0.1", m_slow, "/other/v1"));
    pause();
    ASSERT_TRUE(lineReads("Asking the server…"));
    ASSERT_TRUE(waitFor([&] { return m_slow.requestCount("/other/v1/models") == 1; }));
    typeAddress(at("127.0.0.1", m_ready, "/none/v1"));
    EXPECT_EQ(line(), "Not checked yet.");
    ASSERT_TRUE(waitFor([&] { return m_slow.abandonedCount() == 1; }))
        << "the check of the address no longer typed was not ended";
    m_slow.releaseStalls();
    drainEvents();
    EXPECT_EQ(line(), "Not checked yet.");
    pause();
    EXPECT_TRUE(lineReads("The local model server answered with the error 404."));

    // Back at the stored address, the line is the status's again; Enter stores a typed one.
    typeAddress(at("127.0.0.1", m_slow));
    EXPECT_EQ(line(), "The local model server answered with the error 404.");
    typeAddress(at("127.0.0.1", m_ready));
    emit m_address->editingFinished();
    EXPECT_EQ(localModelServerKeys::endpoint.value(), at("127.0.0.1", m_ready));
    EXPECT_TRUE(lineReads("Ready: the server offers “llava”."));
    EXPECT_TRUE(m_status->isReady());
}

TEST_F(ModelServerStatusLineTest, AServerOnAnotherComputerIsNamedByItsHost)
{
    TestHttpServer other; // offers another model
    other.respond(QStringLiteral("/v1/models"), Response::withBody(R"({"data":[{"id":"x"}]})"));
    TestHttpServer missing; // 404 everywhere
    localModelServerKeys::endpoint.set(at("127.0.0.1", m_ready));
    showPane();
    ASSERT_TRUE(lineReads("Ready: the server offers “llava”."));

    const struct {
        QString typed;
        QString line;
    } cases[] = {
        {at("192.0.2.44", missing), "The model server at 192.0.2.44 answered with the error 404."},
        {at("10.0.0.5", other),
         "The model server at " + at("10.0.0.5", other) + " does not offer the model “llava”."},
        {"http://192.0.2.44:1/v1",
         "No model server on 192.0.2.44 answers at http://192.0.2.44:1/v1/models."},
        {at("192.0.2.44", m_ready), "Ready: the server offers “llava”."},
        // The texts for this computer stay.
        {"http://127.0.0.1:1/v1", "No local model server answers at http://127.0.0.1:1/v1/models."},
        {at("127.0.0.1", other), "The local model server at " + at("127.0.0.1", other) +
                                     " does not offer the model “llava”."},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.typed.toStdString());
        m_routed.clear();
        typeAddress(row.typed);
        EXPECT_EQ(line(), "Not checked yet.");
        pause();
        EXPECT_TRUE(lineReads(row.line));
        // Asked about the typed host, and sent to 127.0.0.1 only.
        EXPECT_EQ(m_routed, QList<QHostAddress>{QHostAddress(QUrl(row.typed).host())});
    }
}

TEST_F(ModelServerStatusLineTest, CheckAgainAsksAboutTheAddressAsTyped)
{
    localModelServerKeys::endpoint.set(QStringLiteral("http://127.0.0.1:1/v1"));
    showPane();
    ASSERT_TRUE(lineReads("No local model server answers at http://127.0.0.1:1/v1/models."));
    typeAddress(at("127.0.0.1", m_ready));
    EXPECT_EQ(line(), "Not checked yet.");
    auto *check = m_pane->findChild<QAbstractButton *>(QStringLiteral("checkServer"));
    ASSERT_TRUE(check);
    check->click();
    EXPECT_TRUE(lineReads("Ready: the server offers “llava”."));
    typeAddress("ftp://nowhere");
    pause();
    EXPECT_TRUE(lineReads("The local model server address “ftp://nowhere” is not an http or "
                          "https address."));
}
