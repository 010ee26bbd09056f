// A screen recording through the real program: the record URL starts it, the same URL stops
// it, and the review window opens on an MP4 that FFmpeg's own prober reads; a logout or a kill
// in the middle of one leaves such a file too, as does a disk that fills while it runs, and a
// recordings folder that is not private is closed or refused with its reason.

#include "EndToEndFixture.h"
#include "Platform/XcbConnection.h"
#include "support/MovieBoxes.h"
#include "support/QtPrinters.h"
#include "support/Speckles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <iterator>
#include <numeric>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class RecordingEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
        EndToEndTest::SetUp();
    }

    QStringList recordings() const
    {
        return QDir(recordingsFolder()).entryList({QStringLiteral("pelto-*.mp4")}, QDir::Files);
    }

    // Sends the record URL and waits until the recording has run for `seconds` (1 to 9), as the
    // panel window's title counts them; the new recording's path.
    QString recordFor(int seconds)
    {
        const QStringList before = recordings();
        if (launch({QStringLiteral("vintrel://record/demo")}) != 0)
            return {};
        QString added;
        waitFor(
            [&] {
                for (const QString &name : recordings())
                    if (!before.contains(name))
                        added = QDir(recordingsFolder()).filePath(name);
                return !added.isEmpty();
            },
            20000);
        const QString title = QStringLiteral("^Recording 0:0[%1-9]").arg(seconds);
        if (added.isEmpty() ||
            !waitFor([&] { return !visibleWindows("--name", title).isEmpty(); }, 20000))
            return {};
        return added;
    }

    // How long a stop may take, from its URL to the review window.
    static constexpr int stopBoundMs = 30000;

    // Stops the recording by its URL and waits for the review window.
    bool stopRecording()
    {
        return launch({QStringLiteral("vintrel://record/demo")}) == 0 &&
               waitFor([] { return windowTitled(QStringLiteral("Vintrel Recording")); },
                       stopBoundMs);
    }

    // The notice shows, with "Recording failed" and `reason`; where it is, empty when none
    // showed.
    QRect expectFailureNotice(const QString &reason)
    {
        const QString notice = windowTitledId(QStringLiteral("Notice"));
        if (notice.isEmpty()) {
            ADD_FAILURE() << "no notice showed";
            return {};
        }
        const QRect frame = frameOf(notice);
        // Read once it is drawn: the window may show before its text does.
        QString read;
        EXPECT_TRUE(waitFor(
            [&] {
                read = screenText(frame);
                return read.contains(QStringLiteral("Recording failed")) && read.contains(reason);
            },
            10000))
            << read.toStdString();
        return frame;
    }

    // A click on the notice at `frame` closes it.
    void dismissNotice(const QRect &frame)
    {
        xdotool({"mousemove", QString::number(frame.center().x()),
                 QString::number(frame.center().y()), "click", "1"});
        EXPECT_TRUE(waitFor([] { return !windowTitled(QStringLiteral("Notice")); }, 10000));
    }

    static double durationOf(const nlohmann::json &info)
    {
        return std::stod(info["format"]["duration"].get<std::string>());
    }
};

} // namespace

TEST_F(RecordingEndToEndTest, TheRecordURLStartsAndStopsAndTheReviewOpensOnAPlayableMovie)
{
    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    ASSERT_TRUE(waitFor([&] { return recordings().size() == 1; }, 20000))
        << "no recording was started";
    const QString path = QDir(recordingsFolder()).filePath(recordings().front());
    // Three seconds of recording; the muxer buffers its output, so the file's size says
    // nothing until it is finished.
    QElapsedTimer recorded;
    recorded.start();
    waitFor([&] { return recorded.elapsed() >= 3000; }, 4000);

    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    ASSERT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel Recording")); }, 30000))
        << "the review window never opened";
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_EQ(recordings(), QStringList{QFileInfo(path).fileName()});

    const nlohmann::json info = probeMovie(path);
    ASSERT_TRUE(info.is_object()) << "ffprobe could not read " << path.toStdString();
    ASSERT_EQ(info["streams"].size(), 1u); // video only: system audio is off by default
    const auto &video = info["streams"][0];
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], 1920);
    EXPECT_EQ(video["height"], 1080);
    EXPECT_GT(std::stoi(video["nb_read_frames"].get<std::string>()), 1);
    EXPECT_GT(std::stod(info["format"]["duration"].get<std::string>()), 0.0);

    // Its frames, the last among them, keep to the frame rate: converted at that rate, none
    // falls on the time of another.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-i"), path,
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0);
    const QString warnings = QString::fromUtf8(ffmpeg.readAllStandardError());
    EXPECT_FALSE(warnings.contains(QStringLiteral("non monotonically increasing")))
        << warnings.toStdString();
}

