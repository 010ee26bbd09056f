#include "Intelligence/Translation/TranslatePanelView.h"

#include "Intelligence/Translation/AppleTranslateSessionView.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateSessionState.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Intelligence/Translation/TranslationTextView.h"
#include "TranslationFixture.h"
#include "support/EventWait.h"
#include "support/FakeDesktop.h"
#include "support/ManualScheduler.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

class TranslatePanelViewTest : public TranslationTest {
protected:
    TranslatePanelViewTest()
    {
        QLocale::setDefault(english);
        TranslateSettings::setTargetLanguage(QStringLiteral("en"));
        m_view.resize(392, 560);
    }

    QString labelText(const char *name)
    {
        auto *label = m_view.findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    QPushButton *button(const char *name)
    {
        return m_view.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    TranslateSessionState m_state;
    int m_closes = 0;
    QStringList m_settings;
    std::vector<std::int64_t> m_appleResults;
    TranslatePanelView m_view{
        m_state,
        {[this] { ++m_closes; },
         [this](const QUuid &, std::int64_t generation, Result<QString, TranslateError>) {
             m_appleResults.push_back(generation);
         },
         [this](const QString &tab) {
             EXPECT_EQ(m_closes, 1); // closed first
             m_settings.append(tab);
         }}};
};

TEST_F(TranslatePanelViewTest, HeaderTextsFollowThePhase)
{
    const QString target = LanguageDetector::displayName("en");
    TranslateSettings::setEngine(TranslateEngineKind::cloud);
    const QUuid id = QUuid::createUuid();
    const std::int64_t g = m_state.begin(id);
    EXPECT_EQ(m_view.titleText(), QStringLiteral("Reading text"));
    EXPECT_EQ(m_view.subtitleText(), QStringLiteral("Looking for words in the selection"));
    EXPECT_FALSE(button("copyButton")->isEnabled());

    // Without a source the pair reads "Detecting".
    ASSERT_TRUE(m_state.finish("Hi", id, g, std::nullopt));
    EXPECT_EQ(m_view.titleText(), target);
    EXPECT_EQ(m_view.subtitleText(), QStringLiteral("Detecting → ") + target +
                                         QStringLiteral(" · Translate API · Esc to close"));
    EXPECT_TRUE(button("copyButton")->isEnabled());

    const TranslateResult result{
        "Bonjour", "Hello", QStringLiteral("fr"), "en", TranslateEngineKind::apple, true};
    ASSERT_TRUE(m_state.finish("Hello", id, g, result));
    EXPECT_EQ(m_view.titleText(), QStringLiteral("Already in ") + target);
    EXPECT_EQ(m_view.subtitleText(), LanguageDetector::displayName("fr") + QStringLiteral(" → ") +
                                         target +
                                         QStringLiteral(" · On this computer · Esc to close"));
    EXPECT_EQ(m_view.findChild<QTextEdit *>("originalText")->toPlainText(),
              QStringLiteral("Bonjour"));

    ASSERT_TRUE(m_state.fail("Something broke <b>badly</b>", id, g));
    EXPECT_EQ(m_view.titleText(), QStringLiteral("Translation"));
    EXPECT_EQ(m_view.subtitleText(), QStringLiteral("Esc to close"));
    EXPECT_EQ(labelText("errorMessage"), QStringLiteral("Something broke <b>badly</b>"));
    EXPECT_EQ(m_view.findChild<QLabel *>("errorMessage")->textFormat(), Qt::PlainText);
    EXPECT_FALSE(button("copyButton")->isEnabled());

    button("openSettings")->click();
    EXPECT_EQ(m_settings, QStringList{"translate"});
}

TEST_F(TranslatePanelViewTest, CopyTextCopiesThePlainTranslationAndShowsTheHint)
{
    const QUuid id = QUuid::createUuid();
    const std::int64_t g = m_state.begin(id);
    ASSERT_TRUE(m_state.finish("**Hola**", id, g, std::nullopt));
    button("copyButton")->click();
    EXPECT_EQ(m_clipboard->text, QStringLiteral("Hola"));
    auto *hint = m_view.findChild<QWidget *>("copiedHint");
    EXPECT_TRUE(hint->isVisibleTo(&m_view));
    m_scheduler->advance(1.5);
    EXPECT_FALSE(hint->isVisibleTo(&m_view));
}

TEST_F(TranslatePanelViewTest, TheSystemSessionIsHostedOnlyWhileItsRequestTranslates)
{
    TranslateSettings::setEngine(TranslateEngineKind::apple);
    TranslateSettings::setTargetLanguage(QStringLiteral("es"));
    m_apertium->answer = [](const FakeApertium::Batch &) { return std::nullopt; };
    fakeRecognizer(QStringLiteral("en"));
    const QUuid id = QUuid::createUuid();
    std::int64_t g = m_state.begin(id);
    EXPECT_EQ(m_view.appleSessionHost(), nullptr); // scanning

    // Drives the state into translating the way recognition would.
    auto translating = [&](std::int64_t generation) {
        std::optional<bool> done;
        m_state.prepare(textImage({"Hello world"}), id, generation, {},
                        [&](Result<QString, TranslateError> r) { done = r.ok(); });
        EXPECT_TRUE(waitUntil([&] { return done.has_value(); }, 60000));
    };
    translating(g);
    AppleTranslateSessionView *host = m_view.appleSessionHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->generation(), g);
    ASSERT_TRUE(waitUntil([&] { return m_apertium->batches().size() == 1; }));

    // A new request replaces it; the old batch ends silently.
    g = m_state.begin(id);
    EXPECT_EQ(m_view.appleSessionHost(), nullptr);
    translating(g);
    ASSERT_NE(m_view.appleSessionHost(), nullptr);
    EXPECT_EQ(m_view.appleSessionHost()->generation(), g);
    ASSERT_TRUE(waitUntil([&] { return m_apertium->batches().size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return m_apertium->batches()[0].ended; }));

    // Invalidated: no request id, no host.
    m_state.invalidate(id);
    EXPECT_EQ(m_view.appleSessionHost(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return m_apertium->batches()[1].ended; }));
    EXPECT_TRUE(m_appleResults.empty());
}

TEST(TranslationTextView, OnlyWebLinksAreFollowed)
{
    const std::vector<std::pair<QString, bool>> cases{
        {"https://example.com/a", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:a@b.test", false},
        {"vintrel://capture", false},
        {"relative/path", false},
        {"https://", false},
    };
    for (const auto &[url, opens] : cases) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(TranslationTextView::opensLink(QUrl(url)), opens);
    }
    // The hover text shows the target, escaped, never as markup.
    const QString tip =
        TranslationTextView::linkToolTip(QUrl(QStringLiteral("https://x.test/<b>")));
    EXPECT_FALSE(tip.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(tip.contains(QStringLiteral("x.test")));
}

} // namespace
