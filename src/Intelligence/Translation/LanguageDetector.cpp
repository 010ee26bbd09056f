#include "Intelligence/Translation/LanguageDetector.h"

#include "Foundation/TextUnits.h"
#include "Intelligence/Translation/LanguageRecognizer.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstring>

namespace vintrel {

namespace {

constexpr double minimumConfidence = 0.35;

// Kana, CJK ideographs (Extension A through the unified block) and Hangul syllables: scripts
// whose words are one or two characters long.
bool isEastAsian(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) ||
            (c >= 0xAC00 && c <= 0xD7AF))
            return true;
    }
    return false;
}

icu::Locale icuLocale(const QString &identifier)
{
    const std::string bytes = identifier.toStdString();
    if (identifier.contains(QLatin1Char('-'))) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::forLanguageTag(bytes, status);
        if (U_SUCCESS(status))
            return locale;
        icu::Locale bogus;
        bogus.setToBogus();
        return bogus;
    }
    return icu::Locale(bytes.c_str());
}

icu::Locale icuLocale(const QLocale &locale)
{
    // The C locale has no language of its own; its texts are English.
    if (locale.language() == QLocale::C)
        return icu::Locale("en");
    return icu::Locale(locale.name().toStdString().c_str());
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ICU echoes a code it cannot name; that echo is no name.
std::optional<QString> named(const QString &name, const QString &code)
{
    if (name.isEmpty() || name == code)
        return std::nullopt;
    return name;
}

} // namespace

std::optional<QString> LanguageDetector::detect(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype minimumLength = isEastAsian(trimmed) ? 2 : 4;
    if (text::graphemeCount(trimmed) < minimumLength)
        return std::nullopt;
    const auto hypothesis = LanguageRecognizer::shared().dominantLanguage(trimmed);
    if (!hypothesis || hypothesis->code.isEmpty() || hypothesis->confidence < minimumConfidence)
        return std::nullopt;
    return canonical(hypothesis->code);
}

QString LanguageDetector::canonical(const QString &code)
{
    const QString lowered = code.toLower();
    if (lowered == QLatin1String("zh-hans") || lowered == QLatin1String("zh_cn") ||
        lowered == QLatin1String("zh-cn"))
        return QStringLiteral("zh-Hans");
    if (lowered == QLatin1String("zh-hant") || lowered == QLatin1String("zh_tw") ||
        lowered == QLatin1String("zh-tw") || lowered == QLatin1String("zh-hk"))
        return QStringLiteral("zh-Hant");
    if (lowered == QLatin1String("nb") || lowered == QLatin1String("nn"))
        return QStringLiteral("no");

    const QStringList pieces = code.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    const QString base = pieces.isEmpty() ? code : pieces.first();
    if (base == QLatin1String("nb") || base == QLatin1String("nn"))
        return QStringLiteral("no");
    // A Chinese code with a script or region the table does not list keeps it.
    if (base == QLatin1String("zh"))
        return code;
    return base;
}

QString LanguageDetector::googleTranslateCode(const QString &code)
{
    const QString folded = canonical(code);
    if (folded == QLatin1String("zh-Hans"))
        return QStringLiteral("zh-CN");
    if (folded == QLatin1String("zh-Hant"))
        return QStringLiteral("zh-TW");
    return folded;
}

QString LanguageDetector::displayName(const QString &code, const QLocale &locale)
{
    const icu::Locale subject = icuLocale(code);
    // ICU would call an empty language "Unknown language"; there is nothing to name.
    if (code.isEmpty() || subject.isBogus() || std::strlen(subject.getLanguage()) == 0)
        return code;
    const icu::Locale in = icuLocale(locale);
    icu::UnicodeString name;
    if (const auto full = named(fromIcu(subject.getDisplayName(in, name)), code))
        return *full;
    name.remove();
    if (const auto language = named(fromIcu(subject.getDisplayLanguage(in, name)), code))
        return *language;
    return code;
}

} // namespace vintrel
