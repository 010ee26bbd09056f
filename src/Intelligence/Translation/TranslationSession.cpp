/*
 * Runs Apertium translations for one configured source and target pair. `translations` picks an
 * installed mode by trying each spelling of the source against each spelling of the target. It
 * sends all request texts as lines in one call and pairs the answers back with the request
 * identifiers by position. When no mode fits, the error is delivered from a zero-delay timer, and
 * only while the session still lives; a shared flag that the destructor clears tracks this. Each
 * call first drops the handle of any earlier run.
 */
#include "Intelligence/Translation/TranslationSession.h"

#include "Foundation/DiagnosticLogger.h"
#include "Intelligence/Translation/LanguageDetector.h"

#include <unicode/locid.h>

#include <QTimer>

namespace vintrel {

namespace {

// The spellings Apertium's pairs may use for a language, two-letter first.
QStringList modeForms(const QString &code)
{
    // Keeps only the language part of the canonical code, for example "zh-Hans" becomes "zh", so
    // script and region never reach a mode name.
    const QString base = LanguageDetector::canonical(code).section(QLatin1Char('-'), 0, 0);
    if (base.isEmpty())
        return {};
    QStringList forms{base};
    const QByteArray latin = base.toLatin1();
    // ICU supplies the three-letter code for the base. It is added only when non-empty and
    // different, so an unknown code is tried in its own spelling alone.
    const icu::Locale locale(latin.constData());
    const QString iso3 = QString::fromLatin1(locale.getISO3Language());
    if (!iso3.isEmpty() && iso3 != base)
        forms.append(iso3);
    // Apertium names Norwegian by its written forms, and Serbo-Croatian as one language.
    if (base == QLatin1String("no"))
        forms.append(QStringLiteral("nob"));
    // For example, "sr" yields "sr", then ICU's three-letter form when it differs, then "hbs".
    if (QStringList{"hr", "sr", "bs", "sh"}.contains(base))
        forms.append(QStringLiteral("hbs"));
    return forms;
}

// What the user is told when no installed pair fits the languages: with pairs installed, a
// text of no known language needs no other pair, it needs its language told.
TranslateError missingPair(const TranslationConfiguration &configuration,
                           const QStringList &installedModes)
{
    // With no source, the error depends on whether any pair is installed: if none is, Apertium is
    // reported unavailable; otherwise the source language is reported unknown.
    if (!configuration.source || configuration.source->isEmpty())
        return installedModes.isEmpty() ? TranslateError::appleUnavailableError()
                                        : TranslateError::sourceUnknownError();
    // With a source given, the error names both languages as configured, not in their Apertium
    // spellings.
    return TranslateError::missingPairError(*configuration.source, configuration.target);
}

} // namespace

TranslationSession::TranslationSession(TranslationConfiguration configuration)
    : m_configuration(std::move(configuration))
{
}

// Clearing the shared flag lets a queued missing-pair callback see that the session is gone.
TranslationSession::~TranslationSession()
{
    *m_alive = false;
}

std::optional<QString> TranslationSession::modeFor(const TranslationConfiguration &configuration,
                                                   const QStringList &installedModes)
{
    if (!configuration.source || configuration.source->isEmpty())
        return std::nullopt;
    // Source forms form the outer loop and target forms the inner one, both two-letter first, so
    // "en-es" wins over "eng-spa" when both are installed.
    for (const QString &source : modeForms(*configuration.source)) {
        for (const QString &target : modeForms(configuration.target)) {
            const QString mode = source + QLatin1Char('-') + target;
            // Only a name from the installed list ever reaches the command line.
            const qsizetype index = installedModes.indexOf(mode);
            // Returns the installed entry itself rather than the string built from the forms.
            if (index >= 0)
                return installedModes.at(index);
        }
    }
    return std::nullopt;
}

void TranslationSession::translations(const std::vector<TranslationRequest> &requests, Handler done)
{
    // Drops the handle of any earlier run before this run starts.
    m_run.reset();
    const QStringList installed = Apertium::shared().modes();
    const std::optional<QString> mode = modeFor(m_configuration, installed);
    if (!mode) {
        // Deferred to the event loop, so `done` never runs inside `translations`. The weak pointer
        // and the flag skip the call when the session was destroyed in the meantime.
        QTimer::singleShot(0, [alive = std::weak_ptr<bool>(m_alive), done = std::move(done),
                               error = missingPair(m_configuration, installed)] {
            if (const auto live = alive.lock(); live && *live)
                done(error);
        });
        return;
    }
    // Lines and identifiers are appended in step, so answer line i belongs to request i.
    QStringList lines;
    QStringList identifiers;
    for (const TranslationRequest &request : requests) {
        lines.append(request.sourceText);
        identifiers.append(request.clientIdentifier);
    }
    m_run = Apertium::shared().translate(
        *mode, lines,
        [identifiers, missing = missingPair(m_configuration, {}),
         done = std::move(done)](Result<QStringList, ApertiumError> answer) {
            if (!answer) {
                // The detail goes only to the log; the user sees `message()`.
                DiagnosticLogger::log(QStringLiteral("Apertium failed: ") + answer.error().detail);
                if (answer.error().kind == ApertiumError::Kind::notInstalled)
                    done(missing);
                else
                    done(TranslateError{TranslateError::Kind::systemEngineFailed,
                                        answer.error().message()});
                return;
            }
            std::vector<TranslationResponse> responses;
            // Pairing is by position. Fewer answer lines than requests give fewer responses, and
            // any extra line gets an empty identifier from `value(i)`.
            for (qsizetype i = 0; i < answer.value().size(); ++i)
                responses.push_back({identifiers.value(i), answer.value().at(i)});
            done(std::move(responses));
        });
}

} // namespace vintrel
