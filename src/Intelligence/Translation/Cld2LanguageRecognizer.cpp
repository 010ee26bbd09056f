/*
 * Wires the process-wide language recognizer to CLD2 and turns CLD2's ranked guess into a
 * LanguageHypothesis. shared() and setSharedForTesting() both reach the same function-local slot,
 * whose factory makes a Cld2LanguageRecognizer.
 */
#include "Intelligence/Translation/Cld2LanguageRecognizer.h"

#include "Foundation/SharedInstance.h"

#include <compact_lang_det.h>

#include <limits>

namespace vintrel {

namespace {

SharedInstance<LanguageRecognizer> &languageRecognizerSlot()
{
    static SharedInstance<LanguageRecognizer> instance(
        [] { return std::make_shared<Cld2LanguageRecognizer>(); });
    return instance;
}

} // namespace

LanguageRecognizer &LanguageRecognizer::shared()
{
    return languageRecognizerSlot().get();
}

void LanguageRecognizer::setSharedForTesting(std::shared_ptr<LanguageRecognizer> recognizer)
{
    languageRecognizerSlot().replace(std::move(recognizer));
}

std::optional<QString> Cld2LanguageRecognizer::normalizedCode(const QString &cld2Code)
{
    if (cld2Code.isEmpty() || cld2Code == QLatin1String("un") || cld2Code == QLatin1String("xxx") ||
        cld2Code.startsWith(QLatin1String("xx-")))
        return std::nullopt;
    if (cld2Code == QLatin1String("zh"))
        return QStringLiteral("zh-Hans");
    if (cld2Code == QLatin1String("iw"))
        return QStringLiteral("he");
    if (cld2Code == QLatin1String("jw"))
        return QStringLiteral("jv");
    return cld2Code;
}

std::optional<LanguageHypothesis>
Cld2LanguageRecognizer::dominantLanguage(const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    // Empty text is undetermined without calling CLD2, and the size check guards the cast to the
    // int length that CLD2 takes.
    if (utf8.isEmpty() || utf8.size() > std::numeric_limits<int>::max())
        return std::nullopt;
    CLD2::Language languages[3];
    int percents[3] = {0, 0, 0};
    double scores[3] = {0, 0, 0};
    int textBytes = 0;
    bool reliable = false;
    int validPrefix = 0;
    // The true flag marks the input as plain text rather than HTML, and no hints are passed. Of
    // the three ranked languages, only the first and its percentage are read below.
    CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.constData(), int(utf8.size()), true, nullptr, 0,
                                            languages, percents, scores, nullptr, &textBytes,
                                            &reliable, &validPrefix);
    // The top language runs through normalizedCode, so CLD2's unknown result ends here as nothing.
    const auto code = normalizedCode(QString::fromLatin1(CLD2::LanguageCode(languages[0])));
    if (!code)
        return std::nullopt;
    // Example: CLD2 placing 87 percent of the text in its top language gives confidence 0.87.
    return LanguageHypothesis{*code, percents[0] / 100.0};
}

} // namespace vintrel
