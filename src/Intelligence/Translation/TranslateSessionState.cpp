/*
 * Keeps the state of the panel's single translation request and moves it from scanning through
 * translating to done or error. `begin` increments the generation and records the request id.
 * `prepare`, `finish` and `fail` are handed that pair back and check `isCurrent` before writing,
 * so answers from a superseded request change nothing. Each write emits `changed`. `finish` may
 * also copy the text to the clipboard, and both `finish` and `fail` reset the status line through
 * the optional hook. Copy hints clear themselves after a delay through the scheduler.
 */
#include "Intelligence/Translation/TranslateSessionState.h"

#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateService.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Platform/Clipboard.h"

#include <QCoreApplication>
#include <QPointer>

namespace vintrel {

namespace {

// The number of seconds a flashed hint stays before the delayed callback in `flash` clears it.
constexpr double hintSeconds = 1.4;

QString readyText()
{
    return QCoreApplication::translate("TranslateSessionState", "Ready");
}

} // namespace

// Target and engine are read at construction so the panel has values before the first `begin`;
// `begin` reads them again.
TranslateSessionState::TranslateSessionState(QObject *parent)
    : QObject(parent), m_targetLanguage(TranslateSettings::targetLanguage()),
      m_engine(TranslateSettings::resolvedEngine())
{
}

// Incrementing first gives a fresh state generation 1 for its first request. It also makes every
// pair handed out earlier fail `isCurrent`, even when the same request id is reused.
std::int64_t TranslateSessionState::begin(const QUuid &requestID)
{
    ++m_generation;
    m_requestID = requestID;
    m_phase = Phase::scanning();
    m_original.clear();
    m_translated.clear();
    m_attributed = {};
    m_alreadyTarget = false;
    m_copiedHint.reset();
    m_sourceLanguage.reset();
    // Read again at each begin, so a settings change made between requests applies to the next
    // one.
    m_targetLanguage = TranslateSettings::targetLanguage();
    m_engine = TranslateSettings::resolvedEngine();
    emit changed();
    return m_generation;
}

void TranslateSessionState::prepare(const Image &image, const QUuid &requestID,
                                    std::int64_t generation, TranslateTask task,
                                    std::function<void(Result<QString, TranslateError>)> done)
{
    TranslateService::recognize(image, this,
                                [this, requestID, generation, task, done = std::move(done)](
                                    Result<QString, TranslateError> recognised) {
                                    // A recognition error is passed on without touching any state,
                                    // even when the pair is stale.
                                    if (!recognised) {
                                        done(recognised.error());
                                        return;
                                    }
                                    // Cancelled first: a called-off task writes nothing even while
                                    // its pair is current.
                                    if (task.isCancelled() || !isCurrent(requestID, generation)) {
                                        done(TranslateError::cancelledError());
                                        return;
                                    }
                                    // The source language is detected from the recognised text
                                    // here; `finish` replaces both values when it is given a
                                    // result.
                                    m_original = recognised.value();
                                    m_sourceLanguage = LanguageDetector::detect(m_original);
                                    m_phase = Phase::translating();
                                    emit changed();
                                    done(recognised.value());
                                });
}

// Both parts must match. For example, begin(A) returns 1 and a second begin(A) returns 2, so the
// pair (A, 1) is stale. After `invalidate` clears the id, no pair matches at all.
bool TranslateSessionState::isCurrent(const QUuid &requestID, std::int64_t generation) const
{
    return m_requestID && *m_requestID == requestID && m_generation == generation;
}

bool TranslateSessionState::finish(const QString &translated, const QUuid &requestID,
                                   std::int64_t generation,
                                   const std::optional<TranslateResult> &result)
{
    if (!isCurrent(requestID, generation))
        return false;
    // Without a result, the languages, engine and already-target flag set by `begin`, `prepare` or
    // `setAlreadyTarget` stay as they are.
    if (result) {
        m_original = result->original;
        m_sourceLanguage = result->sourceLanguage;
        m_targetLanguage = result->targetLanguage;
        m_engine = result->engine;
        m_alreadyTarget = result->alreadyTarget;
    }
    m_translated = translated;
    // The attributed form is rebuilt from the same markdown-like text, so the two always describe
    // one translation.
    m_attributed = TranslateFormatting::attributedString(translated);
    m_phase = Phase::done();
    emit changed();
    // The auto-copy runs after `changed` and announces itself, so the "Copied text" hint appears
    // alongside the new translation.
    if (TranslateSettings::autoCopy())
        copyPlain(true);
    // The status returns to "Ready" after success and after failure alike; with no hook set,
    // nothing happens.
    setStatus(readyText());
    return true;
}

bool TranslateSessionState::fail(const QString &message, const QUuid &requestID,
                                 std::int64_t generation)
{
    if (!isCurrent(requestID, generation))
        return false;
    // Only the phase changes: the original, the translation and the languages from before remain
    // readable.
    m_phase = Phase::error(message);
    emit changed();
    setStatus(readyText());
    return true;
}

void TranslateSessionState::invalidate(const QUuid &requestID)
{
    // Only the matching request is cleared; an older request's id leaves the current one alone.
    // The phase and the text stay as they are.
    if (m_requestID && *m_requestID == requestID) {
        m_requestID.reset();
        emit changed();
    }
}

void TranslateSessionState::setAlreadyTarget(bool value)
{
    // Emits `changed` even when the value does not change.
    m_alreadyTarget = value;
    emit changed();
}

void TranslateSessionState::copyPlain(bool announce)
{
    // Copies the plain form of the stored markdown-like text, not the attributed string.
    const QString plain = TranslateFormatting::plainText(m_translated);
    if (plain.isEmpty())
        return;
    Clipboard::shared().setText(plain);
    if (announce)
        flash(QCoreApplication::translate("TranslateSessionState", "Copied text"));
}

void TranslateSessionState::flash(const QString &hint)
{
    m_copiedHint = hint;
    emit changed();
    // Cleared by text, not by which flash set it.
    Scheduler::shared().after(hintSeconds, this, [this, hint] {
        // If the same hint is flashed twice within 1.4 s, the first timer clears it, so the second
        // flash shows for less time. A hint replaced by a different text is left to its own timer.
        if (m_copiedHint == hint) {
            m_copiedHint.reset();
            emit changed();
        }
    });
}

void TranslateSessionState::setStatus(const QString &text) const
{
    if (m_setStatus)
        m_setStatus(text);
}

} // namespace vintrel
