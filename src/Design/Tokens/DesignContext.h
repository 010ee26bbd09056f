#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QColor>

#include <optional>

class QWidget;

namespace vintrel {

// What a design component reads from its surroundings: the colour scheme (the nearest ancestor
// that fixes one, else the desktop's), the accent colour (the palette's highlight) and reduce
// motion.
namespace designContext {

ColorScheme scheme(const QWidget *widget);
QColor accent(const QWidget *widget);
bool reduceMotion();
// Fixes the scheme for `root` and everything inside it; nothing follows the desktop again.
void setScheme(QWidget *root, std::optional<ColorScheme> scheme);
// Gives `window`'s toolkit controls the palette of its scheme (DesignColors::palette), now and
// whenever the desktop's scheme changes.
void followSchemePalette(QWidget *window);

} // namespace designContext

} // namespace vintrel
