/*
 * Turns a MediaError into text for the user. Each kind maps to one translated sentence. The media
 * library's detail, when there is one, follows in parentheses. Every string, including the "%1
 * (%2)" pattern, is looked up under the "MediaError" translation context.
 */
#include "Platform/MediaError.h"

#include <QCoreApplication>

namespace vintrel {

QString MediaError::message() const
{
    QString text;
    // Each of the nine kinds has its own case and there is no default, so a kind left out here
    // would leave text empty.
    switch (m_kind) {
    case Kind::fileFailed:
        text = QCoreApplication::translate("MediaError",
                                           "The video file could not be written or read.");
        break;
    case Kind::encoderMissing:
        text = QCoreApplication::translate(
            "MediaError",
            "No video encoder is installed; install FFmpeg with H.264 and AAC support.");
        break;
    case Kind::encodeFailed:
        text = QCoreApplication::translate("MediaError", "The video could not be encoded.");
        break;
    case Kind::decodeFailed:
        text =
            QCoreApplication::translate("MediaError", "The video file is damaged or not a movie.");
        break;
    case Kind::noVideo:
        text = QCoreApplication::translate("MediaError", "The file has no video track.");
        break;
    case Kind::tooLarge:
        text = QCoreApplication::translate("MediaError", "The video is too large to process.");
        break;
    case Kind::audioUnavailable:
        text = QCoreApplication::translate(
            "MediaError", "System audio is not available: no sound server answered.");
        break;
    case Kind::speechUnavailable:
        text = QCoreApplication::translate("MediaError", "No speech model is installed.");
        break;
    case Kind::speechFailed:
        text = QCoreApplication::translate("MediaError", "Speech recognition failed.");
        break;
    }
    // Errors made without a detail, such as MediaError(Kind::tooLarge), show the sentence alone
    // and no empty brackets.
    if (m_detail.isEmpty())
        return text;
    // %1 is the sentence above, %2 what the media library said.
    return QCoreApplication::translate("MediaError", "%1 (%2)").arg(text, m_detail);
}

} // namespace vintrel
