// A model server on a loopback port belongs to someone: when another regular account runs it,
// neither the program's status probe nor the real service sends it anything, and the server
// form (of the Intelligence pane and the setup page) says why; run by the user or a system
// account, it is used as before. What is judged is the connection that would carry the
// request, so a port that changes hands after its listener was looked at gets nothing either.
#include "AIContract/LocalModelServerSettings.h"
#include "Design/Controls/DesignText.h"
#include "Foundation/PreferenceStore.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Model/LocalModelServerForm.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "support/EventWait.h"
#include "support/FakeListeningSockets.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/ServiceProcess.h"
#include "support/TestHttpServer.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

struct Account {
    QString name;
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<Account> accountNamed(const char *name)
{
    const passwd *entry = ::getpwnam(name);
    if (!entry)
        return std::nullopt;
    return Account{QString::fromLocal8Bit(entry->pw_name), entry->pw_uid, entry->pw_gid};
}

Account currentAccount()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return {entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid()),
            ::geteuid(), ::getegid()};
}

// A regular account of the test's own, made with useradd while running as root and removed
// again at the end; one left behind by an interrupted run is taken over and removed too. Tests
// that may run at once take accounts of different names.
class ScratchAccount {
public:
    explicit ScratchAccount(const char *name = "vintrel-peer") : m_name(name)
    {
        if (::geteuid() != 0) {
            m_missing = "making another account needs root";
            return;
        }
        if (!accountNamed(name)) {
            const int made = QProcess::execute(QStringLiteral("useradd"),
                                               {"--no-create-home", "--no-user-group", "--shell",
                                                "/usr/sbin/nologin", QString::fromLatin1(name)});
            if (made != 0) {
                m_missing = "useradd could not make an account";
                return;
            }
        }
        m_account = accountNamed(name);
        if (!m_account)
            m_missing = "the account made by useradd is not there";
    }
    ~ScratchAccount()
    {
        if (m_account)
            QProcess::execute(QStringLiteral("userdel"), {QString::fromLatin1(m_name)});
    }
    ScratchAccount(const ScratchAccount &) = delete;
    ScratchAccount &operator=(const ScratchAccount &) = delete;

    const std::optional<Account> &account() const { return m_account; }
    const char *missing() const { return m_missing; }

private:
    const char *const m_name;
    std::optional<Account> m_account;
    const char *m_missing = "";
};

// The model server child run as `account`: it listens on a loopback port (at `address`, and at
// `atPort` when one is given) and logs what reaches it.
class ServerOf {
public:
    explicit ServerOf(const Account &account, const QString &address = QStringLiteral("127.0.0.1"),
                      quint16 atPort = 0)
    {
        m_process.setProgram(testPaths::modelServerChild());
        m_process.setArguments({address, QString::number(atPort)});
        const uid_t uid = account.uid;
        const gid_t gid = account.gid;
        if (uid != ::geteuid()) {
            m_process.setChildProcessModifier([uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(97);
            });
        }
        m_process.start();
        waitUntil([&] { return port() != 0 || m_process.state() == QProcess::NotRunning; });
    }
    ~ServerOf()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    quint16 port()
    {
        read();
        for (const QString &line : m_lines) {
            if (line.startsWith(u"port "))
                return quint16(line.mid(5).toUInt());
        }
        return 0;
    }
    QString endpoint(const QString &host = QStringLiteral("127.0.0.1"))
    {
        return QStringLiteral("http://%1:%2/v1").arg(host).arg(port());
    }
    // The connections that reached it.
    int connections()
    {
        read();
        return int(m_lines.count(QStringLiteral("connection")));
    }
    // How many bytes each connection it is done with brought.
    std::vector<int> ended()
    {
        read();
        std::vector<int> found;
        for (const QString &line : m_lines) {
            if (line.startsWith(u"ended "))
                found.push_back(line.mid(6).toInt());
        }
        return found;
    }
    // The Host headers of the requests that reached it.
    QStringList hosts()
    {
        read();
        QStringList found;
        for (const QString &line : m_lines) {
            if (line.startsWith(u"host "))
                found.append(line.mid(5));
        }
        return found;
    }

private:
    void read()
    {
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    }

