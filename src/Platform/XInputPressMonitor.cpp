/*
 * Reports each global pointer button press to subscribers, read from XInput 2 raw button presses
 * selected on the root window over a connection of its own. Subscriptions follow the same Token
 * and m_alive scheme as the key monitor: the first opens the connection, the last one removed
 * closes it. readEvents gathers button numbers from a drained batch, then deliver queries the
 * pointer position for each, marks the press as over our own window when the root's child under
 * the pointer is the frame of one of the application's visible top-level windows, and calls every
 * live handler.
 */
#include "Platform/XInputPressMonitor.h"

#include "Foundation/SharedInstance.h"
#include "Platform/XcbConnection.h"

#include <xcb/xinput.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <vector>

namespace vintrel {

namespace {

SharedInstance<GlobalPressMonitor> &globalPressMonitorSlot()
{
    static SharedInstance<GlobalPressMonitor> instance(
        [] { return std::make_shared<XInputPressMonitor>(); });
    return instance;
}

// X button numbers: 1, 2 and 3 are left, middle and right; anything else is reported as other.
PointerButton buttonOf(int detail)
{
    switch (detail) {
    case 1:
        return PointerButton::left;
    case 2:
        return PointerButton::middle;
    case 3:
        return PointerButton::right;
    default:
        return PointerButton::other; // wheel steps and extra buttons
    }
}

// The child of the root that holds a window: the window manager's frame, or the window itself.
xcb_window_t rootChildOf(XcbConnection &x, xcb_window_t window)
{
    xcb_connection_t *c = x.get();
    // The walk stops after 16 levels; a deeper nesting or a failed query yields none, so that
    // window is not taken as ours.
    for (int depth = 0; depth < 16 && window != XCB_WINDOW_NONE; ++depth) {
        const auto tree =
            xcbAsk<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, window));
        if (!tree)
            return XCB_WINDOW_NONE;
        // Its parent is the root, so this window is the root's child.
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

GlobalPressMonitor &GlobalPressMonitor::shared()
{
    return globalPressMonitorSlot().get();
}

void GlobalPressMonitor::setSharedForTesting(std::shared_ptr<GlobalPressMonitor> monitor)
{
    globalPressMonitorSlot().replace(std::move(monitor));
}

class XInputPressMonitor::Token final : public Subscription {
public:
    Token(XInputPressMonitor *monitor, int id)
        : m_monitor(monitor), m_alive(monitor->m_alive), m_id(id)
    {
    }
    ~Token() override
    {
        if (const auto alive = m_alive.lock(); alive && *alive)
            m_monitor->unsubscribe(m_id);
    }

private:
    XInputPressMonitor *m_monitor;
    std::weak_ptr<bool> m_alive;
    int m_id;
};

XInputPressMonitor::XInputPressMonitor() = default;

XInputPressMonitor::~XInputPressMonitor()
{
    *m_alive = false;
    close();
}

std::unique_ptr<GlobalPressMonitor::Subscription> XInputPressMonitor::subscribe(Handler handler)
{
    // null when the server lacks XInput 2 or refuses the selection.
    if (!m_connection && !open())
        return nullptr;
    const int id = m_nextId++;
    m_handlers.emplace(id, std::move(handler));
    return std::make_unique<Token>(this, id);
}

void XInputPressMonitor::unsubscribe(int id)
{
    m_handlers.erase(id);
    if (m_handlers.empty())
        close();
}

bool XInputPressMonitor::open()
{
    QString failure;
    auto connection = XcbConnection::open(&failure);
    if (!connection)
        return false;
    xcb_connection_t *c = connection->get();
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present)
        return false;
    const auto version = xcbAsk<xcb_input_xi_query_version_reply_t>(
        c, xcb_input_xi_query_version_reply, xcb_input_xi_query_version(c, 2, 0));
    if (!version || version->major_version < 2)
        return false;
    // Raw presses only: they reach us whoever holds a grab, and carry nothing but the button.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    if (!connection->check(
            xcb_input_xi_select_events_checked(c, connection->root(), 1, &selection.head)))
        return false;
    m_opcode = ext->major_opcode;
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    m_connection = std::move(connection);
    return true;
}

void XInputPressMonitor::close()
{
    m_notifier.reset();
    m_connection.reset();
}

void XInputPressMonitor::readEvents()
{
    if (!m_connection)
        return;
    xcb_connection_t *c = m_connection->get();
    std::vector<int> buttons;
    while (auto event = xcbReply(xcb_poll_for_event(c))) {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event.get());
        if (generic->extension != m_opcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            continue;
        const auto *press = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(generic);
        // Only the button is kept; the position comes from a query in deliver.
        buttons.push_back(int(press->detail));
    }
    if (m_connection->broken()) {
        close(); // the server went away; handlers stay, silent
        return;
    }
    for (int button : buttons)
        deliver(button);
}

void XInputPressMonitor::deliver(int button)
{
    // Checked per button, since a handler for an earlier button in the same batch may have closed
    // the connection.
    if (!m_connection || m_connection->broken())
        return; // an earlier handler ended the last subscription, or the server is gone
    XcbConnection &x = *m_connection;
    xcb_connection_t *c = x.get();
    // Raw events carry no position, so this is where the pointer is when queried, which can differ
    // from where it was pressed.
    const auto pointer = xcbAsk<xcb_query_pointer_reply_t>(c, xcb_query_pointer_reply,
                                                           xcb_query_pointer(c, x.root()));
    if (!pointer)
        return;
    PointerPress press;
    press.button = buttonOf(button);
    press.nativePosition = Point(pointer->root_x, pointer->root_y);
    // The root's child under the pointer honours input shapes, so click-through windows of ours
    // do not count as the target.
    if (pointer->child != XCB_WINDOW_NONE) {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            // handle() is checked first because winId would create a native window for one that
            // has none.
            if (window->isVisible() && window->handle() &&
                rootChildOf(x, xcb_window_t(window->winId())) == pointer->child) {
                press.overOwnWindow = true;
                break;
            }
        }
    }
    // A handler may unsubscribe others; call a copy.
    const auto handlers = m_handlers;
    // Only handlers still subscribed when their turn comes are called.
    for (const auto &[id, handler] : handlers) {
        if (m_handlers.count(id))
            handler(press);
    }
}

} // namespace vintrel
