// A model server on a loopback port belongs to someone: when another regular account runs it,
// neither the program's status probe nor the real service sends it anything, and the server
// form (of the Intelligence pane and the setup page) says why; run by the user or a system
// account, it is used as before.
#include "AIContract/LocalModelServerSettings.h"
#include "Design/Controls/DesignText.h"
#include "Foundation/PreferenceStore.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Model/LocalModelServerForm.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "support/EventWait.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/ServiceProcess.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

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
// again at the end; one left behind by an interrupted run is taken over and removed too.
class ScratchAccount {
public:
    static constexpr const char *name = "vintrel-peer";

    ScratchAccount()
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
            QProcess::execute(QStringLiteral("userdel"), {QString::fromLatin1(name)});
    }
    ScratchAccount(const ScratchAccount &) = delete;
    ScratchAccount &operator=(const ScratchAccount &) = delete;

    const std::optional<Account> &account() const { return m_account; }
    const char *missing() const { return m_missing; }

private:
    std::optional<Account> m_account;
    const char *m_missing = "";
};

// The model server child run as `account`: it listens on a loopback port and logs what
// reaches it.
class ServerOf {
public:
    explicit ServerOf(const Account &account)
    {
        m_process.setProgram(testPaths::modelServerChild());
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
    QString endpoint() { return QStringLiteral("http://127.0.0.1:%1/v1").arg(port()); }
    // The connections that reached it.
    int connections()
    {
        read();
        return int(m_lines.count(QStringLiteral("connection")));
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
        m_status->refresh();
        waitUntil([&] { return !m_status->isChecking(); });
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
