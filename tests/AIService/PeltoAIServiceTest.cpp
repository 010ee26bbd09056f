#include "ai-service/PeltoAIService.h"

#include "AIContract/PeltoAIConnection.h"
#include "AIContract/PeltoAIFrame.h"
#include "support/EventWait.h"
#include "support/ManualScheduler.h"
#include "support/Sanitizers.h"
#include "support/ScopedShared.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vintrel;
using vintrel::testing::ManualScheduler;
using vintrel::testing::waitUntil;

namespace {

// A bare client of the service: sends envelopes, collects replies.
struct TestClient {
    explicit TestClient(const QString &path) : connection(new QLocalSocket)
    {
        QObject::connect(&connection, &PeltoAIConnection::messageReceived,
                         [this](const QByteArray &m) {
                             replies.push_back(PeltoAIServiceReply::fromJson(m).value());
                         });
        QObject::connect(&connection, &PeltoAIConnection::closed, [this] { closed = true; });
        connection.socket()->connectToServer(path);
    }
    void send(std::uint64_t id, PeltoAIMethod method, const QString &argument = {})
    {
        connection.send(PeltoAIServiceRequest{id, method, argument}.toJson());
    }

    PeltoAIConnection connection;
    std::vector<PeltoAIServiceReply> replies;
    bool closed = false;
};

class PeltoAIServiceTest : public ::testing::Test {
protected:
    QString socketPath() const { return m_dir.filePath("ai-service.sock"); }
    // A service whose model server never answers, so every request is answered at once.
    PeltoAIService::Setup setup() const
    {
        PeltoAIService::Setup setup{socketPath(), 60, {}};
        setup.requests.settings = [] {
            return LocalModelServerSettings{QStringLiteral("http://127.0.0.1:1/v1"),
                                            QStringLiteral("m")};
        };
        // Nothing listens there. Reading the kernel's socket tables before each of the many
        // requests these tests send would only slow them down.
        setup.requests.ownerCheck.route = [](const QList<QHostAddress> &addresses, quint16) {
            return Result<LocalModelServerClient::Route, QString>(
                LocalModelServerClient::Route{addresses.front(), std::nullopt});
        };
        return setup;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PeltoAIServiceTest, AnUnreadableRequestClosesThatConnectionOnly)
{
    PeltoAIService service(setup());
    ASSERT_TRUE(service.listen().ok());
    TestClient bad(socketPath());
    TestClient good(socketPath());
    bad.connection.send("{\"id\":1}");
    ASSERT_TRUE(waitUntil([&] { return bad.closed; }));
    good.send(9, PeltoAIMethod::prepare, "/m");
    ASSERT_TRUE(waitUntil([&] { return !good.replies.empty(); }));
    EXPECT_EQ(good.replies.front().id, 9u);
}

TEST_F(PeltoAIServiceTest, ReplacesASocketFileNothingAnswersOnButNotALiveOne)
{
    // A socket file left behind by a service that died: bound, never listened on.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath());
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(QFile::exists(socketPath()));

    {
        PeltoAIService service(setup());
        EXPECT_TRUE(service.listen().ok());
        PeltoAIService second(setup());
        EXPECT_FALSE(second.listen().ok());
    }

    // Something else that answers keeps its socket.
    QLocalServer other;
    QLocalServer::removeServer(socketPath());
    ASSERT_TRUE(other.listen(socketPath()));
    PeltoAIService service(setup());
    EXPECT_FALSE(service.listen().ok());
    EXPECT_TRUE(other.isListening());
    QLocalSocket probe;
    probe.connectToServer(socketPath());
    EXPECT_TRUE(probe.waitForConnected(10000));
}

TEST_F(PeltoAIServiceTest, EndsAMinuteAfterItsLastWorkAndDropsClientsThatHaveNone)
{
    vintrel::testing::ScopedShared<Scheduler, ManualScheduler> scheduler;
    PeltoAIService service(setup());
    int idle = 0;
    QObject::connect(&service, &PeltoAIService::idle, [&] { ++idle; });
    ASSERT_TRUE(service.listen().ok());
    scheduler->advance(59);
    EXPECT_EQ(idle, 0);

    // One client never sends; the other asks once and then stays connected without work.
    TestClient quiet(socketPath());
    TestClient asking(socketPath());
    ASSERT_TRUE(waitUntil([&] { return service.clientCount() == 2; }));
    asking.send(1, PeltoAIMethod::prepare, "/m");
    ASSERT_TRUE(waitUntil([&] { return asking.replies.size() == 1; }));
    scheduler->advance(59.5);
    EXPECT_EQ(idle, 0);
    EXPECT_FALSE(quiet.closed);
    scheduler->advance(1);
    EXPECT_EQ(idle, 1);
    ASSERT_TRUE(waitUntil([&] { return quiet.closed && asking.closed; }));
    EXPECT_EQ(service.clientCount(), 0);

    // A client that leaves starts the minute again.
    {
        TestClient passing(socketPath());
        passing.send(2, PeltoAIMethod::prepare, "/m");
        ASSERT_TRUE(waitUntil([&] { return passing.replies.size() == 1; }));
    }
    ASSERT_TRUE(waitUntil([&] { return service.clientCount() == 0; }));
    scheduler->advance(59.5);
    EXPECT_EQ(idle, 1);
    scheduler->advance(1);
    EXPECT_EQ(idle, 2);
}

TEST_F(PeltoAIServiceTest, AClientThatDoesNotReadHoldsBackItsOwnRequestsNotTheServicesMemory)
{
    vintrel::testing::ScopedShared<Scheduler, ManualScheduler> scheduler;
    PeltoAIService::Setup limited = setup();
    limited.unsentLimitBytes = 16 * 1024;
    PeltoAIService service(limited);
    int idle = 0;
    QObject::connect(&service, &PeltoAIService::idle, [&] { ++idle; });
    ASSERT_TRUE(service.listen().ok());

    // Far more replies than the socket buffers of both ends hold, asked for all at once by a
    // client that takes nothing in.
    constexpr int requests = 10000;
    QLocalSocket client;
    client.setReadBufferSize(1);
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(10000));
    QByteArray pipelined;
    for (int id = 1; id <= requests; ++id)
        pipelined += peltoai::frame(
            PeltoAIServiceRequest{std::uint64_t(id), PeltoAIMethod::prepare, "/m"}.toJson());
    client.write(pipelined);

