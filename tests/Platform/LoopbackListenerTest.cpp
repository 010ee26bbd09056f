// Whom a server on a loopback port belongs to, read from the kernel's socket tables.
#include "Platform/LoopbackListener.h"
#include "Platform/ListeningSockets.h"

#include "support/FakeListeningSockets.h"

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vintrel;
using vintrel::testing::FakeListeningSockets;

namespace {

const QByteArray kTableHeading = "  sl  local_address rem_address   st tx_queue rx_queue tr "
                                 "tm->when retrnsmt   uid  timeout inode\n";

// One line of /proc/net/tcp or /proc/net/tcp6 as the kernel writes it (on a little-endian
// computer, as the fixtures are), for the socket at `local` in `state` made by `uid`.
QByteArray tableLine(const QByteArray &local, const QByteArray &state, std::uint32_t uid)
{
    const QByteArray remote = local.size() > 13 ? QByteArray(32, '0') + ":0000" : "00000000:0000";
    return "   0: " + local + " " + remote + " " + state +
           " 00000000:00000000 00:00000000 00000000  " + QByteArray::number(uid) +
           "        0 41172 1 0000000000000000 100 0 0 10 0\n";
}

} // namespace

TEST(ListeningSockets, TheKernelsTablesGiveTheListeningSocketsWithTheirOwners)
{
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

TEST(ListeningSockets, TheFirstRegularUidComesFromLoginDefs)
{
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListeningSockets::parseFirstRegularUser(c.text), c.first);
    }
}

TEST(LoopbackListener, TheListenerThatWouldTakeTheConnectionIsTheOneJudged)
{
    constexpr quint16 port = 11434;
    constexpr std::uint32_t user = 1000, mallory = 1001, nobody = 65534, system = 998;
    const auto on = [](const char *address, std::uint32_t owner, bool v6Only = false) {
        return ListeningSocket{QHostAddress(QString::fromLatin1(address)), port, owner, v6Only};
    };
    const auto addresses = [](std::initializer_list<const char *> texts) {
        QList<QHostAddress> list;
        for (const char *text : texts)
            list.append(QHostAddress(QString::fromLatin1(text)));
        return list;
    };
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeListeningSockets sockets;
        sockets.names = {{mallory, "mallory"}, {nobody, "nobody"}, {system, "ollama"}};
        sockets.interfaces = addresses({"127.0.0.1", "192.168.1.5", "::1"});
        sockets.sockets = c.listeners;
        const auto found = loopbackListener::route(c.server, port, sockets);
        ASSERT_TRUE(found.ok()) << found.error().toStdString();
        EXPECT_EQ(found->address, QHostAddress(QString::fromLatin1(c.routeTo)));
        EXPECT_EQ(found->foreignOwner, c.owner);
    }
}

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
    EXPECT_FALSE(loopbackListener::route({}, 11434, sockets).ok());
}

TEST(LoopbackListener, TheKernelShowsAListenerOfThisProcessAsTheUsersOwn)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ProcListeningSockets sockets;
    const auto listening = sockets.listening();
    ASSERT_TRUE(listening.ok()) << listening.error().toStdString();
    EXPECT_NE(std::find(listening->begin(), listening->end(),
                        ListeningSocket{QHostAddress("127.0.0.1"), server.serverPort(),
                                        std::uint32_t(::geteuid())}),
              listening->end());
    const auto route =
        loopbackListener::route({QHostAddress("127.0.0.1")}, server.serverPort(), sockets);
    ASSERT_TRUE(route.ok());
    EXPECT_EQ(*route, (loopbackListener::Route{QHostAddress("127.0.0.1"), std::nullopt}));
}

TEST(LoopbackListener, TheKernelTellsWhichListenersOnEveryIPv6AddressServeIPv4Too)
{
    // Qt makes a socket on QHostAddress::Any dual-stack and one on AnyIPv6 IPv6-only.
    QTcpServer dualStack;
    QTcpServer v6Only;
    if (!dualStack.listen(QHostAddress::Any, 0) || !v6Only.listen(QHostAddress::AnyIPv6, 0))
        GTEST_SKIP() << "this computer has no IPv6";
    const auto listening = ProcListeningSockets().listening();
    ASSERT_TRUE(listening.ok()) << listening.error().toStdString();
    const auto at = [&](quint16 port) {
        return std::find_if(listening->begin(), listening->end(),
                            [&](const ListeningSocket &socket) { return socket.port == port; });
    };
    ASSERT_NE(at(dualStack.serverPort()), listening->end());
    ASSERT_NE(at(v6Only.serverPort()), listening->end());
    EXPECT_FALSE(at(dualStack.serverPort())->v6Only);
    const int diagnostics = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diagnostics < 0)
        GTEST_SKIP() << "the kernel's socket diagnostics cannot be asked here, so every socket "
                        "on :: is taken to serve IPv4 too";
    ::close(diagnostics);
    EXPECT_TRUE(at(v6Only.serverPort())->v6Only);
}
