#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QColor>

#include <functional>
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
// Calls `apply` with `widget`'s scheme now, whenever the desktop's scheme changes and whenever
// the widget is shown (an ancestor may fix another scheme): for colours a widget keeps, as in
// its palette or a style sheet, rather than reads at each paint.
void followScheme(QWidget *widget, std::function<void(ColorScheme)> apply);
// Through followScheme: `label`'s palette text colours are those `colour` picks for its scheme.
void followTextColour(QWidget *label, std::function<QColor(ColorScheme)> colour);

} // namespace designContext

} // namespace vintrel
