// A screen recording through the real program: the record URL starts it, the same URL stops
// it, and the review window opens on an MP4 that FFmpeg's own prober reads.

#include "EndToEndFixture.h"

#include <QDir>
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
        return QDir(runtimeFolder()).entryList({QStringLiteral("pelto-*.mp4")}, QDir::Files);
    }

    static nlohmann::json probe(const QString &path)
    {
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"),
                       QStringLiteral("-count_frames"), QStringLiteral("-show_streams"),
                       QStringLiteral("-show_format"), QStringLiteral("-of"),
                       QStringLiteral("json"), path});
        if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
            return nullptr;
        return nlohmann::json::parse(ffprobe.readAllStandardOutput().toStdString(), nullptr, false);
    }
};

} // namespace

TEST_F(RecordingEndToEndTest, TheRecordURLStartsAndStopsAndTheReviewOpensOnAPlayableMovie)
{
    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    ASSERT_TRUE(waitFor([&] { return recordings().size() == 1; }, 20000))
        << "no recording was started";
    const QString path = QDir(runtimeFolder()).filePath(recordings().front());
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

    const nlohmann::json info = probe(path);
    ASSERT_TRUE(info.is_object()) << "ffprobe could not read " << path.toStdString();
    ASSERT_EQ(info["streams"].size(), 1u); // video only: system audio is off by default
    const auto &video = info["streams"][0];
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], 1920);
    EXPECT_EQ(video["height"], 1080);
    EXPECT_GT(std::stoi(video["nb_read_frames"].get<std::string>()), 1);
    EXPECT_GT(std::stod(info["format"]["duration"].get<std::string>()), 0.0);
}
