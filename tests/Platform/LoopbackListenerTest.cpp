// Whom a server on a loopback port, and the server's end of a connection to it, belong to, read
// from the kernel's socket tables.
#include "Platform/LoopbackListener.h"
#include "Platform/ListeningSockets.h"

#include "support/FakeListeningSockets.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <variant>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vintrel;
using vintrel::testing::FakeListeningSockets;

namespace {

// The heading line the kernel writes first in each of its TCP tables; every fixture starts with
// it, so the parsers are always handed a first line that is not a socket.
const QByteArray kTableHeading = "  sl  local_address rem_address   st tx_queue rx_queue tr "
                                 "tm->when retrnsmt   uid  timeout inode\n";

// One line of /proc/net/tcp or /proc/net/tcp6 as the kernel writes it (on a little-endian
// computer, as the fixtures are), for the socket at `local` in `state` made by `uid`, connected
// to `remote` (nothing for a listener), with its inode (0 when no process holds it).
QByteArray tableLine(const QByteArray &local, const QByteArray &state, std::uint32_t uid,
                     QByteArray remote = {}, int inode = 41172)
{
    // With no remote given, a zero remote of the same width as the local one is used: an IPv4
    // local field is 8 hex digits, a colon and 4 for the port (13 characters), so anything longer
    // is taken as the 32-digit IPv6 form and gets 32 zeros plus ":0000".
    if (remote.isEmpty())
        remote = local.size() > 13 ? QByteArray(32, '0') + ":0000" : "00000000:0000";
    // Fields in the kernel's order: slot, local, remote, state, the two queues, timer,
    // retransmits, uid, timeout, inode and the rest; only the addresses, state, uid and inode vary
    // between fixtures.
    return "   0: " + local + " " + remote + " " + state +
           " 00000000:00000000 00:00000000 00000000  " + QByteArray::number(uid) + "        0 " +
           QByteArray::number(inode) + " 1 0000000000000000 100 0 0 10 0\n";
}

} // namespace

// Only lines in the listening state ("0A") become entries, in table order, each owned by the uid
// on its line; every other state and every unreadable line is passed over without stopping the
// parse.
TEST(ListeningSockets, TheKernelsTablesGiveTheListeningSocketsWithTheirOwners)
{
    // Two listeners, then two connections in other states, a line cut short after its local field,
    // a line whose address holds the non-hex digit 'G', and a trailing empty line; none of the
    // last four may yield an entry.
    const QByteArray ipv4 =
        kTableHeading + tableLine("0100007F:2CAA", "0A", 1000) +
        tableLine("00000000:0016", "0A", 0) +
        // Connections, not listeners.
        tableLine("0100007F:2CAA", "01", 1000) + tableLine("0100007F:9C40", "06", 1001) +
        // Lines that cannot be read.
        "   3: 0100007F 00000000:0000 0A\n" + tableLine("0100007G:2CAA", "0A", 5) + "\n";
    EXPECT_EQ(ListeningSockets::parseKernelTable(ipv4),
              (std::vector<ListeningSocket>{{QHostAddress("127.0.0.1"), 11434, 1000},
                                            {QHostAddress("0.0.0.0"), 22, 0}}));

    // The same table layout for IPv6, covering the loopback, unspecified, IPv4-mapped and
    // documentation addresses, each with a different owner.
    const QByteArray ipv6 = kTableHeading +
                            tableLine("00000000000000000000000001000000:2CAA", "0A", 998) +
                            tableLine("00000000000000000000000000000000:0050", "0A", 1001) +
                            tableLine("0000000000000000FFFF00000100007F:1F90", "0A", 65534) +
                            tableLine("B80D0120000000000000000001000000:01BB", "0A", 33);
    EXPECT_EQ(ListeningSockets::parseKernelTable(ipv6),
              (std::vector<ListeningSocket>{{QHostAddress("::1"), 11434, 998},
                                            {QHostAddress("::"), 80, 1001},
                                            {QHostAddress("::ffff:127.0.0.1"), 8080, 65534},
                                            {QHostAddress("2001:db8::1"), 443, 33}}));
}

