/*
 * Tests the per-display single-instance election in a temporary folder, and the desktop entry
 * text. elect gives an object to the first caller on a display and nullptr to later callers. send
 * delivers a message to that object, which emits messageReceived. handOver drives this exchange
 * with the sender on its own thread while this thread waits for the signal. One test reruns this
 * test binary as a helper that wins the instance and hangs, to check two things: a hung holder is
 * named by its process id, and a forked child holding its descriptors cannot keep the instance
 * after the holder dies.
 */
#include "Platform/SingleInstance.h"
#include "Platform/DesktopEntry.h"

#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace vintrel;

namespace {

// What `running` receives while a later launch, on a thread of its own, sends `message`.
QByteArray handOver(SingleInstance &running, const QString &key, const QByteArray &message,
                    const QString &folder)
{
    // Written by the connected lambda and polled by waitFor, so it stays empty until the signal
    // arrives.
    QByteArray received;
    const QMetaObject::Connection connection =
        QObject::connect(&running, &SingleInstance::messageReceived,
                         [&](const QByteArray &taken) { received = taken; });
    // The send runs on another thread so that this thread stays free to wait for the signal. The
    // test expects the send to succeed.
    std::thread sender([&] { EXPECT_TRUE(SingleInstance::send(key, message, 5, folder).ok()); });
    // The result is not checked here. A timeout leaves received empty, and the caller's comparison
    // then fails.
    vintrel::waitFor([&] { return !received.isEmpty(); }, 10000);
    // The join comes before the disconnect, so the sender's expectation is recorded while the
    // captured references are still valid.
    sender.join();
    QObject::disconnect(connection);
    return received;
}

} // namespace

TEST(SingleInstance, TheFirstWinsAndALaterLaunchHandsItsMessageOver)
{
    QTemporaryDir dir;
    auto first = SingleInstance::elect(QStringLiteral(":7"), dir.path());
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first.value() != nullptr);
    // A second election on the same display and folder still succeeds, but its nullptr value means
    // another instance already holds ':7'.
    auto second = SingleInstance::elect(QStringLiteral(":7"), dir.path());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), nullptr);
    // Another display has its own instance.
    auto other = SingleInstance::elect(QStringLiteral(":8"), dir.path());
    ASSERT_TRUE(other.ok());
    EXPECT_NE(other.value(), nullptr);

    // A message with a query and commas checks that the bytes arrive unchanged.
    const QByteArray message("vintrel://grab/area?then=copy,pin");
    EXPECT_EQ(handOver(*first.value(), QStringLiteral(":7"), message, dir.path()), message);

    // Too long to hand over: refused before anything is sent.
    const auto tooLong = SingleInstance::send(
        QStringLiteral(":7"), QByteArray(SingleInstance::maxMessageBytes + 1, 'x'), 1, dir.path());
    // Checking the error kind, and not just the failure, tells this refusal apart from a send that
    // found no answer.
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().kind, SingleInstanceError::Kind::tooLong);
}

