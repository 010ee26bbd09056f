#pragma once

#include "Platform/GlobalPressMonitor.h"

#include <QObject>

#include <map>
#include <memory>

class QSocketNotifier;

namespace vintrel {

class XcbConnection;

// Global presses from XInput 2 raw button events on the root window, read over a connection of
// its own on the GUI thread. The connection is opened with the first subscription and closed
// with the last. A press goes to "our" window when the top-level window under the pointer is
// one of this program's.
class XInputPressMonitor final : public QObject, public GlobalPressMonitor {
public:
    XInputPressMonitor();
    ~XInputPressMonitor() override;

    std::unique_ptr<Subscription> subscribe(Handler handler) override;

private:
    class Token;
    bool open();
    void close();
    void readEvents();
    void deliver(int button);
    void unsubscribe(int id);

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    uint8_t m_opcode = 0;
    int m_nextId = 0;
    std::map<int, Handler> m_handlers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vintrel
