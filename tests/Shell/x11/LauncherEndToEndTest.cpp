// The launcher users start, with the real program under the test's X server: a launch while
// the program runs hands its URL over by itself; any other launch becomes the program, which
// then explains what the launcher would not decide.

#include "EndToEndFixture.h"
#include "Foundation/InstanceProtocol.h"
#include "Platform/InstanceLock.h"
#include "Platform/SingleInstance.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vintrel;

namespace {

class LauncherEndToEndTest : public vintrel::testing::EndToEndTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        startProgram([](PreferenceStore &) {}); // saves into the test's folder
    }

    struct Launch {
        int status = -1;
        QString errors;
    };
    // Runs `program` to its end, answering the test's own sockets meanwhile.
    static Launch launchFrom(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment,
                             const std::function<void()> &inChild = {})
    {
        QProcess launch;
        launch.setProcessEnvironment(environment);
        if (inChild)
            launch.setChildProcessModifier(inChild);
        launch.start(program, arguments);
        if (!launch.waitForStarted(5000) ||
            !waitFor([&] { return launch.state() == QProcess::NotRunning; }, 30000)) {
            launch.kill();
            launch.waitForFinished(5000);
            return {};
        }
        return {launch.exitStatus() == QProcess::NormalExit ? launch.exitCode() : -1,
                QString::fromLocal8Bit(launch.readAllStandardError())};
    }

    // The launcher alone in a folder of its own, with no program beside it to become.
    QString loneLauncher() const
    {
        const QString lone = path("lone/vintrel");
        if (!QFile::exists(lone)) {
            QDir().mkpath(path("lone"));
            QFile::copy(testPaths::program(), lone);
        }
        return lone;
    }

    // The program the launcher becomes, where the build keeps it.
    static QString programFile()
    {
        return QFileInfo(
                   QFileInfo(testPaths::program()).dir().filePath("../libexec/vintrel/vintrel"))
            .canonicalFilePath();
    }
    static QString executableOf(qint64 processId)
    {
        return QFileInfo(QStringLiteral("/proc/%1/exe").arg(processId)).canonicalFilePath();
    }

    // The runtime folder the program makes in `cache` when it has no other, named after this
    // computer.
    static QString cacheRuntimeFolder(const QString &cache)
    {
        return cache + QStringLiteral("/Vintrel/runtime-") +
               QString::fromStdString(
                   instanceProtocol::portableName(QSysInfo::machineHostName().toStdString()));
    }

    static std::string displayKey()
    {
        return instanceProtocol::displayKey(qgetenv("DISPLAY").toStdString());
    }
    // The lock or socket file of this display's instance in a runtime folder.
    static QString instanceFile(const QString &folder, const char *extension)
    {
        return QDir(folder).filePath(
            QString::fromStdString(instanceProtocol::fileBase(displayKey())) + QLatin1Char('.') +
            QLatin1String(extension));
    }

    // The program's own sockets and those connecting to it: the kernel lists each under the
    // path the program bound, in its runtime folder.
    int socketsInRuntimeFolder() const
    {
        QFile table(QStringLiteral("/proc/net/unix"));
        if (!table.open(QIODevice::ReadOnly))
            return 0;
        return int(table.readAll().count((" " + runtimeFolder() + "/").toUtf8()));
    }
};

} // namespace

TEST_F(LauncherEndToEndTest, ALaterLaunchHandsItsURLToTheRunningProgramWithoutBecomingTheProgram)
{
    // The first launch became the program itself, in the same process.
    EXPECT_EQ(executableOf(m_first.processId()), programFile());

    // A launcher with no program beside it can only hand over: the capture still happens.
    const Launch handed =
        launchFrom(loneLauncher(), {QStringLiteral("vintrel://grab/fullscreen?then=save")}, m_env);
    EXPECT_EQ(handed.status, 0) << handed.errors.toStdString();
    EXPECT_FALSE(savedPicture().isNull()) << "the running program never saved the capture";

    // With no program running, it has nothing to become, and says so.
    m_first.terminate();
    ASSERT_TRUE(m_first.waitForFinished(10000));
    const Launch alone = launchFrom(loneLauncher(), {}, m_env);
    EXPECT_EQ(alone.status, 1);
    EXPECT_TRUE(alone.errors.contains("cannot be started")) << alone.errors.toStdString();
}

TEST_F(LauncherEndToEndTest, ASocketRemovedWhileTheProgramRunsIsMadeAgain)
{
    // As a cleaner of the runtime folder would; the program's lock stays.
    const QString socket = instanceFile(runtimeFolder(), "socket");
    ASSERT_TRUE(QFile::remove(socket));

    const Launch handed = launchFrom(
        testPaths::program(), {QStringLiteral("vintrel://grab/fullscreen?then=save")}, m_env);
    EXPECT_EQ(handed.status, 0) << handed.errors.toStdString();
    EXPECT_FALSE(savedPicture().isNull()) << "the running program never saved the capture";
    EXPECT_EQ(executableOf(m_first.processId()), programFile()) << "the program is still the one";
}

