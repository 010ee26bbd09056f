/*
 * Keeps connections in order and disconnects each one in its destructor, so they end together with
 * their holder.
 */
#include "Foundation/ScopedConnections.h"

#include <QObject>

#include <utility>

namespace vintrel {

ScopedConnections::~ScopedConnections()
{
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
}

ScopedConnections &ScopedConnections::operator+=(QMetaObject::Connection connection)
{
    m_connections.push_back(std::move(connection));
    return *this;
}

} // namespace vintrel