    QProcess m_process;
    QStringList m_lines;
};

// A name that /etc/hosts gives to a loopback address of this computer, other than "localhost"
// and the names under it, which need no lookup: Debian gives the computer's own name 127.0.1.1.
// Without one, a name of the test's own is added to /etc/hosts while running as root and
// removed again at the end; one left behind by an interrupted run is removed too.
class LoopbackName {
public:
    static constexpr const char *added = "vintrel-model-server.test";

    LoopbackName() : m_added(::geteuid() == 0 && hostsLines().contains(addedLine()))
    {
        if (find())
            return;
        if (::geteuid() != 0) {
            m_missing = "no name in /etc/hosts leads to a loopback address, and adding one "
                        "needs root";
            return;
        }
        const QList<QByteArray> lines = hostsLines();
        const QByteArray separator = lines.isEmpty() || lines.back().isEmpty() ? "" : "\n";
        QFile hosts(QStringLiteral("/etc/hosts"));
        if (!hosts.open(QIODevice::Append) || hosts.write(separator + addedLine() + '\n') < 0) {
            m_missing = "/etc/hosts could not be written";
            return;
        }
        hosts.close();
        m_added = true;
        if (!find())
            m_missing = "the name added to /etc/hosts does not resolve";
    }
    ~LoopbackName()
    {
        if (!m_added)
            return;
        QList<QByteArray> lines = hostsLines();
        lines.removeAll(addedLine());
        // Written in place: a container's /etc/hosts is a mount that cannot be replaced.
        QFile hosts(QStringLiteral("/etc/hosts"));
        if (hosts.open(QIODevice::WriteOnly | QIODevice::Truncate))
            hosts.write(lines.join('\n'));
    }
    LoopbackName(const LoopbackName &) = delete;
    LoopbackName &operator=(const LoopbackName &) = delete;

    const QString &name() const { return m_name; }
    // The loopback address it resolves to.
    const QString &address() const { return m_address; }
    const char *missing() const { return m_name.isEmpty() ? m_missing : nullptr; }

private:
    static QByteArray addedLine() { return QByteArray("127.0.0.1\t") + added; }
    static QList<QByteArray> hostsLines()
    {
        QFile hosts(QStringLiteral("/etc/hosts"));
        return hosts.open(QIODevice::ReadOnly) ? hosts.readAll().split('\n') : QList<QByteArray>();
    }

    bool find()
    {
        for (const QByteArray &line : hostsLines()) {
            const QList<QByteArray> fields = line.split('#').front().simplified().split(' ');
            const QHostAddress address(QString::fromLatin1(fields.front()));
            if (fields.size() < 2 || address.protocol() != QAbstractSocket::IPv4Protocol ||
                (address.toIPv4Address() >> 24) != 127)
                continue;
            for (const QByteArray &field : fields.mid(1)) {
                const QString name = QString::fromLatin1(field).toLower();
                if (name == u"localhost" || name.endsWith(u".localhost"))
                    continue;
                const QHostInfo info = QHostInfo::fromName(name);
                const QList<QHostAddress> found = info.addresses();
                const bool loopbackOnly =
                    !found.isEmpty() && std::all_of(found.begin(), found.end(), [](const auto &a) {
                        return a.protocol() == QAbstractSocket::IPv4Protocol &&
                               (a.toIPv4Address() >> 24) == 127;
                    });
                if (info.error() == QHostInfo::NoError && loopbackOnly) {
                    m_name = name;
                    m_address = found.front().toString();
                    return true;
                }
            }
        }
        return false;
    }

    bool m_added;
    QString m_name;
    QString m_address;
    const char *m_missing = "";
};

// What the program says of a server that another user runs.
QString refusalOf(const QString &endpoint, const QString &owner)
{
    return "The model server at " + endpoint + " belongs to another user (" + owner +
           "), so captures are not sent to it.";
}

