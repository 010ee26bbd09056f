/*
 * Handles recognition, the language check that sends a text to one engine, and the settings pane's
 * connection test. recognize turns OCR outcomes into translate errors. detectAndTranslate skips
 * translation when the detected language already matches the target; otherwise it dispatches on
 * the resolved engine. testConnection sends a fixed phrase through the cloud or local-model path
 * and formats the reply; for the system engine it only checks support. Early answers go through
 * report, so they still arrive from the event loop on the context's thread.
 */
#include "Intelligence/Translation/TranslateService.h"
#include "Intelligence/Translation/TranslateServiceReport.h"

#include "Intelligence/Recognition/OCRService.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateSettings.h"

#include <QCoreApplication>
#include <QObject>

namespace vintrel {

using translateService::report;

namespace {

// “phrase” → “translation”, with the given ending after the translation.
QString quotedPair(const QString &phrase, const QString &translation, const QString &ending)
{
    // Example: the phrase Hello, the translation Merhaba and a closing-quote ending give “Hello” →
    // “Merhaba”. The ending carries the closing quote, so the local-model case can add its note in
    // one translatable string.
    return QStringLiteral("\u201C") + phrase + QStringLiteral("\u201D \u2192 \u201C") +
           translation + ending;
}

} // namespace

void TranslateService::recognize(const Image &image, QObject *context, Handler<QString> done)
{
    OCRService::recognize(image, context,
                          [done = std::move(done)](Result<QString, OCRError> recognised) {
                              // OCR failures keep their message under recognitionFailed. Blank
                              // text counts as noText, and non-blank text is handed on untrimmed.
                              if (!recognised) {
                                  done(TranslateError{TranslateError::Kind::recognitionFailed,
                                                      recognised.error().message()});
                              } else if (recognised.value().trimmed().isEmpty()) {
                                  done(TranslateError::noTextError());
                              } else {
                                  done(recognised.value());
                              }
                          });
}

void TranslateService::detectAndTranslate(const QString &text, QObject *context,
                                          Handler<TranslateResult> done)
{
    const QString target = TranslateSettings::targetLanguage();
    const std::optional<QString> source = LanguageDetector::detect(text);
    const TranslateEngineKind engine = TranslateSettings::resolvedEngine();
    // Only a detected source can skip the engine; with no detection the engine always runs. The
    // result is marked alreadyTarget and carries the text unchanged as its translation.
    if (source && LanguageDetector::canonical(*source) == LanguageDetector::canonical(target)) {
        report<TranslateResult>(context, std::move(done),
                                TranslateResult{text, text, source, target, engine, true});
        return;
    }
    switch (engine) {
    case TranslateEngineKind::cloud:
        translateWithConfiguredCloudProvider(text, source, target, context, std::move(done));
        return;
    case TranslateEngineKind::apple:
        translateWithSystemEngine(text, source, target, context, std::move(done));
        return;
    case TranslateEngineKind::localModel:
        translateWithLocalModel(text, source, target, context, std::move(done));
        return;
    }
}

void TranslateService::testConnection(TranslateEngineKind engine, QObject *context,
                                      Handler<QString> done)
{
    // For the system engine, support is only checked; no phrase is translated.
    if (engine == TranslateEngineKind::apple) {
        if (TranslateSettings::appleSupported())
            report<QString>(context, std::move(done),
                            QCoreApplication::translate("TranslateService", "Ready · ") +
                                engineLabel(TranslateEngineKind::apple));
        else
            report<QString>(context, std::move(done), TranslateError::appleUnavailableError());
        return;
    }
    const QString target = TranslateSettings::targetLanguage();
    // With an English target, Hello would need no translation, so a Turkish phrase is sent
    // instead. Every other target gets the English Hello.
    const bool intoEnglish = LanguageDetector::canonical(target) == QLatin1String("en");
    const QString phrase = intoEnglish ? QStringLiteral("Merhaba") : QStringLiteral("Hello");
    const QString source = intoEnglish ? QStringLiteral("tr") : QStringLiteral("en");

    // No availability check is made here: the cloud path reports its own blank, length or endpoint
    // errors, and those become the test's error.
    if (engine == TranslateEngineKind::cloud) {
        translateWithConfiguredCloudProvider(
            phrase, source, target, context,
            [phrase, done = std::move(done)](Result<TranslateResult, TranslateError> result) {
                // The provider already reports on context's thread, so done is called directly
                // here rather than through report.
                if (!result)
                    done(result.error());
                else
                    done(quotedPair(phrase, result->translated, QStringLiteral("\u201D")));
            });
        return;
    }
    // Every engine other than apple and cloud reaches this point and is treated as the local
    // model. Its availability is checked before any translation is tried.
    if (!TranslateSettings::localModelAvailable()) {
        report<QString>(context, std::move(done), TranslateError::localModelUnavailableError());
        return;
    }
    translateWithLocalModel(
        phrase, source, target, context,
        [phrase, done = std::move(done)](Result<TranslateResult, TranslateError> result) {
            if (!result)
                done(result.error());
            else
                done(quotedPair(phrase, result->translated,
                                QCoreApplication::translate("TranslateService",
                                                            "\u201D · may take a few seconds")));
        });
}

} // namespace vintrel
