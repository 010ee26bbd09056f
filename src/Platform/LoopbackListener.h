#pragma once

#include "Foundation/Result.h"
#include "Platform/ListeningSockets.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vintrel {

// Whom a server on this computer belongs to, asked before anything is sent to it: any local
// account may listen on a loopback port, including the port where the user expects their own
// server. Trusted are the user, root and system accounts (uids below the first regular one).
namespace loopbackListener {

// Whether a connection to `host` stays on this computer: a loopback address (127.0.0.0/8,
// ::1, and their IPv4-mapped forms), an unspecified address (0.0.0.0, ::), which Linux
// connects to this computer, or "localhost" and names under it.
bool isLoopbackHost(const QString &host);

// The name of another user who holds the port of `url`, when its host is a loopback one and
// a socket listening there, on a loopback or unspecified address, belongs to neither the
// user, root nor a system account; nothing when the address is not a loopback one, when
// nothing listens there, or when every listener is trusted. An error text when the kernel's
// table cannot be read.
[[nodiscard]] Result<std::optional<QString>, QString>
foreignOwner(const QUrl &url, const ListeningSockets &sockets = ListeningSockets::shared());

} // namespace loopbackListener

} // namespace vintrel
