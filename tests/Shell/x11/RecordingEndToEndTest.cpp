// A screen recording through the real program: the record URL starts it, the same URL stops
// it, and the review window opens on an MP4 that FFmpeg's own prober reads; a logout in the
// middle of one leaves such a file too.

#include "EndToEndFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class RecordingEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            GTEST_SKIP() << "ffprobe is not installed";
        EndToEndTest::SetUp();
    }

    QStringList recordings() const
    {
        return QDir(recordingsFolder()).entryList({QStringLiteral("pelto-*.mp4")}, QDir::Files);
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
