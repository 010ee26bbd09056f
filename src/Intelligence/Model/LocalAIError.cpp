#include "Intelligence/Model/LocalAIError.h"

#include <QCoreApplication>

#include <cstring>

namespace vintrel {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LocalAIError", text);
}

} // namespace

LocalAIError LocalAIError::cancelled()
{
    return {Kind::cancelled, tr("The transfer was cancelled.")};
}

LocalAIError LocalAIError::fileFailed(const QString &what, const QString &path, int error)
{
    return {Kind::fileFailed,
            QStringLiteral("%1 “%2”: %3").arg(what, path, QString::fromLocal8Bit(strerror(error)))};
}

LocalAIError LocalAIError::badServerResponse(int status)
{
    return {Kind::badServerResponse,
            tr("The model server answered with an error (HTTP %1). Try again later.").arg(status)};
}

LocalAIError LocalAIError::wrongSize(const QString &fileName)
{
    return {Kind::wrongSize,
            tr("“%1” did not arrive at its expected size. Try again.").arg(fileName)};
}

LocalAIError LocalAIError::networkFailed(const QString &detail)
{
    return {Kind::networkFailed,
            tr("The model could not be downloaded: %1. Check the connection and try again.")
                .arg(detail)};
}

LocalAIError LocalAIError::timedOut()
{
    return {Kind::timedOut, tr("The download timed out. Check the connection and try again.")};
}

LocalAIError LocalAIError::refusedAddress(const QString &address)
{
    return {Kind::refusedAddress,
            tr("The download was refused because “%1” is not a secure address.").arg(address)};
}

} // namespace vintrel
