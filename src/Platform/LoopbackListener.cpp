/*
 * Decides where a connection to a server's addresses would end up on this computer and whether the
 * listener behind it belongs to another person's account. Addresses are brought to one comparable
 * form (Plain), in which IPv4-mapped IPv6 addresses equal their IPv4 form and unspecified ones
 * become loopback, then matched against the listening sockets that a ListeningSockets source
 * reports. route() chooses which of several resolved addresses to use and names a foreign owner
 * only when every local candidate is taken by one; connectionOwner() checks the server end of an
 * existing connection, falling back on the listeners when the connection table cannot show a
 * holder. Both ask the source lazily and pass its error texts on.
 */
#include "Platform/LoopbackListener.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <variant>
#include <vector>

namespace vintrel::loopbackListener {

namespace {

using IPv6Bytes = std::array<quint8, 16>;
// An address as a socket of one family sees it: IPv4 (a v6 socket bound to an IPv4-mapped
// address serves that IPv4 address) or IPv6.
using Plain = std::variant<quint32, IPv6Bytes>;

constexpr quint32 kIPv4Loopback = 0x7F000001;
constexpr IPv6Bytes kIPv6Any{};
constexpr IPv6Bytes kIPv6Loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

// Qt reads :: as 0.0.0.0 when asked for an IPv4 address, so the forms are told apart here.
Plain plain(const QHostAddress &address)
{
    // toIPv4Address returns the address in host byte order, matching the big-endian read below.
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return address.toIPv4Address();
    const Q_IPV6ADDR raw = address.toIPv6Address();
    IPv6Bytes bytes;
    std::memcpy(bytes.data(), raw.c, bytes.size());
    const IPv6Bytes mappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(bytes.begin(), bytes.begin() + 12, mappedPrefix.begin()))
        return qFromBigEndian<quint32>(bytes.data() + 12);
    return bytes;
}

// The address a connection to `address` reaches: Linux connects an unspecified one to the
// loopback address of its family.
Plain destination(const QHostAddress &address)
{
    Plain reached = plain(address);
    if (reached == Plain(quint32(0)))
        return kIPv4Loopback;
    if (reached == Plain(kIPv6Any))
        return kIPv6Loopback;
    return reached;
}

bool isLoopback(const Plain &address)
{
    if (const auto *v4 = std::get_if<quint32>(&address))
        return (*v4 >> 24) == 127;
    return address == Plain(kIPv6Loopback);
}

// The listeners on `port` that would take a connection to `reached`: those bound to that
// address, else the wildcards that serve its family.
std::vector<const ListeningSocket *> takers(const Plain &reached, quint16 port,
                                            const std::vector<ListeningSocket> &listening)
{
    // Exact matches take precedence: wildcards are returned only when no listener is bound to the
    // address itself.
    std::vector<const ListeningSocket *> exact;
    std::vector<const ListeningSocket *> wildcard;
    const bool ipv4 = std::holds_alternative<quint32>(reached);
    for (const ListeningSocket &socket : listening) {
        if (socket.port != port)
            continue;
        const Plain bound = plain(socket.address);
        const bool v6Socket = socket.address.protocol() != QAbstractSocket::IPv4Protocol;
        if (bound == reached)
            exact.push_back(&socket);
        else if (ipv4 && bound == Plain(quint32(0)))
            wildcard.push_back(&socket);
        else if (v6Socket && bound == Plain(kIPv6Any) && (!ipv4 || !socket.v6Only))
            wildcard.push_back(&socket);
    }
    return exact.empty() ? wildcard : exact;
}

// Whether a connection to `address` stays on this computer.
bool isLocalAddress(const QHostAddress &address, const QList<QHostAddress> &interfaceAddresses)
{
    const Plain reached = destination(address);
    return isLoopback(reached) ||
           std::any_of(interfaceAddresses.begin(), interfaceAddresses.end(),
                       [&](const QHostAddress &own) { return plain(own) == reached; });
}

// Whether `owner` is neither the user, nor root, nor a system account.
bool isStranger(std::uint32_t owner, const ListeningSockets &sockets)
{
    // With firstRegularUser 1000 and the user being 1001, owner 998 (a system account) and 0 are
    // not strangers, while 1002 is.
    return owner != sockets.currentUser() && owner != 0 && owner >= sockets.firstRegularUser();
}

QString uncheckedText()
{
    return QCoreApplication::translate("LoopbackListener",
                                       "The system's list of network sockets does not show "
                                       "who holds the server's end of the connection.");
}

} // namespace

