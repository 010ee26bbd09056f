#pragma once

#include "App/CaptureOptions.h"

#include <QColor>
#include <QString>

namespace vintrel {

// A colour written in one of the readout's text formats.
namespace colorText {

// "#FF0000", "FF0000", "rgb(255, 0, 0)" or "oklch(0.628 0.258 29.2)" for pure red.
QString formatted(const QColor &color, ColorFormat format);
// In the format of the `colorFormat` preference.
QString formatted(const QColor &color);

} // namespace colorText
} // namespace vintrel
