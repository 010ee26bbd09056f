#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vintrel::testing {

// The process that listens on `socketPath`, or 0 when none answers there.
inline pid_t serviceListeningOn(const QString &socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    if (size_t(path.size()) >= sizeof(address.sun_path)) {
        ::close(fd);
        return 0;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ucred peer{};
    socklen_t length = sizeof(peer);
    const bool known =
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    ::close(fd);
    return known ? peer.pid : 0;
}

// Ends the service process that listens on `socketPath`. A started service waits a minute for
// clients before it quits, and it holds the test's output open until then.
inline void endServiceListeningOn(const QString &socketPath)
{
    const pid_t service = serviceListeningOn(socketPath);
    ASSERT_NE(service, 0);
    ::kill(service, SIGTERM);
}

// One figure in kB of /proc/<pid>/status, in bytes, or -1 when it cannot be read.
inline qint64 statusBytes(pid_t pid, QByteArrayView field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// The resident memory of process `pid` in bytes (VmRSS), or -1 when it cannot be read.
inline qint64 residentBytes(pid_t pid)
{
    return statusBytes(pid, "VmRSS:");
}

// The most resident memory process `pid` has held in bytes (VmHWM), since it started or since
// resetPeakResident(); -1 when it cannot be read. Unlike samples, it misses no short peak.
inline qint64 peakResidentBytes(pid_t pid)
{
    return statusBytes(pid, "VmHWM:");
}

// Starts peakResidentBytes() of `pid` again from its present resident memory; false when the
// kernel does not let it, and the peak then counts from the start.
inline bool resetPeakResident(pid_t pid)
{
    QFile clearRefs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace vintrel::testing
