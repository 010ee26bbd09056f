/*
 * Checks LanguageDetector's tag folding, its cloud translation codes, the length and confidence
 * rules that decide whether detect answers, and its display names, along with the CLD2-backed
 * recognizer's code normalization on real texts. The detection tests use the TranslationTest
 * fixture, whose fakeRecognizer sets the code and confidence a FakeLanguageRecognizer answers and
 * records each text it is asked about. The Cld2LanguageRecognizer tests build the real recognizer
 * directly.
 */
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/Cld2LanguageRecognizer.h"

#include "TranslationFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using LanguageDetectorTest = TranslationTest;

TEST(LanguageDetector, CanonicalFoldsChineseAndNorwegianAndKeepsTheBaseAsWritten)
{
    // Chinese tags fold to a script by region whatever their case or separator, with zh-SG and
    // bare zh left as written; nn, nb and nb-NO become no, while NB-NO keeps the base NB. Other
    // tags keep the part before the hyphen in its written case, so pt_BR stays whole, a leading
    // hyphen is skipped, and a tag made only of hyphens comes back unchanged.
    const std::vector<std::pair<QString, QString>> cases{
        {"ZH-CN", "zh-Hans"}, {"zh_CN", "zh-Hans"}, {"zh-hans", "zh-Hans"},
        {"zh-HK", "zh-Hant"}, {"zh_tw", "zh-Hant"}, {"NN", "no"},
        {"nb", "no"},         {"nb-NO", "no"},      {"NB-NO", "NB"},
        {"en-US", "en"},      {"EN-US", "EN"},      {"zh-SG", "zh-SG"},
        {"zh", "zh"},         {"-de", "de"},        {"", ""},
        {"---", "---"},       {"pt_BR", "pt_BR"},   {"de-AT", "de"},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(LanguageDetector::canonical(input), expected);
    }
}

TEST(LanguageDetector, CloudCodesSpellChineseByRegion)
{
    // Cloud codes spell Chinese by region, so the Hant script maps to zh-TW, while other tags
    // reduce to their canonical base.
    const std::vector<std::pair<QString, QString>> cases{
        {"zh_cn", "zh-CN"}, {"zh-tw", "zh-TW"}, {"zh-Hant", "zh-TW"},
        {"de-AT", "de"},    {"nn", "no"},       {"fr", "fr"},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(LanguageDetector::googleTranslateCode(input), expected);
    }
}

TEST_F(LanguageDetectorTest, ShortOrUnsureTextsAreNotDetectedAndReachNoRecognizerWhenShort)
{
    // The fake answers nb, so any text that reaches it comes back canonicalized to no.
    FakeLanguageRecognizer &recognizer = fakeRecognizer(QStringLiteral("nb"));
    struct Case {
        QString text;
        bool asksRecognizer;
    };
    // After trimming, a text needs four characters, or two from the East Asian ranges counted here
    // (kana, ideographs and Hangul syllables), before the recognizer is asked; abc and a single
    // kana fall short.
    const std::vector<Case> cases{
        {"", false},
        {" \n\t ", false},
        {"abc", false},
        {"   abc  \n", false}, // edge spaces do not count
        {"abcd", true},
        {QStringLiteral("\u3042"), false},      // one kana
        {QStringLiteral("\u3042\u3044"), true}, // two kana
        {QStringLiteral("\u4E00\u4E8C"), true}, // two ideographs
        {QStringLiteral("\uAC00\uAC01"), true}, // two Hangul syllables
        {QStringLiteral("ab\u1100"), false},    // Hangul Jamo is not East Asian here
        {QStringLiteral("ab\uFF76"), false},    // nor is half-width katakana
        {QStringLiteral("ab\u3000"), false},    // nor CJK punctuation
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        recognizer.asked.clear();
        const auto detected = LanguageDetector::detect(c.text);
        // Short texts return nothing without a recognizer call, and the longer ones return the
        // fake's nb folded to no.
        EXPECT_EQ(!recognizer.asked.isEmpty(), c.asksRecognizer);
        EXPECT_EQ(detected, c.asksRecognizer ? std::optional<QString>("no") : std::nullopt);
    }
    // The recognizer sees the trimmed text.
    recognizer.asked.clear();
    (void)LanguageDetector::detect(QStringLiteral("  hello there \n"));
    EXPECT_EQ(recognizer.asked, QStringList{"hello there"});
}

