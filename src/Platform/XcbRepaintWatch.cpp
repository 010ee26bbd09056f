/*
 * Waits until given screen areas have been repainted, using a DAMAGE object on the root window
 * that reports drawn rectangles. expect records each area with a deadline, and takeReports
 * subtracts each reported rectangle from every area it touches. wait loops until each area is
 * either fully drawn and then quiet, or past its deadline, and then drops the DAMAGE object. All
 * of this state sits under one mutex.
 */
#include "Platform/XcbRepaintWatch.h"

#include "Foundation/Background.h"
#include "Platform/XcbConnection.h"

#include <xcb/damage.h>

#include <QCoreApplication>

#include <algorithm>

#include <poll.h>

namespace vintrel {

std::unique_ptr<XcbRepaintWatch> XcbRepaintWatch::open(XcbConnection &connection)
{
    xcb_connection_t *c = connection.get();
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_damage_id);
    if (!extension || !extension->present)
        return nullptr;
    // The server takes no other DAMAGE request before the client has said its version.
    const auto version = xcbAsk<xcb_damage_query_version_reply_t>(
        c, xcb_damage_query_version_reply, xcb_damage_query_version(c, 1, 1));
    if (!version)
        return nullptr;
    return std::unique_ptr<XcbRepaintWatch>(
        new XcbRepaintWatch(connection, extension->first_event));
}

XcbRepaintWatch::XcbRepaintWatch(XcbConnection &connection, uint8_t firstEvent)
    : m_connection(connection), m_firstEvent(firstEvent)
{
}

XcbRepaintWatch::~XcbRepaintWatch()
{
    const std::lock_guard lock(m_mutex);
    stopWatching();
}

void XcbRepaintWatch::expect(const QRegion &places, int limitMs)
{
    if (places.isEmpty())
        return;
    const std::lock_guard lock(m_mutex);
    if (m_connection.broken())
        return;
    xcb_connection_t *c = m_connection.get();
    // Reports already queued are applied before the new place is added, so they count only against
    // places expected earlier.
    takeReports();
    if (m_damage == 0) {
        m_damage = xcb_generate_id(c);
        xcb_damage_create(c, m_damage, m_connection.root(), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    }
    // Once this answer is back the server watches, and every report read after it comes from
    // a frame drawn from now on; those before it belong to the places expected earlier.
    xcbAsk<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus_reply, xcb_get_input_focus(c));
    takeReports();
    const Clock::time_point now = Clock::now();
    // The place starts wholly undrawn with lastDrawn set to now, so its quiet time is also
    // measured from the moment it was expected.
    m_places.push_back({places, places, now + std::chrono::milliseconds(limitMs), now});
}

bool XcbRepaintWatch::expecting()
{
    const std::lock_guard lock(m_mutex);
    return !m_places.empty();
}

void XcbRepaintWatch::takeReports()
{
    xcb_connection_t *c = m_connection.get();
    const Clock::time_point now = Clock::now();
    while (auto event = xcbReply(xcb_poll_for_event(c))) {
        if ((event->response_type & 0x7f) != m_firstEvent + XCB_DAMAGE_NOTIFY)
            continue;
        const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event.get());
        if (notify->damage != m_damage)
            continue; // from a watch already stopped
        const QRect drawn(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
        // A report that touches a place resets its quiet clock even once the place is fully drawn,
        // so ongoing drawing postpones settling.
        for (Place &place : m_places) {
            if (!place.area.intersects(drawn))
                continue;
            // For a 100 x 100 place, a report of its left 50 x 100 half leaves the right half
            // undrawn, and a second report covering that half empties it.
            place.undrawn -= drawn;
            place.lastDrawn = now;
        }
    }
}

bool XcbRepaintWatch::wait(int quietMs)
{
    const auto quiet = std::chrono::milliseconds(quietMs);
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_connection.broken()) {
                m_places.clear();
                return false;
            }
            takeReports();
            const Clock::time_point now = Clock::now();
            const auto settled = [&](const Place &place) {
                return place.undrawn.isEmpty() && now - place.lastDrawn >= quiet;
            };
            // With no places at all, all_of is true, so wait returns true at once.
            const bool done = std::all_of(m_places.begin(), m_places.end(), [&](const Place &p) {
                return settled(p) || now >= p.limit;
            });
            if (done) {
                // Places that reach their deadline end the wait too. If any part of them is still
                // undrawn, the result is false.
                const bool drawn =
                    std::all_of(m_places.begin(), m_places.end(),
                                [](const Place &place) { return place.undrawn.isEmpty(); });
                m_places.clear();
                stopWatching();
                return drawn;
            }
        }
        // Not holding the lock: a window hidden meanwhile on the GUI thread adds its place.
        if (background::isGuiThread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Waits at most 1 ms for data on the X socket, so deadlines and quiet times are rechecked
        // about every millisecond even when no reports arrive.
        pollfd ready{xcb_get_file_descriptor(m_connection.get()), POLLIN, 0};
        ::poll(&ready, 1, 1);
    }
}

void XcbRepaintWatch::prune()
{
    const std::lock_guard lock(m_mutex);
    if (m_connection.broken())
        return;
    takeReports();
    const Clock::time_point now = Clock::now();
    // Expired places are dropped whether or not they were drawn. Once none remain, the DAMAGE
    // object goes as well.
    std::erase_if(m_places, [&](const Place &place) { return now >= place.limit; });
    if (m_places.empty())
        stopWatching();
}

void XcbRepaintWatch::stopWatching()
{
    if (m_damage == 0 || m_connection.broken())
        return;
    xcb_connection_t *c = m_connection.get();
    xcb_damage_destroy(c, m_damage);
    xcb_flush(c);
    m_damage = 0;
    // Reports still on their way are dropped when next read: they name the old watch.
    while (auto event = xcbReply(xcb_poll_for_event(c))) {
    }
}

} // namespace vintrel
