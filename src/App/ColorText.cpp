/*
 * Turns a colour into the readout's text, either in a given format or in the format the preference
 * holds, with the pixel tools writing it.
 */
#include "App/ColorText.h"

#include "App/CapturePreferences.h"
#include "Rendering/PixelTools.h"

namespace vintrel::colorText {

QString formatted(const QColor &color, ColorFormat format)
{
    switch (format) {
    case ColorFormat::hex:
        return PixelTools::hex(color);
    case ColorFormat::hexNoHash:
        // Drops the first character of the hex form, so "#FF0000" becomes "FF0000".
        return PixelTools::hex(color).mid(1);
    case ColorFormat::rgb:
        return PixelTools::rgb(color);
    case ColorFormat::oklch:
        return PixelTools::oklch(color);
    }
    return PixelTools::hex(color);
}

QString formatted(const QColor &color)
{
    return formatted(color, CapturePreferences::colorFormat());
}

} // namespace vintrel::colorText
