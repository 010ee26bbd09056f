#pragma once

#include <QString>

namespace vintrel {

// A translation that did not happen, with the message the panel and the settings show as it
// stands. `cancelled` marks work that was superseded or called off: it is never shown.
struct TranslateError {
    enum class Kind {
        noText,                // nothing to translate once trimmed
        appleUnavailable,      // no Apertium pair for this text; `text`, when set, names
                               // the languages and the package
        sourceUnknown,         // the text's language could not be told, so no pair fits
        localModelUnavailable, // the on-device model cannot run here or is not installed
        segmentTooLong,        // over `limit` characters
        network,               // a provider's own failure; `text` is its message
        recognitionFailed,     // text recognition failed; `text` is its message
        modelFailed,           // the AI annotation service failed; `text` is its message
        transportFailed,       // the request did not reach the service or time ran out
        systemEngineFailed,    // Apertium failed; `text` is its message
        cancelled,
    };
    Kind kind;
    QString text;
    qsizetype limit = 0;

    static TranslateError noTextError() { return {Kind::noText, {}}; }
    static TranslateError appleUnavailableError() { return {Kind::appleUnavailable, {}}; }
    static TranslateError sourceUnknownError() { return {Kind::sourceUnknown, {}}; }
    // No installed Apertium pair translates `source` into `target` (language codes): names the
    // Debian package that brings one, where Debian has it.
    static TranslateError missingPairError(const QString &source, const QString &target);
    static TranslateError localModelUnavailableError() { return {Kind::localModelUnavailable, {}}; }
    static TranslateError segmentTooLongError(qsizetype limit)
    {
        return {Kind::segmentTooLong, {}, limit};
    }
    static TranslateError networkError(QString message) { return {Kind::network, message}; }
    static TranslateError cancelledError() { return {Kind::cancelled, {}}; }

    bool isCancellation() const { return kind == Kind::cancelled; }
    QString message() const;
    // Compared by kind, as errors are.
    friend bool operator==(const TranslateError &a, const TranslateError &b)
    {
        return a.kind == b.kind;
    }
};

} // namespace vintrel
