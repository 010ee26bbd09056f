/*
 * Maps each install failure kind to a translated sentence naming the program through Brand, except
 * fileFailed, whose text is the message carried in detail.
 */
#include "Update/UpdateInstallError.h"

#include "Foundation/Brand.h"

#include <QCoreApplication>

namespace vintrel {

QString UpdateInstallError::message() const
{
    // Every kind but fileFailed ignores detail; fileFailed's detail is already a full message, so
    // it is returned as is.
    switch (kind) {
    case Kind::unsupportedArchive:
        return QCoreApplication::translate("UpdateInstallError",
                                           "The update file is not a %1 archive.")
            .arg(Brand::name());
    case Kind::unpackFailed:
        return QCoreApplication::translate("UpdateInstallError",
                                           "%1 could not open the downloaded update.")
            .arg(Brand::displayName());
    case Kind::missingApp:
        return QCoreApplication::translate("UpdateInstallError", "The update does not contain %1.")
            .arg(Brand::displayName());
    case Kind::wrongBundle:
        return QCoreApplication::translate("UpdateInstallError",
                                           "The downloaded app is not a %1 build.")
            .arg(Brand::name());
    case Kind::replaceFailed:
        // Points the user to unpacking by hand because a replace failure leaves the downloaded
        // archive itself in place.
        return QCoreApplication::translate(
                   "UpdateInstallError",
                   "%1 could not replace the installed app. You can still open the download and "
                   "unpack it yourself.")
            .arg(Brand::displayName());
    case Kind::relaunchFailed:
        return QCoreApplication::translate("UpdateInstallError",
                                           "The update was copied, but %1 could not relaunch.")
            .arg(Brand::displayName());
    case Kind::fileFailed:
        return detail;
    }
    // Reached only for a kind outside the enum; the result is then an empty string.
    return {};
}

} // namespace vintrel
