/*
 * Turns an UpdateError into a translated sentence for the user, filling in detail or status for
 * the kinds whose text names one.
 */
#include "Update/UpdateError.h"

#include <QCoreApplication>

namespace vintrel {

QString UpdateError::message() const
{
    // Each kind returns its own text; detail carries the address, reason or limit and status
    // carries the HTTP code, so badServerResponse(404) reads "The update server answered with
    // status 404."
    switch (kind) {
    case Kind::noAddress:
        return QCoreApplication::translate("UpdateError", "This build has no update address.");
    case Kind::refusedAddress:
        // The same text covers a refused redirect target, since detail holds whichever address was
        // refused.
        return QCoreApplication::translate("UpdateError",
                                           "The update address %1 does not use HTTPS.")
            .arg(detail);
    case Kind::badServerResponse:
        return QCoreApplication::translate("UpdateError",
                                           "The update server answered with status %1.")
            .arg(status);
    case Kind::cannotParseResponse:
        return QCoreApplication::translate("UpdateError",
                                           "The update server did not send an update feed.");
    case Kind::decodingFailed:
        return QCoreApplication::translate("UpdateError", "The update feed could not be read: %1")
            .arg(detail);
    case Kind::tooLarge:
        return QCoreApplication::translate("UpdateError", "The update server sent more than %1.")
            .arg(detail);
    case Kind::timedOut:
        return QCoreApplication::translate("UpdateError",
                                           "The update server did not answer in time.");
    case Kind::networkFailed:
        return QCoreApplication::translate("UpdateError",
                                           "The update server could not be reached: %1")
            .arg(detail);
    case Kind::fileFailed:
        return QCoreApplication::translate("UpdateError", "The update could not be saved: %1")
            .arg(detail);
    }
    // Reached only for a value outside the enum; callers then get an empty string.
    return {};
}

} // namespace vintrel
