#include "Intelligence/Translation/TranslateSessionState.h"

#include "Intelligence/Translation/TranslateSettings.h"
#include "TranslationFixture.h"
#include "support/EventWait.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using Phase = TranslateSessionState::Phase;
using Prepared = Result<QString, TranslateError>;

class TranslateSessionStateTest : public TranslationTest {
protected:
    TranslateSessionStateTest()
    {
        m_state.setStatusHook([this](const QString &text) { m_status.append(text); });
    }

    Prepared prepare(const Image &image, const QUuid &id, std::int64_t generation,
                     const TranslateTask &task = {}, const std::function<void()> &meanwhile = {})
    {
        std::optional<Prepared> outcome;
        m_state.prepare(image, id, generation, task,
                        [&](Prepared r) { outcome.emplace(std::move(r)); });
        if (meanwhile)
            meanwhile();
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
        return outcome ? std::move(*outcome) : Prepared(TranslateError::networkError("none"));
    }

    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    TranslateSessionState m_state;
    QStringList m_status;
    const QUuid m_a = QUuid::createUuid();
    const QUuid m_b = QUuid::createUuid();
};

TEST_F(TranslateSessionStateTest, OnlyTheCurrentPairWrites)
{
    EXPECT_FALSE(m_state.isCurrent(m_a, 0));
    EXPECT_FALSE(m_state.finish("x", m_a, 0, std::nullopt));
    EXPECT_FALSE(m_state.fail("x", m_a, 0));

    EXPECT_EQ(m_state.begin(m_a), 1);
    EXPECT_EQ(m_state.begin(m_b), 2);
    EXPECT_FALSE(m_state.finish("stale", m_a, 1, std::nullopt));
    EXPECT_EQ(m_state.phase(), Phase::scanning());
    EXPECT_TRUE(m_status.isEmpty());
    EXPECT_TRUE(m_state.fail("current", m_b, 2));
    EXPECT_EQ(m_state.phase(), Phase::error("current"));
    EXPECT_EQ(m_status, QStringList{"Ready"});

    m_state.invalidate(m_a); // not the stored id: nothing
    EXPECT_TRUE(m_state.isCurrent(m_b, 2));
    m_state.invalidate(m_b);
    EXPECT_FALSE(m_state.finish("late", m_b, 2, std::nullopt));
    EXPECT_EQ(m_state.phase(), Phase::error("current")); // what was shown stays

    // The same id begun twice: only the newer generation is current.
    EXPECT_EQ(m_state.begin(m_a), 3);
    EXPECT_EQ(m_state.begin(m_a), 4);
    EXPECT_FALSE(m_state.isCurrent(m_a, 3));
    EXPECT_TRUE(m_state.isCurrent(m_a, 4));
}

TEST_F(TranslateSessionStateTest, FinishShowsTheGivenTextAndTakesTheResultsOtherFields)
{
    TranslateSettings::setTargetLanguage(QStringLiteral("fr"));
    TranslateSettings::setEngine(TranslateEngineKind::apple);
    const std::int64_t g = m_state.begin(m_a);
    EXPECT_EQ(m_state.targetLanguage(), QStringLiteral("fr"));
    EXPECT_EQ(m_state.engine(), TranslateEngineKind::apple);

    ASSERT_TRUE(m_state.finish("**Bonjour**", m_a, g, std::nullopt));
    EXPECT_EQ(m_state.phase(), Phase::done());
    EXPECT_EQ(m_state.translated(), QStringLiteral("**Bonjour**"));
    EXPECT_EQ(m_state.attributed().text, QStringLiteral("Bonjour"));
    EXPECT_EQ(m_state.targetLanguage(), QStringLiteral("fr"));
    EXPECT_EQ(m_state.engine(), TranslateEngineKind::apple);

    const TranslateResult result{
        "Hello", "not this one", QStringLiteral("en"), "fr-CA", TranslateEngineKind::cloud, true};
    ASSERT_TRUE(m_state.finish("Salut", m_a, g, result));
    EXPECT_EQ(m_state.translated(), QStringLiteral("Salut"));
    EXPECT_EQ(m_state.original(), QStringLiteral("Hello"));
    EXPECT_EQ(m_state.sourceLanguage(), QStringLiteral("en"));
    EXPECT_EQ(m_state.targetLanguage(), QStringLiteral("fr-CA"));
    EXPECT_EQ(m_state.engine(), TranslateEngineKind::cloud);
    EXPECT_TRUE(m_state.alreadyTarget());
    EXPECT_TRUE(m_clipboard->text.isEmpty()); // auto-copy is off

    // A new request forgets everything of the last one.
    m_state.begin(m_b);
    EXPECT_EQ(m_state.original(), QString());
    EXPECT_EQ(m_state.sourceLanguage(), std::nullopt);
    EXPECT_FALSE(m_state.alreadyTarget());
    EXPECT_EQ(m_state.targetLanguage(), QStringLiteral("fr"));
}

