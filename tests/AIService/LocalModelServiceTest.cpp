// The service answering the program's messages with the model of a local model server that
// speaks the OpenAI-compatible chat API, played here by a small HTTP server.
#include "ai-service/PeltoAIService.h"

#include "AIContract/PeltoAIConnection.h"
#include "AIContract/PeltoAIPrompt.h"
#include "AIContract/PeltoAIRecords.h"
#include "AIContract/PeltoAITranslatePrompt.h"
#include "Foundation/Json.h"
#include "Foundation/PreferenceStore.h"
#include "Platform/LoopbackListener.h"
#include "support/BadFiles.h"
#include "support/EventWait.h"
#include "support/FakeListeningSockets.h"
#include "support/ManualScheduler.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

using namespace vintrel;
using vintrel::testing::ManualScheduler;
using vintrel::testing::TestHttpServer;
using vintrel::testing::waitUntil;
using Response = TestHttpServer::Response;

namespace {

const QString kNamedCapture = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// The body of a chat completion whose message says `content`.
Response chatCompletion(const QString &content)
{
    const json::Json body = {
        {"object", "chat.completion"},
        {"choices",
         json::Json::array(
             {{{"index", 0},
               {"message", {{"role", "assistant"}, {"content", json::toStdString(content)}}}}})}};
    return Response::withBody(json::dump(body));
}

// A reply sent as it stands.
Response rawReply(QByteArray bytes)
{
    Response response;
    response.raw = std::move(bytes);
    return response;
}

Response stalledCompletion()
{
    Response response = chatCompletion("{}");
    response.stallAfter = 0;
    return response;
}

json::Json chatBodyOf(const TestHttpServer::Request &request)
{
    return json::parse(request.body).value();
}

class LocalModelServiceTest : public ::testing::Test {
protected:
    LocalModelServiceTest()
    {
        m_http.respond(QStringLiteral("/v1/models"),
                       Response::withBody(R"({"object":"list","data":[{"id":"qwen2.5vl:3b"},)"
                                          R"({"id":"llava:latest"}]})"));
        m_settings = {m_http.url(QStringLiteral("/v1")).toString(), QStringLiteral("qwen2.5vl:3b")};
        PeltoAIService::Setup setup{socketPath(), 60, {}};
        setup.requests.settings = [this] { return m_settings; };
        setup.requests.ownerCheck.route = [this](const QList<QHostAddress> &addresses,
                                                 quint16 port) {
            return m_ownerCheck
                       ? m_ownerCheck(addresses, port)
                       : loopbackListener::routeAs<LocalModelServerClient::Route>(addresses, port);
        };
        m_service = std::make_unique<PeltoAIService>(setup);
        EXPECT_TRUE(m_service->listen().ok());
        connectClient();
    }

    QString socketPath() const { return m_dir.filePath("ai-service.sock"); }

    void connectClient()
    {
        m_replies.clear();
        m_connection = std::make_unique<PeltoAIConnection>(new QLocalSocket);
        QObject::connect(m_connection.get(), &PeltoAIConnection::messageReceived,
                         [this](const QByteArray &m) {
                             m_replies.push_back(PeltoAIServiceReply::fromJson(m).value());
                         });
        m_connection->socket()->connectToServer(socketPath());
    }

    void send(std::uint64_t id, PeltoAIMethod method, const QString &argument)
    {
        m_connection->send(PeltoAIServiceRequest{id, method, argument}.toJson());
    }
    void generate(std::uint64_t id, const QString &captureID = kNamedCapture)
    {
        send(id, PeltoAIMethod::generate,
             QString::fromUtf8(
                 PeltoAIGenerateRequest{captureID, "JPEGBYTES", "Invoice 42", "app: firefox"}
                     .toJson()));
    }

    // The replies with `id`, once at least one has come.
    std::vector<PeltoAIServiceReply> repliesTo(std::uint64_t id)
    {
        std::vector<PeltoAIServiceReply> found;
        waitUntil([&] {
            found.clear();
            for (const auto &reply : m_replies) {
                if (reply.id == id)
                    found.push_back(reply);
            }
            return !found.empty();
        });
        return found;
    }
    PeltoAIServiceReply replyTo(std::uint64_t id)
    {
        const auto found = repliesTo(id);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? PeltoAIServiceReply{} : found.front();
    }