Result<Route, QString> route(const QList<QHostAddress> &addresses, quint16 port,
                             const ListeningSockets &sockets)
{
    if (addresses.isEmpty())
        return QCoreApplication::translate("LoopbackListener",
                                           "The server's name gave no network address.");
    // Each source table is asked at most once, and only when an address actually needs it.
    std::optional<QList<QHostAddress>> interfaces;
    std::optional<std::vector<ListeningSocket>> listening;
    std::optional<QString> foreignOwner;
    for (const QHostAddress &address : addresses) {
        const Plain reached = destination(address);
        if (!isLoopback(reached)) {
            if (!interfaces)
                interfaces = sockets.localAddresses();
            // An address that belongs to no interface leaves the computer, so it is chosen at once
            // with no owner to report.
            if (!isLocalAddress(address, *interfaces))
                return Route{address, std::nullopt};
        }
        if (!listening) {
            auto table = sockets.listening();
            // A table that cannot be read ends the whole call with its error text.
            if (!table)
                return table.error();
            listening = std::move(table).value();
        }
        const auto found = takers(reached, port, *listening);
        // Nothing listens behind this address; the next one may still have a listener.
        if (found.empty())
            continue;
        const auto stranger = std::find_if(found.begin(), found.end(), [&](const auto *socket) {
            return isStranger(socket->owner, sockets);
        });
        // The first address whose listeners include no stranger is chosen.
        if (stranger == found.end())
            return Route{address, std::nullopt};
        if (!foreignOwner)
            foreignOwner = sockets.userName((*stranger)->owner);
    }
    // Reached when every address had no listener or a foreign one; the first address is returned,
    // with an owner only if a foreign listener was seen.
    return Route{addresses.front(), foreignOwner};
}

Result<std::optional<QString>, QString> connectionOwner(const Connection &connection,
                                                        const ListeningSockets &sockets)
{
    // A server that is neither loopback nor one of this computer's addresses is remote, so there
    // is no local owner to name.
    if (!isLoopback(destination(connection.server)) &&
        !isLocalAddress(connection.server, sockets.localAddresses()))
        return std::optional<QString>();
    const auto table = sockets.connected();
    if (!table)
        return table.error();
    // Compared in plain form so an IPv4 connection listed in the IPv6 table as ::ffff:a.b.c.d
    // still matches.
    const Plain server = plain(connection.server);
    const Plain client = plain(connection.client);
    std::vector<std::uint32_t> owners;
    bool queued = false;
    for (const ConnectedSocket &end : *table) {
        // Local end equal to the server and remote end equal to the client selects the server's
        // end of the connection, not the client's.
        if (end.localPort == connection.serverPort && end.remotePort == connection.clientPort &&
            plain(end.localAddress) == server && plain(end.remoteAddress) == client) {
            owners.push_back(end.owner);
            // An end no process holds is still in a listener's queue, and its listed owner may be
            // root, so the listeners are asked as well.
            queued = queued || !end.held;
        }
    }
    if (owners.empty() || queued) {
        const auto listening = sockets.listening();
        if (!listening)
            return listening.error();
        const auto found = takers(server, connection.serverPort, *listening);
        // When exactly one of the two sources shows something, a connection without a listener or
        // a listener without the connection, the owner cannot be checked and the text says so;
        // when both are empty the result is no owner.
        if (found.empty() != owners.empty())
            return uncheckedText();
        for (const ListeningSocket *listener : found)
            owners.push_back(listener->owner);
    }
    // Any stranger among the connection's holders and the listeners is reported, the first one
    // found.
    const auto stranger = std::find_if(owners.begin(), owners.end(), [&](std::uint32_t owner) {
        return isStranger(owner, sockets);
    });
    if (stranger == owners.end())
        return std::optional<QString>();
    return std::optional<QString>(sockets.userName(*stranger));
}

} // namespace vintrel::loopbackListener
