#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vintrel {

class XcbConnection;

// Notices the moment the X server goes away: on a connection of its own that asks for nothing,
// so its socket only wakes when the server closes it, and where the toolkit or Xlib find the
// loss first and would end the process at once. Then it marks the display lost for every
// connection of ours (none sends another request) and calls `onLost` once, which is expected
// to end the process. GUI thread only.
class DisplayLossWatch : public QObject {
public:
    // Opens the watch's connection. Opened before the toolkit's own connection, the server
    // closes it first when it goes, so the loss is mostly seen here before the toolkit ends the
    // process on its own; when it cannot be opened, the watch hears only the toolkit and Xlib.
    static std::unique_ptr<DisplayLossWatch> open();
    ~DisplayLossWatch() override;

    // Starts watching, once the application object exists; `onLost` is called at most once.
    void start(std::function<void()> onLost);

    // Marks the display lost and calls `onLost`, unless that happened before.
    void reportLoss();

    // The toolkit ends the process with exit() when it finds the connection broken first, and
    // exit() destroys the process-wide objects, some of which still talk to the server. Called
    // once those objects exist, this makes exit() look for a lost display before it destroys
    // them, and end the process as `onLost` does.
    void guardExit();
    // Ends the process as a lost display does, when the display is lost; else returns.
    void endIfLost();

private:
    explicit DisplayLossWatch(std::unique_ptr<XcbConnection> connection);
    void read();

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_onLost;
};

} // namespace vintrel
