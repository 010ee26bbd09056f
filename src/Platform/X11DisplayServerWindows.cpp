// This program's own windows on the X server: hiding them for live grabs and showing them
// again as they were, the keyboard grab of the pickers and activating other windows.
#include "Platform/X11DisplayServer.h"

#include "Foundation/Background.h"
#include "Platform/QtScreenSpace.h"
#include "Platform/X11CompositorFrames.h"
#include "Platform/X11DisplayServerParts.h"
#include "Platform/XcbWindowReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <thread>

namespace vintrel {

namespace x11 {

Property readProperty(XcbConnection &x, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                      uint32_t longLength)
{
    xcb_connection_t *c = x.get();
    return xcbAsk<xcb_get_property_reply_t>(
        c, xcb_get_property_reply, xcb_get_property(c, 0, window, property, type, 0, longLength));
}

std::vector<uint32_t> windowList(XcbConnection &x, const char *name)
{
    return XcbWindowReader::cardinals(
        readProperty(x, x.root(), x.atom(name), XCB_ATOM_WINDOW, 1 << 16).reply.get());
}

xcb_window_t topLevelAncestor(XcbConnection &x, xcb_window_t window)
{
    xcb_connection_t *c = x.get();
    // Window managers nest clients a few levels deep at most; the bound guards a bad tree.
    for (int depth = 0; depth < 16; ++depth) {
        const auto tree =
            xcbAsk<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, window));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

bool isViewable(XcbConnection &x, xcb_window_t window)
{
    xcb_connection_t *c = x.get();
    const auto attributes = xcbAsk<xcb_get_window_attributes_reply_t>(
        c, xcb_get_window_attributes_reply, xcb_get_window_attributes(c, window));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<Rect> outerRect(XcbConnection &x, xcb_window_t window)
{
    xcb_connection_t *c = x.get();
    const auto geometry =
        xcbAsk<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, xcb_get_geometry(c, window));
    const auto place = xcbAsk<xcb_translate_coordinates_reply_t>(
        c, xcb_translate_coordinates_reply, xcb_translate_coordinates(c, window, x.root(), 0, 0));
    if (!geometry || !place)
        return std::nullopt;
    const int border = geometry->border_width;
    return Rect(place->dst_x - border, place->dst_y - border, geometry->width + 2 * border,
                geometry->height + 2 * border);
}

bool isGone(XcbConnection &x, xcb_window_t window)
{
    if (isViewable(x, window))
        return false;
    const xcb_window_t top = topLevelAncestor(x, window);
    return top == XCB_WINDOW_NONE || !isViewable(x, top);
}

uint32_t compositorOwner(XcbConnection &x)
{
    xcb_connection_t *c = x.get();
    const std::string selection = "_NET_WM_CM_S" + std::to_string(x.screenNumber());
    const auto owner = xcbAsk<xcb_get_selection_owner_reply_t>(
        c, xcb_get_selection_owner_reply, xcb_get_selection_owner(c, x.atom(selection)));
    return owner ? owner->owner : uint32_t(XCB_WINDOW_NONE);
}

std::vector<RootChild> rootChildren(XcbConnection &x)
{
    xcb_connection_t *c = x.get();
    const auto tree =
        xcbAsk<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, x.root()));
    if (!tree)
        return {};
    const xcb_window_t *ids = xcb_query_tree_children(tree.reply.get());
    const int count = xcb_query_tree_children_length(tree.reply.get());
    // Every question goes out before the first answer is read: one round trip for all.
    std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
    std::vector<xcb_get_geometry_cookie_t> geometries(count);
    for (int i = 0; i < count; ++i) {
        attributes[i] = xcb_get_window_attributes(c, ids[i]);
        geometries[i] = xcb_get_geometry(c, ids[i]);
    }
    std::vector<RootChild> children;
    children.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto attribute = xcbAsk<xcb_get_window_attributes_reply_t>(
            c, xcb_get_window_attributes_reply, attributes[i]);
        const auto geometry =
            xcbAsk<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, geometries[i]);
        if (!attribute || !geometry)
            continue; // gone meanwhile
        const int border = geometry->border_width;
        RootChild child;
        child.id = ids[i];
        child.frame = QRect(geometry->x - border, geometry->y - border,
                            geometry->width + 2 * border, geometry->height + 2 * border);
        child.shown = attribute->map_state == XCB_MAP_STATE_VIEWABLE &&
                      attribute->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        child.depth = geometry->depth;
        children.push_back(child);
    }
    return children;
}

