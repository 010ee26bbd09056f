/*
 * Tests VideoComposer's caption lookup, single-frame camera composition and auto-zoom export,
 * using movies written by the test fixtures and read back with MovieReader. Each test gets a
 * temporary folder that is also XDG_CACHE_HOME, so exports land beneath it and vanish with it.
 * Frame colours are checked through thresholds rather than exact values, since encoding shifts
 * them slightly.
 */
#include "Recording/VideoComposer.h"

#include "MovieFixtures.h"
#include "Platform/MovieReader.h"
#include "support/ScopedEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Brightness of a pixel, robust to the encoder's small colour shifts.
int grey(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

// White text pixels in the caption band of a frame.
int captionPixels(const QImage &image)
{
    int count = 0;
    // The band is the 45 rows just above the bottom margin, clamped at row 0 for short frames;
    // only near-white pixels (grey above 230) count as caption text.
    const int bottom = image.height() - VideoComposer::captionBottomMargin;
    for (int y = std::max(0, bottom - 45); y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += grey(image, x, y) > 230;
    }
    return count;
}

std::vector<VideoFrame> readAll(const QString &path)
{
    std::vector<VideoFrame> frames;
    auto reader = MovieReader::open(path);
    // An unopenable file fails the test and yields an empty list.
    EXPECT_TRUE(reader);
    if (!reader)
        return frames;
    for (;;) {
        auto next = reader.value()->nextVideoFrame();
        EXPECT_TRUE(next);
        // A successful read with no frame marks the end of the stream; a read error fails the test
        // and stops with the frames read so far.
        if (!next || !next.value())
            break;
        frames.push_back(*next.value());
    }
    return frames;
}

class VideoComposerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    ScopedEnvironment cacheDir{"XDG_CACHE_HOME", folder.path().toUtf8()};
    QString source = folder.filePath(QStringLiteral("source.mp4"));
};

} // namespace

TEST_F(VideoComposerTest, CaptionIsFirstCoveringCueWithBothEndsIncluded)
{
    // The cues overlap from 1.5 to 2.0, so the cases probe which one wins there and that both ends
    // count as covered.
    const std::vector<CaptionCue> cues = {{1.0, 2.0, QStringLiteral("first")},
                                          {1.5, 3.0, QStringLiteral("second")}};
    struct Case {
        double time;
        const char *text;
    };
    // At 2.0 both cues cover, and the first listed wins; just past 2.0 only the second covers;
    // just past 3.0 none does.
    for (const Case &c : {Case{0.99, nullptr}, Case{1.0, "first"}, Case{2.0, "first"},
                          Case{2.0001, "second"}, Case{3.0001, nullptr}}) {
        SCOPED_TRACE(c.time);
        const CaptionCue *cue = VideoComposer::captionAt(cues, c.time);
        if (!c.text)
            EXPECT_EQ(cue, nullptr);
        else
            EXPECT_EQ(cue ? cue->text : QString(), QString::fromUtf8(c.text));
    }
}

TEST_F(VideoComposerTest, CameraWindowFillsTheFrame)
{
    // Left half black, right half white; a camera on the right quarter shows only white.
    QImage frame(200, 100, QImage::Format_RGB32);
    frame.fill(Qt::black);
    frame.fill(Qt::black);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            frame.setPixel(x, y, qRgb(255, 255, 255));
    // The window lies wholly in the white half, so once it fills the 200×100 output even the
    // corner pixels are white.
    const QImage right = VideoComposer::composeFrame(frame, Rect(120, 20, 80, 40), nullptr);
    EXPECT_EQ(right.size(), frame.size());
    EXPECT_EQ(grey(right, 1, 1), 255);
    EXPECT_EQ(grey(right, 198, 98), 255);
    // A window across the edge puts the edge in the middle, enlarged 2.5 times.
    const QImage across = VideoComposer::composeFrame(frame, Rect(80, 30, 40, 20), nullptr);
    EXPECT_LT(grey(across, 90, 50), 30);
    EXPECT_GT(grey(across, 110, 50), 225);
}

