#include "Platform/WindowHints.h"

#include "Platform/XcbConnection.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vintrel::windowHints {

namespace {

// EWMH: a desktop number of all ones means every desktop.
constexpr uint32_t everyDesktop = 0xFFFFFFFFu;

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Whether the running window manager lists `feature` among the hints it supports.
bool managerSupports(XcbConnection &x, xcb_atom_t feature)
{
    xcb_connection_t *c = x.get();
    const auto reply = xcbAsk<xcb_get_property_reply_t>(
        c, xcb_get_property_reply,
        xcb_get_property(c, 0, x.root(), x.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096));
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.reply.get()));
    const int count = xcb_get_property_value_length(reply.reply.get()) / 4;
    return std::find(atoms, atoms + count, feature) != atoms + count;
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom), once the manager has set them.
std::optional<QMargins> frameExtentsOf(XcbConnection &x, xcb_window_t window, xcb_atom_t extents)
{
    xcb_connection_t *c = x.get();
    const auto reply = xcbAsk<xcb_get_property_reply_t>(
        c, xcb_get_property_reply,
        xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.reply.get()) != 16)
        return std::nullopt;
    const auto *side = static_cast<const uint32_t *>(xcb_get_property_value(reply.reply.get()));
    return QMargins(int(side[0]), int(side[2]), int(side[1]), int(side[3]));
}

// Waits until `window`'s property `name` changes, or `deadline` passes: the server's time of
// the change, none when it does not change in time.
std::optional<xcb_timestamp_t> propertyChange(xcb_connection_t *c, xcb_window_t window,
                                              xcb_atom_t name,
                                              std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        while (const auto event = xcbReply(xcb_poll_for_event(c))) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (notify->window == window && notify->atom == name)
                return notify->time;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c))
            return std::nullopt;
        pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&ready, 1, int(left.count()));
    }
}

} // namespace

void showOnEveryDesktop(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_atom_t desktop = internAtom(c, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window->winId());
    // Read by the manager when it maps the window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &everyDesktop);
    if (window->isVisible()) {
        // A mapped window moves only when the manager is asked through the root.
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = desktop;
        message.data.data32[0] = everyDesktop;
        message.data.data32[1] = 2; // from a pager-like source: the user's choice
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
    }
    xcb_flush(c);
}

void keepOutOfTaskbar(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t skip[] = {internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                               internAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE)
        return;
    const auto id = xcb_window_t(window->winId());
    if (!window->isVisible()) {
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 2, skip);
        xcb_flush(c);
        return;
    }
    // The state of a mapped window belongs to the manager: ask it through the root.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = 1; // add
    message.data.data32[1] = skip[0];
    message.data.data32[2] = skip[1];
    message.data.data32[3] = 1; // from an application
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

std::optional<QMargins> frameMarginsBeforeShowing(QWidget *window, std::chrono::milliseconds bound)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    // A round trip on Qt's connection: the window exists on the server before ours names it.
    xcb_connection_t *qt = x11->connection();
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));

    // A connection of our own, as Qt reads every event of its own: it is told when the
    // manager answers.
    const auto x = XcbConnection::open(nullptr);
    if (!x)
        return std::nullopt;
    xcb_connection_t *c = x->get();
    const xcb_atom_t request = x->atom("_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = x->atom("_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || !managerSupports(*x, request))
        return std::nullopt;
    // An event mask is each connection's own: Qt's on the window stays as it was.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, id, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);

    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Read after each change, and once first: an earlier answer may stand already.
        if (const auto margins = frameExtentsOf(*x, id, extents))
            return margins;
        if (!propertyChange(c, id, extents, deadline))
            return std::nullopt;
    }
}

bool minimisedOnServer(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return false;
    xcb_connection_t *c = x11->connection();
    static const xcb_atom_t wmState = internAtom(c, "WM_STATE");
    if (wmState == XCB_ATOM_NONE)
        return false;
    const auto reply = xcbAsk<xcb_get_property_reply_t>(
        c, xcb_get_property_reply,
        xcb_get_property(c, 0, xcb_window_t(window->winId()), wmState, wmState, 0, 2));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.reply.get()) < 4)
        return false;
    // ICCCM: the first field is the state, 3 for Iconic.
    constexpr uint32_t iconic = 3;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.reply.get())) == iconic;
}

bool placeKnown(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return true;
    xcb_connection_t *c = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto reply = xcbAsk<xcb_translate_coordinates_reply_t>(
        c, xcb_translate_coordinates_reply,
        xcb_translate_coordinates(c, xcb_window_t(window->winId()), screen->root, 0, 0));
    if (!reply)
        return true;
    // The server counts device pixels; Qt's geometry is in its own.
    const qreal scale = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    const QPoint qt = window->geometry().topLeft();
    return std::abs(reply->dst_x / scale - qt.x()) <= 1 &&
           std::abs(reply->dst_y / scale - qt.y()) <= 1;
}

bool keyboardHeldElsewhere()
{
    if (!qGuiApp || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return false;
    // Kept for the program's life: asked again and again while a move lasts.
    static const std::unique_ptr<XcbConnection> x = XcbConnection::open(nullptr);
    if (!x || x->broken())
        return false;
    xcb_connection_t *c = x->get();
    // A hidden window of this connection's, whose property changes tell the server's time.
    static const xcb_window_t clock = [c, root = x->root()] {
        const xcb_window_t id = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        return id;
    }();
    xcb_change_property(c, XCB_PROP_MODE_APPEND, clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c);
    const auto now = propertyChange(c, clock, XCB_ATOM_WM_NAME,
                                    std::chrono::steady_clock::now() + std::chrono::seconds(1));
    if (!now)
        return false;
    // The server answers a grab that another client holds the keyboard before it looks at the
    // grab's time, and refuses one for a time still to come without taking anything: no window
    // is told of a focus change and no key goes astray.
    const auto grab = xcbAsk<xcb_grab_keyboard_reply_t>(
        c, xcb_grab_keyboard_reply,
        xcb_grab_keyboard(c, 0, x->root(), *now + (1u << 30), XCB_GRAB_MODE_ASYNC,
                          XCB_GRAB_MODE_ASYNC));
    if (!grab)
        return false;
    if (grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    return grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED ||
           grab->status == XCB_GRAB_STATUS_FROZEN;
}

} // namespace vintrel::windowHints
