#pragma once

#include "Platform/ListeningSockets.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vintrel::testing {

// Sockets and accounts as a test sets them; `unreadable` makes the tables an error.
class FakeListeningSockets : public ListeningSockets {
public:
    Result<std::vector<ListeningSocket>, QString> listening() const override
    {
        if (unreadable)
            return *unreadable;
        return sockets;
    }
    Result<std::vector<ConnectedSocket>, QString> connected() const override
    {
        if (unreadable)
            return *unreadable;
        return connections;
    }
    std::uint32_t currentUser() const override { return user; }
    std::uint32_t firstRegularUser() const override { return firstRegular; }
    QString userName(std::uint32_t uid) const override
    {
        const auto found = names.find(uid);
        return found == names.end() ? QString::number(uid) : found->second;
    }
    QList<QHostAddress> localAddresses() const override { return interfaces; }

    std::vector<ListeningSocket> sockets;
    std::vector<ConnectedSocket> connections;
    std::optional<QString> unreadable;
    std::uint32_t user = 1000;
    std::uint32_t firstRegular = 1000;
    std::map<std::uint32_t, QString> names;
    QList<QHostAddress> interfaces;
};

// This computer's sockets as the kernel lists them, except that whatever listens or serves at
// `port` belongs to the port's holder: `first` until the ends of connections are looked at,
// `then` from that look on. As when another account's listener takes the port between the
// check of the server's address and the connection. `handOver()` gives the port back to
// `first`.
class HandedOverPort : public ListeningSockets {
public:
    HandedOverPort(quint16 port, std::uint32_t first, std::uint32_t then,
                   std::map<std::uint32_t, QString> names)
        : m_port(port), m_first(first), m_then(then), m_names(std::move(names)), m_holder(first)
    {
    }

    void handOver() { m_holder = m_first; }

    Result<std::vector<ListeningSocket>, QString> listening() const override
    {
        auto listening = m_kernel.listening();
        if (!listening)
            return listening;
        std::vector<ListeningSocket> sockets = std::move(listening).value();
        for (ListeningSocket &socket : sockets) {
            if (socket.port == m_port)
                socket.owner = m_holder;
        }
        return sockets;
    }
    Result<std::vector<ConnectedSocket>, QString> connected() const override
    {
        m_holder = m_then;
        auto connected = m_kernel.connected();
        if (!connected)
            return connected;
        std::vector<ConnectedSocket> sockets = std::move(connected).value();
        for (ConnectedSocket &socket : sockets) {
            if (socket.localPort == m_port)
                socket.owner = m_holder;
        }
        return sockets;
    }
    std::uint32_t currentUser() const override { return m_kernel.currentUser(); }
    std::uint32_t firstRegularUser() const override { return m_kernel.firstRegularUser(); }
    QString userName(std::uint32_t uid) const override
    {
        const auto found = m_names.find(uid);
        return found == m_names.end() ? m_kernel.userName(uid) : found->second;
    }
    QList<QHostAddress> localAddresses() const override { return m_kernel.localAddresses(); }

private:
    ProcListeningSockets m_kernel;
    const quint16 m_port;
    const std::uint32_t m_first;
    const std::uint32_t m_then;
    const std::map<std::uint32_t, QString> m_names;
    mutable std::uint32_t m_holder;
};

} // namespace vintrel::testing
