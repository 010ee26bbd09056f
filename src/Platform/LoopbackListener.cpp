#include "Platform/LoopbackListener.h"

#include <QHostAddress>

namespace vintrel::loopbackListener {

namespace {

// A listener that could take a connection made to a loopback address.
bool takesLoopbackConnections(const QHostAddress &address)
{
    bool mapped = false;
    const QHostAddress v4(address.toIPv4Address(&mapped));
    const QHostAddress &plain = mapped ? v4 : address;
    return plain.isLoopback() || plain == QHostAddress::AnyIPv4 || plain == QHostAddress::AnyIPv6;
}

} // namespace

bool isLoopbackHost(const QString &host)
{
    const QString name = host.toLower();
    if (name == u"localhost" || name == u"localhost." || name.endsWith(u".localhost") ||
        name.endsWith(u".localhost."))
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    return takesLoopbackConnections(address);
}

Result<std::optional<QString>, QString> foreignOwner(const QUrl &url,
                                                     const ListeningSockets &sockets)
{
    if (!isLoopbackHost(url.host()))
        return std::optional<QString>();
    const int port = url.port(url.scheme() == u"https" ? 443 : 80);
    auto listening = sockets.listening();
    if (!listening)
        return listening.error();
    const std::uint32_t user = sockets.currentUser();
    const std::uint32_t firstRegular = sockets.firstRegularUser();
    for (const ListeningSocket &socket : *listening) {
        if (socket.port != port || !takesLoopbackConnections(socket.address))
            continue;
        const bool trusted =
            socket.owner == user || socket.owner == 0 || socket.owner < firstRegular;
        if (!trusted)
            return std::optional<QString>(sockets.userName(socket.owner));
    }
    return std::optional<QString>();
}

} // namespace vintrel::loopbackListener