    std::vector<TestHttpServer::Request> chats() const
    {
        std::vector<TestHttpServer::Request> found;
        for (const auto &request : m_http.requests()) {
            if (request.path == u"/v1/chat/completions")
                found.push_back(request);
        }
        return found;
    }

    QTemporaryDir m_dir;
    vintrel::testing::ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    TestHttpServer m_http;
    LocalModelServerSettings m_settings;
    // Whom the server belongs to; null: this computer's listening sockets tell.
    decltype(LocalModelServerClient::OwnerCheck::route) m_ownerCheck;
    std::unique_ptr<PeltoAIService> m_service;
    std::unique_ptr<PeltoAIConnection> m_connection;
    std::vector<PeltoAIServiceReply> m_replies;
};

} // namespace

TEST_F(LocalModelServiceTest, NamesACaptureWithTheServersModelFromItsPictureAndText)
{
    m_http.respond(QStringLiteral("/v1/chat/completions"),
                   chatCompletion("```json\n{\"title\":\" Invoice 42 \",\"summary\":\"An invoice "
                                  "in the browser.\"}\n```"));
    send(1, PeltoAIMethod::prepare, "/models/qwen");
    EXPECT_TRUE(replyTo(1).ok);
    generate(2);
    const PeltoAIServiceReply reply = replyTo(2);
    ASSERT_TRUE(reply.data.has_value()) << reply.error.value_or("").toStdString();
    EXPECT_EQ(PeltoAIGenerateResponse::fromJson(reply.data->toUtf8()).value(),
              (PeltoAIGenerateResponse{kNamedCapture, "Invoice 42", "An invoice in the browser."}));

    ASSERT_EQ(chats().size(), 1u);
    const json::Json body = chatBodyOf(chats().front());
    EXPECT_EQ(body["model"], "qwen2.5vl:3b");
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(body["messages"][0]["content"], json::toStdString(PeltoAIPrompt::system()));
    const json::Json &user = body["messages"][1]["content"];
    EXPECT_EQ(user[0]["text"],
              json::toStdString(PeltoAIPrompt::userPrompt("Invoice 42", "app: firefox")));
    EXPECT_EQ(user[1]["image_url"]["url"],
              "data:image/jpeg;base64," + QByteArray("JPEGBYTES").toBase64().toStdString());
}

