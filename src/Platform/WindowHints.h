#pragma once

class QWindow;

namespace vintrel::windowHints {

// Asks the window manager to show `window` on every virtual desktop: the hint is stored on the
// window before it is mapped and sent to the manager once it is. Does nothing without an X11
// connection. Call on the GUI thread, after the window has its native handle (winId()).
void showOnEveryDesktop(QWindow *window);

} // namespace vintrel::windowHints
