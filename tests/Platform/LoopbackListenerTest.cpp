// Whom a server on a loopback port belongs to, read from the kernel's socket tables.
#include "Platform/LoopbackListener.h"
#include "Platform/ListeningSockets.h"

#include "support/FakeListeningSockets.h"

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>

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

TEST(LoopbackListener, AnotherRegularUsersListenerOnTheLoopbackPortIsNamed)
{
    // The listeners, as the kernel lists them, on the port of the default address.
    const struct {
        const char *name;
        QByteArray line; // with the uid left to the owner below
        bool ipv6;
        bool takesTheCall; // whether a connection to 127.0.0.1:11434 could reach it
    } listeners[] = {
        {"127.0.0.1", "0100007F:2CAA", false, true},
        {"every IPv4 address", "00000000:2CAA", false, true},
        {"another loopback address", "0200007F:2CAA", false, true},
        {"::1", "00000000000000000000000001000000:2CAA", true, true},
        {"every address", "00000000000000000000000000000000:2CAA", true, true},
        {"IPv4-mapped 127.0.0.1", "0000000000000000FFFF00000100007F:2CAA", true, true},
        {"a network address", "0501A8C0:2CAA", false, false},
        {"another port", "0100007F:2CAB", false, false},
    };
    const struct {
        const char *name;
        std::uint32_t uid;
        std::optional<QString> refused; // the name given
    } owners[] = {
        {"the user", 1000, std::nullopt},
        {"root", 0, std::nullopt},
        {"a system account", 998, std::nullopt},
        {"another regular account", 1001, QStringLiteral("mallory")},
        {"nobody", 65534, QStringLiteral("nobody")},
    };
    const QUrl endpoint(QStringLiteral("http://127.0.0.1:11434/v1"));
    for (const auto &listener : listeners) {
        for (const auto &owner : owners) {
            SCOPED_TRACE(std::string(listener.name) + ", " + owner.name);
            FakeListeningSockets sockets;
            sockets.names = {{1001, "mallory"}, {65534, "nobody"}, {998, "ollama"}};
            // A listener of the user on the same port does not hide the other one.
            sockets.sockets = ListeningSockets::parseKernelTable(
                kTableHeading + tableLine("0100007F:2CAA", "0A", 1000) +
                tableLine(listener.line, "0A", owner.uid));
            ASSERT_EQ(sockets.sockets.size(), 2u);
            const auto found = loopbackListener::foreignOwner(endpoint, sockets);
            ASSERT_TRUE(found.ok());
            EXPECT_EQ(*found, listener.takesTheCall ? owner.refused : std::nullopt);
        }
    }
}

TEST(LoopbackListener, OnlyAddressesOfThisComputerAreChecked)
{
    FakeListeningSockets sockets;
    sockets.names = {{1001, "mallory"}};
    sockets.sockets = {{QHostAddress("0.0.0.0"), 11434, 1001},
                       {QHostAddress("::"), 11434, 1001},
                       {QHostAddress("0.0.0.0"), 80, 1001}};
    const struct {
        const char *endpoint;
        bool checked;
    } cases[] = {
        {"http://127.0.0.1:11434/v1", true},
        {"http://127.1.2.3:11434/v1", true},
        {"http://localhost:11434/v1", true},
        {"http://LocalHost.:11434/v1", true},
        {"http://models.localhost:11434/v1", true},
        {"http://[::1]:11434/v1", true},
        {"http://[::ffff:127.0.0.1]:11434/v1", true},
        {"http://0.0.0.0:11434/v1", true},
        {"http://[::]:11434/v1", true},
        {"http://localhost/v1", true},   // port 80
        {"https://localhost/v1", false}, // port 443: nothing listens
        {"http://192.168.1.5:11434/v1", false},
        {"http://models.example:11434/v1", false},
        {"http://localhost.example:11434/v1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint);
        const auto found =
            loopbackListener::foreignOwner(QUrl(QString::fromLatin1(c.endpoint)), sockets);
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(*found, c.checked ? std::optional<QString>("mallory") : std::nullopt);
    }

    // Without the kernel's table nobody can be trusted, except far away.
    sockets.unreadable = QStringLiteral("no table");
    EXPECT_FALSE(loopbackListener::foreignOwner(QUrl("http://127.0.0.1:11434/v1"), sockets).ok());
    EXPECT_TRUE(loopbackListener::foreignOwner(QUrl("http://192.168.1.5:11434/v1"), sockets).ok());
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
    const QUrl endpoint(QStringLiteral("http://127.0.0.1:%1/v1").arg(server.serverPort()));
    const auto owner = loopbackListener::foreignOwner(endpoint, sockets);
    ASSERT_TRUE(owner.ok());
    EXPECT_EQ(*owner, std::nullopt);
}