    const auto unsent = [&] {
        qint64 bytes = 0;
        for (const PeltoAIConnection *connection : service.findChildren<PeltoAIConnection *>())
            bytes += connection->unsentBytes();
        return bytes;
    };
    // Each request reaches for the model server through Qt's network classes, which the
    // sanitizer build slows the most.
    using vintrel::testing::sanitizers::hangBound;
    ASSERT_TRUE(waitUntil([&] { return unsent() >= limited.unsentLimitBytes; }, hangBound(10000)));
    // Held there: what the service has not read waits in the client, not in the service. The
    // requests already at the model server when the limit was reached still add their replies.
    constexpr qint64 oneReply = 512;
    EXPECT_FALSE(waitUntil(
        [&] { return unsent() > limited.unsentLimitBytes + limited.requestsAtOnce * oneReply; },
        500));
    EXPECT_GT(client.bytesToWrite(), 0);
    // Waiting for its replies is work: the client stays and the service with it.
    scheduler->advance(300);
    EXPECT_EQ(idle, 0);
    EXPECT_EQ(client.state(), QLocalSocket::ConnectedState);

    // Once the client reads, every request is answered, in order. Ten thousand answers take
    // their time on a busy machine: only a pause in them tells a hang.
    client.setReadBufferSize(0);
    peltoai::FrameReader reader;
    std::uint64_t expected = 1;
    const auto allAnswered = [&] {
        reader.append(client.readAll());
        while (const auto message = reader.next()) {
            const auto reply = PeltoAIServiceReply::fromJson(*message);
            EXPECT_TRUE(reply.ok());
            EXPECT_EQ(reply.ok() ? reply.value().id : 0, expected);
            ++expected;
        }
        return expected > std::uint64_t(requests);
    };
    while (!allAnswered()) {
        const std::uint64_t before = expected;
        ASSERT_TRUE(waitUntil([&] { return allAnswered() || expected > before; }, hangBound(10000)))
            << "no answer after " << expected - 1;
    }
    EXPECT_TRUE(waitUntil([&] { return unsent() == 0; }, hangBound(10000)));
    scheduler->advance(60);
    EXPECT_EQ(idle, 1);
}

// Run by the next test in a child process of another user: connects to the socket named in
// the environment and passes when the service closes the connection without answering.
TEST(PeltoAIServicePeerHelper, IsClosedWithoutAReply)
{
    const QString path = qEnvironmentVariable("VINTREL_PEER_HELPER_SOCKET");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other user's client";
    TestClient client(path);
    client.send(1, PeltoAIMethod::prepare, "/m");
    ASSERT_TRUE(waitUntil([&] { return client.closed || !client.replies.empty(); }));
    EXPECT_TRUE(client.closed);
    EXPECT_TRUE(client.replies.empty());
}

TEST_F(PeltoAIServiceTest, RefusesAClientOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    // Open the folder and the socket to everyone, so that only the peer check stands between
    // the other user and the service.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0777);
    PeltoAIService service(setup());
    ASSERT_TRUE(service.listen().ok());
    ::chmod(QFile::encodeName(socketPath()).constData(), 0777);

    QProcess helper;
    helper.setProgram(QCoreApplication::applicationFilePath());
    helper.setArguments({"--gtest_filter=PeltoAIServicePeerHelper.*"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VINTREL_PEER_HELPER_SOCKET", socketPath());
    helper.setProcessEnvironment(environment);
    helper.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(97);
    });
    helper.start();
    ASSERT_TRUE(waitUntil([&] { return helper.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardOutput().toStdString();
    EXPECT_EQ(service.clientCount(), 0);
}