TEST_F(LocalModelServiceTest, APrepareSucceedsOnlyWhenTheServerOffersTheModel)
{
    const QString server = m_http.url(QStringLiteral("/v1")).toString();
    const struct {
        const char *name;
        QString endpoint;
        QString model;
        std::optional<Response> models; // replaces the list
        QString error;                  // the start of the reply's text; empty: ready
    } cases[] = {
        {"listed", server, "qwen2.5vl:3b", {}, {}},
        {"listed with its tag", server, "llava", {}, {}},
        {"a slash after the address", server + "/", "llava", {}, {}},
        {"not listed",
         server,
         "mistral",
         {},
         "The local model server at " + server + " does not offer the model “mistral”."},
        {"nothing listens",
         "http://127.0.0.1:1/v1",
         "llava",
         {},
         "No local model server answers at http://127.0.0.1:1/v1/models."},
        {"an error status", server, "llava", Response::withBody("{}", 500),
         "The local model server answered with the error 500."},
        {"not a list", server, "llava", Response::withBody("<html>"),
         "The local model server sent a reply that could not be read."},
        {"a list nested 3,000,000 deep", server, "llava",
         Response::withBody("{\"data\":" + vintrel::testing::deeplyNested(3'000'000) + "}"),
         "The local model server sent a reply that could not be read."},
        {"in chunks, with extensions and trailer fields",
         server,
         "llava",
         rawReply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "9;part=1\r\n{\"data\":[\r\n17\r\n{\"id\":\"llava:latest\"}]}\r\n"
                  "0\r\nX-Checksum: 1\r\n\r\n"),
         {}},
        {"after an interim reply, lines ending in LF alone, the body up to the close",
         server,
         "llava",
         rawReply("HTTP/1.1 100 Continue\n\nHTTP/1.0 200 OK\nContent-Type: application/json\n\n"
                  "{\"data\":[{\"id\":\"llava\"}]}"),
         {}},
        {"a redirect, which is not followed", server, "llava",
         Response::redirect(QUrl(server + "/elsewhere")),
         "The local model server answered with the error 302."},
        {"cut short of its length", server, "llava",
         rawReply("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"data\":[]"),
         "The local model server sent a reply that could not be read."},
        {"two lengths", server, "llava",
         rawReply("HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Length: 12\r\n\r\n"
                  "{\"data\":[]}"),
         "The local model server sent a reply that could not be read."},
        {"a chunk size that is not a number", server, "llava",
         rawReply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n"),
         "The local model server sent a reply that could not be read."},
        {"a head of 100 KiB", server, "llava",
         rawReply("HTTP/1.1 200 OK\r\nX-Padding: " + QByteArray(100 * 1024, 'x') +
                  "\r\n\r\n{\"data\":[{\"id\":\"llava\"}]}"),
         "The local model server sent a reply that could not be read."},
        {"not HTTP", server, "llava", rawReply("SSH-2.0-OpenSSH_9.2\r\n\r\n"),
         "The local model server sent a reply that could not be read."},
        {"broken off in its head", server, "llava", rawReply("HTTP/1.1 200 OK\r\nContent-Ty"),
         "The local model server sent a reply that could not be read."},
        {"broken off in its status line", server, "llava", rawReply("HTTP/1.1 2"),
         "The local model server sent a reply that could not be read."},
        {"an interim reply, then the close", server, "llava",
         rawReply("HTTP/1.1 100 Continue\r\n\r\n"),
         "The local model server sent a reply that could not be read."},
        {"closed without a byte of a reply", server, "llava", rawReply(""),
         "No local model server answers at " + server + "/models."},
        {"not a web address",
         "ftp://127.0.0.1/v1",
         "llava",
         {},
         "The local model server address “ftp://127.0.0.1/v1” is not an http or https address."},
        {"a password in it",
         "http://me:secret@127.0.0.1:1/v1",
         "llava",
         {},
         "The local model server address must not hold a user name or password."},
    };
    std::uint64_t id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_settings = {c.endpoint, c.model};
        m_http.respond(QStringLiteral("/v1/models"),
                       c.models.value_or(Response::withBody(
                           R"({"data":[{"id":"qwen2.5vl:3b"},{"id":"llava:latest"}]})")));
        send(++id, PeltoAIMethod::prepare, "/models/any");
        const PeltoAIServiceReply reply = replyTo(id);
        EXPECT_EQ(reply.ok, c.error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(reply.error.value_or("").startsWith(c.error))
                << reply.error.value_or("").toStdString();
        }
    }
    EXPECT_EQ(m_http.requestCount(QStringLiteral("/v1/chat/completions")), 0);
}

TEST_F(LocalModelServiceTest, AGenerationTheServerFailsIsAnsweredWithTheReason)
{
    const struct {
        const char *name;
        Response response;
        QString error;
    } cases[] = {
        {"not JSON", Response::withBody("<html>busy</html>"),
         "The local model server sent a reply that could not be read."},
        {"no choices", Response::withBody(R"({"choices":[]})"),
         "The local model server sent a reply that could not be read."},
        {"content not text", Response::withBody(R"({"choices":[{"message":{"content":7}}]})"),
         "The local model server sent a reply that could not be read."},
        {"choices nested 3,000,000 deep",
         Response::withBody("{\"choices\":" + vintrel::testing::deeplyNested(3'000'000) + "}"),
         "The local model server sent a reply that could not be read."},
        {"an error with the server's reason",
         Response::withBody(R"({"error":{"message":"model \"qwen2.5vl:3b\" not found"}})", 404),
         "The local model server answered with the error 404: model \"qwen2.5vl:3b\" not found"},
    };
    std::uint64_t id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_http.respond(QStringLiteral("/v1/chat/completions"), c.response);
        generate(++id);
        const PeltoAIServiceReply reply = replyTo(id);
        EXPECT_FALSE(reply.data.has_value());
        EXPECT_EQ(reply.error, c.error);
    }

    // A server that is gone.
    m_settings.endpoint = QStringLiteral("http://127.0.0.1:1/v1");
    generate(++id);
    EXPECT_EQ(replyTo(id).error,
              "No local model server answers at http://127.0.0.1:1/v1/chat/completions.");
}