// Connections come from the same tables: a listening line, a line in state "06" and the line with
// a 'G' in its remote address yield nothing, while established, "03" and half-closed lines are
// kept with both ends' addresses and ports.
TEST(ListeningSockets, TheKernelsTablesGiveTheEndsOfConnectionsWithTheirOwners)
{
    // 127.0.0.1:11434 serving 127.0.0.1:40000, both ends; a closed one; a listener.
    const QByteArray ipv4 = kTableHeading +
                            tableLine("0100007F:2CAA", "01", 1001, "0100007F:9C40") +
                            tableLine("0100007F:9C40", "01", 1000, "0100007F:2CAA") +
                            tableLine("0100007F:2CAA", "03", 1001, "0100007F:9C41", 0) +
                            tableLine("0100007F:2CAA", "06", 0, "0100007F:9C42", 0) +
                            tableLine("0100007F:2CAA", "0A", 1001) +
                            tableLine("0100007F:2CAA", "01", 1001, "0100007G:9C40");
    // The last field, held, is false only for the "03" line, the one written with inode 0, so no
    // process holding a socket shows as an inode of 0.
    EXPECT_EQ(
        ListeningSockets::parseKernelConnections(ipv4),
        (std::vector<ConnectedSocket>{
            {QHostAddress("127.0.0.1"), 11434, QHostAddress("127.0.0.1"), 40000, 1001, true},
            {QHostAddress("127.0.0.1"), 40000, QHostAddress("127.0.0.1"), 11434, 1000, true},
            {QHostAddress("127.0.0.1"), 11434, QHostAddress("127.0.0.1"), 40001, 1001, false}}));

    // A dual-stack server's end of an IPv4 connection, half closed.
    const QByteArray ipv6 =
        kTableHeading + tableLine("0000000000000000FFFF00000100007F:2CAA", "05", 1001,
                                  "0000000000000000FFFF00000100007F:9C40");
    // A dual-stack server's end of an IPv4 connection keeps its IPv4-mapped addresses, as a
    // listener's do.
    EXPECT_EQ(
        ListeningSockets::parseKernelConnections(ipv6),
        (std::vector<ConnectedSocket>{{QHostAddress("::ffff:127.0.0.1"), 11434,
                                       QHostAddress("::ffff:127.0.0.1"), 40000, 1001, true}}));
    // A line that parseKernelConnections takes is not also taken as a listener by
    // parseKernelTable.
    EXPECT_TRUE(ListeningSockets::parseKernelTable(ipv6).empty());
}

// The first regular uid is read from UID_MIN in login.defs text, with 1000 used whenever no
// uncommented, numeric UID_MIN is found.
TEST(ListeningSockets, TheFirstRegularUidComesFromLoginDefs)
{
    // Each case is named so that SCOPED_TRACE shows which text failed.
    const struct {
        const char *name;
        QByteArray text;
        std::uint32_t first;
    } cases[] = {
        {"Debian's", "# comment\nSYS_UID_MIN\t\t  100\nUID_MIN\t\t\t 1000\nUID_MAX\t\t\t60000\n",
         1000},
        {"lowered", "UID_MIN 500\n", 500},
        {"none named", "UID_MAX 60000\n", 1000},
        {"commented out", "#UID_MIN 10\n", 1000},
        {"not a number", "UID_MIN many\n", 1000},
        {"empty", "", 1000},
    };
    // The Debian-style case also proves that SYS_UID_MIN, whose name ends in UID_MIN, is not
    // mistaken for it: 100 must not be returned.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListeningSockets::parseFirstRegularUser(c.text), c.first);
    }
}

