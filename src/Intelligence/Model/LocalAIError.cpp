/*
 * Each factory pairs a kind with its user-facing text, translated under the "LocalAIError" context
 * at the time of the call, with placeholders filled by `arg`.
 */
#include "Intelligence/Model/LocalAIError.h"

#include <QCoreApplication>

#include <cstring>

namespace vintrel {

LocalAIError LocalAIError::cancelled()
{
    return {Kind::cancelled,
            QCoreApplication::translate("LocalAIError", "The transfer was cancelled.")};
}

LocalAIError LocalAIError::fileFailed(const char *sourceText, const QString &path, int error)
{
    // The two-argument `arg` fills %1 and %2 in one pass, so a "%" inside the path is not taken as
    // a placeholder; `strerror` gives the system's text for the errno, decoded from the local
    // 8-bit encoding.
    return {Kind::fileFailed, QCoreApplication::translate("LocalAIError", sourceText)
                                  .arg(path, QString::fromLocal8Bit(strerror(error)))};
}

LocalAIError LocalAIError::badServerResponse(int status)
{
    // Example: status 503 gives "(HTTP 503)" in the message.
    return {
        Kind::badServerResponse,
        QCoreApplication::translate(
            "LocalAIError", "The model server answered with an error (HTTP %1). Try again later.")
            .arg(status)};
}

LocalAIError LocalAIError::wrongSize(const QString &fileName)
{
    return {Kind::wrongSize,
            QCoreApplication::translate("LocalAIError",
                                        "“%1” did not arrive at its expected size. Try again.")
                .arg(fileName)};
}

LocalAIError LocalAIError::networkFailed(const QString &detail)
{
    // `detail` is inserted as given, inside a sentence that already asks the user to retry.
    return {Kind::networkFailed,
            QCoreApplication::translate(
                "LocalAIError",
                "The model could not be downloaded: %1. Check the connection and try again.")
                .arg(detail)};
}

LocalAIError LocalAIError::timedOut()
{
    return {Kind::timedOut,
            QCoreApplication::translate(
                "LocalAIError", "The download timed out. Check the connection and try again.")};
}

// The refused address itself is quoted, so the user can see which link or redirect was refused.
LocalAIError LocalAIError::refusedAddress(const QString &address)
{
    return {Kind::refusedAddress,
            QCoreApplication::translate(
                "LocalAIError", "The download was refused because “%1” is not a secure address.")
                .arg(address)};
}

} // namespace vintrel