TEST_F(LocalModelServiceTest, NothingGoesToAServerWhoseOwnerIsNotTrusted)
{
    using Route = Result<LocalModelServerClient::Route, QString>;
    const QString server = m_http.url(QStringLiteral("/v1")).toString();
    const QHostAddress loopback(QStringLiteral("127.0.0.1"));
    const struct {
        const char *name;
        Route route;
        QString error;
    } cases[] = {
        {"another user", LocalModelServerClient::Route{loopback, QStringLiteral("mallory")},
         "The model server at " + server +
             " belongs to another user (mallory), so captures are not sent to it."},
        {"not known", QStringLiteral("no table"),
         "Who runs the model server at " + server +
             " could not be checked, so captures are not sent to it."},
    };
    std::uint64_t id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QList<QHostAddress>, quint16>> asked;
        m_ownerCheck = [&](const QList<QHostAddress> &addresses, quint16 port) {
            asked.emplace_back(addresses, port);
            return c.route;
        };
        send(++id, PeltoAIMethod::prepare, "/models/any");
        EXPECT_EQ(replyTo(id).error, c.error);
        generate(++id);
        EXPECT_EQ(replyTo(id).error, c.error);
        const PeltoAITranslateRequest translation{"R-1", "Hola", "Spanish", "en", "English"};
        send(++id, PeltoAIMethod::translate, QString::fromUtf8(translation.toJson()));
        EXPECT_EQ(replyTo(id).error, c.error);
        // Asked before each request, with the address and port the user set.
        EXPECT_EQ(asked, (std::vector<std::pair<QList<QHostAddress>, quint16>>(
                             3, {{loopback}, m_http.port()})));
    }
    EXPECT_TRUE(m_http.requests().empty());

    // The user's own server is used again as soon as its owner is.
    m_ownerCheck = [&](const QList<QHostAddress> &, quint16) {
        return Route(LocalModelServerClient::Route{loopback, std::nullopt});
    };
    send(++id, PeltoAIMethod::prepare, "/models/any");
    EXPECT_TRUE(replyTo(id).ok);
}

TEST_F(LocalModelServiceTest, APortThatChangesHandsBeforeTheConnectionGetsNoCapture)
{
    constexpr std::uint32_t mallory = 4242;
    // The user's listener when the address is checked, another account's by the time the
    // connection is made.
    vintrel::testing::ScopedShared<ListeningSockets, vintrel::testing::HandedOverPort> sockets(
        std::make_shared<vintrel::testing::HandedOverPort>(
            m_http.port(), ::geteuid(), mallory,
            std::map<std::uint32_t, QString>{{mallory, QStringLiteral("mallory")}}));
    const QString refusal = "The model server at " + m_http.url(QStringLiteral("/v1")).toString() +
                            " belongs to another user (mallory), so captures are not sent to it.";
    send(1, PeltoAIMethod::prepare, "/models/any");
    EXPECT_EQ(replyTo(1).error, refusal);
    sockets->handOver();
    generate(2);
    EXPECT_EQ(replyTo(2).error, refusal);
    sockets->handOver();
    const PeltoAITranslateRequest translation{"R-1", "Hola", "Spanish", "en", "English"};
    send(3, PeltoAIMethod::translate, QString::fromUtf8(translation.toJson()));
    EXPECT_EQ(replyTo(3).error, refusal);

    // Each was connected, and closed before a byte went over its connection.
    ASSERT_TRUE(waitUntil([&] { return m_http.endedConnections().size() == 3; }));
    EXPECT_EQ(m_http.endedConnections(), std::vector<qint64>(3, 0));
    EXPECT_TRUE(m_http.requests().empty());
}

