/*
 * Reads the kernel's TCP tables in /proc as text, turns each readable line into a KernelTableLine,
 * and filters those into listening sockets or connection ends; for IPv6 listeners it also asks the
 * kernel's socket diagnostics over netlink which ones are IPv6-only, matching them to table lines
 * by inode. Account questions go to /etc/login.defs and the password database. The process-wide
 * instance is made lazily on first use of shared() and can be swapped by setSharedForTesting(), so
 * callers can be fed prepared tables through the static parse functions or a substitute subclass.
 */
#include "Platform/ListeningSockets.h"

#include "Foundation/SharedInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace vintrel {

namespace {

// Used both when /etc/login.defs cannot be opened and when it has no usable UID_MIN line.
constexpr std::uint32_t kDefaultFirstRegularUser = 1000;
// The kernel's numbers for the states of a socket that listens, and of a connection that has
// closed and only waits for its last packets (no process holds it; it lists root as owner).
constexpr int kListenState = 0x0A;
// 1u << kListenState also serves as the state mask of the netlink request below, selecting
// listening sockets only.
constexpr int kTimeWaitState = 0x06;

// One line of a kernel table.
struct KernelTableLine {
    // Filled only by kernelTableLines: state is the hex "st" column, owner the decimal uid column,
    // inode the tenth column.
    QHostAddress local;
    quint16 localPort = 0;
    QHostAddress remote;
    quint16 remotePort = 0;
    int state = 0;
    std::uint32_t owner = 0;
    std::uint64_t inode = 0; // 0: no process holds the socket
};

// A function-local static, so the slot is built on first use; its factory makes the /proc-backed
// implementation unless a test has replaced it first.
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
    // 8 hex digits are one word (IPv4), 32 are four words (IPv6); any other length is not an
    // address. For "0100007F" the word is 0x0100007F; on a little-endian machine memcpy lays it
    // out as 7F 00 00 01, and reading those bytes big-endian gives 0x7F000001, 127.0.0.1.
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
    // The 16 bytes are already in network order, which is what this QHostAddress constructor
    // takes.
    return QHostAddress(bytes.data());
}

// An address and port in the kernel's form, "0100007F:2CAA".
std::optional<std::pair<QHostAddress, quint16>> kernelEndpoint(QByteArrayView text)
{
    // For "0100007F:2CAA" the colon splits the address from the port; 0x2CAA is port 11434.
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    const auto address = kernelAddress(text.first(colon));
    bool portOk = false;
    const uint port = text.sliced(colon + 1).toUInt(&portOk, 16);
    // A hex port above 0xFFFF, such as "1FFFF", would not fit quint16, so the whole endpoint is
    // rejected.
    if (!address || !portOk || port > 0xFFFF)
        return std::nullopt;
    return std::pair(*address, quint16(port));
}

// The sockets of one kernel table; lines that cannot be read are left out.
std::vector<KernelTableLine> kernelTableLines(QByteArrayView table)
{
    std::vector<KernelTableLine> sockets;
    const QList<QByteArray> lines = table.toByteArray().split('\n');
    for (const QByteArray &line : lines) {
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode …
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The heading's first field is "sl", with no colon, while data lines start with a slot
        // number such as "0:".
        if (fields.size() < 8 || !fields[0].endsWith(':'))
            continue; // the heading, or a blank line
        bool stateOk = false;
        const int state = fields[3].toInt(&stateOk, 16);
        const auto local = kernelEndpoint(fields[1]);
        const auto remote = kernelEndpoint(fields[2]);
        bool uidOk = false;
        const qulonglong owner = fields[7].toULongLong(&uidOk);
        if (!stateOk || !local || !remote || !uidOk || owner > 0xFFFFFFFFull)
            continue;
        // A missing tenth column, or one that does not parse (toULongLong then gives 0), counts as
        // a socket no process holds.
        const std::uint64_t inode = fields.size() > 9 ? fields[9].toULongLong() : 0;
        sockets.push_back({local->first, local->second, remote->first, remote->second, state,
                           std::uint32_t(owner), inode});
    }
    return sockets;
}

std::vector<ConnectedSocket> connectedSockets(const std::vector<KernelTableLine> &lines)
{
    std::vector<ConnectedSocket> sockets;
    for (const KernelTableLine &line : lines) {
        // Every state other than listening and TIME_WAIT is kept, so half-open and closing
        // connections are reported too.
        if (line.state != kListenState && line.state != kTimeWaitState)
            sockets.push_back({line.local, line.localPort, line.remote, line.remotePort, line.owner,
                               line.inode != 0});
    }
    return sockets;
}

// The table at `path`, or an error text for people.
Result<QByteArray, QString> kernelTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("ListeningSockets",
                                           "The system's list of network sockets could not "
                                           "be read: %1")
            .arg(file.errorString());
    // The whole table is read at once; a read failure after a successful open yields whatever
    // readAll returns.
    return file.readAll();
}

