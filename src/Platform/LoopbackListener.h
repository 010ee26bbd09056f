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
// regular one).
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

} // namespace loopbackListener

} // namespace vintrel