TEST_F(LocalModelServiceTest, ANamedServerIsAskedAtTheAddressThatWasCheckedUnderItsName)
{
    // /etc/hosts names this computer "localhost" on every Debian system.
    const QString server = QStringLiteral("http://localhost:%1/v1").arg(m_http.port());
    m_settings.endpoint = server;
    QList<QHostAddress> looked;
    QHostAddress routeTo(QStringLiteral("127.0.0.1"));
    m_ownerCheck = [&](const QList<QHostAddress> &addresses, quint16 port) {
        looked = addresses;
        EXPECT_EQ(port, m_http.port());
        return Result<LocalModelServerClient::Route, QString>(
            LocalModelServerClient::Route{routeTo, std::nullopt});
    };
    send(1, PeltoAIMethod::prepare, "/models/any");
    EXPECT_TRUE(replyTo(1).ok) << replyTo(1).error.value_or("").toStdString();
    EXPECT_TRUE(looked.contains(QHostAddress(QStringLiteral("127.0.0.1"))));
    ASSERT_EQ(m_http.requests().size(), 1u);
    EXPECT_EQ(m_http.requests().front().headers.value("host"),
              QByteArray("localhost:") + QByteArray::number(m_http.port()));

    // The request goes where the check said, not where another lookup of the name leads.
    routeTo = QHostAddress(QStringLiteral("127.0.0.2"));
    send(2, PeltoAIMethod::prepare, "/models/any");
    EXPECT_EQ(replyTo(2).error, "No local model server answers at " + server + "/models.");
    EXPECT_EQ(m_http.requests().size(), 1u);
}

TEST_F(LocalModelServiceTest, AnAnswerTheModelGarbledNamesNothing)
{
    m_http.respond(QStringLiteral("/v1/chat/completions"),
                   chatCompletion("Sure! Here is a title for your screenshot."));
    generate(1);
    const PeltoAIServiceReply reply = replyTo(1);
    ASSERT_TRUE(reply.data.has_value());
    const auto response = PeltoAIGenerateResponse::fromJson(reply.data->toUtf8()).value();
    EXPECT_EQ(response.captureID, kNamedCapture);
    EXPECT_TRUE(response.isEmpty());
}

TEST_F(LocalModelServiceTest, ASlowServerIsLeftAfterTheGenerationTime)
{
    m_http.respond(QStringLiteral("/v1/chat/completions"), stalledCompletion());
    generate(1);
    ASSERT_TRUE(waitUntil([&] { return chats().size() == 1; }));
    m_scheduler->advance(99);
    EXPECT_FALSE(waitUntil([&] { return !m_replies.empty(); }, 100));
    m_scheduler->advance(1);
    EXPECT_EQ(replyTo(1).error, "The local model server did not answer within 100 seconds.");
    EXPECT_TRUE(waitUntil([&] { return m_http.abandonedCount() == 1; }));
}

TEST_F(LocalModelServiceTest, ACancelClosesThatCapturesRequestAtTheServer)
{
    const QString other = QStringLiteral("0A5E42D6-6D2A-4B0B-9E1C-8E3C1C5D1F00");
    m_http.respond(QStringLiteral("/v1/chat/completions"), stalledCompletion());
    generate(1);
    generate(2, other);
    ASSERT_TRUE(waitUntil([&] { return chats().size() == 2; }));

    // A capture the service has never seen changes nothing.
    send(3, PeltoAIMethod::cancel, "11111111-2222-3333-4444-555555555555");
    send(4, PeltoAIMethod::cancel, kNamedCapture);
    ASSERT_TRUE(waitUntil([&] { return m_http.abandonedCount() == 1; }));
    EXPECT_EQ(replyTo(1).error, "The request was cancelled.");
    EXPECT_TRUE(std::none_of(m_replies.begin(), m_replies.end(),
                             [](const PeltoAIServiceReply &reply) { return reply.id == 2; }));

    // The other capture's request is still under way; its peer leaving closes it too.
    EXPECT_FALSE(waitUntil([&] { return m_http.abandonedCount() > 1; }, 100));
    m_connection.reset();
    EXPECT_TRUE(waitUntil([&] { return m_http.abandonedCount() == 2; }));
}