// The real service's answer to a prepare with the preferences as they are.
Result<Done, PeltoAIError> preparedByTheService()
{
    PeltoAIAnnotationClient client({{}, testPaths::aiService()});
    QObject context;
    std::optional<Result<Done, PeltoAIError>> prepared;
    client.prepare(QStringLiteral("/m"), &context,
                   [&](Result<Done, PeltoAIError> result) { prepared = std::move(result); });
    if (!waitUntil([&] { return prepared.has_value(); }, 20000))
        return PeltoAIError{PeltoAIError::Kind::unreachable, QStringLiteral("no answer")};
    return *prepared;
}

// The real service's answer to the naming of a capture with the preferences as they are.
Result<PeltoAIGenerateResponse, PeltoAIError> generatedByTheService()
{
    PeltoAIAnnotationClient client({{}, testPaths::aiService()});
    QObject context;
    std::optional<Result<PeltoAIGenerateResponse, PeltoAIError>> generated;
    client.generate({text::uuidText(QUuid::createUuid()), QByteArray("jpeg"), "text", "app"},
                    &context, [&](Result<PeltoAIGenerateResponse, PeltoAIError> result) {
                        generated = std::move(result);
                    });
    if (!waitUntil([&] { return generated.has_value(); }, 20000))
        return PeltoAIError{PeltoAIError::Kind::unreachable, QStringLiteral("no answer")};
    return *generated;
}

class ModelServerOwnerTest : public ::testing::Test {
protected:
    ModelServerOwnerTest()
    {
        QDir().mkpath(m_dir.filePath("config"));
        QDir().mkpath(m_dir.filePath("runtime"));
        localModelServerKeys::model.set(QStringLiteral("llava"));
    }
    ~ModelServerOwnerTest() override
    {
        // The service started for the test would wait a minute for clients.
        if (QFileInfo::exists(socketPath()))
            endServiceListeningOn(socketPath());
    }

    // Points the program, and through the preference file the service, at `endpoint`, and
    // waits for the status probe's answer.
    void useServer(const QString &endpoint)
    {
        localModelServerKeys::endpoint.set(endpoint);
        m_store->flush();
        LocalModelServerStatus &status = LocalModelServerStatus::shared();
        status.refresh();
        waitUntil([&] { return !status.isChecking(); });
    }
    QString socketPath() const { return m_dir.filePath("runtime/vintrel/ai-service.sock"); }

    // What the server form shows.
    QString formSays(const LocalModelServerForm &form) const
    {
        const auto *answer = form.findChild<DesignText *>(QStringLiteral("serverStatus"));
        return answer ? answer->text() : QString();
    }

    QTemporaryDir m_dir;
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath("runtime"))};
    ScopedEnvironment m_config{"XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config"))};
    ScopedShared<PreferenceStore> m_store{
        std::make_shared<PreferenceStore>(PreferenceStore::defaultFilePath())};
    ScopedShared<LocalModelServerStatus> m_status{std::make_shared<LocalModelServerStatus>()};
};

} // namespace

