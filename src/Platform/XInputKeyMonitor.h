#pragma once

#include "Platform/GlobalKeyMonitor.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace vintrel {

class XcbConnection;

// Global key presses from XInput 2 raw key events on the root window, read over a connection
// of its own on the GUI thread. The connection is opened with the first subscription and
// closed with the last; key codes other than the subscribed keys' are dropped as they arrive.
class XInputKeyMonitor final : public QObject, public GlobalKeyMonitor {
public:
    XInputKeyMonitor();
    ~XInputKeyMonitor() override;

    std::unique_ptr<Subscription> subscribe(Key key, Handler handler) override;

private:
    class Token;
    struct Entry {
        Key key;
        Handler handler;
    };

    bool open();
    void close();
    void readEvents();
    void unsubscribe(int id);

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    uint8_t m_opcode = 0;
    std::vector<uint32_t> m_escapeCodes;
    int m_nextId = 0;
    std::map<int, Entry> m_handlers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vintrel