// A runtime folder moved away for a moment (by the user, a cleaner, or the test below) comes
// back with the socket the program bound: later launches still reach the program.
TEST_F(LauncherEndToEndTest, ARuntimeFolderMovedAwayAndBackStillLeadsLaterLaunchesToTheProgram)
{
    const QString folder = runtimeFolder();
    const QString aside = path("run/aside");
    const struct {
        const char *name;
        bool linkMeanwhile; // a link to the moved folder stands in its place for a while
    } cases[] = {{"moved away and back", false}, {"a link in its place meanwhile", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = logLinesWith(folder).size();
        ASSERT_TRUE(QDir().rename(folder, aside));
        // The program has seen the folder go once its log says what it does about it.
        EXPECT_TRUE(waitFor([&] { return logLinesWith(folder).size() > before; }, 20000))
            << "the program never noticed its runtime folder go";
        if (c.linkMeanwhile) {
            ASSERT_TRUE(QFile::link(aside, folder));
            ASSERT_TRUE(QFile::remove(folder));
        }
        ASSERT_TRUE(QDir().rename(aside, folder));
        EXPECT_EQ(launch({}), 0) << logLinesWith(folder).join(u'\n').toStdString();
    }
}

// Without a usable runtime folder the program keeps its instance in the user's cache folder,
// where no other account can make the folder first, as one could in the shared temporary
// folder.
TEST_F(LauncherEndToEndTest, ALaterLaunchFindsTheProgramWhereverItsRuntimeFolderIs)
{
    m_first.terminate();
    ASSERT_TRUE(m_first.waitForFinished(10000));
    QDir().mkpath(path("tmp"));
    const QString temporaryFolder = path("tmp") + QStringLiteral("/vintrel-%1").arg(::getuid());
    const QString inCache = cacheRuntimeFolder(path("cache"));
    const QString inHome = cacheRuntimeFolder(path("home/.cache"));
    const auto takenByAnother = [&] {
        // As another account would take it: `mkdir -m700 /tmp/vintrel-<uid>`.
        QDir().mkpath(temporaryFolder);
        ::chmod(QFile::encodeName(temporaryFolder).constData(), 0700);
        return ::chown(QFile::encodeName(temporaryFolder).constData(), 65534, 65534) == 0;
    };
    const struct {
        const char *name;
        QString runtime; // empty: unset
        bool cache;      // XDG_CACHE_HOME is set
        std::function<bool()> prepare;
        QString folder; // where the program keeps its instance then
    } cases[] = {
        {"the runtime folder", path("run"), true, {}, runtimeFolder()},
        {"a relative runtime folder, which the cache folder stands in for",
         "run",
         true,
         {},
         inCache},
        {"no runtime folder, so the cache folder", {}, true, {}, inCache},
        {"no runtime or cache folder, so the home folder's cache", {}, false, {}, inHome},
        {"the temporary folder's place taken by another account",
         {},
         true,
         takenByAnother,
         inCache},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare && ::geteuid() != 0)
            continue; // only root can give a folder to another account
        if (c.prepare && !c.prepare()) {
            ADD_FAILURE() << "could not prepare the case";
            continue;
        }
        QProcessEnvironment environment = m_env;
        environment.insert("TMPDIR", path("tmp"));
        if (c.runtime.isEmpty())
            environment.remove("XDG_RUNTIME_DIR");
        else
            environment.insert("XDG_RUNTIME_DIR", c.runtime);
        if (!c.cache)
            environment.remove("XDG_CACHE_HOME");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(testPaths::program(), {});
        ASSERT_TRUE(program.waitForStarted());
        EXPECT_TRUE(waitFor(
            [&] {
                return InstanceLock::holder(instanceFile(c.folder, "lock")) ==
                           program.processId() &&
                       QFile::exists(instanceFile(c.folder, "socket"));
            },
            20000))
            << "the program never took the instance in " << c.folder.toStdString();
        struct stat status {};
        EXPECT_EQ(::lstat(QFile::encodeName(c.folder).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u) << "the folder is open to others";

        const Launch handed = launchFrom(loneLauncher(), {}, environment);
        EXPECT_EQ(handed.status, 0) << handed.errors.toStdString();

        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
    }
}

// A launch that cannot use its runtime folder ends, and says why where its user looks: in a
// notice, in the diagnostic log and on standard error. The running program is left alone.
TEST_F(LauncherEndToEndTest, ALaunchThatCannotTrustItsRuntimeFolderSaysWhyInANoticeAndTheLog)
{
    // The panel the running program shows from its start, with no tray under openbox alone, is
    // up first: shown later, it would come over the notice.
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel")); }, 20000));
    const QString folder = runtimeFolder();
    const QString aside = path("run/aside");
    const QString inCache = cacheRuntimeFolder(path("cache"));
    QProcessEnvironment withoutRuntime = m_env;
    withoutRuntime.remove("XDG_RUNTIME_DIR");
    QProcessEnvironment deepCache = withoutRuntime;
    deepCache.insert("XDG_CACHE_HOME", path("cache/") + QString(80, u'c'));
    const struct {
        const char *name;
        std::function<void()> prepare;
        std::function<void()> restore;
        QProcessEnvironment environment;
        bool needsRoot;
        bool asAnotherUser; // then the log is not this user's to write
        QString expected;   // what the launch says of it
    } cases[] = {
        {"open to other users", [&] { ::chmod(QFile::encodeName(folder).constData(), 0777); },
         [&] { ::chmod(QFile::encodeName(folder).constData(), 0700); }, m_env, false, false,
         "is open to other users"},
        {"a link to the real folder",
         [&] {
             QDir().rename(folder, aside);
             QFile::link(aside, folder);
         },
         [&] {
             QFile::remove(folder);
             QDir().rename(aside, folder);
         },
         m_env, false, false, "is not a real folder"},
        {"the cache folder's place made by another account",
         [&] {
             QDir().mkpath(inCache);
             ::chmod(QFile::encodeName(inCache).constData(), 0700);
             if (::chown(QFile::encodeName(inCache).constData(), 65534, 65534) != 0)
                 ADD_FAILURE() << "could not give the folder away";
         },
         [&] { QDir(inCache).removeRecursively(); }, withoutRuntime, true, false,
         "belongs to another user"},
        {"a cache folder too deep for a socket", [] {}, [] {}, deepCache, false, false,
         "is too long for a local socket"},
        {"the launch of another user", [] {}, [] {}, m_env, true, true,
         "private runtime folder cannot be used"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue; // only root can act as another user
        c.prepare();
        QProcess launch;
        launch.setProcessEnvironment(c.environment);
        if (c.asAnotherUser)
            launch.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(97);
            });
        launch.start(testPaths::program(), {QStringLiteral("vintrel://settings")});
        const Refusal refused = refusalOf(launch, c.expected);
        c.restore();
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(refused.errors.contains(c.expected)) << refused.errors.toStdString();
        EXPECT_TRUE(refused.notice.contains(c.expected)) << refused.notice.toStdString();
        if (!c.asAnotherUser) {
            EXPECT_EQ(logLinesWith("Launch ended: Vintrel's private runtime folder cannot be used")
                          .filter(c.expected)
                          .size(),
                      1)
                << logLinesWith("Launch ended").join(u'\n').toStdString();
        }
    }
    EXPECT_EQ(launch({}), 0); // the running program still takes what comes its way
}