// route is given the addresses a server name resolved to, in order, and returns the address a
// connection would use together with the name of the owner of the listener the kernel would hand
// that connection to, or no name when that listener is the user's own, root's or a system
// account's.
TEST(LoopbackListener, TheListenerThatWouldTakeTheConnectionIsTheOneJudged)
{
    // port + 1 in one case shows that listeners on other ports are never considered.
    constexpr quint16 port = 11434;
    // The fake maps only mallory, nobody and the system account to names, and a foreign owner is
    // reported by that name; uid 1000 stands for the user.
    constexpr std::uint32_t user = 1000, mallory = 1001, nobody = 65534, system = 998;
    // v6Only defaults to false, so a listener made with on("::", ...) is dual-stack and also takes
    // IPv4 connections.
    const auto on = [](const char *address, std::uint32_t owner, bool v6Only = false) {
        return ListeningSocket{QHostAddress(QString::fromLatin1(address)), port, owner, v6Only};
    };
    // Keeps the given order, since route weighs resolved addresses in that order.
    const auto addresses = [](std::initializer_list<const char *> texts) {
        QList<QHostAddress> list;
        for (const char *text : texts)
            list.append(QHostAddress(QString::fromLatin1(text)));
        return list;
    };
    // none is the expected owner for a listener judged the user's own or for no listener at all;
    // refused is the name reported for mallory.
    const std::optional<QString> none;
    const QString refused = QStringLiteral("mallory");
    const struct {
        const char *name;
        std::vector<ListeningSocket> listeners;
        QList<QHostAddress> server; // the address given, or what its name resolved to
        const char *routeTo;
        std::optional<QString> owner;
    } cases[] = {
        {"mallory on the address",
         {on("127.0.0.1", mallory)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         refused},
        {"the user's own on the address, mallory on another loopback address",
         {on("127.0.0.1", user), on("127.0.0.2", mallory)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         none},
        {"mallory alone on another loopback address",
         {on("127.0.0.2", mallory)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         none},
        {"mallory on 127.0.0.1, the user's own on the address 127.0.0.2",
         {on("127.0.0.1", mallory), on("127.0.0.2", user)},
         addresses({"127.0.0.2"}),
         "127.0.0.2",
         none},
        {"mallory on every IPv4 address",
         {on("0.0.0.0", mallory)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         refused},
        {"the user's own on the address, mallory on every IPv4 address",
         {on("0.0.0.0", mallory), on("127.0.0.1", user)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         none},
        {"mallory on the address, the user's own on every IPv4 address",
         {on("0.0.0.0", user), on("127.0.0.1", mallory)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         refused},
        {"mallory on a dual-stack ::",
         {on("::", mallory)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         refused},
        {"mallory on an IPv6-only ::, an IPv4 address",
         {on("::", mallory, true)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         none},
        {"mallory on an IPv6-only ::, an IPv6 address",
         {on("::", mallory, true)},
         addresses({"::1"}),
         "::1",
         refused},
        {"mallory on ::1, an IPv4 address",
         {on("::1", mallory)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         none},
        {"mallory on IPv4-mapped 127.0.0.1",
         {on("::ffff:127.0.0.1", mallory)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         refused},
        {"the IPv4-mapped form of the address",
         {on("127.0.0.1", mallory)},
         addresses({"::ffff:127.0.0.1"}),
         "::ffff:127.0.0.1",
         refused},
        {"the unspecified IPv4 address",
         {on("127.0.0.1", mallory)},
         addresses({"0.0.0.0"}),
         "0.0.0.0",
         refused},
        {"the unspecified IPv6 address", {on("::1", mallory)}, addresses({"::"}), "::", refused},
        {"a name on Debian's address of this computer",
         {on("127.0.1.1", mallory)},
         addresses({"127.0.1.1"}),
         "127.0.1.1",
         refused},
        {"a name for both families, the user's own on the second",
         {on("127.0.0.1", mallory), on("::1", user)},
         addresses({"127.0.0.1", "::1"}),
         "::1",
         none},
        {"a name for both families, nothing on the first, mallory on the second",
         {on("::1", mallory)},
         addresses({"127.0.0.1", "::1"}),
         "127.0.0.1",
         refused},
        {"a name for both families, nothing on either",
         {},
         addresses({"127.0.0.1", "::1"}),
         "127.0.0.1",
         none},
        {"a name that resolves elsewhere",
         {on("0.0.0.0", mallory), on("::", mallory)},
         addresses({"192.0.2.7"}),
         "192.0.2.7",
         none},
        {"a name elsewhere first, then here",
         {on("127.0.0.1", mallory)},
         addresses({"192.0.2.7", "127.0.0.1"}),
         "192.0.2.7",
         none},
        {"this computer's network address",
         {on("0.0.0.0", mallory)},
         addresses({"192.168.1.5"}),
         "192.168.1.5",
         refused},
        {"mallory on another port",
         {{QHostAddress("127.0.0.1"), port + 1, mallory}},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         none},
        {"root on the address", {on("127.0.0.1", 0)}, addresses({"127.0.0.1"}), "127.0.0.1", none},
        {"a system account on every address",
         {on("::", system)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         none},
        {"nobody on every address",
         {on("::", nobody)},
         addresses({"127.0.0.1"}),
         "127.0.0.1",
         QStringLiteral("nobody")},
    };
    // A fresh fake for each case, so that no listener of one case is seen by the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeListeningSockets sockets;
        sockets.names = {{mallory, "mallory"}, {nobody, "nobody"}, {system, "ollama"}};
        sockets.interfaces = addresses({"127.0.0.1", "192.168.1.5", "::1"});
        sockets.sockets = c.listeners;
        const auto found = loopbackListener::route(c.server, port, sockets);
        // Every case here expects a route; the error text is printed if one fails.
        ASSERT_TRUE(found.ok()) << found.error().toStdString();
        EXPECT_EQ(found->address, QHostAddress(QString::fromLatin1(c.routeTo)));
        EXPECT_EQ(found->foreignOwner, c.owner);
    }
}

// When the fake's tables cannot be read, no address on this computer can be judged, so route fails
// for each of them and succeeds only for one elsewhere.
TEST(LoopbackListener, WithoutTheKernelsTableOnlyAddressesElsewhereAreUsed)
{
    FakeListeningSockets sockets;
    sockets.unreadable = QStringLiteral("no table");
    sockets.interfaces = {QHostAddress("192.168.1.5")};
    for (const char *here : {"127.0.0.1", "::1", "0.0.0.0", "192.168.1.5"}) {
        SCOPED_TRACE(here);
        EXPECT_FALSE(loopbackListener::route({QHostAddress(here)}, 11434, sockets).ok());
    }
    const auto elsewhere = loopbackListener::route({QHostAddress("192.0.2.7")}, 11434, sockets);
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_EQ(elsewhere->address, QHostAddress("192.0.2.7"));
    // An empty list of resolved addresses is an error, not a route.
    EXPECT_FALSE(loopbackListener::route({}, 11434, sockets).ok());
}

// Against the real kernel tables: a listener of this process must be listed under the effective
// uid and routed to with no foreign owner.
TEST(LoopbackListener, TheKernelShowsAListenerOfThisProcessAsTheUsersOwn)
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, read back through serverPort().
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ProcListeningSockets sockets;
    const auto listening = sockets.listening();
    ASSERT_TRUE(listening.ok()) << listening.error().toStdString();
    // operator== compares every field, so the address, port and owner must all match.
    EXPECT_NE(std::find(listening->begin(), listening->end(),
                        ListeningSocket{QHostAddress("127.0.0.1"), server.serverPort(),
                                        std::uint32_t(::geteuid())}),
              listening->end());
    const auto route =
        loopbackListener::route({QHostAddress("127.0.0.1")}, server.serverPort(), sockets);
    ASSERT_TRUE(route.ok());
    EXPECT_EQ(*route, (loopbackListener::Route{QHostAddress("127.0.0.1"), std::nullopt}));
}

// Against the real tables: the dual-stack listener must be reported as not IPv6-only, and the
// IPv6-only one as such wherever the kernel's socket diagnostics can be asked.
TEST(LoopbackListener, TheKernelTellsWhichListenersOnEveryIPv6AddressServeIPv4Too)
{
    // Qt makes a socket on QHostAddress::Any dual-stack and one on AnyIPv6 IPv6-only.
    QTcpServer dualStack;
    QTcpServer v6Only;
    // Both listeners are needed; without IPv6 the test has nothing to compare.
    if (!dualStack.listen(QHostAddress::Any, 0) || !v6Only.listen(QHostAddress::AnyIPv6, 0))
        GTEST_SKIP() << "this computer has no IPv6";
    const auto listening = ProcListeningSockets().listening();
    ASSERT_TRUE(listening.ok()) << listening.error().toStdString();
    // Ports are chosen by the system, so a port alone finds each listener.
    const auto at = [&](quint16 port) {
        return std::find_if(listening->begin(), listening->end(),
                            [&](const ListeningSocket &socket) { return socket.port == port; });
    };
    ASSERT_NE(at(dualStack.serverPort()), listening->end());
    ASSERT_NE(at(v6Only.serverPort()), listening->end());
    // This holds whether or not diagnostics are available, since sockets on :: are otherwise
    // reported as dual-stack.
    EXPECT_FALSE(at(dualStack.serverPort())->v6Only);
    // Opening a netlink socket-diagnostics socket only checks that such queries are allowed here;
    // it is closed at once and never sent anything.
    const int diagnostics = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diagnostics < 0)
        GTEST_SKIP() << "the kernel's socket diagnostics cannot be asked here, so every socket "
                        "on :: is taken to serve IPv4 too";
    ::close(diagnostics);
    EXPECT_TRUE(at(v6Only.serverPort())->v6Only);
}

// connectionOwner judges one connection by the server's end of it found in the kernel's tables,
// and falls back on the listener only where that end cannot tell.
TEST(LoopbackListener, TheServersEndOfTheConnectionItselfIsJudged)
{
    // ours is the client's own port on every connection built below.
    constexpr quint16 port = 11434, ours = 40000;
    constexpr std::uint32_t user = 1000, mallory = 1001, nobody = 65534, system = 998;
    const QHostAddress loopback("127.0.0.1");
    // held tells whether a process holds the socket; false stands for a connection still waiting
    // in a listener's queue.
    const auto end = [&](const char *local, quint16 localPort, const char *remote,
                         quint16 remotePort, std::uint32_t owner, bool held = true) {
        return ConnectedSocket{QHostAddress(QString::fromLatin1(local)),
                               localPort,
                               QHostAddress(QString::fromLatin1(remote)),
                               remotePort,
                               owner,
                               held};
    };
    // The server's end of this connection, and this process's own.
    const auto serverEnd = [&](std::uint32_t owner, bool held = true) {
        // Local is the server's address and port, remote is this process's end.
        return end("127.0.0.1", port, "127.0.0.1", ours, owner, held);
    };
    // The client's end of the same connection, owned by the user; it must never be taken for the
    // server's end.
    const ConnectedSocket ownEnd = end("127.0.0.1", ours, "127.0.0.1", port, user);
    const auto listener = [&](const char *address, std::uint32_t owner) {
        return ListeningSocket{QHostAddress(QString::fromLatin1(address)), port, owner};
    };
    using Judged = std::variant<std::optional<QString>, bool>; // an owner, or an error
    const Judged trusted = std::optional<QString>();
    const Judged refused = std::optional<QString>(QStringLiteral("mallory"));
    const Judged unchecked = true;
    // The cases show that only an end with the server's port as local port and ours as remote port
    // is judged, that a waiting end listed under uid 0 is judged by the listener whose queue it is
    // in, and that a missing end is an error while a listener is there.
    const struct {
        const char *name;
        std::vector<ConnectedSocket> ends;
        std::vector<ListeningSocket> listeners;
        Judged judged;
        const char *server = "127.0.0.1";
    } cases[] = {
        {"mallory's end, though the user's own listener took the address",
         {serverEnd(mallory), ownEnd},
         {listener("127.0.0.1", user)},
         refused},
        {"the user's own end", {serverEnd(user), ownEnd}, {listener("127.0.0.1", user)}, trusted},
        {"root's end", {serverEnd(0), ownEnd}, {}, trusted},
        {"a system account's end", {serverEnd(system), ownEnd}, {}, trusted},
        {"nobody's end", {serverEnd(nobody), ownEnd}, {}, std::optional<QString>("nobody")},
        {"mallory's end of another client's connection, the user's of this one",
         {end("127.0.0.1", port, "127.0.0.1", ours + 1, mallory), serverEnd(user), ownEnd},
         {listener("0.0.0.0", user)},
         trusted},
        {"mallory's own client end, connected to this process's port",
         {end("127.0.0.1", ours, "127.0.0.1", port, mallory), serverEnd(user)},
         {listener("127.0.0.1", user)},
         trusted},
        {"a dual-stack listener's end of an IPv4 connection",
         {end("::ffff:127.0.0.1", port, "::ffff:127.0.0.1", ours, mallory), ownEnd},
         {listener("::", mallory)},
         refused},
        {"waiting in mallory's queue, listed as root's",
         {serverEnd(0, false), ownEnd},
         {listener("0.0.0.0", mallory)},
         refused},
        {"waiting in the user's own queue",
         {serverEnd(0, false), ownEnd},
         {listener("127.0.0.1", user)},
         trusted},
        {"waiting in a queue of a listener that is gone",
         {serverEnd(0, false), ownEnd},
         {},
         unchecked},
        {"no server's end while the user's own listener is there",
         {ownEnd},
         {listener("127.0.0.1", user)},
         unchecked},
        {"no server's end and no listener: forwarded elsewhere by the system",
         {ownEnd},
         {},
         trusted},
        {"a server elsewhere", {}, {listener("0.0.0.0", mallory)}, trusted, "192.0.2.7"},
        {"this computer's network address",
         {end("192.168.1.5", port, "192.168.1.5", ours, mallory),
          end("192.168.1.5", ours, "192.168.1.5", port, user)},
         {listener("0.0.0.0", mallory)},
         refused,
         "192.168.1.5"},
    };
    // Each case gets a fresh fake with the same names and interfaces, and only the connections and
    // listeners differ.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeListeningSockets sockets;
        sockets.names = {{mallory, "mallory"}, {nobody, "nobody"}, {system, "ollama"}};
        sockets.interfaces = {loopback, QHostAddress("192.168.1.5")};
        sockets.connections = c.ends;
        sockets.sockets = c.listeners;
        const QHostAddress server(QString::fromLatin1(c.server));
        // The connection is given as server address and port, then client address and port; here
        // the client uses the server's address.
        const auto found = loopbackListener::connectionOwner({server, port, server, ours}, sockets);
        // For an expected error only the failure is checked.
        if (std::holds_alternative<bool>(c.judged)) {
            EXPECT_FALSE(found.ok());
            continue;
        }
        ASSERT_TRUE(found.ok()) << found.error().toStdString();
        EXPECT_EQ(*found, std::get<std::optional<QString>>(c.judged));
    }

    // Without the kernel's tables, a connection on this computer cannot be judged.
    FakeListeningSockets unreadable;
    unreadable.unreadable = QStringLiteral("no table");
    // The result is tested as a bool: false means connectionOwner gave an error.
    EXPECT_FALSE(loopbackListener::connectionOwner({loopback, port, loopback, ours}, unreadable));
    // A server elsewhere needs no table, so it is judged even when the tables cannot be read.
    EXPECT_TRUE(loopbackListener::connectionOwner(
        {QHostAddress("192.0.2.7"), port, QHostAddress("192.168.1.5"), ours}, unreadable));
}

// Against the real tables: the server's end of this process's own connection is checked both while
// it waits in the queue and once accepted, and judged the user's own both times.
TEST(LoopbackListener, TheKernelShowsTheServersEndOfAConnectionOfThisProcessAsTheUsersOwn)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ProcListeningSockets sockets;
    QTcpSocket client;
    // Both ends are this process's, on the loopback address.
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // Waits up to ten seconds; the error string tells why if the connection was not made.
    ASSERT_TRUE(client.waitForConnected(10000)) << client.errorString().toStdString();
    // Seen from the client, the peer is the server, so its address and port fill the server's
    // fields.
    const loopbackListener::Connection connection{client.peerAddress(), client.peerPort(),
                                                  client.localAddress(), client.localPort()};
    // The server's end is found by ports alone: local port the server's, remote port the client's.
    const auto serversEnd = [&](const std::vector<ConnectedSocket> &ends) {
        return std::find_if(ends.begin(), ends.end(), [&](const ConnectedSocket &end) {
            return end.localPort == connection.serverPort &&
                   end.remotePort == connection.clientPort;
        });
    };
    // Judged while it waits in the listener's queue, and once taken: a missing end, with the
    // listener there, could not be judged at all.
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "waiting");
        // The accepted socket is deleted at the end of each pass.
        std::unique_ptr<QTcpSocket> accepted;
        if (taken) {
            // Accepting takes the connection out of the listener's queue, after which the kernel
            // lists its end under this process.
            ASSERT_TRUE(server.waitForNewConnection(10000));
            accepted.reset(server.nextPendingConnection());
        }
        const auto ends = sockets.connected();
        ASSERT_TRUE(ends.ok()) << ends.error().toStdString();
        const auto found = serversEnd(*ends);
        ASSERT_NE(found, ends->end());
        // Before the accept no process holds the server's end; afterwards this one does.
        EXPECT_EQ(found->held, taken);
        if (taken) {
            // The owner is checked only once taken, since a waiting end is listed under another
            // uid, as the fixtures above show with uid 0.
            EXPECT_EQ(found->owner, ::geteuid());
        }
        const auto judged = loopbackListener::connectionOwner(connection, sockets);
        ASSERT_TRUE(judged.ok()) << judged.error().toStdString();
        // While waiting, the end is judged by this process's own listener; once taken, by its own
        // uid.
        EXPECT_EQ(*judged, std::nullopt);
    }
}
