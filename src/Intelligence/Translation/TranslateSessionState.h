#pragma once

#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"
#include "Intelligence/Translation/TranslateEngineKind.h"
#include "Intelligence/Translation/TranslateError.h"
#include "Intelligence/Translation/TranslateFormatting.h"
#include "Intelligence/Translation/TranslateResult.h"
#include "Intelligence/Translation/TranslateTask.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

namespace vintrel {

// The model of the one translation request the translate panel shows, from recognition to its
// translation or error. Every request carries a pair of a request id and a generation; a
// result, failure or recognised text whose pair is no longer current changes nothing.
// Lives on the GUI thread; `changed` follows every operation that writes a property.
class TranslateSessionState : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { scanning, translating, done, error };
        Kind kind = Kind::scanning;
        QString message; // the error's, shown as it stands

        static Phase scanning() { return {Kind::scanning, {}}; }
        static Phase translating() { return {Kind::translating, {}}; }
        static Phase done() { return {Kind::done, {}}; }
        static Phase error(QString message) { return {Kind::error, std::move(message)}; }
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    explicit TranslateSessionState(QObject *parent = nullptr);

    // Sets the application's status line; unset, nothing is shown.
    void setStatusHook(std::function<void(const QString &)> setStatus)
    {
        m_setStatus = std::move(setStatus);
    }

    const Phase &phase() const { return m_phase; }
    std::int64_t generation() const { return m_generation; }
    const QString &original() const { return m_original; }
    // In the markdown-like form of TranslateFormatting.
    const QString &translated() const { return m_translated; }
    const FormattedText &attributed() const { return m_attributed; }
    const std::optional<QString> &sourceLanguage() const { return m_sourceLanguage; }
    const QString &targetLanguage() const { return m_targetLanguage; }
    TranslateEngineKind engine() const { return m_engine; }
    bool alreadyTarget() const { return m_alreadyTarget; }
    const std::optional<QString> &copiedHint() const { return m_copiedHint; }
    const std::optional<QUuid> &requestID() const { return m_requestID; }

    // Starts a request: every field reset, target and engine read afresh from the settings.
    // Returns the new generation (1 for the first).
    std::int64_t begin(const QUuid &requestID);

    // Recognises the image's text. `done` gets the text (and the state has moved to
    // translating with it), the recognition's error unchanged, or `cancelled` when `task` was
    // called off or the pair went stale meanwhile; in the last two cases nothing changed.
    void prepare(const Image &image, const QUuid &requestID, std::int64_t generation,
                 TranslateTask task, std::function<void(Result<QString, TranslateError>)> done);

    bool isCurrent(const QUuid &requestID, std::int64_t generation) const;

    // Shows `translated` (the result's own translated text is not used; its original,
    // languages, engine and already-target flag are taken when given). False, changing
    // nothing, for a stale pair.
    bool finish(const QString &translated, const QUuid &requestID, std::int64_t generation,
                const std::optional<TranslateResult> &result);
    // Shows the message. False, changing nothing, for a stale pair.
    bool fail(const QString &message, const QUuid &requestID, std::int64_t generation);
    // No pair of that request is current any more; what is shown stays.
    void invalidate(const QUuid &requestID);

    // Set by the controller before it finishes a request whose text needs no translation.
    void setAlreadyTarget(bool value);

    // Puts the plain text of the translation on the clipboard; nothing when it is empty.
    // With `announce`, shows "Copied text" for 1.4 s.
    void copyPlain(bool announce = true);

signals:
    void changed();

private:
    void flash(const QString &hint);
    void setStatus(const QString &text) const;

    Phase m_phase = Phase::scanning();
    std::int64_t m_generation = 0;
    QString m_original;
    QString m_translated;
    FormattedText m_attributed;
    std::optional<QString> m_sourceLanguage;
    QString m_targetLanguage;
    TranslateEngineKind m_engine;
    bool m_alreadyTarget = false;
    std::optional<QString> m_copiedHint;
    std::optional<QUuid> m_requestID;
    std::function<void(const QString &)> m_setStatus;
};

} // namespace vintrel
