#pragma once

#include "Foundation/Result.h"
#include "Intelligence/Translation/TranslateError.h"
#include "Intelligence/Translation/TranslationSession.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

// Runs the system translation of one request while its owner keeps it: the translate panel
// view holds one exactly while its request is being translated by the system engine. It
// draws nothing. Once started it translates `text` line by line, keeping each line's edge
// spaces and tabs, and reports once through `onResult` with its own request id and
// generation; destroying it first ends the translation, and nothing is reported.
// Lives on the GUI thread.
class AppleTranslateSessionView : public QObject {
    Q_OBJECT
public:
    using ResultHandler =
        std::function<void(const QUuid &, std::int64_t, Result<QString, TranslateError>)>;
    using Handler = std::function<void(Result<QString, TranslateError>)>;

    AppleTranslateSessionView(const QUuid &requestID, std::int64_t generation, QString text,
                              std::optional<QString> source, QString target, ResultHandler onResult,
                              QObject *parent = nullptr);
    ~AppleTranslateSessionView() override;

    const QUuid &requestID() const { return m_requestID; }
    std::int64_t generation() const { return m_generation; }

    // No report will come any more; for an owner that lets go of the view.
    void silence() { m_onResult = nullptr; }

    // Builds the configuration and starts the translation from the event loop: the "shown"
    // moment. Called once by the owner; later calls do nothing.
    void appear();

    // Splits `text` at every line feed, sends the content of each line that has any (request
    // identifier = line number) in one batch, and rebuilds every line as its own leading run,
    // the translation (or its own content when none came back) and its trailing run. A text
    // with no content on any line comes back unchanged, at once, without a batch. A batch
    // failure fails the whole text. `done` runs at most once; not at all when `session` goes
    // first.
    static void translatePreservingLayout(const QString &text, TranslationSession &session,
                                          Handler done);

private:
    const QUuid m_requestID;
    const std::int64_t m_generation;
    const QString m_text;
    const std::optional<QString> m_source;
    const QString m_target;
    ResultHandler m_onResult;
    std::unique_ptr<TranslationSession> m_session;
    bool m_appeared = false;
};

} // namespace vintrel
