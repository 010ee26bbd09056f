#include "Recording/RecordingMarker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vintrel;

namespace {

void put(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A process other than this one that holds a record lock on `path` until it is killed, as the
// recorder of another running instance holds its mark.
class LockHolder {
public:
    explicit LockHolder(const QString &path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const QByteArray name = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(name.constData(), O_RDWR);
            struct flock range {};
            range.l_type = F_WRLCK;
            range.l_whence = SEEK_SET;
            const char byte = fd >= 0 && ::fcntl(fd, F_SETLK, &range) == 0 ? 1 : 0;
            [[maybe_unused]] const auto written = ::write(ready[1], &byte, 1);
            for (;;)
                ::pause();
        }
        char byte = 0;
        m_holds = m_pid > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockHolder() { end(); }
    void end()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    bool holds() const { return m_holds; }

private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

} // namespace

TEST(RecordingMarker, ARecordingUnderWayHereOrInAnotherProcessIsNoLeftover)
{
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("pelto-A.mp4"));
    put(movie);
    {
        const auto marker = RecordingMarker::place(movie);
        ASSERT_TRUE(marker);
        EXPECT_EQ(entries(folder.path()), QStringList({QStringLiteral(".pelto-A.mp4.recording"),
                                                       QStringLiteral("pelto-A.mp4")}));
        EXPECT_TRUE(RecordingMarker::takeLeftovers(folder.path()).isEmpty());
        // Still ours after the look: a kill now is found by the next run.
        LockHolder other(folder.filePath(QStringLiteral(".pelto-A.mp4.recording")));
        EXPECT_FALSE(other.holds());
    }
    // Ended well: nothing is left to find.
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("pelto-A.mp4")});
    EXPECT_TRUE(RecordingMarker::takeLeftovers(folder.path()).isEmpty());

    // Another instance's recording, until that process dies.
    const QString mark = folder.filePath(QStringLiteral(".pelto-A.mp4.recording"));
    put(mark);
    LockHolder other(mark);
    ASSERT_TRUE(other.holds());
    EXPECT_TRUE(RecordingMarker::takeLeftovers(folder.path()).isEmpty());
    EXPECT_TRUE(QFile::exists(mark));
    other.end();
    EXPECT_EQ(RecordingMarker::takeLeftovers(folder.path()), QStringList{movie});
}

TEST(RecordingMarker, TheMoviesOfDeadWritersAreNamedOnceAndKeptWithoutTheirDebris)
{
    QTemporaryDir folder;
    const auto in = [&](const char *name) { return folder.filePath(QString::fromLatin1(name)); };
    // A killed recording, with the temporary file of a finishing cut short.
    put(in("pelto-A.mp4"));
    put(in(".pelto-A.mp4.recording"));
    put(in(".pelto-A.mp4.0a1b2c3d.tmp"));
    // A recording that ended well, and a mark whose movie never came.
    put(in("pelto-B.mp4"));
    put(in(".pelto-C.mp4.recording"));
    // Someone else's temporary file of a similar name.
    put(in(".pelto-AB.mp4.0a1b2c3d.tmp"));

    EXPECT_EQ(RecordingMarker::takeLeftovers(folder.path()), QStringList{in("pelto-A.mp4")});
    EXPECT_EQ(entries(folder.path()),
              QStringList({QStringLiteral(".pelto-AB.mp4.0a1b2c3d.tmp"),
                           QStringLiteral("pelto-A.mp4"), QStringLiteral("pelto-B.mp4")}));
    EXPECT_TRUE(RecordingMarker::takeLeftovers(folder.path()).isEmpty());
}
