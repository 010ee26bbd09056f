#pragma once

#include "Platform/ActiveWindowWatcher.h"

#include <QObject>

class QSocketNotifier;

namespace vintrel {

class XcbConnection;

// Property changes of the root window over a connection of its own.
class X11ActiveWindowWatcher final : public QObject, public ActiveWindowWatcher {
public:
    X11ActiveWindowWatcher();
    ~X11ActiveWindowWatcher() override;
    bool start(Handler handler) override;

private:
    void readEvents();
    std::uint32_t readActive();

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::uint32_t m_atom = 0;
    Handler m_handler;
};

} // namespace vintrel
