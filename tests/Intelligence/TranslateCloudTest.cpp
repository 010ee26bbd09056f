#include "Intelligence/Translation/TranslateService.h"

#include "Foundation/Brand.h"
#include "Foundation/Json.h"
#include "Intelligence/Translation/TranslateCache.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "TranslationFixture.h"
#include "support/BadFiles.h"
#include "support/EventWait.h"
#include "support/ManualScheduler.h"
#include "support/TestHttpServer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

namespace keys = translatePreferenceKeys;
using Response = TestHttpServer::Response;
using Handler = std::function<std::optional<Response>(const TestHttpServer::Request &)>;
using Outcome = Result<TranslateResult, TranslateError>;

const QString path = QStringLiteral("/api/translate");

nlohmann::json bodyOf(const TestHttpServer::Request &request)
{
    return nlohmann::json::parse(request.body.toStdString(), nullptr, false);
}

Response json(const nlohmann::json &body, int status = 200)
{
    return Response::withBody(QByteArray::fromStdString(body.dump()), status);
}

class TranslateCloudTest : public TranslationTest {
protected:
    TranslateCloudTest()
    {
        keys::endpoint.set(m_server.url(path).toString());
        keys::clientToken.set(QStringLiteral("vintrel-tr1-0123456789ab"));
        // Echoes the text it was given, so each call can be told apart.
        m_server.respond([](const TestHttpServer::Request &request) -> std::optional<Response> {
            const nlohmann::json body = bodyOf(request);
            if (!body.is_object() || !body.contains("text"))
                return std::nullopt;
            return json({{"translated", "T:" + body["text"].get<std::string>()}});
        });
    }

    Outcome cloud(const QString &text, const std::optional<QString> &source, const QString &target)
    {
        std::optional<Outcome> outcome;
        TranslateService::translateWithConfiguredCloudProvider(
            text, source, target, &m_context, [&](Outcome r) { outcome.emplace(std::move(r)); });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome ? std::move(*outcome)
                       : Outcome(TranslateError::networkError(QStringLiteral("no answer")));
    }

    void stopEchoing() { m_server.respond(Handler()); }

    QString failure(const Outcome &outcome)
    {
        EXPECT_FALSE(outcome.ok());
        return outcome.ok() ? QString() : outcome.error().message();
    }

    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    TestHttpServer m_server;
    QObject m_context;
};

TEST_F(TranslateCloudTest, PostsTheTrimmedTextWithCloudCodesAndTheFixedHeaders)
{
    const Outcome withSource = cloud(QStringLiteral("\n\n  Hello there \n"),
                                     QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"));
    ASSERT_TRUE(withSource.ok()) << failure(withSource).toStdString();
    const Outcome withoutSource =
        cloud(QStringLiteral("Bonjour"), std::nullopt, QStringLiteral("de-AT"));
    ASSERT_TRUE(withoutSource.ok());

    const auto requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, path);
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[0].headers.value("x-pelto-translate"), "vintrel-tr1-0123456789ab");
    EXPECT_EQ(requests[0].headers.value("user-agent"), Brand::translateUserAgent().toUtf8());
    EXPECT_EQ(bodyOf(requests[0]),
              (nlohmann::json{{"text", "Hello there"}, {"target", "zh-CN"}, {"source", "zh-TW"}}));
    EXPECT_EQ(bodyOf(requests[1]), (nlohmann::json{{"text", "Bonjour"}, {"target", "de"}}));

    // The result keeps the caller's text and codes as given.
    EXPECT_EQ(withSource->original, QStringLiteral("\n\n  Hello there \n"));
    EXPECT_EQ(withSource->translated, QStringLiteral("T:Hello there"));
    EXPECT_EQ(withSource->targetLanguage, QStringLiteral("zh-Hans"));
    EXPECT_EQ(withSource->sourceLanguage, QStringLiteral("zh-Hant"));
    EXPECT_EQ(withSource->engine, TranslateEngineKind::cloud);
    EXPECT_FALSE(withSource->alreadyTarget);
}

