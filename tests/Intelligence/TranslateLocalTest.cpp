/*
 * Drives TranslateService's on-device model path and detectAndTranslate through fakes. A
 * FakeAIService answers prepare and translate calls, a small model is written into a models folder
 * inside the fixture directory, and a TestHttpServer stands in for the cloud endpoint so any
 * request that reaches it can be counted. The tests check what the model is sent and how its reply
 * is trimmed and cached, the order of the checks that run before the model is asked, the shortcut
 * for text already in the target language, and that each engine setting keeps the text with that
 * engine.
 */
#include "Intelligence/Translation/TranslateService.h"

#include "AIContract/PeltoAITranslateParser.h"
#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "ModelFixtures.h"
#include "TranslationFixture.h"
#include "support/EventWait.h"
#include "support/FakeAIService.h"
#include "support/ManualScheduler.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using Outcome = Result<TranslateResult, TranslateError>;

// The on-device model through a fake AI service, Apertium through a fake, and a cloud
// endpoint on this machine that must stay silent unless the engine is the cloud one.
class TranslateLocalTest : public TranslationTest {
protected:
    // The hardware override makes the local model available; the models folder must be set before
    // writeModel places the catalog's model under it. The cloud endpoint points at the local
    // server, whose fallback body means any cloud request succeeds with "cloud" and shows up in
    // m_server.requests().
    TranslateLocalTest()
    {
        EXPECT_TRUE(m_service.listen());
        m_service.answer = [this](const PeltoAIServiceRequest &request) {
            return answerFor(request);
        };
        LocalAIHardware::setAppleSiliconForTesting(true);
        LocalAIPreferences::setModelsFolder(m_dir.filePath("Models"));
        writeModel(*m_catalog, m_catalog->installDirectory(m_dir.filePath("Models")));
        translatePreferenceKeys::endpoint.set(m_server.url("/api/translate").toString());
        m_server.setFallback(TestHttpServer::Response::withBody(R"({"translated":"cloud"})"));
    }
    // Clears the hardware override so later tests see the default detection again.
    ~TranslateLocalTest() override { LocalAIHardware::setAppleSiliconForTesting(std::nullopt); }

    // Prepare always succeeds. Translate decodes the JSON argument, runs m_reply on its text and
    // echoes the requestID. Any other method gets no reply.
    std::optional<PeltoAIServiceReply> answerFor(const PeltoAIServiceRequest &request)
    {
        if (request.method == PeltoAIMethod::prepare)
            return PeltoAIServiceReply{request.id, true, std::nullopt, std::nullopt};
        if (request.method != PeltoAIMethod::translate)
            return std::nullopt;
        const auto asked = PeltoAITranslateRequest::fromJson(request.argument.toUtf8()).value();
        const PeltoAITranslateResponse reply{asked.requestID, m_reply(asked.text)};
        return PeltoAIServiceReply{request.id, true, QString::fromUtf8(reply.toJson()),
                                   std::nullopt};
    }

    // Decodes every translate call the fake service recorded, so tests can inspect exactly what
    // reached the model.
    std::vector<PeltoAITranslateRequest> modelRequests() const
    {
        std::vector<PeltoAITranslateRequest> found;
        for (const auto &r : m_service.requestsFor(PeltoAIMethod::translate))
            found.push_back(PeltoAITranslateRequest::fromJson(r.argument.toUtf8()).value());
        return found;
    }

    // Runs the call with a completion that stores its outcome, then waits for it. If nothing
    // arrives the EXPECT fails, and a networkError "no answer" is returned so the caller still has
    // a value to inspect.
    template <typename Call> Outcome await(Call call)
    {
        std::optional<Outcome> outcome;
        call([&](Outcome r) { outcome.emplace(std::move(r)); });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome ? std::move(*outcome)
                       : Outcome(TranslateError::networkError(QStringLiteral("no answer")));
    }

