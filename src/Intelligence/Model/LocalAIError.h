#pragma once

#include <QString>

namespace vintrel {

// Why installing the on-device model failed, with a message fit to show the user as plain
// text. Compared by kind.
struct LocalAIError {
    enum class Kind {
        cancelled,         // the user stopped it; never shown
        fileFailed,        // a file or folder could not be made, read, written or moved
        badServerResponse, // the hub answered with a status outside 200 … 299
        wrongSize,         // a file did not end at its catalogue size
        networkFailed,     // the connection failed or was refused
        timedOut,          // no data for too long, or the whole file took too long
        refusedAddress,    // an address or redirect that is not HTTPS
    };

    Kind kind = Kind::fileFailed;
    QString text;

    const QString &message() const { return text; }
    bool operator==(const LocalAIError &other) const { return kind == other.kind; }

    static LocalAIError cancelled();
    // `sourceText` is a LocalAIError template marked with QT_TRANSLATE_NOOP, such as
    // "Could not write “%1”: %2": %1 is the path, %2 the system's text for errno `error`.
    static LocalAIError fileFailed(const char *sourceText, const QString &path, int error);
    static LocalAIError badServerResponse(int status);
    static LocalAIError wrongSize(const QString &fileName);
    static LocalAIError networkFailed(const QString &detail);
    static LocalAIError timedOut();
    static LocalAIError refusedAddress(const QString &address);
};

} // namespace vintrel