TEST_F(LanguageDetectorTest, ConfidenceBelowAThirdAndAHalfGivesNothing)
{
    // The confidence floor is 0.35 and it is inclusive: 0.3499 yields nothing and 0.35 yields de.
    // A recognizer with no answer also yields nothing.
    fakeRecognizer(QStringLiteral("de"), 0.3499);
    EXPECT_EQ(LanguageDetector::detect(QStringLiteral("Guten Tag")), std::nullopt);
    fakeRecognizer(QStringLiteral("de"), 0.35);
    EXPECT_EQ(LanguageDetector::detect(QStringLiteral("Guten Tag")), QStringLiteral("de"));
    fakeRecognizer(std::nullopt);
    EXPECT_EQ(LanguageDetector::detect(QStringLiteral("Guten Tag")), std::nullopt);
}

TEST(Cld2LanguageRecognizer, OddCodesAreRenamedAndUnknownOnesGiveNothing)
{
    // The undetermined and unknown codes, including the xx- script codes, give nothing; the older
    // iw and jw become he and jv, and bare zh becomes zh-Hans.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"un", std::nullopt}, {"xxx", std::nullopt}, {"xx-Copt", std::nullopt}, {"iw", "he"},
        {"jw", "jv"},         {"zh", "zh-Hans"},     {"zh-Hant", "zh-Hant"},    {"de", "de"},
    };
    for (const auto &[code, expected] : cases) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(Cld2LanguageRecognizer::normalizedCode(code), expected);
    }
}

TEST(Cld2LanguageRecognizer, RealTextsComeBackInTheProgramsCodes)
{
    struct Case {
        QString text;
        QString expected;
    };
    const std::vector<Case> cases{
        {QStringLiteral("שלום לכולם, היום אנחנו הולכים לים ואחר כך נאכל ארוחת ערב עם המשפחה "
                        "והחברים שלנו בבית"),
         "he"},
        {QStringLiteral("我们今天去公园散步，天气非常好，很多人在那里锻炼身体和聊天。这个城市的"
                        "交通很方便，生活也很舒适。"),
         "zh-Hans"},
        {QStringLiteral("我們今天去公園散步，天氣非常好，很多人在那裡鍛鍊身體和聊天。這個城市的"
                        "交通很方便，生活也很舒適。"),
         "zh-Hant"},
        {QStringLiteral("Jeg har ikke tid i dag, men vi kan møtes i morgen etter jobben. Det blir "
                        "hyggelig å se deg igjen, og vi kan spise middag sammen på restauranten."),
         "no"},
    };
    const Cld2LanguageRecognizer recognizer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Passing the real recognizer's code through canonical shows that it folds to the same
        // codes detect produces, and each confidence clears the 0.35 floor.
        const auto hypothesis = recognizer.dominantLanguage(c.text);
        ASSERT_TRUE(hypothesis);
        EXPECT_EQ(LanguageDetector::canonical(hypothesis->code), c.expected);
        EXPECT_GT(hypothesis->confidence, 0.35);
        EXPECT_LE(hypothesis->confidence, 1.0);
    }
    // Digits and spaces alone carry no language, so no hypothesis comes back.
    EXPECT_EQ(recognizer.dominantLanguage(QStringLiteral("1234 5678 90")), std::nullopt);
}

TEST(LanguageDetector, NamesComeFromTheLocaleWithTheCodeAsLastResort)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Names come from the given locale's language data, so one code reads differently under
    // English and under German.
    EXPECT_EQ(LanguageDetector::displayName(QStringLiteral("de"), english),
              QStringLiteral("German"));
    EXPECT_EQ(LanguageDetector::displayName(QStringLiteral("tr"), QLocale(QLocale::German)),
              QStringLiteral("Türkisch"));
    // Only the prefix is pinned, because the rest of the zh-Hant name depends on the locale data.
    EXPECT_TRUE(LanguageDetector::displayName(QStringLiteral("zh-Hant"), english)
                    .startsWith(QStringLiteral("Chinese")));
    // An unknown code falls back to itself, and an empty code to an empty name.
    EXPECT_EQ(LanguageDetector::displayName(QStringLiteral("qqq"), english), QStringLiteral("qqq"));
    EXPECT_EQ(LanguageDetector::displayName(QString(), english), QString());
}

} // namespace
