/*
 * Maps a save format to its file extension, MIME type and lossiness, built on the enumeration
 * table's raw text.
 */
#include "App/CaptureOptions.h"

namespace vintrel {

QString fileExtension(SaveFormat format)
{
    // Only JPEG's raw text is shortened: "jpeg" becomes "jpg".
    return format == SaveFormat::jpeg ? QStringLiteral("jpg") : rawText(format);
}

QString contentType(SaveFormat format)
{
    return QStringLiteral("image/") + rawText(format);
}

bool isLossy(SaveFormat format)
{
    return format == SaveFormat::jpeg || format == SaveFormat::heic;
}

} // namespace vintrel