void pause(int milliseconds)
{
    if (background::isGuiThread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace x11

namespace {

// How long the screen may take to stop showing our windows, and to show them again.
constexpr int goneLimitMs = 1000;
constexpr int backLimitMs = 500;
// How long the window manager's stacking must hold still before our windows count as back.
constexpr int stackingQuietMs = 30;

// A client's state as the window manager sets it in WM_STATE.
enum class WmState : uint32_t { withdrawn = 0, normal = 1, iconic = 3 };

// None for a window the window manager does not manage (yet).
std::optional<WmState> managedState(XcbConnection &x, xcb_window_t window)
{
    const xcb_atom_t atom = x.atom("WM_STATE");
    const x11::Property property = x11::readProperty(x, window, atom, atom, 2);
    const xcb_get_property_reply_t *reply = property.reply.get();
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
        return std::nullopt;
    return WmState(*static_cast<const uint32_t *>(xcb_get_property_value(reply)));
}

// The top-left corner of a window's client area in root pixels.
std::optional<Point> clientPlace(XcbConnection &x, xcb_window_t window)
{
    xcb_connection_t *c = x.get();
    const auto place = xcbAsk<xcb_translate_coordinates_reply_t>(
        c, xcb_translate_coordinates_reply, xcb_translate_coordinates(c, window, x.root(), 0, 0));
    if (!place)
        return std::nullopt;
    return Point(place->dst_x, place->dst_y);
}

// Puts the client area of the hidden top-level `window` at `place`, in Qt's global space.
void placeClientArea(QWindow *window, QPoint place)
{
    // A widget's window is shown again at the widget's own idea of its place, which the
    // window manager's release of the window has just overwritten (with the frame's corner,
    // for a window it had placed by its frame): the widget is told, by its client area, as
    // move() would take the place for the frame's corner.
    if (QWidget *widget = QWidget::find(window->winId()); widget && widget->isWindow())
        widget->setGeometry(QRect(place, widget->size()));
    // And the window itself, which a window the manager placed needs to be mapped with a place
    // of its own at all.
    window->setPosition(place);
}

} // namespace

// What one hiding changed, so the showing can put it back.
struct X11DisplayServer::Hiding {
    std::vector<QPointer<QWindow>> windows;
    std::vector<uint32_t> ids; // their X windows
    // Where the window manager had put each client area, in root pixels; none for a window it
    // had not placed yet (or does not manage), which it may place as it likes again.
    std::vector<std::optional<Point>> places;
    std::vector<uint32_t> stacking; // managed windows, bottom to top, before the hiding
    uint32_t active = 0;            // the active window before the hiding
    bool everyWindow = true;        // false while only the windows over an area are hidden
};

void X11DisplayServer::waitWhileBusy(std::unique_lock<std::mutex> &lock)
{
    while (m_hideBusy) {
        if (!background::isGuiThread()) {
            m_hideChanged.wait(lock);
            continue;
        }
        // The busy thread may be waiting for the GUI thread to hide or show a window.
        m_hideChanged.wait_for(lock, std::chrono::milliseconds(2));
        if (!m_hideBusy)
            break;
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
    }
}

bool X11DisplayServer::hidden()
{
    const std::lock_guard lock(m_hideMutex);
    return m_hidden != nullptr;
}

void X11DisplayServer::hideOwnWindows()
{
    hide(std::nullopt);
}

void X11DisplayServer::hideOwnWindowsOver(const Rect &nativeArea)
{
    hide(nativeArea);
}

void X11DisplayServer::hide(const std::optional<Rect> &area)
{
    std::unique_lock lock(m_hideMutex);
    waitWhileBusy(lock);
    const bool held = m_hideDepth++ > 0 && m_hidden;
    if (held && m_hidden->everyWindow)
        return; // an earlier hiding still holds, and all our windows are gone
    m_hideBusy = true;
    lock.unlock();
    std::shared_ptr<Hiding> hiding = hideNow(area);
    lock.lock();
    if (held) {
        // Joins the hiding in force, whose stacking and active window are the ones to restore.
        Hiding &joined = *m_hidden;
        joined.windows.insert(joined.windows.end(), hiding->windows.begin(), hiding->windows.end());
        joined.ids.insert(joined.ids.end(), hiding->ids.begin(), hiding->ids.end());
        joined.places.insert(joined.places.end(), hiding->places.begin(), hiding->places.end());
        joined.everyWindow = joined.everyWindow || hiding->everyWindow;
    } else {
        m_hidden = std::move(hiding);
    }
    m_hideBusy = false;
    m_hideChanged.notify_all();
}

void X11DisplayServer::showOwnWindows()
{
    std::unique_lock lock(m_hideMutex);
    waitWhileBusy(lock);
    if (m_hideDepth == 0 || --m_hideDepth > 0)
        return;
    const std::shared_ptr<Hiding> hiding = std::exchange(m_hidden, nullptr);
    if (!hiding)
        return;
    m_hideBusy = true;
    lock.unlock();
    showNow(*hiding);
    lock.lock();
    m_hideBusy = false;
    m_hideChanged.notify_all();
}

std::shared_ptr<X11DisplayServer::Hiding> X11DisplayServer::hideNow(const std::optional<Rect> &area)
{
    auto hiding = std::make_shared<Hiding>();
    hiding->everyWindow = !area;
    background::runOnGuiThreadAndWait([&] {
        m_frames->followDepartures();
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            // A minimised window shows nothing to keep out of a grab; shown again, it would
            // come back as a normal window.
            if (!window->isVisible() || window->type() == Qt::Desktop ||
                window->windowStates().testFlag(Qt::WindowMinimized))
                continue;
            hiding->windows.emplace_back(window);
            hiding->ids.push_back(uint32_t(window->winId()));
        }
    });
    hiding->places.resize(hiding->ids.size());
    const auto s = session();
    if (s) {
        XcbConnection &x = *s->connection;
        std::vector<QPointer<QWindow>> windows;
        std::vector<uint32_t> ids;
        std::vector<std::optional<Point>> places;
        for (size_t i = 0; i < hiding->ids.size(); ++i) {
            const uint32_t id = hiding->ids[i];
            // The window manager's word counts for one the user has just minimised, before Qt
            // has heard of it.
            const auto state = managedState(x, id);
            if (state == WmState::iconic)
                continue;
            const xcb_window_t top = x11::topLevelAncestor(x, id);
            // A window whose place cannot be read is hidden: better gone from one grab than
            // in it.
            if (area) {
                const auto outer = x11::outerRect(x, top != XCB_WINDOW_NONE ? top : id);
                if (outer && outer->intersection(area->standardized()).isEmpty())
                    continue;
            }
            windows.push_back(hiding->windows[i]);
            ids.push_back(id);
            places.push_back(state == WmState::normal && top != XCB_WINDOW_NONE && top != id
                                 ? clientPlace(x, id)
                                 : std::nullopt);
        }
        hiding->windows = std::move(windows);
        hiding->ids = std::move(ids);
        hiding->places = std::move(places);
    }
    // A compositor shows our windows until its next frame, which is waited for, as for the
    // windows of ours that left just before by their own code.
    const bool composited = s && providesWindowPixmaps();
    if (hiding->windows.empty()) {
        if (composited)
            m_frames->awaitFrame();
        return hiding;
    }
    if (s) {
        XcbConnection &x = *s->connection;
        hiding->stacking = x11::windowList(x, "_NET_CLIENT_LIST_STACKING");
        const auto active = x11::windowList(x, "_NET_ACTIVE_WINDOW");
        hiding->active = active.empty() ? 0 : active.front();
        if (composited) {
            // Before the windows go, so that no frame drawn after is missed.
            std::vector<uint32_t> frames;
            for (const uint32_t id : hiding->ids) {
                const xcb_window_t top = x11::topLevelAncestor(x, id);
                frames.push_back(top != XCB_WINDOW_NONE ? top : id);
            }
            m_frames->leaving(frames);
        }
    }
    background::runOnGuiThreadAndWait([&] {
        m_frames->setHidingForGrab(true);
        for (const QPointer<QWindow> &window : hiding->windows) {
            if (window)
                window->hide();
        }
        m_frames->setHidingForGrab(false);
    });
    if (!s)
        return hiding;

    XcbConnection &x = *s->connection;
    QElapsedTimer waited;
    waited.start();
    const auto anyShown = [&] {
        return std::any_of(hiding->ids.begin(), hiding->ids.end(),
                           [&](uint32_t id) { return !x11::isGone(x, id); });
    };
    while (anyShown() && waited.elapsed() < goneLimitMs)
        x11::pause(2);
    if (composited)
        m_frames->awaitFrame();
    return hiding;
}

void X11DisplayServer::showNow(const Hiding &hiding)
{
    std::vector<uint32_t> ours; // every window of this program on screen once they are back
    background::runOnGuiThreadAndWait([&] {
        for (size_t i = 0; i < hiding.windows.size(); ++i) {
            QWindow *window = hiding.windows[i];
            if (!window)
                continue;
            // Mapped again without a place of its own, the window would be placed anew by the
            // window manager, wherever its policy says: it goes back where it stood instead.
            if (hiding.places[i])
                placeClientArea(window, qtPointFromNative(*hiding.places[i]).toPoint());
            // Mapped with a user time of 0, so the window manager neither focuses nor raises
            // it above the window the user works in.
            const QVariant had = window->property("_q_showWithoutActivating");
            window->setProperty("_q_showWithoutActivating", true);
            window->show();
            window->setProperty("_q_showWithoutActivating", had);
        }
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->handle())
                ours.push_back(uint32_t(window->winId()));
        }
    });
    const auto s = session();
    if (!s)
        return;
    XcbConnection &x = *s->connection;
    xcb_connection_t *c = x.get();

    // The manager gives a window mapped again a new place in its stacking: on top, or just
    // below the active window. Managers take a restack request as a raise or a lower, so the
    // order is put back by raising, bottom first, every window that lay above the lowest of
    // ours, ours among them; the windows below it never moved.
    const auto contains = [](const std::vector<uint32_t> &list, uint32_t id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    QElapsedTimer waited;
    waited.start();
    std::vector<uint32_t> present;
    const auto allBack = [&] {
        present = x11::windowList(x, "_NET_CLIENT_LIST_STACKING");
        return std::all_of(hiding.ids.begin(), hiding.ids.end(), [&](uint32_t id) {
            const bool managed = contains(hiding.stacking, id);
            return (!managed || contains(present, id)) && !x11::isGone(x, id);
        });
    };
    while (!allBack() && waited.elapsed() < backLimitMs)
        x11::pause(2);

    std::vector<uint32_t> toRaise;
    bool fromHere = false;
    for (const uint32_t id : hiding.stacking) {
        fromHere = fromHere || contains(hiding.ids, id);
        if (fromHere && contains(present, id))
            toRaise.push_back(id);
    }
    // The order as it stands now, of the windows to raise.
    const auto standing = [&] {
        std::vector<uint32_t> order;
        for (const uint32_t id : x11::windowList(x, "_NET_CLIENT_LIST_STACKING")) {
            if (contains(toRaise, id))
                order.push_back(id);
        }
        return order;
    };
    const auto onTop = [&] {
        // In place when they stand in their old order and nothing else lies above the lowest.
        const auto now = x11::windowList(x, "_NET_CLIENT_LIST_STACKING");
        return now.size() >= toRaise.size() &&
               std::equal(toRaise.rbegin(), toRaise.rend(), now.rbegin());
    };
    const auto inPlace = [&] { return standing() == toRaise && onTop(); };
    const xcb_atom_t restack = x.atom("_NET_RESTACK_WINDOW");
    const auto raiseAll = [&] {
        for (const uint32_t id : toRaise) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = id;
            message.type = restack;
            message.data.data32[0] = 2; // as a pager, which managers obey
            message.data.data32[1] = 0;
            message.data.data32[2] = XCB_STACK_MODE_ABOVE;
            xcb_send_event(c, 0, x.root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&message));
        }
        xcb_flush(c);
    };
    // The manager may still raise a window a moment after it listed it, so the order must
    // hold for a little while before callers look at the screen; it is put back whenever it
    // does not.
    QElapsedTimer settled;
    waited.restart();
    while (!toRaise.empty() && waited.elapsed() < backLimitMs) {
        if (!inPlace()) {
            raiseAll();
            while (!inPlace() && waited.elapsed() < backLimitMs)
                x11::pause(2);
            settled.invalidate();
            continue;
        }
        if (!settled.isValid())
            settled.start();
        if (settled.elapsed() >= stackingQuietMs)
            break;
        x11::pause(2);
    }

    // The keyboard goes back only where the hiding took it from: a window of ours that was
    // active when it went. Another program's window active all along keeps it, and so does a
    // window of ours that took it meanwhile, as the panel does when a launch brings it forward
    // in the middle of a scrolling capture.
    const auto active = x11::windowList(x, "_NET_ACTIVE_WINDOW");
    const uint32_t activeNow = active.empty() ? 0 : active.front();
    if (hiding.active != 0 && activeNow != hiding.active && contains(hiding.ids, hiding.active) &&
        !contains(ours, activeNow))
        activateWindow(hiding.active);
}

void X11DisplayServer::activateWindow(uint32_t id)
{
    const auto s = session();
    if (!s || id == 0)
        return;
    XcbConnection &x = *s->connection;
    xcb_connection_t *c = x.get();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = x.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // source: a pager, which the manager obeys without questions
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = 0;
    xcb_send_event(c, 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

// The grab goes through Qt's own connection: X delivers grabbed keys to the client that
// grabbed, and only Qt's connection turns them into key events for our widgets.
bool X11DisplayServer::grabKeyboard(QWindow *window)
{
    if (!window || !window->isVisible())
        return false;
    return window->setKeyboardGrabEnabled(true);
}

void X11DisplayServer::releaseKeyboard(QWindow *window)
{
    if (window && window->handle())
        window->setKeyboardGrabEnabled(false);
}

} // namespace vintrel
