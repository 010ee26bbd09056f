#pragma once

#include <QMetaObject>

#include <functional>
#include <vector>

class QObject;

namespace vintrel {

// What ends a pick from outside: a screen added or removed (the panels no longer match the
// screens) and the application quitting. While armed, each calls `interrupt` once it happens.
class PickInterruptions {
public:
    PickInterruptions() = default;
    ~PickInterruptions() { disarm(); }
    PickInterruptions(const PickInterruptions &) = delete;
    PickInterruptions &operator=(const PickInterruptions &) = delete;

    void arm(QObject *context, std::function<void()> interrupt);
    void disarm();

private:
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace vintrel