    // Calls the local model path directly with &m_context as the context object, bypassing engine
    // selection and language detection.
    Outcome local(const QString &text, const std::optional<QString> &source, const QString &target)
    {
        return await([&](auto done) {
            TranslateService::translateWithLocalModel(text, source, target, &m_context, done);
        });
    }

    Outcome detectAndTranslate(const QString &text)
    {
        return await(
            [&](auto done) { TranslateService::detectAndTranslate(text, &m_context, done); });
    }

    ScopedShared<LocalAICatalog> m_catalog{std::make_shared<LocalAICatalog>(smallCatalog())};
    FakeAIService m_service;
    ScopedShared<PeltoAIAnnotationClient> m_client{std::make_shared<PeltoAIAnnotationClient>(
        PeltoAIAnnotationClient::Setup{m_service.socketPath(), "/nonexistent/service"})};
    // The default reply pads the result with spaces and a newline, so "Hola" comes back as "
    // model:Hola\n" and the service must trim it to "model:Hola".
    std::function<QString(const QString &)> m_reply = [](const QString &text) {
        return QStringLiteral("  model:") + text + QStringLiteral("\n");
    };
    TestHttpServer m_server;
    QObject m_context;
};

TEST_F(TranslateLocalTest, TheModelGetsTheTrimmedTextAndEnglishLanguageNames)
{
    // The text is sent trimmed to "Merhaba dünya", while the result's original keeps the leading
    // "\n " and the trailing space.
    const Outcome named = local(QStringLiteral("\n Merhaba dünya "), QStringLiteral("tr"), "de");
    ASSERT_TRUE(named.ok()) << named.error().message().toStdString();
    const Outcome unnamed = local(QStringLiteral("Hola"), std::nullopt, "en-GB");
    ASSERT_TRUE(unnamed.ok());

    const auto requests = modelRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].text, QStringLiteral("Merhaba dünya"));
    // The source code "tr" is sent as the English name "Turkish"; the target goes as its code "de"
    // plus the name "German".
    EXPECT_EQ(requests[0].sourceLanguage, QStringLiteral("Turkish"));
    EXPECT_EQ(requests[0].targetLanguage, QStringLiteral("de"));
    EXPECT_EQ(requests[0].targetLanguageName, QStringLiteral("German"));
    EXPECT_EQ(requests[0].requestID.size(), 36);
    // With no source language, an empty string is sent rather than a name.
    EXPECT_EQ(requests[1].sourceLanguage, QString());
    EXPECT_EQ(requests[1].targetLanguage, QStringLiteral("en-GB"));
    // A prepare call was made to the service as well as the two translate calls.
    EXPECT_FALSE(m_service.requestsFor(PeltoAIMethod::prepare).empty());

    EXPECT_EQ(named->original, QStringLiteral("\n Merhaba dünya "));
    EXPECT_EQ(named->translated, QStringLiteral("model:Merhaba dünya"));
    EXPECT_EQ(named->engine, TranslateEngineKind::localModel);
    // Answered from the cache the second time, keyed by the canonical target.
    EXPECT_TRUE(local(QStringLiteral("Merhaba dünya"), QStringLiteral("tr"), "de-AT").ok());
    EXPECT_EQ(modelRequests().size(), 2u);
}

