/*
 * Passes global Escape presses to subscribers, read from XInput 2 raw key presses selected on the
 * root window over a connection of its own. The first subscribe opens the connection; each
 * subscription is a Token whose destruction unsubscribes, and removing the last handler closes it.
 * open resolves once which key codes carry the Escape keysym, and readEvents counts matching
 * presses in each drained batch, calling every Escape handler once per press. m_alive, set false
 * in the destructor, lets tokens that outlive the monitor skip unsubscribing.
 */
#include "Platform/XInputKeyMonitor.h"

#include "Foundation/SharedInstance.h"
#include "Platform/XcbConnection.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <QSocketNotifier>

#include <algorithm>

namespace vintrel {

namespace {

constexpr xcb_keysym_t escapeKeysym = 0xff1b;

SharedInstance<GlobalKeyMonitor> &globalKeyMonitorSlot()
{
    static SharedInstance<GlobalKeyMonitor> instance(
        [] { return std::make_shared<XInputKeyMonitor>(); });
    return instance;
}

} // namespace

GlobalKeyMonitor &GlobalKeyMonitor::shared()
{
    return globalKeyMonitorSlot().get();
}

void GlobalKeyMonitor::setSharedForTesting(std::shared_ptr<GlobalKeyMonitor> monitor)
{
    globalKeyMonitorSlot().replace(std::move(monitor));
}

class XInputKeyMonitor::Token final : public Subscription {
public:
    Token(XInputKeyMonitor *monitor, int id)
        : m_monitor(monitor), m_alive(monitor->m_alive), m_id(id)
    {
    }
    ~Token() override
    {
        // lock keeps the flag alive for the check; an expired or false flag means the monitor is
        // gone and m_monitor must not be touched.
        if (const auto alive = m_alive.lock(); alive && *alive)
            m_monitor->unsubscribe(m_id);
    }

private:
    XInputKeyMonitor *m_monitor;
    std::weak_ptr<bool> m_alive;
    int m_id;
};

XInputKeyMonitor::XInputKeyMonitor() = default;

XInputKeyMonitor::~XInputKeyMonitor()
{
    *m_alive = false;
    close();
}

std::unique_ptr<GlobalKeyMonitor::Subscription> XInputKeyMonitor::subscribe(Key key,
                                                                            Handler handler)
{
    // An existing connection is reused; null means the server lacks XInput 2, no key carries
    // Escape, or the selection was refused.
    if (!m_connection && !open())
        return nullptr;
    // Ids only grow, so a late token never removes a newer subscriber.
    const int id = m_nextId++;
    m_handlers.emplace(id, Entry{key, std::move(handler)});
    return std::make_unique<Token>(this, id);
}

void XInputKeyMonitor::unsubscribe(int id)
{
    m_handlers.erase(id);
    if (m_handlers.empty())
        close();
}

bool XInputKeyMonitor::open()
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

    // Key codes are resolved once per open; a later keymap change is seen only after the
    // connection is closed and opened again.
    std::vector<uint32_t> escapeCodes;
    if (xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c)) {
        if (xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, escapeKeysym)) {
            // The list ends with XCB_NO_SYMBOL and is allocated by the library, hence std::free.
            for (xcb_keycode_t *code = codes; *code != XCB_NO_SYMBOL; ++code)
                escapeCodes.push_back(*code);
            std::free(codes);
        }
        xcb_key_symbols_free(symbols);
    }
    if (escapeCodes.empty())
        return false;

    // Raw presses reach us whoever has the focus or a grab; they carry only the key code.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
    if (!connection->check(
            xcb_input_xi_select_events_checked(c, connection->root(), 1, &selection.head)))
        return false;
    m_opcode = ext->major_opcode;
    m_escapeCodes = std::move(escapeCodes);
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    m_connection = std::move(connection);
    return true;
}

void XInputKeyMonitor::close()
{
    m_notifier.reset();
    m_connection.reset();
}

void XInputKeyMonitor::readEvents()
{
    if (!m_connection)
        return;
    xcb_connection_t *c = m_connection->get();
    int escapes = 0;
    while (auto event = xcbReply(xcb_poll_for_event(c))) {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event.get());
        if (generic->extension != m_opcode || generic->event_type != XCB_INPUT_RAW_KEY_PRESS)
            continue;
        const auto *press = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(generic);
        // Other key codes are dropped here; only a count is kept.
        if (std::find(m_escapeCodes.begin(), m_escapeCodes.end(), press->detail) !=
            m_escapeCodes.end())
            ++escapes;
    }
    if (m_connection->broken()) {
        // With m_connection null, the next subscribe opens a new connection.
        close(); // the server went away; handlers stay, silent
        return;
    }
    // One pass per press: two Escapes in one batch call each handler twice.
    for (int i = 0; i < escapes; ++i) {
        // A handler may unsubscribe others; call a copy.
        const auto handlers = m_handlers;
        for (const auto &[id, entry] : handlers) {
            // The live map is consulted so a handler removed earlier in the same pass is skipped.
            if (entry.key == Key::escape && m_handlers.count(id))
                entry.handler();
        }
    }
}

} // namespace vintrel