// Run by the next test as a program of its own: wins the instance, leaves a child that never
// reaches exec holding every descriptor it inherited, and then never answers.
TEST(SingleInstanceHolderHelper, WinsLeavesAChildAndHangs)
{
    // This variable is unset in a normal run, so the helper skips. The next test sets it to its
    // own temporary folder.
    const QString folder = qEnvironmentVariable("VINTREL_INSTANCE_HELPER_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the holder of another test";
    auto elected = SingleInstance::elect(QStringLiteral(":5"), folder);
    ASSERT_TRUE(elected.ok());
    ASSERT_NE(elected.value(), nullptr);
    // The child inherits every descriptor the elected instance holds and keeps them until it is
    // killed.
    const pid_t child = ::fork();
    if (child == 0) {
        ::sleep(60); // the test ends it sooner
        ::_exit(0);
    }
    // The child's pid is printed so that the test can later kill the child and check that it
    // outlived the holder.
    std::printf("ready %d\n", int(child));
    std::fflush(stdout);
    ::sleep(60); // no event loop: a later launch gets no answer
}

TEST(SingleInstance, AHolderThatHangsIsNamedAndItsChildCannotKeepTheInstance)
{
    QTemporaryDir dir;
    QProcess holder;
    holder.setProgram(QCoreApplication::applicationFilePath());
    // Only the helper test runs in this second copy of the binary.
    holder.setArguments({"--gtest_filter=SingleInstanceHolderHelper.*"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VINTREL_INSTANCE_HELPER_FOLDER", dir.path());
    holder.setProcessEnvironment(environment);
    holder.start();
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray output;
    pid_t child = 0;
    ASSERT_TRUE(vintrel::waitFor(
        [&] {
            output += holder.readAllStandardOutput();
            const int at = output.indexOf("ready ");
            // The pid is parsed only after a complete "ready <pid>" line has arrived; 6 is the
            // length of "ready ". A partial line leaves child at 0, and polling continues.
            child =
                at >= 0 && output.indexOf('\n', at) > at ? output.mid(at + 6).trimmed().toInt() : 0;
            return child > 0;
        },
        20000))
        << output.toStdString();
    // The leftover child is killed however the test ends.
    const auto endChild = qScopeGuard([child] { ::kill(child, SIGKILL); });

    EXPECT_TRUE(SingleInstance::isHeldElsewhere(QStringLiteral(":5"), dir.path()));
    // The helper never runs an event loop, so it never answers. The send should fail and name the
    // holder's pid.
    const auto unanswered =
        SingleInstance::send(QStringLiteral(":5"), "vintrel://settings", 0.5, dir.path());
    ASSERT_FALSE(unanswered.ok());
    EXPECT_EQ(unanswered.error().processId, holder.processId());
    EXPECT_TRUE(unanswered.error().message().startsWith(
        QStringLiteral("The running Vintrel (process %1) did not answer").arg(holder.processId())))
        << unanswered.error().message().toStdString();

    // The holder dies without cleaning up; its child lives on with copies of its descriptors.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished());
    // Signal 0 only checks that the child still exists. This makes the following checks run while
    // copies of the holder's descriptors are alive.
    ASSERT_EQ(::kill(child, 0), 0);
    EXPECT_FALSE(SingleInstance::isHeldElsewhere(QStringLiteral(":5"), dir.path()));
    // The new election must succeed despite the child, and the new instance must receive messages.
    auto next = SingleInstance::elect(QStringLiteral(":5"), dir.path());
    ASSERT_TRUE(next.ok());
    ASSERT_NE(next.value(), nullptr);
    EXPECT_EQ(handOver(*next.value(), QStringLiteral(":5"), "vintrel://settings", dir.path()),
              "vintrel://settings");
}

TEST(SingleInstance, ASocketLeftByADeadProgramIsReplaced)
{
    QTemporaryDir dir;
    // A plain file sits at the socket path for display ':9', where the colon appears as an
    // underscore, as though a dead program had left it behind.
    QFile stale(dir.filePath("instance-_9.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    auto elected = SingleInstance::elect(QStringLiteral(":9"), dir.path());
    ASSERT_TRUE(elected.ok());
    ASSERT_NE(elected.value(), nullptr);
    EXPECT_TRUE(elected.value()->socketPath().endsWith("instance-_9.socket"));
}

TEST(DesktopEntry, ExecLinesQuoteWhatTheFormatReserves)
{
    struct Case {
        const char *path;
        const char *argument;
    };
    // A path with a space is wrapped in double quotes. A dollar sign inside those quotes gets a
    // backslash, and the entry text doubles that backslash. A percent sign is doubled because it
    // starts a field code.
    const Case cases[] = {
        {"/usr/bin/vintrel", "/usr/bin/vintrel"},
        {"/opt/My Apps/vintrel", "\"/opt/My Apps/vintrel\""},
        {"/opt/a$b/vintrel", "\"/opt/a\\\\$b/vintrel\""},
        {"/opt/100%/vintrel", "/opt/100%%/vintrel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(desktopEntry::execArgument(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.argument));
    }
    const QString entry = desktopEntry::text(QStringLiteral("/usr/bin/vintrel"));
    EXPECT_TRUE(entry.contains("Exec=/usr/bin/vintrel %u\n"));
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/vintrel;x-scheme-handler/pelto;\n"));
    // Passing true leaves out the %u field code.
    EXPECT_FALSE(desktopEntry::text(QStringLiteral("/usr/bin/vintrel"), true).contains("%u"));
}

TEST(SingleInstance, ASocketRemovedOrReplacedWhileItRunsIsMadeAgain)
{
    QTemporaryDir dir;
    auto running = SingleInstance::elect(QStringLiteral(":6"), dir.path());
    ASSERT_TRUE(running.ok());
    ASSERT_NE(running.value(), nullptr);
    const QString socket = running.value()->socketPath();
    // Each case damages the socket path while the instance is running. The hand-over that follows
    // shows whether the socket was made again.
    const struct {
        const char *name;
        std::function<void()> spoil;
    } cases[] = {
        {"removed", [&] { QFile::remove(socket); }},
        {"a plain file in its place",
         [&] {
             // The file is created empty and closed when it goes out of scope, leaving a regular
             // file where the socket was.
             QFile::remove(socket);
             QFile file(socket);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        const QByteArray message("vintrel://settings");
        EXPECT_EQ(handOver(*running.value(), QStringLiteral(":6"), message, dir.path()), message);
    }
}