TEST_F(LocalModelServiceTest, AModelThatRefusesPicturesIsAskedWithTheTextAlone)
{
    m_http.respond([](const TestHttpServer::Request &request) -> std::optional<Response> {
        if (request.path != u"/v1/chat/completions")
            return std::nullopt;
        if (request.body.contains("image_url"))
            return Response::withBody(
                R"({"error":{"message":"image input is not supported by this model"}})", 500);
        return chatCompletion(R"({"title":"Invoice","summary":"From the text"})");
    });
    generate(1);
    const PeltoAIServiceReply first = replyTo(1);
    ASSERT_TRUE(first.data.has_value()) << first.error.value_or("").toStdString();
    EXPECT_EQ(PeltoAIGenerateResponse::fromJson(first.data->toUtf8())->title, "Invoice");
    ASSERT_EQ(chats().size(), 2u);
    EXPECT_EQ(chatBodyOf(chats()[1])["messages"][1]["content"],
              json::toStdString(PeltoAIPrompt::userPrompt("Invoice 42", "app: firefox")));

    // From then on that model gets the text alone.
    generate(2);
    EXPECT_TRUE(replyTo(2).data.has_value());
    ASSERT_EQ(chats().size(), 3u);
    EXPECT_FALSE(chats()[2].body.contains("image_url"));
}

TEST_F(LocalModelServiceTest, TranslatesWithTheServersModel)
{
    m_http.respond(QStringLiteral("/v1/chat/completions"),
                   chatCompletion(R"({"translated":" Hello, world "})"));
    const PeltoAITranslateRequest request{"R-1", "Hola, mundo", "Spanish", "en", "English"};
    send(1, PeltoAIMethod::translate, QString::fromUtf8(request.toJson()));
    const PeltoAIServiceReply reply = replyTo(1);
    ASSERT_TRUE(reply.data.has_value()) << reply.error.value_or("").toStdString();
    EXPECT_EQ(PeltoAITranslateResponse::fromJson(reply.data->toUtf8()).value(),
              (PeltoAITranslateResponse{"R-1", "Hello, world"}));

    ASSERT_EQ(chats().size(), 1u);
    const json::Json body = chatBodyOf(chats().front());
    EXPECT_EQ(body["messages"][0]["content"], json::toStdString(PeltoAITranslatePrompt::system()));
    EXPECT_EQ(body["messages"][1]["content"], json::toStdString(PeltoAITranslatePrompt::userPrompt(
                                                  "Hola, mundo", "Spanish", "English")));
    EXPECT_EQ(body["max_tokens"], PeltoAITranslatePrompt::maxTokens("Hola, mundo"));
}

TEST(LocalModelServiceSettings, TheServiceFollowsTheUsersPreferenceFileAndCopiesABadOneOnce)
{
    QTemporaryDir dir;
    ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    QDir().mkpath(dir.filePath("config/Vintrel"));
    const QString preferences = PreferenceStore::defaultFilePath();
    {
        QFile bad(preferences);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not JSON");
    }
    PeltoAIService service({dir.filePath("ai-service.sock"), 60, {}});
    ASSERT_TRUE(service.listen().ok());
    PeltoAIConnection connection(new QLocalSocket);
    std::vector<PeltoAIServiceReply> replies;
    QObject::connect(&connection, &PeltoAIConnection::messageReceived, [&](const QByteArray &m) {
        replies.push_back(PeltoAIServiceReply::fromJson(m).value());
    });
    connection.socket()->connectToServer(dir.filePath("ai-service.sock"));
    const auto prepare = [&](std::uint64_t id) {
        connection.send(PeltoAIServiceRequest{id, PeltoAIMethod::prepare, "/m"}.toJson());
        EXPECT_TRUE(waitUntil([&] { return replies.size() == id; }));
        return replies.back().error.value_or("");
    };

    // An unreadable file gives the defaults, and is kept aside once, not at every request.
    EXPECT_TRUE(prepare(1).contains("http://127.0.0.1:11434/v1/models"));
    prepare(2);
    EXPECT_EQ(QDir(dir.filePath("config/Vintrel")).entryList(QDir::Files).size(), 2);

    // What the program stores is what the next request uses.
    {
        PreferenceStore store(preferences);
        localModelServerKeys::endpoint.set(store, QStringLiteral("http://127.0.0.1:1/v1"));
    }
    EXPECT_EQ(prepare(3), "No local model server answers at http://127.0.0.1:1/v1/models.");
}
