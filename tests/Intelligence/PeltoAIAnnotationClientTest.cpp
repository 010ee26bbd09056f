/*
 * Tests PeltoAIAnnotationClient against a FakeAIService on a socket, with a ManualScheduler whose
 * advance calls drive the client's time limits. Each call takes a context QObject and a handler.
 * Outcomes records every completion, so a test can check that each call ends exactly once. The
 * tests cover prepare caching per connection, turning replies into records or numbered errors,
 * dropped connections, the two-minute reply limit, stray or malformed replies, cancel, and
 * services out of reach. Two more tests start the real service program.
 */
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "support/TestPaths.h"

#include "AIContract/LocalModelServerSettings.h"
#include "Foundation/PreferenceStore.h"
#include "Foundation/TextUnits.h"
#include "LogCapture.h"
#include "support/EventWait.h"
#include "support/FakeAIService.h"
#include "support/ManualScheduler.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/ServiceProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Every completion a call received, in order.
template <typename T> struct Outcomes {
    std::vector<Result<T, PeltoAIError>> received;
    // The handler captures this, so an Outcomes must stay alive for as long as the client may
    // still complete the call.
    PeltoAIAnnotationClient::Handler<T> handler()
    {
        return [this](Result<T, PeltoAIError> result) { received.push_back(std::move(result)); };
    }
    bool arrived() const { return !received.empty(); }
    // at(0) throws when nothing has arrived, so callers wait on arrived() first.
    const Result<T, PeltoAIError> &only() const { return received.at(0); }
};

class ClientTest : public ::testing::Test {
protected:
    // A failed listen is reported as a test failure rather than stopping construction, so each
    // test still runs and fails visibly.
    ClientTest() { EXPECT_TRUE(m_service.listen()); }

    PeltoAIAnnotationClient::Setup setup() const
    {
        // The program path does not exist, so the client can only reach the fake service and never
        // starts one of its own.
        return {m_service.socketPath(), QStringLiteral("/nonexistent/vintrel-ai-service")};
    }

    PeltoAIGenerateRequest generateRequest() const
    {
        // The id comes from the fixture's fixed m_capture, so every call in a test builds an equal
        // request, which the check after the cases relies on.
        return {text::uuidText(m_capture), QByteArray("jpeg"), "text", "app: firefox"};
    }

    LogCapture m_log;
    vintrel::testing::ScopedShared<Scheduler, vintrel::testing::ManualScheduler> m_scheduler;
    FakeAIService m_service;
    QObject m_context;
    QUuid m_capture = QUuid::createUuid();
};

} // namespace

TEST_F(ClientTest, PreparesAFolderOncePerConnectionAndAgainAfterAReconnect)
{
    PeltoAIAnnotationClient client(setup());
    // Only /models/A is accepted. Any other folder is refused with a message naming it, which the
    // client passes on as the error text.
    m_service.answer = [](const PeltoAIServiceRequest &request) {
        const bool ok = request.argument == "/models/A";
        return std::optional(PeltoAIServiceReply{
            request.id, ok, std::nullopt,
            ok ? std::nullopt : std::optional<QString>("No model in " + request.argument)});
    };

    for (int round = 0; round < 2; ++round) {
        Outcomes<Done> first, again;
        client.prepare("/models/A", &m_context, first.handler());
        ASSERT_TRUE(waitUntil([&] { return first.arrived(); }));
        EXPECT_TRUE(first.only().ok());
        client.prepare("/models/A", &m_context, again.handler());
        ASSERT_TRUE(waitUntil([&] { return again.arrived(); }));
        EXPECT_TRUE(again.only().ok());
        // Prepare requests grow by one per round, not two: the second prepare of the same folder
        // on the same connection is answered without contacting the service.
        EXPECT_EQ(m_service.requestsFor(PeltoAIMethod::prepare).size(), std::size_t(round + 1));
        EXPECT_EQ(m_service.connections, round + 1);
        // The service goes away: what was prepared on its connection counts no more.
        m_service.dropConnection();
        // After the drop the client forgets its prepared folder, so the next round must send
        // prepare again over a new connection.
        ASSERT_TRUE(waitUntil([&] { return !client.preparedDirectory(); }));
    }

    Outcomes<Done> a, b, aAgain;
    client.prepare("/models/A", &m_context, a.handler());
    ASSERT_TRUE(waitUntil([&] { return a.arrived(); }));
    client.prepare("/models/B", &m_context, b.handler());
    ASSERT_TRUE(waitUntil([&] { return b.arrived(); }));
    ASSERT_FALSE(b.only().ok());
    // A refused prepare carries code 11 and the service's own words.
    EXPECT_EQ(b.only().error().code(), 11);
    EXPECT_EQ(b.only().error().message(), "No model in /models/B");
    // The refusal leaves A prepared.
    const std::size_t sent = m_service.requests.size();
    client.prepare("/models/A", &m_context, aAgain.handler());
    ASSERT_TRUE(waitUntil([&] { return aAgain.arrived(); }));
    EXPECT_TRUE(aAgain.only().ok());
    EXPECT_EQ(m_service.requests.size(), sent);
}

