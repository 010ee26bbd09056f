#pragma once

#include "Foundation/Result.h"
#include "Platform/ListeningSockets.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace vintrel {

// Whom a server on this computer belongs to, asked before anything is sent to it: any local
// account may listen on a port of this computer, including the port where the user expects
// their own server. Trusted are the user, root and system accounts (uids below the first
// regular one). The listener is asked about before connecting, to choose the address; the
// connection itself once it is made, since another account may listen there in between.
namespace loopbackListener {

// Where requests to a server go once the addresses of its host have been checked.
struct Route {
    // One of the addresses checked: the requests go there and to no other address, so a
    // second lookup of the host's name cannot lead them elsewhere.
    QHostAddress address;
    // Another user who would take the requests; nothing is sent then.
    std::optional<QString> foreignOwner;

    friend bool operator==(const Route &, const Route &) = default;
};

// The route to a server at `port` whose host gave `addresses` (a literal address alone, or
// what the name resolved to, in the resolver's order). An address is this computer's when it
// is a loopback one (127.0.0.0/8, ::1, and their IPv4-mapped forms), an unspecified one
// (0.0.0.0, ::), which Linux connects to its loopback one, or an address of one of its network
// interfaces. On this computer the listener that
// takes a connection is the one bound to the address itself, else the wildcard of its family
// (0.0.0.0, or for IPv4 also a dual-stack ::, one that is not IPv6-only). The route goes to
// the first address that is not this computer's or whose listener is trusted; else, when
// another regular user's listener would take one of them, that user is named; else (nothing
// listens) it goes to the first address. An error text when the kernel's table is needed and
// cannot be read, or when `addresses` is empty.
[[nodiscard]] Result<Route, QString>
route(const QList<QHostAddress> &addresses, quint16 port,
      const ListeningSockets &sockets = ListeningSockets::shared());

// route() with this computer's sockets, as the route type of a layer that cannot see this one:
// an aggregate of the address and the foreign owner, in that order.
template <typename RouteType>
[[nodiscard]] Result<RouteType, QString> routeAs(const QList<QHostAddress> &addresses, quint16 port)
{
    auto found = route(addresses, port);
    if (!found)
        return found.error();
    return RouteType{found->address, found->foreignOwner};
}

// The two ends of a TCP connection that this process has made.
struct Connection {
    QHostAddress server; // the address and port the connection reached
    quint16 serverPort = 0;
    QHostAddress client; // this process's own end
    quint16 clientPort = 0;
};

// Another regular user who holds the server's end of `connection`, judged on the kernel's
// tables after connecting and before anything is sent: the end whose local address is the
// server's and whose remote one is the client's. While that end waits in a listener's queue,
// the listener that took it is judged too. Nothing when the end is trusted, when the server's
// address is not this computer's (as route() tells), or when the end is missing while nothing
// on this computer listens there (the system forwards the connection, to a container say). An
// error text when the table cannot be read, or when the end is missing while something listens
// there.
[[nodiscard]] Result<std::optional<QString>, QString>
connectionOwner(const Connection &connection,
                const ListeningSockets &sockets = ListeningSockets::shared());

// `given` with each check it lacks done on this computer's sockets: the owner check of a layer
// that cannot see this one, an aggregate whose `route` takes addresses and a port and gives
// RouteType (an aggregate of the address and the foreign owner), and whose `connection` takes
// ConnectionType (with Connection's members) and gives what connectionOwner() does.
template <typename RouteType, typename ConnectionType, typename OwnerCheck>
[[nodiscard]] OwnerCheck withSocketChecks(OwnerCheck given)
{
    if (!given.route)
        given.route = [](const QList<QHostAddress> &addresses, quint16 port) {
            return routeAs<RouteType>(addresses, port);
        };
    if (!given.connection)
        given.connection = [](const ConnectionType &made) {
            return connectionOwner(
                Connection{made.server, made.serverPort, made.client, made.clientPort});
        };
    return given;
}

} // namespace loopbackListener

} // namespace vintrel
