/*
 * Drives the translation bubble controller against a fake display whose screen has a 30-point bar
 * at the top, using the translation fixture's fake engine. A request shows the panel at once, but
 * its outcome is reported only after the panel has slid away. A newer request cancels the older
 * one immediately while keeping the same window, and cancel or Escape report a cancellation only
 * once the slide out ends. With no installed pair the request fails synchronously and no panel is
 * made. The panel's placement follows the anchor returned by the app hooks.
 */
#include "Intelligence/Translation/AppleTranslateBubbleController.h"

#include "Intelligence/Translation/AppleTranslateBubbleState.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/WindowSlide.h"
#include "TranslationFixture.h"
#include "support/EventWait.h"
#include "support/FakeDisplayServer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using TextOutcome = Result<QString, TranslateError>;

class AppleTranslateBubbleTest : public TranslationTest {
protected:
    // The hooks count each retain the controller asks for and return whatever anchor the test has
    // set, none by default.
    AppleTranslateBubbleTest()
    {
        // A 30-point bar at the top.
        m_display->screenList = {primaryScreen(Rect(0, 0, 1440, 1000), Rect(0, 30, 1440, 970))};
        m_bubble.setAppHooks({[this] { ++m_retains; }, [this] { return m_anchor; }});
    }

    // Starts a request whose outcomes land in `outcomes`.
    QUuid translate(const QString &text, std::vector<TextOutcome> &outcomes,
                    std::optional<QString> source = QStringLiteral("en"))
    {
        // Each call gets a fresh id so a test can later cancel or complete that exact request; the
        // callback appends through a reference, so `outcomes` must outlive the request.
        const QUuid id = QUuid::createUuid();
        m_bubble.translate(id, text, source, QStringLiteral("es"), std::nullopt,
                           [&outcomes](TextOutcome r) { outcomes.push_back(std::move(r)); });
        return id;
    }

    // Seeking the slide to 10 moves its animation past the end, then events are processed twice so
    // that work posted while handling the first batch also runs.
    void settle()
    {
        if (m_bubble.panel())
            m_bubble.panel()->slide().seek(10);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static bool isCancellation(const TextOutcome &outcome)
    {
        // Only a failed outcome whose error reports a cancellation counts; a successful value
        // never does.
        return !outcome.ok() && outcome.error().isCancellation();
    }

    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    AppleTranslateBubbleController m_bubble;
    std::optional<Rect> m_anchor;
    int m_retains = 0;
};

TEST_F(AppleTranslateBubbleTest, TranslatesThenSlidesAwayAndReports)
{
    std::vector<TextOutcome> outcomes;
    translate(QStringLiteral("Hello\n\n  world "), outcomes);
    ASSERT_TRUE(m_bubble.panel());
    EXPECT_TRUE(m_bubble.panel()->isVisible());
    // Showing the panel asks the app to retain exactly once.
    EXPECT_EQ(m_retains, 1);
    ASSERT_TRUE(waitUntil(
        [&] { return m_bubble.panel()->slide().isRunning() && !m_apertium->batches().empty(); }));
    EXPECT_TRUE(outcomes.empty()); // not before the bubble has left
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    // The empty line and the spaces around the second word stay where they were, while each word
    // carries the fake engine's pair marker.
    EXPECT_EQ(outcomes[0].value(), QStringLiteral("[eng-spa]HELLO\n\n  [eng-spa]WORLD "));
    EXPECT_FALSE(m_bubble.panel()->isVisible());
    EXPECT_EQ(m_bubble.panel()->windowOpacity(), 1);
}

TEST_F(AppleTranslateBubbleTest, ANewRequestCancelsTheOldOneAtOnceAndKeepsTheWindow)
{
    // An answer of nothing means no translation ever arrives, so the request stays open until
    // something cancels it.
    m_apertium->answer = [](const FakeApertium::Batch &) { return std::nullopt; };
    std::vector<TextOutcome> first;
    std::vector<TextOutcome> second;
    const QUuid old = translate(QStringLiteral("one"), first);
    settle();
    translate(QStringLiteral("two"), second);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(isCancellation(first[0]));
    EXPECT_TRUE(m_bubble.panel()->isVisible());
    EXPECT_EQ(m_bubble.panel()->windowOpacity(), 0); // sliding in again

    // Reports for the old identity, or cancels of it, change nothing.
    m_bubble.complete(old, QStringLiteral("late"));
    m_bubble.cancel(old);
    // An identity that was never issued is ignored as well.
    m_bubble.cancel(QUuid::createUuid());
    settle();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
    EXPECT_TRUE(m_bubble.panel()->isVisible());
}

TEST_F(AppleTranslateBubbleTest, CancelAndEscapeEndTheRequestAfterTheSlideOut)
{
    m_apertium->answer = [](const FakeApertium::Batch &) { return std::nullopt; };
    std::vector<TextOutcome> outcomes;
    const QUuid id = translate(QStringLiteral("one"), outcomes);
    settle();
    const QRect resting = m_bubble.panel()->geometry();
    m_bubble.cancel(id);
    EXPECT_TRUE(outcomes.empty());
    m_bubble.panel()->slide().seek(10);
    // When the slide out has run to its end the panel sits 12 pixels above its resting place, and
    // only the settle that follows delivers the cancellation.
    EXPECT_EQ(m_bubble.panel()->geometry(), resting.translated(0, -12));
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(isCancellation(outcomes[0]));
    EXPECT_FALSE(m_bubble.panel()->isVisible());

    std::vector<TextOutcome> escaped;
    translate(QStringLiteral("two"), escaped);
    settle();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape sent to the panel ends the request just as an explicit cancel does.
    QCoreApplication::sendEvent(m_bubble.panel(), &escape);
    settle();
    ASSERT_EQ(escaped.size(), 1u);
    EXPECT_TRUE(isCancellation(escaped[0]));
}

TEST_F(AppleTranslateBubbleTest, WithoutAnyPairItFailsAtOnceAndShowsNothing)
{
    m_apertium->installed.clear();
    std::vector<TextOutcome> outcomes;
    translate(QStringLiteral("Hello"), outcomes);
    ASSERT_EQ(outcomes.size(), 1u);
    // With no installed pairs the controller reports unavailability before returning and never
    // creates a panel.
    EXPECT_EQ(outcomes[0].error().kind, TranslateError::Kind::appleUnavailable);
    EXPECT_EQ(m_bubble.panel(), nullptr);
}

TEST_F(AppleTranslateBubbleTest, ItHangsUnderTheTopInLineWithTheTrayPanel)
{
    std::vector<TextOutcome> outcomes;
    m_anchor = Rect(900, 700, 300, 270); // y-up: the tray panel just under the bar
    // No source language is given, so the pair label has to name the source as detected.
    translate(QStringLiteral("Hello"), outcomes, std::nullopt);
    settle();
    // Visible frame y-up: (0, 0, 1440, 970); top edge 8 below it, right edge on the anchor's.
    EXPECT_EQ(m_bubble.panel()->geometry(), QRect(1200 - 310, 30 + 8, 310, 82));
    EXPECT_EQ(m_bubble.state().sourceName, QStringLiteral("Detected language"));
    EXPECT_EQ(m_bubble.panel()->findChild<QLabel *>("languagePair")->text(),
              QStringLiteral("Detected language → ") + LanguageDetector::displayName("es"));
}

} // namespace