TEST_F(RecordingEndToEndTest, ARecordingEndedByALogoutIsKeptPlayableOutsideTheRuntimeFolder)
{
    // Every recording file of the profile, wherever the program keeps it.
    const auto movies = [&] {
        QStringList found;
        QDirIterator files(m_sandbox.path(), {QStringLiteral("pelto-*.mp4")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            found << files.next();
        return found;
    };
    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    ASSERT_TRUE(waitFor([&] { return movies().size() == 1; }, 20000)) << "no recording was started";
    // Two seconds recorded, as the panel window's title counts them.
    ASSERT_TRUE(
        waitFor([] { return !visibleWindows("--name", "^Recording 0:0[2-9]").isEmpty(); }, 20000))
        << "the recording never ran two seconds";

    // A logout: the session's programs are sent SIGTERM, then the runtime folder is emptied.
    m_first.terminate();
    ASSERT_TRUE(m_first.waitForFinished(quitHangBoundMs)) << "the program outlived the logout";
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_first.exitCode(), 0);
    ASSERT_TRUE(QDir(path("run")).removeRecursively());

    const QStringList kept = movies();
    ASSERT_EQ(kept.size(), 1) << "the recording was lost with the runtime folder";
    const nlohmann::json info = probeMovie(kept.front());
    ASSERT_TRUE(info.is_object()) << "ffprobe could not read " << kept.front().toStdString();
    ASSERT_EQ(info["streams"].size(), 1u);
    EXPECT_GT(std::stoi(info["streams"][0]["nb_read_frames"].get<std::string>()), 1);
    EXPECT_GT(std::stod(info["format"]["duration"].get<std::string>()), 1.0);
    // The log tells the user where to find it.
    EXPECT_EQ(logLinesWith(kept.front()).size(), 1)
        << logLinesWith(QStringLiteral("recording")).join('\n').toStdString();
}

// The recordings folder the program finds at a recording's start: one of the user's own that
// other users may read is closed to them and used; a link, or a folder of another account,
// refuses the recording, and the log and a notice say why.
TEST_F(RecordingEndToEndTest, ARecordingsFolderThatIsNotPrivateIsClosedOrRefusedWithItsReason)
{
    const QString folder = recordingsFolder();
    const QByteArray name = QFile::encodeName(folder);
    const QString elsewhere = path("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    const struct {
        const char *name;
        std::function<void()> prepare;
        const char *why; // null: the recording runs
        bool asRoot;
    } cases[] = {
        {"the user's own, open to others",
         [&] {
             QDir().mkpath(folder);
             ::chmod(name.constData(), 0755);
         },
         nullptr, false},
        {"a link to a private folder", [&] { QFile::link(elsewhere, folder); },
         "is not a real folder", false},
        {"another account's",
         [&] {
             QDir().mkpath(folder);
             ::chmod(name.constData(), 0700);
             [[maybe_unused]] const int changed = ::chown(name.constData(), 65534, 65534);
         },
         "belongs to another user", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && ::geteuid() != 0)
            continue; // only root can give a folder to another account
        if (QFileInfo(folder).isSymLink())
            QFile::remove(folder);
        else
            QDir(folder).removeRecursively();
        c.prepare();

        if (!c.why) {
            const QString movie = recordFor(1);
            if (movie.isEmpty()) {
                ADD_FAILURE() << "the recording did not run";
                continue;
            }
            struct stat status {};
            ASSERT_EQ(::stat(name.constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0700u);
            ASSERT_TRUE(stopRecording());
            EXPECT_TRUE(probeMovie(movie).is_object());
            continue;
        }
        ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
        const QString line =
            QStringLiteral("Recording failed: The folder “%1” %2").arg(folder, c.why);
        EXPECT_TRUE(waitFor([&] { return logLinesWith(line).size() == 1; }, 20000))
            << logLinesWith(QStringLiteral("Recording")).join('\n').toStdString();
        const QRect notice = expectFailureNotice(QString::fromLatin1(c.why));
        if (notice.isEmpty())
            continue;
        dismissNotice(notice);
        EXPECT_TRUE(
            QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// A recording cut by SIGKILL keeps what was recorded up to a moment before the kill in a file
// that plays, and the next start names it in the log; a recording that ended well is not named.
TEST_F(RecordingEndToEndTest, ARecordingCutByAKillStaysPlayableAndTheNextStartNamesIt)
{
    const QString ended = recordFor(1);
    ASSERT_FALSE(ended.isEmpty()) << "the first recording did not run";
    ASSERT_TRUE(stopRecording());
    // Finished, the file is one whole movie: no fragments are left of its writing.
    EXPECT_FALSE(topLevelBoxes(ended).isEmpty());
    EXPECT_FALSE(topLevelBoxes(ended).contains(QStringLiteral("moof")))
        << topLevelBoxes(ended).join(' ').toStdString();

    QElapsedTimer sinceStart;
    sinceStart.start();
    const QString killed = recordFor(5);
    ASSERT_FALSE(killed.isEmpty()) << "the second recording did not run five seconds";
    // At least five seconds were recorded, and no more than have passed since the URL went.
    const double atMost = sinceStart.elapsed() / 1000.0;
    m_first.kill();
    ASSERT_TRUE(m_first.waitForFinished(quitHangBoundMs));

    const nlohmann::json info = probeMovie(killed);
    ASSERT_TRUE(info.is_object()) << "ffprobe could not read " << killed.toStdString();
    EXPECT_GT(std::stoi(info["streams"][0]["nb_read_frames"].get<std::string>()), 1);
    EXPECT_GE(durationOf(info), 5.0 - 2.0) << "killed after at most " << atMost << " s";
    EXPECT_LE(durationOf(info), atMost);

    m_first.start(testPaths::program(), {});
    ASSERT_TRUE(m_first.waitForStarted());
    const QString named = QStringLiteral("killed or crashed");
    EXPECT_TRUE(waitFor([&] { return !logLinesWith(killed).filter(named).isEmpty(); }, 20000))
        << logLinesWith(QStringLiteral("recording")).join('\n').toStdString();
    EXPECT_EQ(logLinesWith(killed).filter(named).size(), 1);
    EXPECT_TRUE(logLinesWith(ended).filter(named).isEmpty());
    // Named, not moved: the file is still where the line says, and still plays.
    EXPECT_TRUE(probeMovie(killed).is_object());
}

namespace {

// What of a recording being written had reached the disk at one moment: its bytes then, cut
// back to the end of its last whole fragment, as a copy of their own.
struct ReachedTheDisk {
    QString copy;
    int fragments = 0;   // whole ones
    qint64 pictures = 0; // the bytes of the encoded pictures in them
};

ReachedTheDisk copyWhatReachedTheDisk(const QString &movie, const QString &copy)
{
    QFile file(movie);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    ReachedTheDisk reached{copy, 0};
    qint64 end = 0;
    bool afterHeader = false;
    for (qint64 at = 0; at + 8 <= bytes.size();) {
        const quint64 size = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (size < 8 || qint64(size) > bytes.size() - at)
            break;
        // A fragment is whole with the data that follows its header.
        if (type != "moof") {
            end = at + qint64(size);
            if (afterHeader && type == "mdat") {
                ++reached.fragments;
                reached.pictures += qint64(size) - 8;
            }
        }
        afterHeader = type == "moof";
        at += qint64(size);
    }
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes.left(end)) != end)
        return {};
    return reached;
}

// A video packet of a movie: its bytes, its time, and whether it is a key frame.
struct Packet {
    qint64 size = 0;
    double time = 0;
    bool key = false;
};

// The video packets of the movie at `path`, in the order they are stored.
std::vector<Packet> videoPackets(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                   QStringLiteral("v"), QStringLiteral("-show_entries"),
                   QStringLiteral("packet=size,pts_time,flags"), QStringLiteral("-of"),
                   QStringLiteral("json"), path});
    std::vector<Packet> packets;
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return packets;
    const auto probed =
        nlohmann::json::parse(ffprobe.readAllStandardOutput().toStdString(), nullptr, false);
    if (!probed.is_object())
        return packets;
    for (const auto &packet : probed.value("packets", nlohmann::json::array()))
        packets.push_back({std::stoll(packet.value("size", "0")),
                           std::stod(packet.value("pts_time", "0")),
                           packet.value("flags", "").find('K') != std::string::npos});
    return packets;
}

// The root window's background for as long as it lives: flat grey, or coloured speckles, a
// picture no encoder shrinks much. A movie's frame that first shows speckles takes about a
// megabyte at 1920 × 1080 (how much depends on the frames around it, hardly on how many slices
// the encoder cuts it into), as does every key frame while they stay; a frame of a still,
// flat screen takes next to nothing, key frames too.
class DesktopBackground {
public:
    explicit DesktopBackground(XcbConnection &x) : m_x(x) { showFlat(); }
    ~DesktopBackground() { show(XCB_CW_BACK_PIXMAP, XCB_BACK_PIXMAP_NONE); }
    DesktopBackground(const DesktopBackground &) = delete;
    DesktopBackground &operator=(const DesktopBackground &) = delete;

    void showFlat() { show(XCB_CW_BACK_PIXEL, 0x606060); }

    // The speckles made from `seed`, in place of what shows, all at once.
    void showSpeckles(quint32 seed)
    {
        xcb_connection_t *c = m_x.get();
        const int width = m_x.screen()->width_in_pixels;
        const int height = m_x.screen()->height_in_pixels;
        const QImage picture = vintrel::testing::speckles(width, height, seed);
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, m_x.screen()->root_depth, pixmap, m_x.root(), uint16_t(width),
                          uint16_t(height));
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_gc(c, gc, pixmap, 0, nullptr);
        // In strips that each fit one request.
        constexpr int rows = 16;
        for (int y = 0; y < height; y += rows) {
            const int strip = std::min(rows, height - y);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(width),
                          uint16_t(strip), 0, int16_t(y), 0, m_x.screen()->root_depth,
                          uint32_t(picture.bytesPerLine() * strip), picture.constScanLine(y));
        }
        xcb_free_gc(c, gc);
        show(XCB_CW_BACK_PIXMAP, pixmap);
        // The root keeps it as long as it shows it.
        xcb_free_pixmap(c, pixmap);
    }

    // The number of pixels on the screen.
    qint64 pixels() const
    {
        return qint64(m_x.screen()->width_in_pixels) * m_x.screen()->height_in_pixels;
    }

private:
    // Sets the root window's background attribute `mask` to `value`, repaints the root and
    // waits until the server has done so.
    void show(uint32_t mask, uint32_t value)
    {
        xcb_connection_t *c = m_x.get();
        xcb_change_window_attributes(c, m_x.root(), mask, &value);
        xcb_clear_area(c, 0, m_x.root(), 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    XcbConnection &m_x;
};

// The program is started as a user's shell starts it: a write beyond a file-size limit must
// fail as one onto a full disk does, not end the program.
class RecordingOntoAFullDiskTest : public RecordingEndToEndTest {
protected:
    void TearDown() override
    {
        RecordingEndToEndTest::TearDown();
        if (m_mounted)
            ::umount2(QFile::encodeName(recordingsFolder()).constData(), MNT_DETACH);
    }

    // A small disk of its own for the recordings folder; false where no mount is allowed.
    bool mountSmallDisk(QString *why)
    {
        const QString folder = recordingsFolder();
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, "size=32m,mode=0700") == 0;
        if (!m_mounted)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return m_mounted;
    }

    QString fillerPath() const
    {
        return QDir(recordingsFolder()).filePath(QStringLiteral("filler"));
    }

    // Takes all the room the small disk has left but about `leave` bytes. With room to leave,
    // the disk is never full for a moment, so a recording that writes meanwhile finds room.
    bool fillDisk(qint64 leave)
    {
        const QByteArray filler = QFile::encodeName(fillerPath());
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        bool filled = false;
        if (leave > 0) {
            const qint64 room = roomLeft();
            filled = room > leave && ::posix_fallocate(fd, 0, off_t(room - leave)) == 0;
        } else {
            const std::vector<char> block(1 << 16, 'x');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            filled = errno == ENOSPC;
        }
        ::close(fd);
        return filled;
    }

    // The bytes the small disk has left.
    qint64 roomLeft() const
    {
        struct statvfs disk {};
        if (::statvfs(QFile::encodeName(recordingsFolder()).constData(), &disk) != 0)
            return -1;
        return qint64(disk.f_bavail) * qint64(disk.f_frsize);
    }

    void freeDisk() { QFile::remove(fillerPath()); }

    // Waits until what reached the disk of `movie` holds a whole fragment, and copies it.
    ReachedTheDisk whatReachedTheDisk(const QString &movie)
    {
        ReachedTheDisk reached;
        waitFor(
            [&] {
                reached = copyWhatReachedTheDisk(movie, path("reached.mp4"));
                return reached.fragments > 0;
            },
            20000);
        return reached;
    }

    // Records until the panel has counted three seconds and the file holds a whole fragment,
    // then `fill` takes the room the file had left. The recording ends by itself at once,
    // without a stop: a notice and the log say why (`reason`), the panel stops counting, the
    // file keeps at least what had reached the disk at the fill, plays, ends no later than the
    // moment of the fill, and its marker goes. Once `makeRoom` has freed the disk, the next
    // start of the program does not take it for a recording a kill cut short, and records
    // again.
    void recordUntilTheFileCannotGrow(const std::function<bool(const QString &movie)> &fill,
                                      const QString &reason, const std::function<void()> &makeRoom)
    {
        QElapsedTimer sinceStart;
        sinceStart.start();
        const QString movie = recordFor(3);
        ASSERT_FALSE(movie.isEmpty()) << "the recording did not run three seconds";
        const ReachedTheDisk reached = whatReachedTheDisk(movie);
        ASSERT_GT(reached.fragments, 0) << "no fragment reached the disk";
        ASSERT_TRUE(fill(movie));

        const QString line = QStringLiteral("Recording failed: ");
        EXPECT_TRUE(waitFor([&] { return !logLinesWith(line).filter(reason).isEmpty(); }, 20000))
            << "the recording ran on without its file: "
            << logLinesWith(QStringLiteral("ecording")).join('\n').toStdString();
        // A full disk still lets a file grow into the rest of its last block, so what is kept
        // may reach a little past the fill, never past the end.
        const double atMost = sinceStart.elapsed() / 1000.0;
        EXPECT_TRUE(waitFor([] { return windowTitled(QStringLiteral("Vintrel")); }, 10000))
            << "the panel still counts";
        EXPECT_TRUE(visibleWindows("--name", "^Recording").isEmpty());
        expectFailureNotice(reason);

        // What reached the disk is kept where the log says, and plays. How much that is depends
        // on what the encoder held and when fragments were cut, which a busy machine moves.
        EXPECT_EQ(logLinesWith(QStringLiteral("kept at ") + movie).size(), 1)
            << logLinesWith(QStringLiteral("ecording")).join('\n').toStdString();
        const nlohmann::json before = probeMovie(reached.copy);
        ASSERT_TRUE(before.is_object()) << "ffprobe could not read what reached the disk";
        const nlohmann::json info = probeMovie(movie);
        ASSERT_TRUE(info.is_object()) << "ffprobe could not read " << movie.toStdString();
        ASSERT_EQ(info["streams"].size(), 1u);
        const auto frames = [](const nlohmann::json &probed) {
            return std::stoi(probed["streams"][0]["nb_read_frames"].get<std::string>());
        };
        EXPECT_GE(frames(before), 1);
        EXPECT_GE(frames(info), frames(before));
        EXPECT_GE(durationOf(info), durationOf(before) - 1e-3);
        EXPECT_LE(durationOf(info), atMost);
        EXPECT_TRUE(QDir(recordingsFolder())
                        .entryList({QStringLiteral(".*.recording")}, QDir::Files | QDir::Hidden)
                        .isEmpty());

        makeRoom();
        m_first.terminate();
        ASSERT_TRUE(m_first.waitForFinished(quitHangBoundMs));
        m_first.start(testPaths::program(), {});
        ASSERT_TRUE(m_first.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return !socketFiles().isEmpty(); }, 20000));
        // The start looks for leftovers before the recording's writer takes its first file.
        EXPECT_FALSE(recordFor(1).isEmpty()) << "no recording ran once there was room again";
        EXPECT_TRUE(logLinesWith(movie).filter(QStringLiteral("killed or crashed")).isEmpty())
            << logLinesWith(movie).join('\n').toStdString();
    }

