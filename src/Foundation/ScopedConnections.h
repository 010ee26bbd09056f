#pragma once

#include <QMetaObject>

#include <vector>

namespace vintrel {

// The connections through which a window, pane or view follows objects that outlive it (the
// model, a shared service, the preference store), cut when the view's own members go.
//
// QObject drops a receiver's connections only in its own destructor. A QWidget first hides,
// moves the focus away and deletes its children, and any of that can change a shared object
// (a field that ends editing as it goes stores its preference): a signal raised then would
// still reach the subclass's lambda or member function after the subclass's destructor has
// run. Held as a member of the subclass, this object cuts them before QWidget's destructor
// starts. GUI thread.
class ScopedConnections {
public:
    ScopedConnections() = default;
    ~ScopedConnections();
    ScopedConnections(const ScopedConnections &) = delete;
    ScopedConnections &operator=(const ScopedConnections &) = delete;

    // Keeps `connection` until this object goes.
    ScopedConnections &operator+=(QMetaObject::Connection connection);

private:
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace vintrel
