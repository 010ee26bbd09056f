#pragma once

class QWidget;

namespace vintrel {

// Whether a surface must lay an opaque base under its translucent material: its window is
// see-through, but no compositor runs, so whatever the surface leaves uncovered shows black
// rather than the desktop behind. GUI thread only.
namespace opaqueBacking {

bool needed(const QWidget *surface);
// Asks the display server again at the next paint rather than after the usual moment, as when
// tests switch the compositor.
void forgetCompositor();

} // namespace opaqueBacking

} // namespace vintrel
