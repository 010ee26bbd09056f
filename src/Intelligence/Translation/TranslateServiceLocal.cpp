// The on-device providers of TranslateService: the installed model through the AI annotation
// service, and Apertium for the system engine.
#include "Intelligence/Translation/TranslateService.h"
#include "Intelligence/Translation/TranslateServiceReport.h"

#include "AIContract/PeltoAITranslateParser.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "Intelligence/Translation/AppleTranslateSessionView.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateCache.h"
#include "Intelligence/Translation/TranslateSettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QObject>
#include <QPointer>

#include <memory>

namespace vintrel {

using translateService::report;

namespace {

// Names a language in US English whatever the user's interface locale is, so a given code always
// puts the same name into the model request.
QString englishName(const QString &code)
{
    return LanguageDetector::displayName(code, QLocale(QLocale::English, QLocale::UnitedStates));
}

// Wraps a model client error as a modelFailed translation error that keeps the client's message as
// it stands.
TranslateError modelError(const PeltoAIError &error)
{
    return {TranslateError::Kind::modelFailed, error.message()};
}

// Holds one system translation for as long as its context lives or until it reports.
class SystemTranslation : public QObject {
public:
    // Parenting the holder to `context` means Qt destroys it, and the session with it, when the
    // context is destroyed first.
    SystemTranslation(QObject *context, TranslationConfiguration configuration)
        : QObject(context), session(std::move(configuration))
    {
    }
    // The session lives exactly as long as its holder; the system engine's callback schedules the
    // holder's deletion once it has an answer.
    TranslationSession session;
};

} // namespace

// The checks run in order before any model work: availability, then blank text, then length, then
// the cache. Each early outcome goes through `report`, so `done` is called from the event loop and
// never inside this call.
void TranslateService::translateWithLocalModel(const QString &text,
                                               const std::optional<QString> &source,
                                               const QString &target, QObject *context,
                                               Handler<TranslateResult> done)
{
    if (!TranslateSettings::localModelAvailable()) {
        report<TranslateResult>(context, std::move(done),
                                TranslateError::localModelUnavailableError());
        return;
    }
    // The trimmed text is what is checked, keyed and sent; the untrimmed `text` is kept as the
    // result's original.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        report<TranslateResult>(context, std::move(done), TranslateError::noTextError());
        return;
    }
    // Counts graphemes rather than UTF-16 units, so an emoji or a letter with combining marks
    // counts as one character toward the limit.
    if (text::graphemeCount(trimmed) > PeltoAITranslateParser::characterLimit) {
        report<TranslateResult>(
            context, std::move(done),
            TranslateError::segmentTooLongError(PeltoAITranslateParser::characterLimit));
        return;
    }
    // Builds a key such as "local|de|*|Hello". The target is canonicalised, a missing source
    // becomes "*", and the source is used as given, so a request without a source and one naming
    // its source are cached apart.
    const QString key = QStringLiteral("local|") + LanguageDetector::canonical(target) +
                        QLatin1Char('|') + (source ? *source : QStringLiteral("*")) +
                        QLatin1Char('|') + trimmed;
    // A cache hit is also delivered through `report`, from the event loop, and never reaches the
    // model.
    if (const auto cached = TranslateCache::lookup(key)) {
        report<TranslateResult>(context, std::move(done), *cached);
        return;
    }

    PeltoAITranslateRequest request;
    // Each request gets a fresh UUID as its id, including a repeat of the same text that missed
    // the cache.
    request.requestID = text::uuidText(text::newUuid());
    request.text = trimmed;
    // An undetected source is sent as an empty language name.
    request.sourceLanguage = source ? englishName(*source) : QString();
    // The target goes out twice: as the code as given (not canonicalised, unlike the key) and as
    // its English name.
    request.targetLanguage = target;
    request.targetLanguageName = englishName(target);
    // The template for the answer keeps the untrimmed original, an empty translation and
    // `alreadyTarget` false; on success only `translated` is filled in.
    const TranslateResult partial{text, {}, source, target, TranslateEngineKind::localModel, false};

