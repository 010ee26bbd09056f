#pragma once

#include <QMargins>

#include <chrono>
#include <optional>

class QWidget;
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

// The decorations the window manager will put around the top-level `window` once it is shown,
// asked of the manager while the window is still hidden, so that the window can be placed by
// its frame from the start rather than moved once it has been framed. Waits for the answer up
// to `bound`. None without an X11 connection, with a manager that gives no such estimate, or
// without an answer in time. Creates the window's native handle. Call on the GUI thread.
std::optional<QMargins> frameMarginsBeforeShowing(QWidget *window, std::chrono::milliseconds bound);

// Whether the window manager holds the top-level `window` minimised (its WM_STATE on the server
// is Iconic). The server is asked, as Qt learns of a minimising only after the events that
// came with it. False without an X11 connection. Call on the GUI thread.
bool minimisedOnServer(QWindow *window);

// Whether Qt knows where the top-level `window` stands: its client area is where Qt's
// geometry has it, give or take a pixel, on the server. A window manager tells a window where
// it went only once a move under the user's hand, or an animation of its own, has ended;
// until then Qt has the place it started from, and asking for a size from there takes the
// window back. True without an X11 connection. Call on the GUI thread.
bool placeKnown(QWindow *window);

// Whether another client holds the keyboard, as a window manager does while the user moves or
// resizes a window by its frame or by the keys (and as an open menu does). Asked on a
// connection of our own by a grab that the server refuses either way, so that nothing is taken
// from the user; waits for the server's answers up to a second. False without an X11
// connection. Call on the GUI thread.
bool keyboardHeldElsewhere();

} // namespace vintrel::windowHints
