#pragma once

#include "Platform/XcbConnection.h"

#include <QRect>

#include <cstdlib>
#include <memory>
#include <vector>

namespace vintrel::testing {

// The windows made, placed, shown and hidden at the top of the screen's window tree (frames
// of managed windows, and windows that bypass the window manager), as the X server reports
// them to a connection of its own from the making of this on: a window that came and went
// while a test looked elsewhere is reported all the same.
class X11TopLevelEvents {
public:
    struct Event {
        uint8_t type; // XCB_CREATE_NOTIFY, XCB_CONFIGURE_NOTIFY, XCB_MAP_NOTIFY, XCB_UNMAP_NOTIFY
        xcb_window_t window;
        QRect place;                   // made or placed there; empty for the others
        bool overrideRedirect = false; // made or shown past the window manager
    };

    X11TopLevelEvents() : m_x(XcbConnection::open(nullptr))
    {
        if (!m_x)
            return;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x->get(), m_x->root(), XCB_CW_EVENT_MASK, &mask);
        take();
    }

    // What was reported up to a round trip now, oldest first, since the last forget().
    const std::vector<Event> &reported()
    {
        take();
        return m_events;
    }
    // Drops what was reported until now.
    void forget()
    {
        take();
        m_events.clear();
    }
    // The connection the reports come on; null when none could be opened.
    XcbConnection *connection() const { return m_x.get(); }

private:
    void take()
    {
        if (!m_x)
            return;
        xcb_connection_t *c = m_x->get();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (const auto event = xcbReply(xcb_poll_for_event(c))) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *e = reinterpret_cast<const xcb_create_notify_event_t *>(event.get());
                m_events.push_back({type, e->window, QRect(e->x, e->y, e->width, e->height),
                                    bool(e->override_redirect)});
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event.get());
                m_events.push_back({type, e->window, QRect(e->x, e->y, e->width, e->height),
                                    bool(e->override_redirect)});
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(event.get());
                m_events.push_back({type, e->window, {}, bool(e->override_redirect)});
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto *e = reinterpret_cast<const xcb_unmap_notify_event_t *>(event.get());
                m_events.push_back({type, e->window, {}});
            }
        }
    }

    std::unique_ptr<XcbConnection> m_x;
    std::vector<Event> m_events;
};

} // namespace vintrel::testing