TEST_F(TranslateSessionStateTest, CopyingPutsPlainTextOnTheClipboardAndFlashesAHint)
{
    TranslateSettings::setAutoCopy(true);
    std::int64_t g = m_state.begin(m_a);
    ASSERT_TRUE(m_state.finish("# Title\n- [link](https://x.test)", m_a, g, std::nullopt));
    EXPECT_EQ(m_clipboard->text, QStringLiteral("Title\n\u2022 link"));
    EXPECT_EQ(m_state.copiedHint(), QStringLiteral("Copied text"));
    m_scheduler->advance(1.39);
    EXPECT_TRUE(m_state.copiedHint());
    m_scheduler->advance(0.02);
    EXPECT_FALSE(m_state.copiedHint());

    // Flashed again within the time: the first timer clears it.
    m_state.copyPlain();
    m_scheduler->advance(1.0);
    m_state.copyPlain();
    m_scheduler->advance(0.41);
    EXPECT_FALSE(m_state.copiedHint());

    // A new request clears the hint at once; its old timer then finds nothing to do.
    m_state.copyPlain();
    g = m_state.begin(m_b);
    EXPECT_FALSE(m_state.copiedHint());
    m_state.copyPlain(false); // nothing to copy yet
    EXPECT_FALSE(m_state.copiedHint());
    m_scheduler->advance(2);

    // Auto-copy of a translation with no plain text copies nothing and shows nothing.
    const int writes = m_clipboard->writes;
    ASSERT_TRUE(m_state.finish("", m_b, g, std::nullopt));
    EXPECT_EQ(m_clipboard->writes, writes);
    EXPECT_FALSE(m_state.copiedHint());

    TranslateSettings::setAutoCopy(false);
    ASSERT_TRUE(m_state.finish("  kept  ", m_b, g, std::nullopt));
    EXPECT_EQ(m_clipboard->writes, writes);
    m_state.copyPlain(false);
    EXPECT_EQ(m_clipboard->writes, writes + 1);
    EXPECT_EQ(m_clipboard->text, QStringLiteral("  kept  "));
    EXPECT_FALSE(m_state.copiedHint()); // copied without announcing
}

TEST_F(TranslateSessionStateTest, PrepareRecognisesThenMovesOnOnlyForTheCurrentUncancelledPair)
{
    fakeRecognizer(QStringLiteral("en"));
    std::int64_t g = m_state.begin(m_a);
    const Prepared blank = prepare(blankImage(), m_a, g);
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error().message(), QStringLiteral("No text found in that area."));
    EXPECT_EQ(m_state.phase(), Phase::scanning());

    const Prepared text = prepare(textImage({"Hello world"}), m_a, g);
    ASSERT_TRUE(text.ok());
    EXPECT_TRUE(text.value().contains(QStringLiteral("Hello")));
    EXPECT_EQ(m_state.original(), text.value());
    EXPECT_EQ(m_state.sourceLanguage(), QStringLiteral("en"));
    EXPECT_EQ(m_state.phase(), Phase::translating());

    // Cancelled while recognising: nothing is written although the pair is still current.
    g = m_state.begin(m_b);
    const TranslateTask task;
    const Prepared cancelled =
        prepare(textImage({"Hello world"}), m_b, g, task, [&] { task.cancel(); });
    EXPECT_TRUE(!cancelled.ok() && cancelled.error().isCancellation());
    EXPECT_EQ(m_state.original(), QString());
    EXPECT_EQ(m_state.phase(), Phase::scanning());

    // Superseded while recognising.
    const Prepared stale =
        prepare(textImage({"Hello world"}), m_b, g, {}, [&] { m_state.begin(m_a); });
    EXPECT_TRUE(!stale.ok() && stale.error().isCancellation());
    EXPECT_EQ(m_state.original(), QString());

    // Text whose language cannot be told still moves on, without a source.
    fakeRecognizer(std::nullopt);
    g = m_state.begin(m_a);
    ASSERT_TRUE(prepare(textImage({"Hello world"}), m_a, g).ok());
    EXPECT_EQ(m_state.sourceLanguage(), std::nullopt);
    EXPECT_EQ(m_state.phase(), Phase::translating());
}

} // namespace
