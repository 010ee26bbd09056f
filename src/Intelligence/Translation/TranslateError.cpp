/*
 * Builds the user-facing wording for translation errors. missingPairError names both languages in
 * the system locale and, when apertiumPackages reports a package for the pair, tells the user to
 * install it. message() returns that stored text unchanged. For kinds without stored text,
 * message() composes a translated sentence. It picks advice that points at the cloud engine or
 * advice that does not by asking TranslateSettings, at call time, whether the cloud is available.
 */
#include "Intelligence/Translation/TranslateError.h"

#include "Intelligence/Translation/ApertiumPackages.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateSettings.h"

#include <QCoreApplication>

namespace vintrel {

TranslateError TranslateError::missingPairError(const QString &source, const QString &target)
{
    // displayName falls back to the code itself when ICU cannot name it, so the sentence may show
    // a raw code such as "xx".
    const QString from = LanguageDetector::displayName(source);
    const QString to = LanguageDetector::displayName(target);
    if (const auto package = apertiumPackages::providing(source, target)) {
        return {Kind::appleUnavailable,
                QCoreApplication::translate("TranslateError",
                                            "Translating %1 into %2 on this computer needs the "
                                            "Apertium language pair. Install the package %3.")
                    .arg(from, to, *package)};
    }
    // Both branches give the same kind, so operator== treats both wordings as one error.
    return {Kind::appleUnavailable,
            QCoreApplication::translate("TranslateError",
                                        "No Apertium language pair for %1 into %2 is "
                                        "installed.")
                .arg(from, to)};
}

QString TranslateError::message() const
{
    switch (kind) {
    case Kind::noText:
        return QCoreApplication::translate("TranslateError", "No text found in that area.");
    case Kind::appleUnavailable:
        // Among the factories shown, only missingPairError fills text for this kind. When it is
        // filled, it takes the place of the generic advice below.
        if (!text.isEmpty())
            return text;
        // Pointing at the cloud engine only helps where it can run.
        if (TranslateSettings::cloudAvailable())
            return QCoreApplication::translate(
                "TranslateError", "On-device translation needs Apertium with a language pair for "
                                  "this text. Switch to Translate API in Settings.");
        return QCoreApplication::translate(
            "TranslateError", "On-device translation needs Apertium with a language pair for "
                              "this text. Install apertium and a pair such as apertium-eng-spa.");
    case Kind::sourceUnknown:
        // Detection needs more text than a word or two; the cloud engine tells the language
        // itself.
        if (TranslateSettings::cloudAvailable())
            return QCoreApplication::translate(
                "TranslateError", "Couldn’t tell which language this text is in. Select more of "
                                  "the text, or switch to Translate API in Settings.");
        return QCoreApplication::translate("TranslateError",
                                           "Couldn’t tell which language this text is in. Select "
                                           "more of the text and try again.");
    case Kind::localModelUnavailable:
        return QCoreApplication::translate(
            "TranslateError", "The on-device model is not installed. Download it in Settings → "
                              "Intelligence, or switch engine.");
    case Kind::segmentTooLong:
        // Example: segmentTooLongError(5000) reads "longer than the 5000-character translation
        // limit".
        return QCoreApplication::translate(
                   "TranslateError", "That selection is longer than the %1-character translation "
                                     "limit.")
            .arg(limit);
    case Kind::cancelled:
        return QCoreApplication::translate("TranslateError", "The translation was cancelled.");
    case Kind::network:
    case Kind::recognitionFailed:
    case Kind::modelFailed:
    case Kind::transportFailed:
    // These kinds carry their own message in text, which is returned below exactly as the producer
    // set it, empty or not.
    case Kind::systemEngineFailed:
        break;
    }
    return text;
}

} // namespace vintrel