    // The whole model exchange is deferred into this lambda, which takes ownership of `done` and
    // moves it on into each nested callback, so only the pending step holds it.
    auto ask = [context, key, request, partial, done = std::move(done)]() mutable {
        // The model folder is resolved when the wait ends, not when the request is made, so a
        // folder change made during the wait is used.
        const QString directory =
            LocalAICatalog::shared().installDirectory(LocalAIPreferences::modelsFolder());
        PeltoAIAnnotationClient &client = PeltoAIAnnotationClient::shared();
        // `prepare` runs before every `translate`. The shared client is captured through a
        // QPointer so that its destruction between the two steps can be detected.
        client.prepare(
            directory, context,
            [context, key, request, partial, done = std::move(done),
             client = QPointer(&client)](Result<Done, PeltoAIError> prepared) mutable {
                // A failed prepare reports its own error, and `translate` is never called.
                if (!prepared) {
                    done(modelError(prepared.error()));
                    return;
                }
                // If the client is gone by the time prepare answers, `unreachable` is reported
                // instead of dereferencing a null pointer.
                if (!client) {
                    done(modelError(PeltoAIError::unreachableError()));
                    return;
                }
                client->translate(
                    request, context,
                    [key, partial,
                     done = std::move(done)](Result<PeltoAITranslateResponse, PeltoAIError> reply) {
                        if (!reply) {
                            done(modelError(reply.error()));
                            return;
                        }
                        // The reply is trimmed first, so a reply of only whitespace counts as
                        // empty.
                        const QString translated = reply->translated.trimmed();
                        if (translated.isEmpty()) {
                            // An empty reply is reported as a network-kind error carrying its own
                            // message, and it is not cached.
                            done(TranslateError::networkError(QCoreApplication::translate(
                                "TranslateError",
                                "The on-device model returned an empty translation.")));
                            return;
                        }
                        // Only a non-empty translation is cached. It is stored under the key
                        // computed before the wait, so a later identical request skips the model
                        // entirely.
                        TranslateResult result = partial;
                        result.translated = translated;
                        TranslateCache::insert(key, result);
                        done(result);
                    });
            });
    };
    // The model serves one request at a time; capture naming goes first, for at most 90 s.
    CaptureIntelligence::shared().waitUntilIdle(context, std::move(ask), 90);
}

// Unlike the model path, this has no cache, blank-text check or length check; the whole untrimmed
// text is handed to the session.
void TranslateService::translateWithSystemEngine(const QString &text,
                                                 const std::optional<QString> &source,
                                                 const QString &target, QObject *context,
                                                 Handler<TranslateResult> done)
{
    // Started from the event loop, so even a text with nothing to send reports from there.
    QMetaObject::invokeMethod(
        context,
        [context, text, source, target, done = std::move(done)]() mutable {
            // The holder is heap-allocated and parented to `context`. The session it owns must
            // outlive the asynchronous translation, so it cannot be a local.
            auto *holder = new SystemTranslation(context, TranslationConfiguration{source, target});
            // The callback receives either the full translated text or an error, and it is the
            // only place the holder is released.
            AppleTranslateSessionView::translatePreservingLayout(
                text, holder->session,
                [holder, text, source, target,
                 done = std::move(done)](Result<QString, TranslateError> translated) {
                    holder->deleteLater(); // not now: its child may still be reporting
                    if (!translated) {
                        done(translated.error());
                        return;
                    }
                    // The system result trims its translation but keeps the untrimmed original,
                    // and it is not cached.
                    done(TranslateResult{text, translated.value().trimmed(), source, target,
                                         TranslateEngineKind::apple, false});
                });
        },
        Qt::QueuedConnection);
}

} // namespace vintrel