TEST_F(ClientTest, RepliesBecomeRecordsOrNumberedErrorsWithTheServiceText)
{
    const QByteArray goodGenerate = PeltoAIGenerateResponse{"C", "Title", "Summary"}.toJson();
    const QByteArray goodTranslate = PeltoAITranslateResponse{"R", "Hola"}.toJson();
    const struct {
        const char *name;
        PeltoAIMethod method;
        bool ok;
        std::optional<QString> data, error;
        // Codes 11, 12 and 13 belong to prepare, generate and translate failures. When the service
        // sends error words, even empty ones, they replace the default message.
        int code; // 0 for success
        QString message;
    } cases[] = {
        {"prepare refused without words",
         PeltoAIMethod::prepare,
         false,
         {},
         {},
         11,
         "Model prepare failed."},
        {"prepare done with words", PeltoAIMethod::prepare, true, {}, QString("ignored"), 0, ""},
        {"data that is not JSON",
         PeltoAIMethod::generate,
         false,
         QString("{not json"),
         {},
         12,
         "Generation failed."},
        {"no data, the service's words",
         PeltoAIMethod::generate,
         false,
         {},
         QString("Boom."),
         12,
         "Boom."},
        {"no data, empty words", PeltoAIMethod::generate, false, {}, QString(""), 12, ""},
        {"a record without its id",
         PeltoAIMethod::generate,
         false,
         QString(R"({"title":"t","summary":"s"})"),
         {},
         12,
         "Generation failed."},
        {"a record and words", PeltoAIMethod::generate, false, QString::fromUtf8(goodGenerate),
         QString("ignored"), 0, ""},
        {"translation missing", PeltoAIMethod::translate, false, {}, {}, 13, "Translation failed."},
        {"translation given",
         PeltoAIMethod::translate,
         false,
         QString::fromUtf8(goodTranslate),
         {},
         0,
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PeltoAIAnnotationClient client(setup());
        // Captures the case by reference; a fresh client per case talks to the same fake service.
        m_service.answer = [&c](const PeltoAIServiceRequest &request) {
            return std::optional(PeltoAIServiceReply{request.id, c.ok, c.data, c.error});
        };
        // -1 means no completion yet, since every real outcome is 0 or a positive code.
        int code = -1;
        QString message;
        const auto record = [&](const auto &result) {
            code = result ? 0 : result.error().code();
            message = result ? QString() : result.error().message();
        };
        switch (c.method) {
        case PeltoAIMethod::prepare:
            client.prepare("/m", &m_context, [&](Result<Done, PeltoAIError> r) { record(r); });
            break;
        case PeltoAIMethod::generate:
            client.generate(generateRequest(), &m_context,
                            [&](Result<PeltoAIGenerateResponse, PeltoAIError> r) {
                                record(r);
                                if (r) {
                                    EXPECT_EQ(r->title, "Title");
                                }
                            });
            break;
        default:
            client.translate({"R", "Hello", "", "es", "Spanish"}, &m_context,
                             [&](Result<PeltoAITranslateResponse, PeltoAIError> r) {
                                 record(r);
                                 if (r) {
                                     EXPECT_EQ(r->translated, "Hola");
                                 }
                             });
        }
        ASSERT_TRUE(waitUntil([&] { return code != -1; }));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(message, c.message);
    }
    // The generate request reached the service as its record's JSON text.
    const auto sent = m_service.requestsFor(PeltoAIMethod::generate);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(PeltoAIGenerateRequest::fromJson(sent.front().argument.toUtf8()).value(),
              generateRequest());
}

TEST_F(ClientTest, AServiceThatDiesMidCallEndsEachPendingCallOnce)
{
    PeltoAIAnnotationClient client(setup());
    Outcomes<PeltoAIGenerateResponse> generation;
    Outcomes<PeltoAITranslateResponse> translation;
    client.generate(generateRequest(), &m_context, generation.handler());
    client.translate({"R", "x", "", "es", "Spanish"}, &m_context, translation.handler());
    ASSERT_TRUE(waitUntil([&] { return m_service.requests.size() == 2; }));

    // Dropping the connection must end both pending calls with code 10 and log a single "AI
    // service error: " line, not one per call.
    m_service.dropConnection();
    ASSERT_TRUE(waitUntil([&] { return generation.arrived() && translation.arrived(); }));
    EXPECT_EQ(generation.only().error().code(), 10);
    EXPECT_EQ(generation.only().error().message(), "Could not reach the on-device AI service.");
    EXPECT_EQ(translation.only().error().code(), 10);
    EXPECT_TRUE(m_log.messages().filter("AI service error: ").size() == 1);

    // Nothing more comes, and the next call connects again.
    m_scheduler->advance(200);
    // The condition never holds, so this just runs the event loop for 100 ms.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(generation.received.size(), 1u);
    Outcomes<Done> prepared;
    client.prepare("/m", &m_context, prepared.handler());
    ASSERT_TRUE(waitUntil([&] { return prepared.arrived(); }));
    EXPECT_TRUE(prepared.only().ok());
    // The next call opens a second connection to the fake service.
    EXPECT_EQ(m_service.connections, 2);
}

TEST_F(ClientTest, NoReplyWithinTwoMinutesEndsTheCallAndTheConnection)
{
    PeltoAIAnnotationClient client(setup());
    Outcomes<PeltoAIGenerateResponse> generation;
    client.generate(generateRequest(), &m_context, generation.handler());
    ASSERT_TRUE(waitUntil([&] { return m_service.requests.size() == 1; }));
    const std::uint64_t id = m_service.requests.front().id;

    // At 119.9 seconds the call is still open; 0.2 more reaches 120.1 and passes the two-minute
    // limit.
    m_scheduler->advance(119.9);
    waitUntil([] { return false; }, 50);
    EXPECT_FALSE(generation.arrived());
    m_scheduler->advance(0.2);
    ASSERT_TRUE(waitUntil([&] { return generation.arrived(); }));
    EXPECT_EQ(generation.only().error().code(), 10);

    // The late reply finds no one.
    m_service.reply({id, true, QString::fromUtf8(PeltoAIGenerateResponse{"C", "t", "s"}.toJson()),
                     std::nullopt});
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(generation.received.size(), 1u);
}

TEST_F(ClientTest, RepliesToNoOneAreIgnoredAndGarbageEndsTheConnection)
{
    PeltoAIAnnotationClient client(setup());
    Outcomes<PeltoAIGenerateResponse> generation;
    client.generate(generateRequest(), &m_context, generation.handler());
    ASSERT_TRUE(waitUntil([&] { return m_service.requests.size() == 1; }));
    // Id 999 matches no pending call, so the reply is dropped and the call stays open.
    m_service.reply({999, true, std::nullopt, std::nullopt});
    waitUntil([] { return false; }, 50);
    EXPECT_FALSE(generation.arrived());

    // A message whose id is a string is not a valid reply. The client drops the connection, which
    // fails the pending call with code 10.
    m_service.sendRaw("{\"id\":\"one\"}");
    ASSERT_TRUE(waitUntil([&] { return generation.arrived(); }));
    EXPECT_EQ(generation.only().error().code(), 10);
}

TEST_F(ClientTest, CancelConnectsWhenNeededAndWaitsForNothing)
{
    PeltoAIAnnotationClient client(setup());
    // With no connection open, cancel connects first. It takes no handler, so the test checks only
    // what the service received.
    client.cancel(m_capture);
    ASSERT_TRUE(waitUntil([&] { return !m_service.requests.empty(); }));
    EXPECT_EQ(m_service.requests.front().method, PeltoAIMethod::cancel);
    EXPECT_EQ(m_service.requests.front().argument, text::uuidText(m_capture));
    // 36 characters is the hyphenated UUID text without braces.
    EXPECT_EQ(m_service.requests.front().argument.size(), 36);
}

TEST_F(ClientTest, AServiceOutOfReachFailsWithinTheConnectTime)
{
    QTemporaryDir empty;
    // No service program at all: the call fails at once.
    PeltoAIAnnotationClient missing({empty.filePath("none.sock"), "/nonexistent/service"});
    Outcomes<Done> prepared;
    missing.prepare("/m", &m_context, prepared.handler());
    ASSERT_TRUE(waitUntil([&] { return prepared.arrived(); }));
    EXPECT_EQ(prepared.only().error().code(), 10);
    // Cancel against a service that cannot be reached reports nothing, since it has no handler.
    missing.cancel(m_capture); // silently nothing

    // A program that starts but never serves: tried again until five seconds have passed.
    PeltoAIAnnotationClient silent({empty.filePath("none.sock"), "/bin/true"});
    Outcomes<PeltoAIGenerateResponse> generation;
    silent.generate(generateRequest(), &m_context, generation.handler());
    // 98 steps of 0.05 seconds move 4.9 seconds with no result yet. The 2 ms real wait in each
    // step lets the client's retries run.
    for (int step = 0; step < 98 && !generation.arrived(); ++step) {
        m_scheduler->advance(0.05);
        waitUntil([] { return false; }, 2);
    }
    EXPECT_FALSE(generation.arrived());
    // 0.2 more seconds takes the total to 5.1, past the five-second connect limit, so the call
    // fails once with code 10.
    m_scheduler->advance(0.2);
    ASSERT_TRUE(waitUntil([&] { return generation.arrived(); }));
    EXPECT_EQ(generation.only().error().code(), 10);
    EXPECT_EQ(generation.received.size(), 1u);
    EXPECT_FALSE(m_log.messages().filter("AI service error: ").isEmpty());
}

TEST(PeltoAIAnnotationClient, StartsTheServiceProgramWhenNothingAnswers)
{
    LogCapture log;
    QTemporaryDir runtime;
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The service reads the user's model server from the preference file: one that is gone.
    ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(runtime.filePath("config")));
    {
        PreferenceStore preferences(PreferenceStore::defaultFilePath());
        // A model server address where nothing answers, so the real service fails each call with
        // its own message.
        localModelServerKeys::endpoint.set(preferences, QStringLiteral("http://127.0.0.1:1/v1"));
    }
    // The empty socket path makes the client find the socket under XDG_RUNTIME_DIR and start the
    // service program there.
    PeltoAIAnnotationClient client({{}, testPaths::aiService()});
    QObject context;
    Outcomes<Done> prepared;
    client.prepare("/models/x", &context, prepared.handler());
    ASSERT_TRUE(waitUntil([&] { return prepared.arrived(); }));
    ASSERT_FALSE(prepared.only().ok());
    EXPECT_EQ(prepared.only().error().code(), 11);
    // The message names the endpoint with the path that was tried: /models for prepare and
    // /chat/completions for translate.
    EXPECT_EQ(prepared.only().error().message(),
              "No local model server answers at http://127.0.0.1:1/v1/models.");

    Outcomes<PeltoAITranslateResponse> translated;
    client.translate({"R", "x", "", "es", "Spanish"}, &context, translated.handler());
    ASSERT_TRUE(waitUntil([&] { return translated.arrived(); }));
    EXPECT_EQ(translated.only().error().code(), 13);
    EXPECT_EQ(translated.only().error().message(),
              "No local model server answers at http://127.0.0.1:1/v1/chat/completions.");
    const QString socket = runtime.filePath("vintrel/ai-service.sock");
    EXPECT_TRUE(QFileInfo::exists(socket));
    endServiceListeningOn(socket);
}

TEST(PeltoAIAnnotationClient, RefusesAServiceOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the service as another user";
    LogCapture log;
    QTemporaryDir runtime;
    ::chown(QFile::encodeName(runtime.path()).constData(), 65534, 65534);
    QProcess service;
    service.setProgram(testPaths::aiService());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    service.setProcessEnvironment(environment);
    // Runs in the child before the program starts, dropping supplementary groups, then the group
    // and then the user. If any step fails, the child exits with 97 instead of running as root.
    service.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(97);
    });
    service.start();
    const QString socket = runtime.filePath("vintrel/ai-service.sock");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }));

    PeltoAIAnnotationClient client({socket, "/nonexistent/service"});
    QObject context;
    Outcomes<Done> prepared;
    client.prepare("/m", &context, prepared.handler());
    ASSERT_TRUE(waitUntil([&] { return prepared.arrived(); }));
    // The socket exists but belongs to another user. The client refuses to use it, fails the call
    // with code 10 and logs "another user".
    EXPECT_EQ(prepared.only().error().code(), 10);
    EXPECT_FALSE(log.messages().filter("another user").isEmpty());
    service.kill();
    service.waitForFinished();
}