TEST_F(TranslateLocalTest, ChecksRunInOrderBeforeTheModelIsAsked)
{
    // Text exactly characterLimit long is accepted; one character more returns the limit error.
    const QString atLimit = QString(PeltoAITranslateParser::characterLimit, QLatin1Char('a'));
    EXPECT_TRUE(local(atLimit, std::nullopt, "de").ok());
    EXPECT_EQ(
        local(atLimit + "b", std::nullopt, "de").error().message(),
        QStringLiteral("That selection is longer than the 1500-character translation limit."));
    // Whitespace-only input is rejected as noText before the model is asked.
    EXPECT_EQ(local(QStringLiteral(" \n"), std::nullopt, "de").error().kind,
              TranslateError::Kind::noText);
    // A reply made only of whitespace is empty after trimming and becomes an error rather than an
    // empty result.
    m_reply = [](const QString &) { return QStringLiteral(" \n "); };
    EXPECT_EQ(local(QStringLiteral("Hallo"), std::nullopt, "en").error().message(),
              QStringLiteral("The on-device model returned an empty translation."));
    // With the hardware off, even over-limit text reports localModelUnavailable, so availability
    // is checked before length.
    LocalAIHardware::setAppleSiliconForTesting(false);
    EXPECT_EQ(local(atLimit + "b", std::nullopt, "de").error().kind,
              TranslateError::Kind::localModelUnavailable);
    // Only the at-limit text and "Hallo" reached the model, and nothing went to the cloud
    // endpoint.
    EXPECT_EQ(modelRequests().size(), 2u);
    EXPECT_EQ(m_server.requests().size(), 0u);
}

TEST_F(TranslateLocalTest, TextAlreadyInTheTargetLanguageIsNotTranslated)
{
    // The recognizer reports "de" and the target is "de-AT", so the text counts as already in the
    // target language.
    fakeRecognizer(QStringLiteral("de"));
    TranslateSettings::setTargetLanguage(QStringLiteral("de-AT"));
    TranslateSettings::setEngine(TranslateEngineKind::localModel);
    const Outcome outcome = detectAndTranslate(QStringLiteral("Guten Morgen"));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome->alreadyTarget);
    EXPECT_EQ(outcome->translated, QStringLiteral("Guten Morgen"));
    EXPECT_EQ(outcome->sourceLanguage, QStringLiteral("de"));
    EXPECT_EQ(outcome->targetLanguage, QStringLiteral("de-AT"));
    EXPECT_EQ(outcome->engine, TranslateEngineKind::localModel);
    EXPECT_TRUE(modelRequests().empty());
    // Nothing is cached for an already-in-target result.
    EXPECT_EQ(TranslateCache::sizeForTesting(), 0);
}

TEST_F(TranslateLocalTest, EachEngineKeepsTheTextWhereTheUserChose)
{
    fakeRecognizer(QStringLiteral("en"));
    TranslateSettings::setTargetLanguage(QStringLiteral("es"));

    // The system engine goes through the Apertium fake, which marks each line with its pair. Line
    // breaks and indentation are kept, and the trailing tab is dropped.
    TranslateSettings::setEngine(TranslateEngineKind::apple);
    const Outcome system = detectAndTranslate(QStringLiteral("Hello\n  world\t"));
    ASSERT_TRUE(system.ok());
    EXPECT_EQ(system->translated, QStringLiteral("[eng-spa]HELLO\n  [eng-spa]WORLD"));
    EXPECT_EQ(system->engine, TranslateEngineKind::apple);

    // Without a pair for the languages the system engine says so; the text goes nowhere else.
    m_apertium->installed = {QStringLiteral("spa-eng")};
    EXPECT_EQ(detectAndTranslate(QStringLiteral("Hello")).error().kind,
              TranslateError::Kind::appleUnavailable);
    // The local model without suitable hardware fails too, and the server count stays at zero.
    LocalAIHardware::setAppleSiliconForTesting(false);
    TranslateSettings::setEngine(TranslateEngineKind::localModel);
    EXPECT_EQ(detectAndTranslate(QStringLiteral("Hello")).error().kind,
              TranslateError::Kind::localModelUnavailable);
    EXPECT_EQ(m_server.requests().size(), 0u);

    // Only with the cloud engine stored does a request reach the server, exactly once.
    TranslateSettings::setEngine(TranslateEngineKind::cloud);
    EXPECT_EQ(detectAndTranslate(QStringLiteral("Hello"))->translated, QStringLiteral("cloud"));
    EXPECT_EQ(m_server.requests().size(), 1u);
}

} // namespace
