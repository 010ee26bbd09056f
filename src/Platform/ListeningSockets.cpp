#include "Platform/ListeningSockets.h"

#include "Foundation/SharedInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <array>
#include <cstring>

#include <pwd.h>
#include <unistd.h>

namespace vintrel {

namespace {

constexpr std::uint32_t kDefaultFirstRegularUser = 1000;
// The kernel's number for a socket in the LISTEN state.
constexpr int kListenState = 0x0A;

SharedInstance<ListeningSockets> &listeningSocketsSlot()
{
    static SharedInstance<ListeningSockets> slot(
        [] { return std::make_shared<ProcListeningSockets>(); });
    return slot;
}

// The kernel prints an address as 32-bit words in this computer's own byte order, so each
// word's bytes in memory are the address's bytes in network order.
std::optional<QHostAddress> kernelAddress(QByteArrayView hex)
{
    if (hex.size() != 8 && hex.size() != 32)
        return std::nullopt;
    std::array<quint8, 16> bytes{};
    for (qsizetype word = 0; word < hex.size() / 8; ++word) {
        bool ok = false;
        const quint32 value = hex.sliced(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        std::memcpy(bytes.data() + word * 4, &value, 4);
    }
    if (hex.size() == 8)
        return QHostAddress(qFromBigEndian<quint32>(bytes.data()));
    return QHostAddress(bytes.data());
}

} // namespace

std::vector<ListeningSocket> ListeningSockets::parseKernelTable(QByteArrayView table)
{
    std::vector<ListeningSocket> sockets;
    const QList<QByteArray> lines = table.toByteArray().split('\n');
    for (const QByteArray &line : lines) {
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid …
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || !fields[0].endsWith(':'))
            continue; // the heading, or a blank line
        bool stateOk = false;
        if (fields[3].toInt(&stateOk, 16) != kListenState || !stateOk)
            continue;
        const QList<QByteArray> local = fields[1].split(':');
        if (local.size() != 2)
            continue;
        const auto address = kernelAddress(local[0]);
        bool portOk = false;
        const uint port = local[1].toUInt(&portOk, 16);
        bool uidOk = false;
        const qulonglong owner = fields[7].toULongLong(&uidOk);
        if (!address || !portOk || port > 0xFFFF || !uidOk || owner > 0xFFFFFFFFull)
            continue;
        sockets.push_back({*address, quint16(port), std::uint32_t(owner)});
    }
    return sockets;
}

std::uint32_t ListeningSockets::parseFirstRegularUser(QByteArrayView loginDefs)
{
    const QList<QByteArray> lines = loginDefs.toByteArray().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || fields[0] != "UID_MIN")
            continue;
        bool ok = false;
        const uint value = fields[1].toUInt(&ok);
        if (ok)
            return value;
    }
    return kDefaultFirstRegularUser;
}

ListeningSockets &ListeningSockets::shared()
{
    return listeningSocketsSlot().get();
}

void ListeningSockets::setSharedForTesting(std::shared_ptr<ListeningSockets> sockets)
{
    listeningSocketsSlot().replace(std::move(sockets));
}

Result<std::vector<ListeningSocket>, QString> ProcListeningSockets::listening() const
{
    QFile ipv4(QStringLiteral("/proc/net/tcp"));
    if (!ipv4.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("ListeningSockets",
                                           "The system's list of network sockets could not "
                                           "be read: %1")
            .arg(ipv4.errorString());
    std::vector<ListeningSocket> sockets = parseKernelTable(ipv4.readAll());
    // Without IPv6 the second table is not there, and nothing listens on it.
    QFile ipv6(QStringLiteral("/proc/net/tcp6"));
    if (ipv6.open(QIODevice::ReadOnly)) {
        const auto more = parseKernelTable(ipv6.readAll());
        sockets.insert(sockets.end(), more.begin(), more.end());
    }
    return sockets;
}

std::uint32_t ProcListeningSockets::currentUser() const
{
    return ::geteuid();
}

std::uint32_t ProcListeningSockets::firstRegularUser() const
{
    QFile loginDefs(QStringLiteral("/etc/login.defs"));
    if (!loginDefs.open(QIODevice::ReadOnly))
        return kDefaultFirstRegularUser;
    return parseFirstRegularUser(loginDefs.read(1 << 20));
}

QString ProcListeningSockets::userName(std::uint32_t uid) const
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

} // namespace vintrel
