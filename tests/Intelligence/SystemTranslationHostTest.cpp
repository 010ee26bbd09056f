#include "Intelligence/Translation/AppleTranslateSessionView.h"
#include "Intelligence/Translation/LayoutPart.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Intelligence/Translation/TranslationSession.h"

#include "Platform/ApertiumProcess.h"
#include "TranslationFixture.h"
#include "support/EventWait.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using TextOutcome = Result<QString, TranslateError>;

TEST(LayoutPart, OnlySpacesAndTabsAtTheEdgesAreLayout)
{
    struct Case {
        QString line, leading, content, trailing;
    };
    const std::vector<Case> cases{
        {"", "", "", ""},
        {"word", "", "word", ""},
        {"  word\t", "  ", "word", "\t"},
        {" \t ", " \t ", "", ""},
        {"a  b", "", "a  b", ""},
        {QStringLiteral("\u00A0no-break "), "", QStringLiteral("\u00A0no-break"), " "},
        {QStringLiteral("end\r"), "", QStringLiteral("end\r"), ""},
        {QStringLiteral("\u3000wide"), "", QStringLiteral("\u3000wide"), ""},
        // A space carrying a combining mark is one character, and not a space.
        {QStringLiteral(" \u0301x "), "", QStringLiteral(" \u0301x"), " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const LayoutPart part(c.line);
        EXPECT_EQ(part.leading, c.leading);
        EXPECT_EQ(part.content, c.content);
        EXPECT_EQ(part.trailing, c.trailing);
        EXPECT_EQ(part.leading + part.content + part.trailing, c.line);
    }
}

TEST(TranslationSession, TheModeIsAnInstalledPairInEitherSpelling)
{
    const QStringList installed{"eng-spa", "spa-eng", "nob-eng", "fr-es", "spa-eng_US", "hbs-eng"};
    struct Case {
        std::optional<QString> source;
        QString target;
        std::optional<QString> mode;
    };
    const std::vector<Case> cases{
        {"en", "es", "eng-spa"},
        {"en-GB", "es-MX", "eng-spa"},
        {"es", "en", "spa-eng"},
        {"no", "en", "nob-eng"},
        {"nb", "en", "nob-eng"},
        {"fr", "es", "fr-es"},
        // Apertium's one name for what is written as Croatian, Serbian or Bosnian.
        {"hr", "en", "hbs-eng"},
        {"sr", "en", "hbs-eng"},
        {std::nullopt, "es", std::nullopt},
        {"", "es", std::nullopt},
        {"de", "es", std::nullopt},
        {"en", "en", std::nullopt},
        // A stored code never reaches the command line unless it names an installed mode.
        {"en; rm -rf", "es", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.source.value_or("-") + " " + c.target).toStdString());
        EXPECT_EQ(TranslationSession::modeFor({c.source, c.target}, installed), c.mode);
    }
}

class SystemTranslationHostTest : public TranslationTest {
protected:
    TextOutcome translate(const QString &text,
                          const TranslationConfiguration &configuration = {"en", "es"})
    {
        TranslationSession session(configuration);
        std::optional<TextOutcome> outcome;
        AppleTranslateSessionView::translatePreservingLayout(
            text, session, [&](TextOutcome r) { outcome.emplace(std::move(r)); });
        // A bound that only tells a hang: the real Apertium starts a pipeline of programs,
        // slow to come up on a busy machine.
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
        return outcome ? std::move(*outcome) : TextOutcome(TranslateError::cancelledError());
    }
};

TEST_F(SystemTranslationHostTest, LinesWithContentGoInOneBatchAndComeBackInTheirOwnLayout)
{
    const TextOutcome outcome = translate(QStringLiteral("  one\t\n\n \t\ntwo  words\n"));
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value(), QStringLiteral("  [eng-spa]ONE\t\n\n \t\n[eng-spa]TWO  WORDS\n"));
    ASSERT_EQ(m_apertium->batches().size(), 1u);
    EXPECT_EQ(m_apertium->batches()[0].mode, QStringLiteral("eng-spa"));
    EXPECT_EQ(m_apertium->batches()[0].lines, (QStringList{"one", "two  words"}));
}

TEST_F(SystemTranslationHostTest, TextWithoutContentComesBackAsItIsWithoutABatch)
{
    for (const QString &text : {QString(), QStringLiteral("\n  \n\t")}) {
        const TextOutcome outcome = translate(text);
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.value(), text);
    }
    EXPECT_TRUE(m_apertium->batches().empty());
}