TEST_F(ModelServerOwnerTest, NothingIsSentToAServerOfAnotherUserAndTheFormSaysWhy)
{
    ScratchAccount scratch;
    const struct {
        const char *name;
        std::optional<Account> account;
        bool trusted;
    } owners[] = {
        {"the user", currentAccount(), true},
        {"a system account", ::geteuid() == 0 ? accountNamed("daemon") : std::nullopt, true},
        {"another regular account", scratch.account(), false},
    };
    LocalModelServerForm form;
    form.show();
    for (const auto &owner : owners) {
        SCOPED_TRACE(owner.name);
        if (!owner.account)
            continue; // said below
        ServerOf server(*owner.account);
        ASSERT_NE(server.port(), 0) << "the server child did not start as " << owner.name;
        useServer(server.endpoint());
        if (owner.trusted) {
            EXPECT_TRUE(m_status->isReady()) << m_status->problem().toStdString();
            EXPECT_EQ(formSays(form), "Ready: the server offers “llava”.");
            EXPECT_GE(server.connections(), 1);
            continue;
        }
        const QString refusal = "The model server at " + server.endpoint() +
                                " belongs to another user (" + owner.account->name +
                                "), so captures are not sent to it.";
        EXPECT_FALSE(m_status->isReady());
        EXPECT_EQ(formSays(form), refusal);

        // The real service refuses too, the folder and the capture alike.
        PeltoAIAnnotationClient client({{}, testPaths::aiService()});
        QObject context;
        std::optional<Result<Done, PeltoAIError>> prepared;
        client.prepare(QStringLiteral("/m"), &context,
                       [&](Result<Done, PeltoAIError> result) { prepared = std::move(result); });
        ASSERT_TRUE(waitUntil([&] { return prepared.has_value(); }, 20000));
        ASSERT_FALSE(prepared->ok());
        EXPECT_EQ(prepared->error().message(), refusal);
        std::optional<Result<PeltoAIGenerateResponse, PeltoAIError>> generated;
        client.generate({text::uuidText(QUuid::createUuid()), QByteArray("jpeg"), "text", "app"},
                        &context, [&](Result<PeltoAIGenerateResponse, PeltoAIError> result) {
                            generated = std::move(result);
                        });
        ASSERT_TRUE(waitUntil([&] { return generated.has_value(); }, 20000));
        ASSERT_FALSE(generated->ok());
        EXPECT_EQ(generated->error().message(), refusal);
        EXPECT_EQ(server.connections(), 0);
    }
    if (!scratch.account())
        GTEST_SKIP() << "only the user's own server was tried: " << scratch.missing();
}

TEST_F(ModelServerOwnerTest, AServerAtANameOfThisComputerIsJudgedAtTheAddressTheNameGives)
{
    ScratchAccount scratch("vintrel-named");
    if (!scratch.account())
        GTEST_SKIP() << "no other account to listen: " << scratch.missing();
    LoopbackName name;
    if (name.missing())
        GTEST_SKIP() << "no name for a loopback address: " << name.missing();
    LocalModelServerForm form;
    form.show();

    // The user's own server there is asked under its name.
    {
        ServerOf own(currentAccount(), name.address());
        ASSERT_NE(own.port(), 0) << "the user's server did not start at "
                                 << name.address().toStdString();
        useServer(own.endpoint(name.name()));
        EXPECT_TRUE(m_status->isReady()) << m_status->problem().toStdString();
        EXPECT_EQ(formSays(form), "Ready: the server offers “llava”.");
        EXPECT_TRUE(own.hosts().contains(name.name() + ":" + QString::number(own.port())))
            << own.hosts().join(", ").toStdString();
    }

    ServerOf other(*scratch.account(), name.address());
    ASSERT_NE(other.port(), 0) << "the other account's server did not start";
    const QString endpoint = other.endpoint(name.name());
    useServer(endpoint);
    const QString refusal = refusalOf(endpoint, scratch.account()->name);
    EXPECT_FALSE(m_status->isReady());
    EXPECT_EQ(formSays(form), refusal);
    // The real service refuses too, the folder and the capture alike.
    const auto prepared = preparedByTheService();
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().message(), refusal);
    const auto generated = generatedByTheService();
    ASSERT_FALSE(generated.ok());
    EXPECT_EQ(generated.error().message(), refusal);
    EXPECT_EQ(other.connections(), 0);
}

TEST_F(ModelServerOwnerTest, AnotherUsersServerOnAnotherLoopbackAddressIsNotBlamed)
{
    ScratchAccount scratch("vintrel-beside");
    if (!scratch.account())
        GTEST_SKIP() << "no other account to listen: " << scratch.missing();
    LocalModelServerForm form;
    form.show();
    ServerOf own(currentAccount());
    ASSERT_NE(own.port(), 0);
    ServerOf other(*scratch.account(), QStringLiteral("127.0.0.2"), own.port());
    ASSERT_EQ(other.port(), own.port()) << "127.0.0.2 could not be listened on";

    useServer(own.endpoint());
    EXPECT_TRUE(m_status->isReady()) << m_status->problem().toStdString();
    EXPECT_EQ(formSays(form), "Ready: the server offers “llava”.");
    const auto prepared = preparedByTheService();
    EXPECT_TRUE(prepared.ok()) << prepared.error().message().toStdString();
    EXPECT_GE(own.connections(), 2);

    // The other account's server is named where it does listen.
    const QString endpoint = other.endpoint(QStringLiteral("127.0.0.2"));
    useServer(endpoint);
    EXPECT_EQ(formSays(form), refusalOf(endpoint, scratch.account()->name));
    EXPECT_EQ(other.connections(), 0);
}

