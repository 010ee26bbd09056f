#pragma once

#include <QPointer>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class QImage;
class QObject;

namespace vintrel {

// What live grabs need to know of a running compositor.
//
// A compositor goes on showing our windows until its next frame after they left the screen,
// so a grab waits for that frame (within a bound), also for windows of ours that went by their
// own code just before (the delayed capture's badge, a panel that closes as a picker starts).
//
// And a compositor may draw no desktop at all where no window lies: picom does so when the
// root's wallpaper is named only by a one-bit placeholder, as xsetroot and `display -window
// root` leave it. There the screen keeps whatever it drew last, our windows among it. Rows of
// our windows read before they left tell such a compositor (it leaves them as they were), and
// grabs cover what it leaves.
//
// Talks to the X server over a connection of its own. Any thread, except where noted.
class X11CompositorFrames {
public:
    X11CompositorFrames();
    ~X11CompositorFrames();
    X11CompositorFrames(const X11CompositorFrames &) = delete;
    X11CompositorFrames &operator=(const X11CompositorFrames &) = delete;

    // Call with the root's children that hold our windows before a grab hides them: their
    // places are watched for the compositor's frames from then on.
    void leaving(const std::vector<uint32_t> &frames);
    // Once they are off the screen: waits until the compositor has drawn the screen without
    // them and without the windows of ours that left by themselves just before, at most a
    // fraction of a second.
    void awaitFrame();
    // The part of a root area where the compositor shows leftovers rather than a desktop:
    // where no window lies, once it was seen to draw no desktop; else nothing.
    QRegion leftovers(const QRect &area);
    // Paints the leftovers in a grab of the area whose top-left corner is `origin` black, as
    // such a compositor shows the screen where it never drew.
    static void cover(QImage &grab, const QPoint &origin, const QRegion &leftovers);

    // GUI thread. Starts following the windows of this program that leave the screen by
    // their own code; once. Made on the GUI thread, it follows them from the start.
    void followDepartures();
    // GUI thread: while set, the windows that leave the screen are hidden for a grab, which
    // waits for them itself.
    void setHidingForGrab(bool hiding) { m_hidingForGrab = hiding; }

private:
    struct Link;
    struct Probe;
    class Departures;
    enum class Desktop { unknown, painted, unpainted };

    // The connection and the watch of frames on it, made again when the connection broke;
    // null without an X display.
    std::shared_ptr<Link> link();
    // GUI thread: a window of ours (its X id) is about to leave the screen.
    void departing(uint32_t window, QObject *context);
    // Rows across `ours` where no other window lies, as the screen shows them now.
    void probe(Link &link, uint32_t compositor, const QRegion &ours, const QRegion &others);
    // Whether the compositor drew the desktop where the probed rows were.
    void judge(Link &link);
    Desktop desktopOf(uint32_t compositor);

    std::mutex m_linkMutex;
    std::shared_ptr<Link> m_link;

    QPointer<Departures> m_departures; // GUI thread
    bool m_hidingForGrab = false;      // GUI thread

    std::mutex m_mutex;
    uint32_t m_compositor = 0; // the selection owner the verdict is about
    Desktop m_desktop = Desktop::unknown;
    std::vector<Probe> m_probes;
};

} // namespace vintrel