TEST_F(SystemTranslationHostTest, FailuresFailTheWholeText)
{
    m_apertium->answer = [](const FakeApertium::Batch &) {
        return std::optional(Result<QStringList, ApertiumError>(
            ApertiumError{ApertiumError::Kind::badOutput, "1 line for 2"}));
    };
    const TextOutcome broken = translate(QStringLiteral("a\nb"));
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().kind, TranslateError::Kind::systemEngineFailed);
    EXPECT_EQ(broken.error().message(),
              QStringLiteral("Apertium returned an unexpected translation."));

    const TextOutcome noPair = translate(QStringLiteral("Hallo"), {"de", "es"});
    ASSERT_FALSE(noPair.ok());
    EXPECT_EQ(noPair.error().kind, TranslateError::Kind::appleUnavailable);
    EXPECT_EQ(noPair.error().message(),
              QStringLiteral("No Apertium language pair for German into Spanish is installed."));
}

// What the user reads when Apertium cannot take the text: a text whose language was not told
// says so, and does not send the user to install what is there; a missing pair is named.
TEST_F(SystemTranslationHostTest, AnUntranslatableTextSaysWhetherItsLanguageOrItsPairIsMissing)
{
    struct Case {
        const char *name;
        TranslationConfiguration languages;
        QStringList installed;
        std::optional<TranslateError::Kind> kind; // none: translated
        QString message;
    };
    translatePreferenceKeys::endpoint.set(QString()); // no cloud engine to point at
    const QStringList pairs{"eng-spa", "spa-eng", "cat-eng"};
    const std::vector<Case> cases{
        {"installed pair", {"en", "es"}, pairs, std::nullopt, "[eng-spa]HELLO"},
        {"language not told",
         {std::nullopt, "es"},
         pairs,
         TranslateError::Kind::sourceUnknown,
         "Couldn’t tell which language this text is in. Select more of the text and try again."},
        {"missing pair Debian ships",
         {"en", "ca"},
         pairs,
         TranslateError::Kind::appleUnavailable,
         "Translating English into Catalan on this computer needs the Apertium language pair. "
         "Install the package apertium-eng-cat."},
        {"missing pair Debian does not ship",
         {"de", "es"},
         pairs,
         TranslateError::Kind::appleUnavailable,
         "No Apertium language pair for German into Spanish is installed."},
        {"language not told, no pair at all",
         {std::nullopt, "es"},
         {},
         TranslateError::Kind::appleUnavailable,
         "On-device translation needs Apertium with a language pair for this text. Install "
         "apertium and a pair such as apertium-eng-spa."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_apertium->installed = c.installed;
        const TextOutcome outcome = translate(QStringLiteral("Hello"), c.languages);
        if (!c.kind) {
            ASSERT_TRUE(outcome.ok());
            EXPECT_EQ(outcome.value(), c.message);
            continue;
        }
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().kind, *c.kind);
        EXPECT_EQ(outcome.error().message(), c.message);
    }
}

TEST_F(SystemTranslationHostTest, TheSessionViewReportsOnceWithItsIdentityAndSilentlyWhenDropped)
{
    const QUuid id = QUuid::createUuid();
    std::vector<std::pair<std::int64_t, TextOutcome>> reports;
    auto record = [&](const QUuid &reported, std::int64_t generation, TextOutcome outcome) {
        EXPECT_EQ(reported, id);
        reports.emplace_back(generation, std::move(outcome));
    };
    {
        AppleTranslateSessionView view(id, 3, "Hello", QStringLiteral("en"), "es", record);
        view.appear();
        view.appear();
        ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, 3);
    EXPECT_EQ(reports[0].second.value(), QStringLiteral("[eng-spa]HELLO"));

    // A batch still out when the view goes ends with it, and nothing is reported.
    m_apertium->answer = [](const FakeApertium::Batch &) { return std::nullopt; };
    {
        AppleTranslateSessionView view(id, 4, "Hello", QStringLiteral("en"), "es", record);
        view.appear();
        ASSERT_TRUE(waitUntil([&] { return m_apertium->batches().size() == 2; }));
    }
    EXPECT_TRUE(m_apertium->batches()[1].ended);
    EXPECT_FALSE(m_apertium->reply(QStringList{"tarde"}));
    EXPECT_EQ(reports.size(), 1u);
}

// The installed English–Spanish pair, end to end through the child process.
TEST_F(SystemTranslationHostTest, RealApertiumKeepsEdgeSpacesTabsAndBlankLines)
{
    auto apertium = std::make_shared<ApertiumProcess>();
    if (!apertium->modes().contains(QStringLiteral("eng-spa")))
        GTEST_SKIP() << "apertium-eng-spa is not installed";
    ScopedShared<Apertium> real(apertium);
    const TextOutcome outcome = translate(QStringLiteral("  The cat\t\n\n\tThe house  \nyes"));
    ASSERT_TRUE(outcome.ok()) << outcome.error().message().toStdString();
    const QStringList lines = outcome.value().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("  ")) && lines[0].endsWith(QLatin1Char('\t')));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("gato"), Qt::CaseInsensitive))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QString());
    EXPECT_TRUE(lines[2].startsWith(QLatin1Char('\t')) && lines[2].endsWith(QStringLiteral("  ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("casa"), Qt::CaseInsensitive))
        << lines[2].toStdString();
    EXPECT_FALSE(lines[3].isEmpty());
}

} // namespace
