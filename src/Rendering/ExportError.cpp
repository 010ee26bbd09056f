/*
 * Builds each error kind together with its status-line text. Fixed texts are translated under the
 * "ExportError" context.
 */
#include "Rendering/ExportError.h"

#include <QCoreApplication>

namespace vintrel {

ExportError ExportError::encodingFailed()
{
    return {Kind::encodingFailed,
            QCoreApplication::translate("ExportError", "Could not encode the image.")};
}

ExportError ExportError::cancelled()
{
    return {Kind::cancelled, QCoreApplication::translate("ExportError", "Cancelled.")};
}

ExportError ExportError::renderFailed()
{
    return {Kind::renderFailed,
            QCoreApplication::translate("ExportError",
                                        "Could not hide a concealed area of the image.")};
}

ExportError ExportError::sameFile()
{
    return {Kind::sameFile, QCoreApplication::translate(
                                "ExportError", "The recording cannot be saved over itself.")};
}

ExportError ExportError::fileSystem(const QString &message)
{
    // The file system's text is passed through untranslated. Equality compares kinds only, so two
    // fileSystem errors with different texts compare equal.
    return {Kind::fileSystem, message};
}

} // namespace vintrel
