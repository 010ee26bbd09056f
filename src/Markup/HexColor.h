#pragma once

#include <QColor>
#include <QString>

namespace vintrel {

// The one text form of every stored colour: "#" and six upper-case hex digits, red, green,
// blue, in sRGB. Alpha is never stored; a colour read back is opaque.

// Reads hex colour text. Characters that are not letters or digits fall away from both ends
// ("##fe0000\n" reads as FE0000); anything but exactly six hex digits then gives opaque red.
// Never fails, so a stored colour always loads.
QColor colorFromPeltoHex(const QString &text);

// "#RRGGBB" of the colour in sRGB, each component times 255 truncated toward zero.
QString peltoHex(const QColor &color);

// The default markup ink, "#FE0000".
const QColor &peltoInk();

} // namespace vintrel
