// Capture naming on the user's road: the pipeline, the client, the real service program and a
// local model server (a small HTTP server speaking the OpenAI-compatible API).
#include "AIContract/LocalModelServerSettings.h"
#include "Foundation/Json.h"
#include "Foundation/PreferenceStore.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"
#include "LogCapture.h"
#include "support/BadFiles.h"
#include "support/EventWait.h"
#include "support/FakeDisplayServer.h"
#include "support/Sanitizers.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/ServiceProcess.h"
#include "support/TestHttpServer.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vintrel;
using namespace vintrel::testing;
using Response = TestHttpServer::Response;

namespace {

// How long a capture may take to reach the server and come back named: its text is read first,
// and the first reading loads the text recognizer, which the sanitizer build's allocations slow
// most.
constexpr int kNamingBound = sanitizers::hangBound(20000);

Response serverCompletion(const QString &content)
{
    const json::Json body = {
        {"choices",
         json::Json::array(
             {{{"message", {{"role", "assistant"}, {"content", json::toStdString(content)}}}}})}};
    return Response::withBody(json::dump(body));
}

Image whiteCapture(int width, int height)
{
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    return Image::fromQImage(bitmap);
}

class LocalServerNamingTest : public ::testing::Test {
protected:
    // How long the program waits for the service's reply: a bound that only tells a hang, as
    // reading and refusing a reply of megabytes takes its time on a busy machine.
    explicit LocalServerNamingTest(double replySeconds = 60) : m_replySeconds(replySeconds)
    {
        QDir().mkpath(m_dir.filePath("config"));
        QDir().mkpath(m_dir.filePath("runtime"));
        m_http.respond(QStringLiteral("/v1/models"),
                       Response::withBody(R"({"object":"list","data":[{"id":"llava:latest"}]})"));
        useServer(m_http.url(QStringLiteral("/v1")).toString());
        localModelServerKeys::model.set(QStringLiteral("llava"));
        m_display->active = 7;
        WindowInfo window;
        window.id = 7;
        window.className = "firefox";
        m_display->unlisted[7] = window;
        m_pipeline.setAppHooks({[] { return false; },
                                [this](const QUuid &id, const PeltoAIGenerateResponse &r) {
                                    m_applied.emplace_back(id, r);
                                }});
    }

    ~LocalServerNamingTest() override
    {
        // The service started for the test would wait a minute for clients.
        if (QFileInfo::exists(socketPath()))
            endServiceListeningOn(socketPath());
    }

    // Points the program, and through the preference file the service, at `endpoint`.
    void useServer(const QString &endpoint)
    {
        localModelServerKeys::endpoint.set(endpoint);
        m_store->flush();
    }
    // Waits until the program knows the server offers the model.
    bool serverKnown()
    {
        m_status->refresh();
        return waitUntil([&] { return m_status->isReady() && !m_status->isChecking(); });
    }
    // Waits until the pipeline has named a capture or failed.
    bool namedOrFailed()
    {
        return waitUntil(
            [&] {
                return !m_applied.empty() ||
                       m_pipeline.phase().kind() == CaptureIntelligencePhase::Kind::failed;
            },
            kNamingBound);
    }
    int chatCount() const { return m_http.requestCount(QStringLiteral("/v1/chat/completions")); }
    QString socketPath() const { return m_dir.filePath("runtime/vintrel/ai-service.sock"); }

    QTemporaryDir m_dir;
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath("runtime"))};
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config"))};
    ScopedShared<PreferenceStore> m_store{
        std::make_shared<PreferenceStore>(PreferenceStore::defaultFilePath())};
    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    ScopedShared<LocalModelServerStatus> m_status{std::make_shared<LocalModelServerStatus>()};
    LogCapture m_log;
    TestHttpServer m_http;
    const double m_replySeconds;
    PeltoAIAnnotationClient m_client{{{}, testPaths::aiService(), 5, m_replySeconds}};
    CaptureIntelligence m_pipeline{{&m_client}};
    std::vector<std::pair<QUuid, PeltoAIGenerateResponse>> m_applied;
};

// The program gives up on the service after a second.
class LocalServerNamingWaitTest : public LocalServerNamingTest {
protected:
    LocalServerNamingWaitTest() : LocalServerNamingTest(1) {}
};

} // namespace

TEST_F(LocalServerNamingTest, ACaptureGetsTheTitleAndSummaryTheLocalModelGives)
{
    m_http.respond(QStringLiteral("/v1/chat/completions"),
                   serverCompletion("```json\n{\"title\":\"Quarterly report\",\"summary\":\"A "
                                    "spreadsheet of sales by region.\"}\n```"));
    ASSERT_TRUE(serverKnown());
    const QUuid capture = QUuid::createUuid();
    m_pipeline.enqueue(capture, whiteCapture(2880, 1800));
    ASSERT_TRUE(namedOrFailed());
    ASSERT_FALSE(m_applied.empty()) << m_pipeline.phase().message().toStdString();

    EXPECT_EQ(m_applied.front().first, capture);
    EXPECT_EQ(m_applied.front().second,
              (PeltoAIGenerateResponse{text::uuidText(capture), "Quarterly report",
                                       "A spreadsheet of sales by region."}));
    EXPECT_EQ(m_pipeline.phase(), CaptureIntelligencePhase::idle());
    ASSERT_EQ(chatCount(), 1);
    const auto chat = m_http.requests().back();
    const json::Json body = json::parse(chat.body).value();
    EXPECT_EQ(body["model"], "llava");
    EXPECT_EQ(body["messages"][1]["content"][1]["image_url"]["url"].get<std::string>().rfind(
                  "data:image/jpeg;base64,", 0),
              0u);
    EXPECT_NE(body["messages"][1]["content"][0]["text"].get<std::string>().find("app: firefox"),
              std::string::npos);
}