TEST_F(LauncherEndToEndTest, ALaunchWithNoDisplayToReachSaysSoEvenWhenAnInstanceIsHeldForIt)
{
    const struct {
        const char *name;
        const char *display; // null: unset
        QString expected;
    } cases[] = {
        {"no display", nullptr, "Screen capture needs an X display, and none is set."},
        {"a display that is not there", ":4409", "The X display :4409 could not be opened."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = m_env;
        environment.remove("WAYLAND_DISPLAY");
        if (c.display)
            environment.insert("DISPLAY", c.display);
        else
            environment.remove("DISPLAY");
        // An instance of that display that would take whatever reached it.
        const QString key = QString::fromLatin1(c.display ? c.display : "");
        auto elected = SingleInstance::elect(key, runtimeFolder());
        ASSERT_TRUE(elected.ok());
        ASSERT_NE(elected.value(), nullptr);
        QByteArray received;
        QObject::connect(elected.value().get(), &SingleInstance::messageReceived,
                         [&](const QByteArray &message) { received = message; });

        const Launch refused =
            launchFrom(testPaths::program(), {QStringLiteral("vintrel://settings")}, environment);
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(refused.errors.contains(c.expected)) << refused.errors.toStdString();
        // With no screen to show it on, the log is where it is read.
        EXPECT_EQ(logLinesWith("Launch ended: " + c.expected).size(), 1)
            << logLinesWith("Launch ended").join(u'\n').toStdString();
        EXPECT_TRUE(received.isEmpty());
    }
}

TEST_F(LauncherEndToEndTest, ALaunchThatFindsTheProgramEndingBecomesTheProgramInstead)
{
    // Frozen, the program cannot take the launch; the launch waits for its answer.
    const int before = socketsInRuntimeFolder();
    ::kill(pid_t(m_first.processId()), SIGSTOP);
    QProcess second;
    second.setProcessEnvironment(m_env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(testPaths::program(), {});
    ASSERT_TRUE(second.waitForStarted());
    const bool waiting = waitFor([&] { return socketsInRuntimeFolder() > before; }, 10000);
    // It ends without ever answering, and its instance with it.
    ::kill(pid_t(m_first.processId()), SIGKILL);
    ASSERT_TRUE(m_first.waitForFinished(10000));
    ASSERT_TRUE(waiting) << "the launch never connected";

    EXPECT_TRUE(waitFor(
        [&] {
            return InstanceLock::holder(instanceFile(runtimeFolder(), "lock")) ==
                       second.processId() &&
                   executableOf(second.processId()) == programFile();
        },
        20000))
        << "the launch did not become the running program";
    EXPECT_EQ(second.state(), QProcess::Running);
    EXPECT_EQ(launch({}), 0); // and it takes the next launch
    second.terminate();
    if (!second.waitForFinished(10000))
        second.kill();
}