private:
    bool m_mounted = false;
};

} // namespace

TEST_F(RecordingOntoAFullDiskTest, ADiskThatFillsEndsTheRecordingAtOnceAndKeepsWhatItHeld)
{
    if (QString why; !mountSmallDisk(&why))
        GTEST_SKIP() << "a small filesystem cannot be mounted here: " << why.toStdString();
    recordUntilTheFileCannotGrow([&](const QString &) { return fillDisk(0); },
                                 QString::fromLocal8Bit(std::strerror(ENOSPC)),
                                 [&] { freeDisk(); });
}

// A limit on the size of files (`ulimit -f`) that the recording reaches: no mount needed.
TEST_F(RecordingOntoAFullDiskTest, AFileSizeLimitReachedEndsTheRecordingAtOnceAndKeepsWhatItHeld)
{
    recordUntilTheFileCannotGrow(
        [&](const QString &movie) {
            // No larger than the recording has grown: its next piece finds no room.
            const qint64 size = QFileInfo(movie).size();
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = rlim_t(size);
            return size > 0 &&
                   ::prlimit(pid_t(m_first.processId()), RLIMIT_FSIZE, &limit, nullptr) == 0;
        },
        QString::fromLocal8Bit(std::strerror(EFBIG)), [] {});
}

// A disk with no room at all: the recording fails at once and says the disk is full, and
// leaves nothing behind, neither an empty movie nor a line that names one as kept.
TEST_F(RecordingOntoAFullDiskTest, ADiskWithNoRoomLeavesNoMovieAndSaysItIsFull)
{
    if (QString why; !mountSmallDisk(&why))
        GTEST_SKIP() << "a small filesystem cannot be mounted here: " << why.toStdString();
    ASSERT_TRUE(fillDisk(0));
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
        const QString line = QStringLiteral("Recording failed: ");
        EXPECT_TRUE(
            waitFor([&] { return logLinesWith(line).filter(reason).size() == attempt; }, 20000))
            << logLinesWith(QStringLiteral("ecording")).join('\n').toStdString();
        if (const QRect notice = expectFailureNotice(reason); !notice.isEmpty())
            dismissNotice(notice);
        EXPECT_TRUE(
            waitFor([] { return visibleWindows("--name", "^Recording").isEmpty(); }, 10000));
        EXPECT_EQ(QDir(recordingsFolder())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("filler")});
        EXPECT_TRUE(logLinesWith(QStringLiteral("kept at")).isEmpty())
            << logLinesWith(QStringLiteral("kept at")).join('\n').toStdString();
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

