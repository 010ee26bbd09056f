/*
 * Reports the window id in the root window's _NET_ACTIVE_WINDOW property to a handler, using an X
 * connection of its own, and keeps a shared instance that tests can replace. start() opens the
 * connection, asks for the root's property changes, hooks a socket notifier to readEvents() and
 * reports the current value once. readEvents() drains the queued events and reads the property
 * again only if it changed.
 */
#include "Platform/X11ActiveWindowWatcher.h"

#include "Foundation/SharedInstance.h"
#include "Platform/XcbConnection.h"

#include <QSocketNotifier>

namespace vintrel {

namespace {
SharedInstance<ActiveWindowWatcher> &activeWindowWatcherSlot()
{
    static SharedInstance<ActiveWindowWatcher> instance(
        [] { return std::make_shared<X11ActiveWindowWatcher>(); });
    return instance;
}
} // namespace

ActiveWindowWatcher &ActiveWindowWatcher::shared()
{
    return activeWindowWatcherSlot().get();
}

void ActiveWindowWatcher::setSharedForTesting(std::shared_ptr<ActiveWindowWatcher> watcher)
{
    activeWindowWatcherSlot().replace(std::move(watcher));
}

X11ActiveWindowWatcher::X11ActiveWindowWatcher() = default;
X11ActiveWindowWatcher::~X11ActiveWindowWatcher() = default;

bool X11ActiveWindowWatcher::start(Handler handler)
{
    // The handler is replaced even when already running; a second start() then reports nothing
    // until the next change.
    m_handler = std::move(handler);
    if (m_connection)
        return true;
    QString failure;
    auto connection = XcbConnection::open(&failure);
    if (!connection)
        return false;
    xcb_connection_t *c = connection->get();
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, connection->root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    m_atom = connection->atom("_NET_ACTIVE_WINDOW");
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    // Stored before the first report, because readActive() reads through m_connection.
    m_connection = std::move(connection);
    if (m_handler)
        m_handler(readActive());
    return true;
}

std::uint32_t X11ActiveWindowWatcher::readActive()
{
    xcb_connection_t *c = m_connection->get();
    const auto answer = xcbAsk<xcb_get_property_reply_t>(
        c, xcb_get_property_reply,
        xcb_get_property(c, 0, m_connection->root(), m_atom, XCB_ATOM_WINDOW, 0, 1));
    // Yields 0 when the property is unset, of another type, or shorter than one 32-bit id.
    if (!answer || answer->type != XCB_ATOM_WINDOW || answer->format != 32 ||
        xcb_get_property_value_length(answer.reply.get()) < 4)
        return 0;
    return *static_cast<const std::uint32_t *>(xcb_get_property_value(answer.reply.get()));
}

void X11ActiveWindowWatcher::readEvents()
{
    if (!m_connection)
        return;
    bool changed = false;
    // Every queued event is drained first, so several changes in one wake give a single report.
    while (auto event = xcbReply(xcb_poll_for_event(m_connection->get()))) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
        changed = changed || property->atom == m_atom;
    }
    // Dropping both lets a later start() open a fresh connection.
    if (m_connection->broken()) {
        m_notifier.reset();
        m_connection.reset();
        return;
    }
    if (changed && m_handler)
        m_handler(readActive());
}

} // namespace vintrel
