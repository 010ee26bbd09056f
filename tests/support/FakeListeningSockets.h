#pragma once

#include "Platform/ListeningSockets.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vintrel::testing {

// Listening sockets and accounts as a test sets them; `unreadable` makes the table an error.
class FakeListeningSockets : public ListeningSockets {
public:
    Result<std::vector<ListeningSocket>, QString> listening() const override
    {
        if (unreadable)
            return *unreadable;
        return sockets;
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
    std::optional<QString> unreadable;
    std::uint32_t user = 1000;
    std::uint32_t firstRegular = 1000;
    std::map<std::uint32_t, QString> names;
    QList<QHostAddress> interfaces;
};

} // namespace vintrel::testing
