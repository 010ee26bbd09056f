#pragma once

#include <QtGlobal>

class QWidget;

namespace vintrel {

// Whether a surface must lay an opaque base under its translucent material: its window is
// see-through, but no compositor runs, so whatever the surface leaves uncovered shows black
// rather than the desktop behind. GUI thread only.
namespace opaqueBacking {

bool needed(const QWidget *surface);
// Cuts a see-through window to its rounded outline of `radius` while no compositor runs, so its
// corners show what lies behind rather than black; lifts the cut while one runs. The cut covers
// every pixel the outline's antialiased edge touches.
void fitRoundedShape(QWidget *window, qreal radius);
// Asks the display server again at the next paint rather than after the usual moment, as when
// tests switch the compositor.
void forgetCompositor();

} // namespace opaqueBacking

} // namespace vintrel