// A recording stopped on a disk with room for its last pieces but not for the copy that makes
// it one whole movie: its fragments are all on disk and play, so it is no failure. The review
// opens on it, and the log says why it stayed in fragments.
TEST_F(RecordingOntoAFullDiskTest, ARecordingStoppedWithNoRoomToMakeItWholeOpensItsReview)
{
    if (QString why; !mountSmallDisk(&why))
        GTEST_SKIP() << "a small filesystem cannot be mounted here: " << why.toStdString();
    QString failure;
    const std::unique_ptr<XcbConnection> x = XcbConnection::open(&failure);
    ASSERT_TRUE(x) << failure.toStdString();
    // The disk is filled to leave less room than the pictures that have reached it, which the
    // copy that makes the movie whole must write again, and more than the stop may add. Two
    // pictures of speckles make that room wide, and a flat screen before the fill keeps what
    // follows small: on speckles, a key frame after the fill would take as much as a picture.
    DesktopBackground desktop(*x);
    QElapsedTimer sinceStart;
    sinceStart.start();
    const QString movie = recordFor(1);
    ASSERT_FALSE(movie.isEmpty()) << "the recording did not run";
    // Speckles take well over a bit a pixel; a frame of a still screen far less.
    const auto isPicture = [&](const Packet &packet) { return packet.size > desktop.pixels() / 8; };
    ReachedTheDisk reached;
    std::vector<Packet> packets;
    const auto untilOnDisk = [&](const std::function<bool()> &enough) {
        return waitFor(
            [&] {
                reached = copyWhatReachedTheDisk(movie, path("reached.mp4"));
                packets = videoPackets(reached.copy);
                return reached.fragments > 0 && !packets.empty() && enough();
            },
            20000);
    };
    const auto picturesOnDisk = [&] {
        return std::count_if(packets.begin(), packets.end(), isPicture);
    };
    ASSERT_TRUE(untilOnDisk([] { return true; })) << "no fragment reached the disk";
    desktop.showSpeckles(7);
    ASSERT_TRUE(untilOnDisk([&] { return picturesOnDisk() > 0; })) << "no picture reached the disk";
    const auto shown = picturesOnDisk();
    desktop.showSpeckles(8);
    ASSERT_TRUE(untilOnDisk([&] { return picturesOnDisk() > shown; }))
        << "the second picture did not reach the disk";
    desktop.showFlat();
    // Frames are timed from the first grab, which came after the clock started: a frame timed
    // later than now (and an encoder's delay) was grabbed from the flat screen, and every key
    // frame before it is on the disk with it.
    const double flatFrom = sinceStart.elapsed() / 1000.0 + 0.1;
    std::vector<Packet> flat;
    ASSERT_TRUE(untilOnDisk([&] {
        flat.clear();
        std::copy_if(packets.begin(), packets.end(), std::back_inserter(flat),
                     [&](const Packet &packet) { return packet.time > flatFrom; });
        return flat.size() >= 5;
    })) << "no frame of the flat screen reached the disk";
    ASSERT_TRUE(packets.front().key) << "the movie does not start with a key frame";
    ASSERT_TRUE(std::none_of(flat.begin(), flat.end(), isPicture)) << "the screen is not flat";

    ASSERT_TRUE(fillDisk(reached.pictures - reached.pictures / 8));
    const qint64 room = roomLeft();
    ASSERT_LT(room, reached.pictures) << "the copy that makes the movie whole would fit";
    // What the stop may add, for as long as it may take and a second more for the frames on
    // their way: frames of the flat screen, at most thirty a second, each taking what those so
    // far took and its entry in its fragment's index; as a still screen has no cuts, a key
    // frame at most every 25th (the encoder's least distance between them; 250 as a rule), as
    // large as the first frame, one of the flat screen; the heads of two fragments a second;
    // the cursor's samples, sixty a second of the whole recording at no more than 128 bytes
    // each; and a few pages that the files round up to.
    const double seconds = stopBoundMs / 1000.0 + 1;
    const double frames = 30 * seconds;
    const double stillFrame =
        std::accumulate(flat.begin(), flat.end(), 0.0,
                        [](double sum, const Packet &packet) { return sum + packet.size; }) /
            double(flat.size()) +
        16;
    const double recorded = sinceStart.elapsed() / 1000.0 + seconds;
    const auto stopAdds = qint64(frames * stillFrame + frames / 25 * double(packets.front().size) +
                                 2 * 256 * seconds + 60 * 128 * recorded + (64 << 10));
    std::cout << "pictures " << reached.pictures << " bytes, a still frame " << stillFrame
              << " bytes, a key frame " << packets.front().size << " bytes; the disk left " << room
              << " bytes for a stop that adds at most " << stopAdds << std::endl;
    ASSERT_GT(room, stopAdds) << "the stop might find no room for its last pieces";
    ASSERT_TRUE(stopRecording())
        << logLinesWith(QStringLiteral("ecording")).join('\n').toStdString();

    EXPECT_TRUE(logLinesWith(QStringLiteral("Recording failed")).isEmpty())
        << logLinesWith(QStringLiteral("Recording failed")).join('\n').toStdString();
    EXPECT_FALSE(windowTitled(QStringLiteral("Notice")));
    const QStringList told = logLinesWith(movie).filter(QStringLiteral("stays in fragments"));
    EXPECT_EQ(told.size(), 1) << logLinesWith(QStringLiteral("ecording")).join('\n').toStdString();
    EXPECT_TRUE(told.value(0).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << told.value(0).toStdString();

    // The file is as it was written, every fragment whole, and plays.
    EXPECT_TRUE(topLevelBoxes(movie).contains(QStringLiteral("moof")))
        << topLevelBoxes(movie).join(' ').toStdString();
    const nlohmann::json before = probeMovie(reached.copy);
    const nlohmann::json info = probeMovie(movie);
    ASSERT_TRUE(before.is_object() && info.is_object());
    EXPECT_GT(std::stoi(info["streams"][0]["nb_read_frames"].get<std::string>()),
              std::stoi(before["streams"][0]["nb_read_frames"].get<std::string>()));
    EXPECT_GT(durationOf(info), durationOf(before));
    // Nothing else is left of the finishing.
    const QString name = QFileInfo(movie).completeBaseName();
    QStringList expected{QStringLiteral("filler"), name + QStringLiteral(".json"),
                         name + QStringLiteral(".mp4")};
    expected.sort();
    EXPECT_EQ(QDir(recordingsFolder())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              expected);
}
