#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace vintrel {

// One vocabulary of language codes for translation: guesses the language of a text, folds the
// spellings of a code into one canonical code, gives the code form the cloud endpoint wants,
// and names a language for people. Codes are compared only in canonical form. Holds no state;
// safe from any thread.
class LanguageDetector {
public:
    LanguageDetector() = delete;

    // The canonical code of the text's dominant language, or nothing when the trimmed text is
    // too short (fewer than 2 characters of East Asian text, 4 of any other) or the
    // recognizer is unsure (confidence below 0.35).
    static std::optional<QString> detect(const QString &text);

    // "zh-Hans" and "zh-Hant" for the Chinese spellings, "no" for every Norwegian, the
    // language subtag otherwise ("en-US" → "en", case kept). Total: never fails.
    static QString canonical(const QString &code);

    // The canonical code, with Chinese as "zh-CN" and "zh-TW".
    static QString googleTranslateCode(const QString &code);

    // The language's name in `locale` (by default the system's, read at the call): the name of
    // the whole identifier, else of its language, else the code itself.
    static QString displayName(const QString &code, const QLocale &locale = QLocale::system());
};

} // namespace vintrel