TEST_F(ModelServerOwnerTest, APortThatChangesHandsBeforeTheConnectionGetsNothingAndTheFormSaysWhy)
{
    constexpr std::uint32_t mallory = 4242;
    TestHttpServer http;
    http.respond(QStringLiteral("/v1/models"),
                 TestHttpServer::Response::withBody(R"({"data":[{"id":"llava:latest"}]})"));
    const QString endpoint = http.url(QStringLiteral("/v1")).toString();
    LocalModelServerForm form;
    form.show();
    {
        // The user's listener when the address is checked, another account's by the time the
        // connection is made.
        ScopedShared<ListeningSockets, HandedOverPort> sockets(std::make_shared<HandedOverPort>(
            http.port(), ::geteuid(), mallory,
            std::map<std::uint32_t, QString>{{mallory, QStringLiteral("mallory")}}));
        useServer(endpoint);
        EXPECT_FALSE(m_status->isReady());
        EXPECT_EQ(formSays(form), refusalOf(endpoint, QStringLiteral("mallory")));
        // The connection was made, and closed before a byte went over it.
        ASSERT_TRUE(waitUntil([&] { return !http.endedConnections().empty(); }));
        EXPECT_EQ(http.endedConnections(), std::vector<qint64>{0});
        EXPECT_TRUE(http.requests().empty());
    }

    // A port that stays the user's is asked as before.
    ScopedShared<ListeningSockets, HandedOverPort> sockets(std::make_shared<HandedOverPort>(
        http.port(), ::geteuid(), ::geteuid(), std::map<std::uint32_t, QString>{}));
    m_status->refresh();
    waitUntil([&] { return !m_status->isChecking(); });
    EXPECT_TRUE(m_status->isReady()) << m_status->problem().toStdString();
    EXPECT_EQ(formSays(form), "Ready: the server offers “llava”.");
    EXPECT_EQ(http.requestCount(QStringLiteral("/v1/models")), 1);
}

TEST_F(ModelServerOwnerTest, AConnectionThatReachesAnotherUsersServerIsClosedUnsent)
{
    ScratchAccount scratch("vintrel-holder");
    if (!scratch.account())
        GTEST_SKIP() << "no other account to listen: " << scratch.missing();
    ServerOf other(*scratch.account());
    ASSERT_NE(other.port(), 0) << "the other account's server did not start";
    // The address check passed over, as when the other account took the port after it: the
    // kernel's own tables tell whose end the connection reached.
    LocalModelServerStatus::Setup setup;
    setup.ownerCheck.route = [](const QList<QHostAddress> &addresses, quint16) {
        return Result<LocalModelServerClient::Route, QString>(
            LocalModelServerClient::Route{addresses.front(), std::nullopt});
    };
    ScopedShared<LocalModelServerStatus> status(std::make_shared<LocalModelServerStatus>(setup));
    LocalModelServerForm form;
    form.show();
    useServer(other.endpoint());
    EXPECT_FALSE(status->isReady());
    EXPECT_EQ(formSays(form), refusalOf(other.endpoint(), scratch.account()->name));
    // Each connection it took was closed before a byte went over it.
    ASSERT_TRUE(waitUntil([&] {
        return other.connections() > 0 && int(other.ended().size()) == other.connections();
    }));
    const std::vector<int> ended = other.ended();
    EXPECT_TRUE(std::all_of(ended.begin(), ended.end(), [](int bytes) { return bytes == 0; }));
    EXPECT_TRUE(other.hosts().isEmpty());

    // The user's own server, reached the same way, is asked.
    ServerOf own(currentAccount());
    ASSERT_NE(own.port(), 0);
    useServer(own.endpoint());
    EXPECT_TRUE(status->isReady()) << status->problem().toStdString();
}