TEST_F(TranslateCloudTest, FailuresCarryTheServicesTextOrAFixedOne)
{
    struct Case {
        const char *name;
        Response response;
        QString message;
    };
    Response huge;
    huge.bodySize = (1 << 20) + 1;
    // A sound translation beside a member that makes the reply `depth` levels deep.
    const auto nested = [](int depth) {
        return Response::withBody(R"({"translated":"Hallo","deep":)" + deeplyNested(depth - 1) +
                                  "}");
    };
    const std::vector<Case> cases{
        {"error text", json({{"error", "Quota used up"}}, 503), "Quota used up"},
        {"html error", Response::withBody("<html>busy</html>", 503),
         "Translate API is unavailable (HTTP 503)."},
        {"error of another type", json({{"error", 7}}, 429),
         "Translate API is unavailable (HTTP 429)."},
        {"not json", Response::withBody("hello"), "Translate API returned an unexpected response."},
        {"json array", Response::withBody("[]"), "Translate API returned an unexpected response."},
        {"translated a number", json({{"translated", 3}}),
         "Translate API returned an unexpected response."},
        {"blank translation", json({{"translated", " \n\t"}}),
         "Translate API returned an empty translation."},
        {"over a mebibyte", huge, "Translate API returned an unexpected response."},
        {"nested one past the bound", nested(json::maximumDepth + 1),
         "Translate API returned an unexpected response."},
        {"nested as deep as a mebibyte allows", nested(500'000),
         "Translate API returned an unexpected response."},
    };
    stopEchoing();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.respond(path, c.response);
        // A text of its own each time: failures are never cached, but successes would be.
        EXPECT_EQ(failure(cloud(QStringLiteral("text %1").arg(++n), std::nullopt, "de")),
                  c.message);
    }
    EXPECT_EQ(TranslateCache::sizeForTesting(), 0);

    // Nested exactly to the bound, the reply is read.
    m_server.respond(path, nested(json::maximumDepth));
    const Outcome atTheBound = cloud(QStringLiteral("text at the bound"), std::nullopt, "de");
    ASSERT_TRUE(atTheBound.ok()) << failure(atTheBound).toStdString();
    EXPECT_EQ(atTheBound->translated, "Hallo");
}

TEST_F(TranslateCloudTest, ReportedSourceWinsUnlessEmpty)
{
    stopEchoing();
    m_server.respond(path, json({{"translated", "Hallo"}, {"source", "de"}}));
    EXPECT_EQ(cloud("Hallo", QStringLiteral("nl"), "en")->sourceLanguage, QStringLiteral("de"));
    m_server.respond(path, json({{"translated", "Hallo"}, {"source", ""}, {"error", "ignored"}}));
    EXPECT_EQ(cloud("Hallo!", QStringLiteral("nl"), "en")->sourceLanguage, QStringLiteral("nl"));
    EXPECT_EQ(cloud("Hallo?", std::nullopt, "en")->sourceLanguage, std::nullopt);
}

TEST_F(TranslateCloudTest, CharacterLimitCountsWhatPeopleSeeAndStopsBeforeSending)
{
    // An emoji with a skin tone is one character.
    const QString emoji = QStringLiteral("\U0001F44B\U0001F3FD");
    const QString atLimit = emoji.repeated(4000);
    EXPECT_TRUE(
        cloud(QStringLiteral("  ") + atLimit + QStringLiteral("\n"), std::nullopt, "de").ok());
    EXPECT_EQ(
        failure(cloud(atLimit + QStringLiteral("a"), std::nullopt, "de")),
        QStringLiteral("That selection is longer than the 4000-character translation limit."));
    EXPECT_EQ(failure(cloud(QStringLiteral(" \n "), std::nullopt, "de")),
              QStringLiteral("No text found in that area."));
    EXPECT_EQ(m_server.requests().size(), 1u);
}

