#include "Update/UpdateError.h"

#include <QCoreApplication>

namespace vintrel {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("UpdateError", text);
}

} // namespace

QString UpdateError::message() const
{
    switch (kind) {
    case Kind::noAddress:
        return tr("This build has no update address.");
    case Kind::refusedAddress:
        return tr("The update address %1 does not use HTTPS.").arg(detail);
    case Kind::badServerResponse:
        return tr("The update server answered with status %1.").arg(status);
    case Kind::cannotParseResponse:
        return tr("The update server did not send an update feed.");
    case Kind::decodingFailed:
        return tr("The update feed could not be read: %1").arg(detail);
    case Kind::tooLarge:
        return tr("The update server sent more than %1.").arg(detail);
    case Kind::timedOut:
        return tr("The update server did not answer in time.");
    case Kind::networkFailed:
        return tr("The update server could not be reached: %1").arg(detail);
    case Kind::fileFailed:
        return tr("The update could not be saved: %1").arg(detail);
    }
    return {};
}

} // namespace vintrel
