#pragma once

class QWindow;

namespace vintrel::windowHints {

// Asks the window manager to show `window` on every virtual desktop: the hint is stored on the
// window before it is mapped and sent to the manager once it is. Does nothing without an X11
// connection. Call on the GUI thread, after the window has its native handle (winId()).
void showOnEveryDesktop(QWindow *window);

// Asks the window manager to leave a window out of the taskbar and the pager: a hint stored
// on a window not shown yet (Qt keeps it when it maps the window), a request to the manager
// for a shown one. Does nothing without an X11 connection. Call on the GUI thread, after the
// window has its native handle (winId()).
void keepOutOfTaskbar(QWindow *window);

} // namespace vintrel::windowHints