TEST_F(TranslateCloudTest, RepeatsAreAnsweredFromTheCacheUntilItOverflows)
{
    const Outcome first = cloud(QStringLiteral(" Good morning "), QStringLiteral("en"), "de");
    const Outcome again = cloud(QStringLiteral("Good morning\n"), QStringLiteral("en"), "de");
    ASSERT_TRUE(first.ok() && again.ok());
    EXPECT_EQ(m_server.requests().size(), 1u);
    EXPECT_EQ(again->original, QStringLiteral(" Good morning ")); // the first call's
    // Another source, or none, or another spelling of one is another key.
    (void)cloud(QStringLiteral("Good morning"), std::nullopt, "de");
    (void)cloud(QStringLiteral("Good morning"), QStringLiteral("en-US"), "de");
    // The target is keyed in its cloud form: de-AT and de share.
    (void)cloud(QStringLiteral("Good morning"), QStringLiteral("en"), "de-AT");
    EXPECT_EQ(m_server.requests().size(), 3u);

    TranslateCache::clearForTesting();
    for (int i = 0; i < 41; ++i)
        ASSERT_TRUE(cloud(QStringLiteral("line %1").arg(i), std::nullopt, "de").ok());
    EXPECT_EQ(TranslateCache::sizeForTesting(), 41);
    ASSERT_TRUE(cloud(QStringLiteral("one more"), std::nullopt, "de").ok());
    EXPECT_EQ(TranslateCache::sizeForTesting(), 1);
}

TEST_F(TranslateCloudTest, AReplyThatStaysAwayTwentySecondsTimesOut)
{
    stopEchoing();
    Response stalled = json({{"translated", "late"}});
    stalled.stallAfter = 0;
    m_server.respond(path, stalled);
    std::optional<Outcome> outcome;
    TranslateService::translateWithConfiguredCloudProvider(
        QStringLiteral("Hello"), std::nullopt, "de", &m_context,
        [&](Outcome r) { outcome.emplace(std::move(r)); });
    ASSERT_TRUE(waitUntil([&] { return m_server.requests().size() == 1; }));
    m_scheduler->advance(19.9);
    EXPECT_FALSE(outcome.has_value());
    m_scheduler->advance(0.2);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->error().kind, TranslateError::Kind::transportFailed);
    m_server.releaseStalls();
}

TEST_F(TranslateCloudTest, OnlyHttpsOrThisMachineIsEverContacted)
{
    struct Case {
        QString endpoint;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"", false},
        {"http://translate.example.com/api/translate", false},
        {"ftp://127.0.0.1/api/translate", false},
        {"https://user:secret@translate.example.com/api/translate", false},
        {"not a url at all", false},
        {m_server.url(path).toString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.endpoint.toStdString());
        keys::endpoint.set(c.endpoint);
        const Outcome outcome =
            cloud(QStringLiteral("Hello %1").arg(c.endpoint), std::nullopt, "de");
        EXPECT_EQ(outcome.ok(), c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(outcome.error().message(),
                      QStringLiteral("Translate API is not configured in this build."));
        }
    }
    EXPECT_EQ(m_server.requests().size(), 1u);
}

TEST_F(TranslateCloudTest, ConnectionTestTranslatesASampleIntoTheStoredTarget)
{
    std::optional<Result<QString, TranslateError>> status;
    auto test = [&](TranslateEngineKind engine) {
        status.reset();
        TranslateService::testConnection(
            engine, &m_context, [&](Result<QString, TranslateError> r) { status.emplace(r); });
        EXPECT_TRUE(waitUntil([&] { return status.has_value(); }));
    };
    TranslateSettings::setTargetLanguage(QStringLiteral("en-GB"));
    test(TranslateEngineKind::cloud);
    ASSERT_TRUE(status->ok());
    EXPECT_EQ(status->value(), QStringLiteral("“Merhaba” → “T:Merhaba”"));
    EXPECT_EQ(bodyOf(m_server.requests().back()),
              (nlohmann::json{{"text", "Merhaba"}, {"target", "en"}, {"source", "tr"}}));

    TranslateSettings::setTargetLanguage(QStringLiteral("ja"));
    test(TranslateEngineKind::cloud);
    EXPECT_EQ(bodyOf(m_server.requests().back()),
              (nlohmann::json{{"text", "Hello"}, {"target", "ja"}, {"source", "en"}}));

    const std::size_t sent = m_server.requests().size();
    test(TranslateEngineKind::apple);
    EXPECT_EQ(status->value(), QStringLiteral("Ready · On this computer"));
    m_apertium->installed.clear();
    test(TranslateEngineKind::apple);
    EXPECT_EQ(status->error().kind, TranslateError::Kind::appleUnavailable);
    test(TranslateEngineKind::localModel);
    EXPECT_EQ(status->error().kind, TranslateError::Kind::localModelUnavailable);
    EXPECT_EQ(m_server.requests().size(), sent);
}

} // namespace
