#include "Intelligence/Translation/TranslateError.h"

#include <QCoreApplication>

namespace vintrel {

QString TranslateError::message() const
{
    switch (kind) {
    case Kind::noText:
        return QCoreApplication::translate("TranslateError", "No text found in that area.");
    case Kind::appleUnavailable:
        return QCoreApplication::translate(
            "TranslateError", "On-device translation needs Apertium with a language pair for "
                              "this text. Switch to Translate API in Settings.");
    case Kind::localModelUnavailable:
        return QCoreApplication::translate(
            "TranslateError", "The on-device model is not installed. Download it in Settings → "
                              "Intelligence, or switch engine.");
    case Kind::segmentTooLong:
        return QCoreApplication::translate(
                   "TranslateError", "That selection is longer than the %1-character translation "
                                     "limit.")
            .arg(limit);
    case Kind::cancelled:
        return QCoreApplication::translate("TranslateError", "The translation was cancelled.");
    case Kind::network:
    case Kind::recognitionFailed:
    case Kind::modelFailed:
    case Kind::transportFailed:
    case Kind::systemEngineFailed:
        break;
    }
    return text;
}

} // namespace vintrel