TEST_F(VideoComposerTest, ExportFollowsTheCursorBurnsCaptionsAtCueTimesAndKeepsTimes)
{
    // 320×240, 10 frames 0.25 s apart; the top-left quadrant red, the rest grey.
    ASSERT_TRUE(
        vintrel::testing::writeMovie(source, 320, 240, 10, 0.25, 2.0, [](QImage &frame, int) {
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x)
                    frame.setPixel(x, y, qRgb(220, 20, 20));
        }));
    // The cursor rests at the top left: the camera presses into that corner.
    AutoZoomEngine engine({{0.0, {0, 0}}, {2.5, {0, 0}}});
    const std::vector<CaptionCue> cues = {{1.0, 1.5, QStringLiteral("HELLO")}};
    const auto exported = VideoComposer::exportAutoZoom(source, cues, engine);
    ASSERT_TRUE(exported) << exported.error().message().toStdString();
    EXPECT_TRUE(QFileInfo(exported.value()).fileName().startsWith(QStringLiteral("pelto-zoom-")));
    EXPECT_TRUE(
        exported.value().startsWith(folder.path() + QStringLiteral("/Vintrel/Recordings/")));

    auto reader = MovieReader::open(exported.value());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader.value()->videoSize(), QSize(320, 240));
    EXPECT_FALSE(reader.value()->hasAudio()) << "the source's sound is not carried over";

    const auto frames = readAll(exported.value());
    ASSERT_EQ(frames.size(), 10u);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(frames[i].time, i * 0.25, 1e-3);
        // Zoomed 1.41 or more into the red corner: red reaches past the source's middle.
        const QRgb centre = frames[i].image.pixel(175, 60);
        EXPECT_GT(qRed(centre), 180);
        EXPECT_LT(qGreen(centre), 80);
        // The cue's ends are inclusive, so the frames at 1.0, 1.25 and 1.5 s are the captioned
        // ones, with a small tolerance for time rounding.
        const bool captioned = frames[i].time >= 1.0 - 1e-6 && frames[i].time <= 1.5 + 1e-6;
        if (captioned)
            EXPECT_GT(captionPixels(frames[i].image), 150);
        else
            EXPECT_LT(captionPixels(frames[i].image), 10);
    }
}

TEST_F(VideoComposerTest, WithoutSamplesFramesAreUnzoomed)
{
    ASSERT_TRUE(vintrel::testing::writeMovie(source, 160, 120, 3, 0.1, 0, [](QImage &frame, int) {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                frame.setPixel(x, y, qRgb(20, 20, 220));
    }));
    // An engine built with no samples gives the export no cursor to follow.
    AutoZoomEngine engine;
    const auto exported = VideoComposer::exportAutoZoom(source, {}, engine);
    ASSERT_TRUE(exported);
    const auto frames = readAll(exported.value());
    ASSERT_EQ(frames.size(), 3u);
    // Pixel (60, 40) lies inside the blue 80×60 quadrant and (100, 80) outside it, so unzoomed
    // frames keep blue only at the first.
    EXPECT_GT(qBlue(frames[0].image.pixel(60, 40)), 180);
    EXPECT_LT(qBlue(frames[0].image.pixel(100, 80)), 160);
}

TEST_F(VideoComposerTest, UnreadableSourceFailsAndLeavesNoPartialFile)
{
    QFile bad(source);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of one character are not a movie, so opening the source fails.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    AutoZoomEngine engine;
    EXPECT_FALSE(VideoComposer::exportAutoZoom(source, {}, engine));
    EXPECT_FALSE(
        VideoComposer::exportAutoZoom(folder.filePath(QStringLiteral("missing.mp4")), {}, engine));
    // A writer that fails midway removes what it wrote.
    ASSERT_TRUE(vintrel::testing::writeMovie(source, 64, 48, 3, 0.1));
    QString attempted;
    // The opener records the path it was asked to write before failing, letting the test check
    // that nothing is left there.
    const MovieWriter::Opener failing = [&](const MovieWriterSettings &settings)
        -> Result<std::unique_ptr<MovieWriter>, MediaError> {
        attempted = settings.path;
        return MediaError(MediaError::Kind::encoderMissing);
    };
    EXPECT_FALSE(VideoComposer::exportAutoZoom(source, {}, engine, nullptr, failing));
    EXPECT_FALSE(attempted.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(attempted));
}
