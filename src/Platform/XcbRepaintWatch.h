#pragma once

#include <QRegion>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace vintrel {

class XcbConnection;

// Tells when a compositor has drawn the screen over places where windows of ours were, so that
// a grab reads its frame without them rather than the one before. A compositor draws each frame
// into the root window's picture, which the DAMAGE extension reports, rectangle by rectangle,
// as events: the connection must be one whose events nobody else reads. The damage watch exists
// only while a place is expected, so an idle program receives no reports. Any thread.
class XcbRepaintWatch {
public:
    // Null when the server lacks the DAMAGE extension. The connection outlives the watch.
    static std::unique_ptr<XcbRepaintWatch> open(XcbConnection &connection);
    ~XcbRepaintWatch();
    XcbRepaintWatch(const XcbRepaintWatch &) = delete;
    XcbRepaintWatch &operator=(const XcbRepaintWatch &) = delete;

    // From now on, frames drawn over `places` (root pixels) count for wait(). Call it before
    // the windows leave those places: it returns once the server watches, so no frame drawn
    // after that is missed. A place not drawn over within `limitMs` is given up.
    void expect(const QRegion &places, int limitMs);
    // Whether a place is still expected.
    bool expecting();
    // Waits until frames have covered every expected place and none has touched them for
    // `quietMs` (a compositor that fades a window out draws several), or until their limits
    // pass. True when every place was drawn over in time. Nothing is expected afterwards.
    bool wait(int quietMs);
    // Gives up the places whose limit passed, and stops watching when none remain.
    void prune();

private:
    using Clock = std::chrono::steady_clock;
    struct Place {
        QRegion area;
        QRegion undrawn; // what no frame has covered yet
        Clock::time_point limit;
        Clock::time_point lastDrawn; // when a frame last touched the area
    };

    XcbRepaintWatch(XcbConnection &connection, uint8_t firstEvent);
    // Reads the reports that arrived and marks what they cover; m_mutex held.
    void takeReports();
    void stopWatching();

    std::mutex m_mutex;
    XcbConnection &m_connection;
    uint8_t m_firstEvent;
    uint32_t m_damage = 0; // 0 while nothing is watched
    std::vector<Place> m_places;
};

} // namespace vintrel