// The inodes of the listening IPv6 TCP sockets that are IPv6-only, as the kernel's socket
// diagnostics tell (the tables in /proc do not); nothing when they cannot be asked.
std::optional<std::unordered_set<std::uint64_t>> v6OnlyListeners()
{
    // SOCK_CLOEXEC keeps the descriptor out of any process this one starts.
    const int netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (netlink < 0)
        return std::nullopt;
    // The guard closes the socket on every return below, including the early ones.
    const auto closing = qScopeGuard([netlink] { ::close(netlink); });
    // The kernel answers at once; the bound keeps an odd sandbox from stopping the caller.
    const timeval patience{1, 0};
    ::setsockopt(netlink, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    // The length covers the header and the request body together, since they go out as one
    // message.
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.body.sdiag_family = AF_INET6;
    request.body.sdiag_protocol = IPPROTO_TCP;
    // idiag_states is a bitmask indexed by state number, so shifting 1 by the listening state
    // (0x0A) asks for listeners only.
    request.body.idiag_states = 1u << kListenState;
    // A zeroed netlink address has port id 0, which addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink, &request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&kernel),
                 sizeof kernel) < 0)
        return std::nullopt;

    std::unordered_set<std::uint64_t> v6Only;
    // Aligned for nlmsghdr so the casts below read headers at valid addresses.
    alignas(nlmsghdr) std::array<char, 32768> buffer;
    for (;;) {
        const ssize_t got = ::recv(netlink, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero, a timeout or any other error gives nothing, so the set is only ever returned
        // whole, when NLMSG_DONE arrives.
        if (got <= 0)
            return std::nullopt;
        // `left` counts the unread bytes of this datagram; NLMSG_OK and NLMSG_NEXT walk the
        // messages it holds, and a dump that spans several datagrams continues in the next recv.
        int left = int(got);
        for (auto *message = reinterpret_cast<nlmsghdr *>(buffer.data()); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_type == NLMSG_DONE)
                return v6Only;
            if (message->nlmsg_type == NLMSG_ERROR)
                return std::nullopt;
            // Messages too short to hold an inet_diag_msg are passed over rather than read past
            // their end.
            if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            auto *socket = static_cast<inet_diag_msg *>(NLMSG_DATA(message));
            // The attributes follow the fixed inet_diag_msg; their bytes are what remains of the
            // message after it.
            int attributesLeft = int(message->nlmsg_len - NLMSG_LENGTH(sizeof *socket));
            for (auto *attribute = reinterpret_cast<rtattr *>(socket + 1);
                 RTA_OK(attribute, attributesLeft);
                 attribute = RTA_NEXT(attribute, attributesLeft)) {
                // A one-byte payload that is not zero marks the socket as IPv6-only.
                if (attribute->rta_type == INET_DIAG_SKV6ONLY && RTA_PAYLOAD(attribute) >= 1 &&
                    *static_cast<const std::uint8_t *>(RTA_DATA(attribute)) != 0)
                    v6Only.insert(socket->idiag_inode);
            }
        }
    }
}

} // namespace

// Every socket from here keeps v6Only false, since the text tables do not carry that flag.
std::vector<ListeningSocket> ListeningSockets::parseKernelTable(QByteArrayView table)
{
    std::vector<ListeningSocket> sockets;
    for (const KernelTableLine &line : kernelTableLines(table)) {
        if (line.state == kListenState)
            sockets.push_back({line.local, line.localPort, line.owner});
    }
    return sockets;
}

std::vector<ConnectedSocket> ListeningSockets::parseKernelConnections(QByteArrayView table)
{
    return connectedSockets(kernelTableLines(table));
}

// The first UID_MIN line whose value parses wins: "UID_MIN   500" gives 500, while "#UID_MIN 500"
// has "#UID_MIN" as its first field and is passed over, as is a line with a non-numeric value.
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

// An unreadable IPv4 table fails the call; a missing IPv6 table does not.
Result<std::vector<ListeningSocket>, QString> ProcListeningSockets::listening() const
{
    const auto ipv4 = kernelTable(QStringLiteral("/proc/net/tcp"));
    if (!ipv4)
        return ipv4.error();
    std::vector<ListeningSocket> sockets = parseKernelTable(*ipv4);
    // Without IPv6 the second table is not there, and nothing listens on it.
    const auto ipv6 = kernelTable(QStringLiteral("/proc/net/tcp6"));
    if (!ipv6)
        return sockets;
    std::vector<KernelTableLine> lines = kernelTableLines(*ipv6);
    // Non-listening lines are dropped first, so the netlink query runs only when some IPv6 socket
    // listens.
    std::erase_if(lines, [](const KernelTableLine &line) { return line.state != kListenState; });
    const auto v6Only = lines.empty() ? std::nullopt : v6OnlyListeners();
    for (const KernelTableLine &line : lines)
        sockets.push_back(
            {line.local, line.localPort, line.owner, v6Only && v6Only->contains(line.inode)});
    return sockets;
}

Result<std::vector<ConnectedSocket>, QString> ProcListeningSockets::connected() const
{
    // Same tolerance as listening(): only the IPv4 table is required.
    const auto ipv4 = kernelTable(QStringLiteral("/proc/net/tcp"));
    if (!ipv4)
        return ipv4.error();
    std::vector<ConnectedSocket> sockets = parseKernelConnections(*ipv4);
    if (const auto ipv6 = kernelTable(QStringLiteral("/proc/net/tcp6"))) {
        for (ConnectedSocket &socket : parseKernelConnections(*ipv6))
            sockets.push_back(std::move(socket));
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
    // At most 1 MiB (1 << 20 bytes) is read, bounding the cost of an oversized file.
    return parseFirstRegularUser(loginDefs.read(1 << 20));
}

QString ProcListeningSockets::userName(std::uint32_t uid) const
{
    // sysconf can return -1 when there is no limit; then a 16384-byte buffer is used.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    // On failure, no entry or an empty name, the uid itself is returned as text, e.g. "1234".
    if (::getpwuid_r(uid_t(uid), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QList<QHostAddress> ProcListeningSockets::localAddresses() const
{
    return QNetworkInterface::allAddresses();
}

} // namespace vintrel
