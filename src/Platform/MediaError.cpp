#include "Platform/MediaError.h"

#include <QCoreApplication>

namespace vintrel {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MediaError", text);
}

} // namespace

QString MediaError::message() const
{
    QString text;
    switch (m_kind) {
    case Kind::fileFailed:
        text = tr("The video file could not be written or read.");
        break;
    case Kind::encoderMissing:
        text = tr("No video encoder is installed; install FFmpeg with H.264 and AAC support.");
        break;
    case Kind::encodeFailed:
        text = tr("The video could not be encoded.");
        break;
    case Kind::decodeFailed:
        text = tr("The video file is damaged or not a movie.");
        break;
    case Kind::noVideo:
        text = tr("The file has no video track.");
        break;
    case Kind::tooLarge:
        text = tr("The video is too large to process.");
        break;
    case Kind::audioUnavailable:
        text = tr("System audio is not available: no sound server answered.");
        break;
    case Kind::speechUnavailable:
        text = tr("No speech model is installed.");
        break;
    case Kind::speechFailed:
        text = tr("Speech recognition failed.");
        break;
    }
    return m_detail.isEmpty() ? text : text + QStringLiteral(" (") + m_detail + QLatin1Char(')');
}

} // namespace vintrel
