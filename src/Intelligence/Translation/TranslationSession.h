#pragma once

#include "Foundation/Result.h"
#include "Intelligence/Translation/TranslateError.h"
#include "Platform/Apertium.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// The languages of one system translation, as language codes.
struct TranslationConfiguration {
    std::optional<QString> source;
    QString target;
};

// One piece of text to translate, named by the caller.
struct TranslationRequest {
    QString sourceText;
    QString clientIdentifier;
};

// The answer to one request, carrying the request's identifier.
struct TranslationResponse {
    std::optional<QString> clientIdentifier;
    QString targetText;
};

// The system translation engine for one configuration: Apertium with the installed pair for
// its two languages. A batch is one child process, request i on line i. Lives on the GUI
// thread; destroying the session ends a batch under way without a report.
class TranslationSession {
public:
    using Handler = std::function<void(Result<std::vector<TranslationResponse>, TranslateError>)>;

    explicit TranslationSession(TranslationConfiguration configuration);
    ~TranslationSession();
    TranslationSession(const TranslationSession &) = delete;
    TranslationSession &operator=(const TranslationSession &) = delete;

    const TranslationConfiguration &configuration() const { return m_configuration; }

    // Translates the requests in one batch. `done` runs once from the event loop: with one
    // response per request, in order; with `appleUnavailable` when no pair is installed for
    // the languages, `sourceUnknown` when there is no source but pairs are installed; with
    // `systemEngineFailed` when Apertium fails.
    // A new batch ends the one before it, which then reports nothing.
    void translations(const std::vector<TranslationRequest> &requests, Handler done);

    // The installed mode for the languages: "<source>-<target>", each side in its two-letter
    // or ISO 639-3 form ("no" also as "nob"); nothing without a source or a matching mode.
    static std::optional<QString> modeFor(const TranslationConfiguration &configuration,
                                          const QStringList &installedModes);

private:
    TranslationConfiguration m_configuration;
    std::unique_ptr<Apertium::Run> m_run;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vintrel
