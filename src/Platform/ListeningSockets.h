#pragma once

#include "Foundation/Result.h"

#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace vintrel {

// One TCP socket that listens on this computer, with the account that made it.
struct ListeningSocket {
    QHostAddress address; // IPv4, or IPv6 as the kernel lists it (v4-mapped addresses too)
    quint16 port = 0;
    std::uint32_t owner = 0; // uid
    // An IPv6 socket that takes no IPv4 connections (IPV6_V6ONLY). False where the kernel
    // does not tell, so a socket on :: is then taken to serve IPv4 too, as Linux's default is.
    bool v6Only = false;

    friend bool operator==(const ListeningSocket &, const ListeningSocket &) = default;
};

// The server's or the client's end of a TCP connection on this computer, as the kernel lists it.
struct ConnectedSocket {
    QHostAddress localAddress; // IPv4, or IPv6 as the kernel lists it (v4-mapped addresses too)
    quint16 localPort = 0;
    QHostAddress remoteAddress;
    quint16 remotePort = 0;
    std::uint32_t owner = 0; // uid
    // Whether a process holds the socket. One still waiting in a listener's queue is held by
    // none, and older kernels list root as its owner.
    bool held = true;

    friend bool operator==(const ConnectedSocket &, const ConnectedSocket &) = default;
};

// The TCP sockets on this computer and the accounts behind them, as the kernel and the account
// files tell at the moment of asking; nothing is cached. Any thread.
class ListeningSockets {
public:
    virtual ~ListeningSockets() = default;

    // The listening sockets of IPv4 and IPv6; an error text for people when the kernel's
    // table cannot be read.
    virtual Result<std::vector<ListeningSocket>, QString> listening() const = 0;
    // The ends of the connections of IPv4 and IPv6, of every state but those that listen and
    // those that have closed (TIME_WAIT, which no process holds); an error text for people when
    // the kernel's table cannot be read.
    virtual Result<std::vector<ConnectedSocket>, QString> connected() const = 0;
    // The uid this process runs as.
    virtual std::uint32_t currentUser() const = 0;
    // The first uid of people's accounts; those below it are system accounts.
    virtual std::uint32_t firstRegularUser() const = 0;
    // The account name of `uid`, or its number when it has none.
    virtual QString userName(std::uint32_t uid) const = 0;
    // The addresses of this computer's network interfaces, loopback ones included.
    virtual QList<QHostAddress> localAddresses() const = 0;

    // The listening sockets of one table in the kernel's text form (/proc/net/tcp or
    // /proc/net/tcp6): lines in another state and lines that cannot be read are left out. Which
    // IPv6 sockets are IPv6-only the tables do not say.
    static std::vector<ListeningSocket> parseKernelTable(QByteArrayView table);
    // The ends of connections in one such table, as connected() gives them.
    static std::vector<ConnectedSocket> parseKernelConnections(QByteArrayView table);
    // UID_MIN of a login.defs text; 1000 when it names none.
    static std::uint32_t parseFirstRegularUser(QByteArrayView loginDefs);

    static ListeningSockets &shared();
    static void setSharedForTesting(std::shared_ptr<ListeningSockets> sockets);
};

// ListeningSockets from /proc/net/tcp and /proc/net/tcp6 (which is absent when IPv6 is off),
// the kernel's socket diagnostics for which IPv6 sockets are IPv6-only (none, when they cannot
// be asked), Qt's list of network interfaces, /etc/login.defs (1000 when it cannot be read)
// and the password database.
class ProcListeningSockets : public ListeningSockets {
public:
    Result<std::vector<ListeningSocket>, QString> listening() const override;
    Result<std::vector<ConnectedSocket>, QString> connected() const override;
    std::uint32_t currentUser() const override;
    std::uint32_t firstRegularUser() const override;
    QString userName(std::uint32_t uid) const override;
    QList<QHostAddress> localAddresses() const override;
};

} // namespace vintrel