TEST_F(LocalServerNamingTest, AFailingServerLeavesTheCaptureUnnamedAndSaysWhy)
{
    const struct {
        const char *name;
        std::optional<Response> chat; // nothing: the server is gone by the time of the capture
        QString message;
    } cases[] = {
        {"malformed", Response::withBody("<html>Bad gateway</html>"),
         "The local model server sent a reply that could not be read."},
        {"choices nested 3,000,000 deep",
         Response::withBody("{\"choices\":" + vintrel::testing::deeplyNested(3'000'000) + "}"),
         "The local model server sent a reply that could not be read."},
        {"an error status", Response::withBody(R"({"error":{"message":"out of memory"}})", 500),
         "The local model server answered with the error 500: out of memory"},
        // The folder is prepared on this connection already, so the generation meets the gap.
        {"refused", std::nullopt,
         "No local model server answers at http://127.0.0.1:1/v1/chat/completions."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype failuresBefore = m_log.messages().filter("AI metadata failed: ").size();
        useServer(m_http.url(QStringLiteral("/v1")).toString());
        ASSERT_TRUE(serverKnown());
        if (c.chat)
            m_http.respond(QStringLiteral("/v1/chat/completions"), *c.chat);
        else
            useServer(QStringLiteral("http://127.0.0.1:1/v1"));
        m_pipeline.enqueue(QUuid::createUuid(), whiteCapture(64, 64));
        ASSERT_TRUE(waitUntil(
            [&] { return m_pipeline.phase().kind() == CaptureIntelligencePhase::Kind::failed; },
            kNamingBound));
        EXPECT_EQ(m_pipeline.phase(), CaptureIntelligencePhase::failed(c.message));
        // The same failure right after itself is counted in a line of its own.
        const QStringList failures = m_log.messages().filter("AI metadata failed: ");
        ASSERT_EQ(failures.size(), failuresBefore + 1);
        EXPECT_TRUE(failures.last() == "AI metadata failed: " + c.message ||
                    failures.last() == "Repeated once more: AI metadata failed: " + c.message)
            << failures.last().toStdString();
    }
    EXPECT_TRUE(m_applied.empty());
}

TEST_F(LocalServerNamingWaitTest, AServerThatNeverAnswersLeavesTheCaptureUnnamed)
{
    Response stalled = serverCompletion("{}");
    stalled.stallAfter = 0;
    m_http.respond(QStringLiteral("/v1/chat/completions"), stalled);
    ASSERT_TRUE(serverKnown());
    m_pipeline.enqueue(QUuid::createUuid(), whiteCapture(64, 64));
    // The program waits a second here; the service itself gives up later.
    ASSERT_TRUE(waitUntil(
        [&] { return m_pipeline.phase().kind() == CaptureIntelligencePhase::Kind::failed; },
        kNamingBound));
    EXPECT_EQ(m_pipeline.phase(),
              CaptureIntelligencePhase::failed("Could not reach the on-device AI service."));
    EXPECT_TRUE(m_applied.empty());
    // The service's request is closed with the program's connection.
    EXPECT_TRUE(waitUntil([&] { return m_http.abandonedCount() == 1; }));
}

TEST_F(LocalServerNamingTest, ANewCaptureCancelsThePreviousOneAtTheServer)
{
    std::atomic<int> chats{0};
    m_http.respond([&](const TestHttpServer::Request &request) -> std::optional<Response> {
        if (request.path != u"/v1/chat/completions")
            return std::nullopt;
        if (chats++ == 0) {
            Response stalled = serverCompletion("{}");
            stalled.stallAfter = 0;
            return stalled;
        }
        return serverCompletion(R"({"title":"Second","summary":"The second capture"})");
    });
    ASSERT_TRUE(serverKnown());
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    m_pipeline.enqueue(first, whiteCapture(64, 64));
    ASSERT_TRUE(waitUntil([&] { return chats == 1; }, kNamingBound));
    m_pipeline.enqueue(second, whiteCapture(64, 64));

    EXPECT_TRUE(waitUntil([&] { return m_http.abandonedCount() == 1; }, kNamingBound));
    ASSERT_TRUE(namedOrFailed());
    ASSERT_EQ(m_applied.size(), 1u) << m_pipeline.phase().message().toStdString();
    EXPECT_EQ(m_applied.front().first, second);
    EXPECT_EQ(m_applied.front().second.title, "Second");
}

TEST_F(LocalServerNamingTest, NothingIsSentWhileTheSwitchesAreOff)
{
    ASSERT_TRUE(serverKnown());
    const int listsBefore = m_http.requestCount(QStringLiteral("/v1/models"));
    const struct {
        const char *name;
        std::function<void(bool)> set;
    } switches[] = {
        {"naming", [](bool on) { IntelligencePreferences::setGenerateMetadata(on); }},
        {"the installed model", [](bool on) { IntelligencePreferences::setUseInstalledModel(on); }},
    };
    for (const auto &s : switches) {
        SCOPED_TRACE(s.name);
        s.set(false);
        m_pipeline.enqueue(QUuid::createUuid(), whiteCapture(64, 64));
        EXPECT_FALSE(m_pipeline.isRunning());
        s.set(true);
    }
    EXPECT_FALSE(waitUntil([&] { return QFileInfo::exists(socketPath()); }, 300));
    EXPECT_EQ(chatCount(), 0);
    EXPECT_EQ(m_http.requestCount(QStringLiteral("/v1/models")), listsBefore);
}
