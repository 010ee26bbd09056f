#pragma once

#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Intelligence/Translation/TranslateEngineKind.h"
#include "Intelligence/Translation/TranslateError.h"
#include "Intelligence/Translation/TranslateResult.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vintrel {

// The work between a captured image and a translated text: recognition for the translation
// road, the decision whether a text needs translating, the three providers (the cloud service,
// the on-device model, and Apertium for the system engine), the shared result cache of the
// first two, and the settings pane's connection test.
//
// Every operation reports once through `done` on `context`'s thread, from the event loop, and
// never once `context` is gone; call from the GUI thread. Nothing here checks for
// cancellation: a caller that no longer wants a result drops it, or destroys the context to
// stop the work (a child process or a request then ends with it).
class TranslateService {
public:
    TranslateService() = delete;

    template <typename T> using Handler = std::function<void(Result<T, TranslateError>)>;

    // The most characters (after trimming) the cloud provider sends.
    static constexpr qsizetype cloudCharacterLimit = 4000;

    // The recognised text as the recognizer gave it (untrimmed); `noText` when it is blank.
    static void recognize(const Image &image, QObject *context, Handler<QString> done);

    // Detects the text's language and, unless it is already in the target language, runs the
    // stored engine: the cloud provider, Apertium or the on-device model. Text leaves this
    // machine only when the stored engine is the cloud one.
    static void detectAndTranslate(const QString &text, QObject *context,
                                   Handler<TranslateResult> done);

    static void translateWithLocalModel(const QString &text, const std::optional<QString> &source,
                                        const QString &target, QObject *context,
                                        Handler<TranslateResult> done);

    // The cloud provider: one POST of JSON to the configured endpoint (https; http only to
    // this machine), its reply bounded to 1 MiB and due within 20 seconds.
    static void translateWithConfiguredCloudProvider(const QString &text,
                                                     const std::optional<QString> &source,
                                                     const QString &target, QObject *context,
                                                     Handler<TranslateResult> done);

    // Apertium through the system translation host, the text's line layout kept.
    static void translateWithSystemEngine(const QString &text, const std::optional<QString> &source,
                                          const QString &target, QObject *context,
                                          Handler<TranslateResult> done);

    // A short status text for the settings pane's Test button; the provider's error otherwise.
    static void testConnection(TranslateEngineKind engine, QObject *context, Handler<QString> done);
};

} // namespace vintrel
