/*
 * Tests LibsecretStore against a private D-Bus session with a gnome-keyring daemon, set up by
 * PrivateKeyring, and then against a bus address where nothing listens. The first test skips
 * itself when the daemons are missing or fail to start. Both tests check SecretStatus kinds:
 * notFound for absent items, failed when there is no service.
 */
#include "Platform/LibsecretStore.h"

#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using namespace vintrel;

namespace {

// A private session bus with a keyring daemon on it, in a temporary home folder, for as long
// as the object lives. GLib keeps the first session bus it opens for the whole process, so a
// test that uses this runs alone in its process (CTest runs each test so).
class PrivateKeyring {
public:
    // Any failure returns early and leaves m_ready false, so the test skips instead of failing.
    PrivateKeyring()
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
            return;
        QDir(m_dir.path()).mkpath("home");
        QDir(m_dir.path()).mkpath("run");
        QFile::setPermissions(m_dir.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // --print-address=1 writes the bus address to standard output, and the first line read is
        // taken as the address.
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_bus.waitForReadyRead(10000))
            return;
        const QByteArray address = m_bus.readLine().trimmed();
        // The environment is switched only once the bus is up, so the keyring daemon started next
        // and the store both use the private home, runtime folder and bus.
        m_home =
            std::make_unique<ScopedEnvironment>("HOME", QFile::encodeName(m_dir.filePath("home")));
        m_runtime = std::make_unique<ScopedEnvironment>("XDG_RUNTIME_DIR",
                                                        QFile::encodeName(m_dir.filePath("run")));
        m_address = std::make_unique<ScopedEnvironment>("DBUS_SESSION_BUS_ADDRESS", address);
        // An unlocked login keyring, made on first start with the password given on its input.
        m_keyring.start("gnome-keyring-daemon",
                        {"--unlock", "--foreground", "--components=secrets"});
        if (!m_keyring.waitForStarted(10000))
            return;
        m_keyring.write("vintrel-test");
        m_keyring.waitForBytesWritten(3000);
        // Closing input marks the end of the password, which the daemon reads to unlock or create
        // the login keyring.
        m_keyring.closeWriteChannel();
        // Ready only once org.freedesktop.secrets is owned on the bus; before that, store calls
        // would find no service.
        m_ready = waitForName();
    }
    ~PrivateKeyring()
    {
        // The keyring goes before the bus it is connected to. Each process gets three seconds
        // after terminate before it is killed.
        for (QProcess *process : {&m_keyring, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(3000))
                    process->kill();
                process->waitForFinished(3000);
            }
        }
    }
    bool ready() const { return m_ready; }

private:
    // Asks the bus every 50 ms, for up to ten seconds, whether the secrets name has an owner; each
    // dbus-send call may take up to three seconds.
    bool waitForName()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            QProcess ask;
            ask.start("dbus-send",
                      {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                       "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
            ask.waitForFinished(3000);
            if (ask.readAllStandardOutput().contains("boolean true"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    std::unique_ptr<ScopedEnvironment> m_home, m_runtime, m_address;
    bool m_ready = false;
};

} // namespace

TEST(LibsecretStore, KeepsSecretsInTheDesktopKeyring)
{
    PrivateKeyring keyring;
    if (!keyring.ready())
        GTEST_SKIP() << "no private session bus with a keyring daemon";
    LibsecretStore store;
    QByteArray data;
    // Before anything is added, update and remove fail as notFound too, so update never creates an
    // item.
    EXPECT_EQ(store.find("app.pelto.capture", "cloud", &data).kind, SecretStatus::Kind::notFound);
    EXPECT_EQ(store.update("app.pelto.capture", "cloud", "x").kind, SecretStatus::Kind::notFound);
    EXPECT_EQ(store.remove("app.pelto.capture", "cloud").kind, SecretStatus::Kind::notFound);

    // The non-ASCII value must come back byte for byte.
    const SecretStatus added = store.add("app.pelto.capture", "cloud", "sëcret");
    ASSERT_TRUE(added.ok()) << added.code << " " << added.detail.toStdString();
    ASSERT_TRUE(store.find("app.pelto.capture", "cloud", &data).ok());
    EXPECT_EQ(data, "sëcret");
    ASSERT_TRUE(store.update("app.pelto.capture", "cloud", "second").ok());
    ASSERT_TRUE(store.find("app.pelto.capture", "cloud", &data).ok());
    EXPECT_EQ(data, "second");
    // Items are told apart by service and account.
    EXPECT_EQ(store.find("app.pelto.capture", "other", &data).kind, SecretStatus::Kind::notFound);
    EXPECT_EQ(store.find("another.service", "cloud", &data).kind, SecretStatus::Kind::notFound);

    ASSERT_TRUE(store.remove("app.pelto.capture", "cloud").ok());
    EXPECT_EQ(store.find("app.pelto.capture", "cloud", &data).kind, SecretStatus::Kind::notFound);
}

// Reads fail as failed rather than notFound here, and a failed write carries a detail message.
TEST(LibsecretStore, WithoutASecretServiceReadsFindNothingAndWritesFail)
{
    QTemporaryDir dir;
    // A bus address where nothing listens.
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS",
                              "unix:path=" + QFile::encodeName(dir.filePath("no-bus")));
    LibsecretStore store;
    QByteArray data;
    const SecretStatus read = store.find("app.pelto.capture", "cloud", &data);
    EXPECT_EQ(read.kind, SecretStatus::Kind::failed);
    const SecretStatus written = store.add("app.pelto.capture", "cloud", "v");
    EXPECT_EQ(written.kind, SecretStatus::Kind::failed);
    EXPECT_FALSE(written.detail.isEmpty());
}
