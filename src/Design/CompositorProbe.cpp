/*
 * Reports whether a compositing manager owns the _NET_WM_CM_S selection for the current X screen.
 * It asks the X server over the application's own xcb connection and answers false without an X11
 * connection.
 */
#include "Design/CompositorProbe.h"

#include <QByteArray>
#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace vintrel {

bool CompositorProbe::isRunning()
{
#if QT_CONFIG(xcb)
    // Without an application or an X11 platform connection there is nothing to ask, so the answer
    // is false.
    auto *guiApp = qGuiApp;
    if (!guiApp)
        return false;
    auto *x11 = guiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    // The screen number is the part after the dot of the display name, 0 when absent.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    // ":1.2" gives screen 2; ":0" has no dot, and in "host.lan:0" the dot comes before the colon,
    // so both give screen 0.
    const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData());
    // xcb replies are allocated with malloc, so they are released with free.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
#else
    return false;
#endif
}

} // namespace vintrel
