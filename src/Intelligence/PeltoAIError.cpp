/*
 * Turns each error kind into the client's own user-visible text, translated in the "PeltoAIError"
 * context, and builds the `unreachable` error from that text, for calls where the service gives no
 * text of its own.
 */
#include "Intelligence/PeltoAIError.h"

#include <QCoreApplication>

namespace vintrel {

PeltoAIError PeltoAIError::unreachableError()
{
    return {Kind::unreachable, defaultText(Kind::unreachable)};
}

QString PeltoAIError::defaultText(Kind kind)
{
    switch (kind) {
    case Kind::unreachable:
        return QCoreApplication::translate("PeltoAIError",
                                           "Could not reach the on-device AI service.");
    case Kind::prepareFailed:
        return QCoreApplication::translate("PeltoAIError", "Model prepare failed.");
    case Kind::generationFailed:
        return QCoreApplication::translate("PeltoAIError", "Generation failed.");
    case Kind::translationFailed:
        // `translationFailed` falls through to the final return, so each path returns a text even
        // for a kind value outside the enum.
        break;
    }
    return QCoreApplication::translate("PeltoAIError", "Translation failed.");
}

} // namespace vintrel
