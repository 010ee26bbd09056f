#include "Platform/MovieWriter.h"
#include "Platform/FragmentedMovie.h"
#include "Platform/MovieReader.h"
#include "support/ColourPatches.h"
#include "support/MovieBoxes.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <vector>

using namespace vintrel;

namespace {

QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

TEST(MovieWriter, FramesKeepTheirOwnTimesSizeAndColours)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("frames.mp4"));
    auto writer = MovieWriter::open({path, 96, 64, true});
    ASSERT_TRUE(writer) << writer.error().message().toStdString();
    // Uneven spacing, as a recording that skipped a moment has; the grab may be larger than
    // the video (its extra column is cut).
    const double times[] = {0.0, 1.0 / 30, 2.0 / 30, 5.0 / 30, 0.5};
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                            qRgb(220, 220, 220), qRgb(20, 20, 20)};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(writer.value()->writeVideo(solid(97, 64, colours[i]), times[i]));
    std::vector<float> tone(4800 * 2, 0.25f);
    ASSERT_TRUE(writer.value()->writeAudio(tone.data(), 4800, 0.0));
    ASSERT_TRUE(writer.value()->finish());
    EXPECT_EQ(writer.value()->videoFramesWritten(), 5);

    auto reader = MovieReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader.value()->videoSize(), QSize(96, 64));
    EXPECT_TRUE(reader.value()->hasAudio());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto frame = reader.value()->nextVideoFrame();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame.value());
        EXPECT_NEAR(frame.value()->time, times[i], 1e-4);
        const QRgb pixel = frame.value()->image.pixel(48, 32);
        EXPECT_NEAR(qRed(pixel), qRed(colours[i]), 12);
        EXPECT_NEAR(qGreen(pixel), qGreen(colours[i]), 12);
        EXPECT_NEAR(qBlue(pixel), qBlue(colours[i]), 12);
    }
    auto end = reader.value()->nextVideoFrame();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end.value());
}

TEST(MovieWriter, FramesLentFromOneReusedBufferKeepTheirOwnColours)
{
    // The recorder hands over views of its grab memory and overwrites them with the next grab
    // as soon as the write returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lent.mp4"));
    auto writer = MovieWriter::open({path, 64, 32, false});
    ASSERT_TRUE(writer);
    std::vector<uchar> grab(size_t(64) * 32 * 4);
    const QRgb colours[] = {qRgb(220, 40, 40), qRgb(40, 220, 40), qRgb(40, 40, 220)};
    for (int i = 0; i < 3; ++i) {
        QImage view(grab.data(), 64, 32, 64 * 4, QImage::Format_RGB32);
        view.fill(colours[i]);
        ASSERT_TRUE(writer.value()->writeVideo(view, i / 30.0));
    }
    std::fill(grab.begin(), grab.end(), uchar(0));
    ASSERT_TRUE(writer.value()->finish());

    auto reader = MovieReader::open(path);
    ASSERT_TRUE(reader);
    for (const QRgb colour : colours) {
        SCOPED_TRACE(qRed(colour));
        auto frame = reader.value()->nextVideoFrame();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame.value());
        const QRgb pixel = frame.value()->image.pixel(32, 16);
        EXPECT_NEAR(qRed(pixel), qRed(colour), 12);
        EXPECT_NEAR(qGreen(pixel), qGreen(colour), 12);
        EXPECT_NEAR(qBlue(pixel), qBlue(colour), 12);
    }
}

TEST(MovieWriter, AudioArrivesMonoAtTheAskedRate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("audio.mp4"));
    auto writer = MovieWriter::open({path, 16, 16, true});
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value()->writeVideo(solid(16, 16, qRgb(0, 0, 0)), 0));
    // Two chunks with a 0.5 s gap between them: the gap is kept as silence.
    std::vector<float> second(48000 * 2);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = 0.5f * float(std::sin(double(i / 2) * 2 * M_PI * 440 / 48000));
    ASSERT_TRUE(writer.value()->writeAudio(second.data(), 24000, 0.0));
    ASSERT_TRUE(writer.value()->writeAudio(second.data(), 48000, 1.0));
    ASSERT_TRUE(writer.value()->finish());
    auto reader = MovieReader::open(path);
    ASSERT_TRUE(reader);
    const auto mono = reader.value()->audioMono(16000);
    ASSERT_TRUE(mono);
    EXPECT_NEAR(double(mono->size()), 2.0 * 16000, 0.05 * 16000);
}

TEST(MovieWriter, RefusesSizesThatFourTwoZeroCannotHoldAndFailsWhereItCannotWrite)
{
    QTemporaryDir folder;
    for (const QSize size : {QSize(101, 50), QSize(100, 51), QSize(0, 0), QSize(20000, 2)}) {
        SCOPED_TRACE(size.width());
        EXPECT_FALSE(MovieWriter::open(
            {folder.filePath(QStringLiteral("odd.mp4")), size.width(), size.height(), false}));
    }
    const auto nowhere =
        MovieWriter::open({QStringLiteral("/nonexistent-folder/x.mp4"), 16, 16, false});
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().kind(), MediaError::Kind::fileFailed);
}

TEST(MovieReader, RefusesWhatIsNotAMovie)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("text.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ftyp but not really a movie");
    file.close();
    EXPECT_FALSE(MovieReader::open(path));
    EXPECT_FALSE(MovieReader::open(folder.filePath(QStringLiteral("missing.mp4"))));
}

TEST(MovieWriter, SmallerFrameIsPaddedWithBlackAtTheRightAndBottom)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("padded.mp4"));
    auto writer = MovieWriter::open({path, 64, 64, false});
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer.value()->writeVideo(solid(32, 32, qRgb(240, 240, 240)), 0));
    ASSERT_TRUE(writer.value()->finish());
    auto reader = MovieReader::open(path);
    ASSERT_TRUE(reader);
    auto frame = reader.value()->nextVideoFrame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame.value());
    EXPECT_GT(qGray(frame.value()->image.pixel(8, 8)), 220);
    EXPECT_LT(qGray(frame.value()->image.pixel(56, 56)), 30);
}

// What a player shows: FFmpeg's scaler decodes with the matrix and range the file names, as
// browsers and media frameworks do. Saturated colours come back orange-tinted or dull when the
// pixels were converted with one matrix and the file names another, or names none.
TEST(MovieWriter, ColoursComeBackInEveryPlayerThatHonoursTheFilesTags)
{
    if (!vintrel::testing::hasFfmpegTools())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("patches.mp4"));
    const QSize size(512, 96);
    auto writer = MovieWriter::open({path, size.width(), size.height(), false});
    ASSERT_TRUE(writer);
    // Two seconds of a still screen, as a recording of it has.
    const QImage still = vintrel::testing::patchFrame(size);
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(writer.value()->writeVideo(still, i / 30.0));
    ASSERT_TRUE(writer.value()->finish());

    EXPECT_EQ(vintrel::testing::colourTags(path), vintrel::testing::bt709LimitedTags());
    EXPECT_TRUE(vintrel::testing::containerNamesColours(path));
    for (const auto &[decoder, shown] : vintrel::testing::shownByEachDecoder(path, 1.0)) {
        SCOPED_TRACE(decoder);
        ASSERT_FALSE(shown.isNull());
        for (size_t i = 0; i < vintrel::testing::colourPatches.size(); ++i) {
            const auto &patch = vintrel::testing::colourPatches[i];
            SCOPED_TRACE(patch.name);
            const QRgb seen = vintrel::testing::middleColour(
                shown, vintrel::testing::patchSquare(int(i), {16, 16}));
            EXPECT_LE(vintrel::testing::channelDistance(seen, patch.colour), 6)
                << qPrintable(QColor(seen).name()) << " for "
                << qPrintable(QColor(patch.colour).name());
        }
    }
}

// A recording whose last frames were lost still lasts until its stop: the last frame that was
// written stays on until then. An end before the last frame's own changes nothing.
TEST(MovieWriter, TheVideoLastsUntilTheEndItWasGiven)
{
    struct Case {
        const char *name;
        std::optional<double> end;
        std::vector<double> frames; // what the reader finds
    };
    const Case cases[] = {
        {"no end", std::nullopt, {0.0, 0.1}},
        {"end long after the last frame", 2.0, {0.0, 0.1, 2.0 - 1.0 / 30}},
        {"end within the last frame", 0.12, {0.0, 0.1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("end.mp4"));
        auto writer = MovieWriter::open({path, 32, 32, false});
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer.value()->writeVideo(solid(32, 32, qRgb(200, 40, 40)), 0.0));
        ASSERT_TRUE(writer.value()->writeVideo(solid(32, 32, qRgb(40, 40, 200)), 0.1));
        if (c.end)
            writer.value()->endVideoAt(*c.end);
        ASSERT_TRUE(writer.value()->finish());

        auto reader = MovieReader::open(path);
        ASSERT_TRUE(reader);
        std::vector<double> times;
        QRgb last = 0;
        while (true) {
            auto frame = reader.value()->nextVideoFrame();
            ASSERT_TRUE(frame);
            if (!frame.value())
                break;
            times.push_back(frame.value()->time);
            last = frame.value()->image.pixel(16, 16);
        }
        ASSERT_EQ(times.size(), c.frames.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.frames[i], 1e-3) << i;
        EXPECT_GT(qBlue(last), 150) << "the last frame is the one shown to the end";
    }
}

// A recording's frames keep to the frame rate, and so does the last one, repeated to last until
// the stop: at a whole number of steps after the frame before, never closer than a step, so
// that a player or converter counting frames at the rate finds each at a time of its own.
TEST(MovieWriter, TheLastFrameKeepsToTheFrameRateWhereverTheStopFalls)
{
    if (!vintrel::testing::hasFfmpegTools())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    constexpr double step = 1.0 / 30;
    constexpr int frames = 30;
    const double lastFrame = (frames - 1) * step;
    const struct {
        const char *name;
        double end;
        int repeats; // at the end
    } cases[] = {
        {"stop a third of a step after the last frame's end", lastFrame + 1.33 * step, 0},
        {"stop within the step after", lastFrame + 2.5 * step, 1},
        {"stop long after, the last frames lost", lastFrame + 40.7 * step, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("movie.mp4"));
        auto writer = MovieWriter::open({path, 64, 48, false, true});
        ASSERT_TRUE(writer);
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(writer.value()->writeVideo(solid(64, 48, qRgb(8 * i, 90, 40)), i * step));
        writer.value()->endVideoAt(c.end);
        ASSERT_TRUE(writer.value()->finish());

        auto reader = MovieReader::open(path);
        ASSERT_TRUE(reader);
        std::vector<double> times;
        for (;;) {
            auto frame = reader.value()->nextVideoFrame();
            ASSERT_TRUE(frame);
            if (!frame.value())
                break;
            times.push_back(frame.value()->time);
        }
        ASSERT_EQ(times.size(), size_t(frames + c.repeats));
        for (size_t i = 1; i < times.size(); ++i) {
            const double steps = (times[i] - times[i - 1]) / step;
            EXPECT_NEAR(steps, std::round(steps), 0.01) << i;
            EXPECT_GE(std::round(steps), 1.0) << i;
        }
        // The movie ends by the stop, less than a step before it.
        EXPECT_LE(times.back() + step, c.end + 1e-3);
        EXPECT_GT(times.back() + 2 * step, c.end);

        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-i"), path,
                      QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000));
        EXPECT_EQ(ffmpeg.exitCode(), 0);
        const QString warnings = QString::fromUtf8(ffmpeg.readAllStandardError());
        EXPECT_FALSE(warnings.contains(QStringLiteral("non monotonically increasing")))
            << warnings.toStdString();
    }
}

// The recorder writes in fragments: what reached the file while the writing went on (all a
// kill leaves) plays up to well under a second before that moment, and the finished file is the
// same movie a whole file would be, with sound and pictures starting together, in one piece.
TEST(MovieWriter, AFragmentedMoviePlaysWhileWrittenAndEndsAsTheMovieAWholeFileWouldBe)
{
    if (!vintrel::testing::hasFfmpegTools())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    QTemporaryDir folder;
    const QString whole = folder.filePath(QStringLiteral("whole.mp4"));
    const QString fragmented = folder.filePath(QStringLiteral("fragmented.mp4"));
    const QString cut = folder.filePath(QStringLiteral("cut.mp4"));
    constexpr int seconds = 4;
    constexpr int cutAtSecond = 3;
    for (const QString &path : {whole, fragmented}) {
        SCOPED_TRACE(path.toStdString());
        auto writer = MovieWriter::open({path, 64, 48, true, path == fragmented});
        ASSERT_TRUE(writer);
        std::vector<float> tone(1600 * 2);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.3f * float(std::sin(double(i / 2) * 2 * M_PI * 440 / 48000));
        for (int i = 0; i < seconds * 30; ++i) {
            if (path == fragmented && i == cutAtSecond * 30) {
                ASSERT_TRUE(QFile::copy(path, cut));
            }
            const QRgb colour = qRgb(40 + 50 * (i / 30), 200 - 40 * (i / 30), 90);
            ASSERT_TRUE(writer.value()->writeVideo(solid(64, 48, colour), i / 30.0));
            ASSERT_TRUE(writer.value()->writeAudio(tone.data(), 1600, i / 30.0));
        }
        ASSERT_TRUE(writer.value()->finish());
    }

    // What a kill at three seconds leaves: all but the fragment under way (half a second at
    // most) and the two frames the encoder holds.
    auto reader = MovieReader::open(cut);
    ASSERT_TRUE(reader) << reader.error().message().toStdString();
    EXPECT_TRUE(reader.value()->hasAudio());
    double last = -1;
    for (;;) {
        auto frame = reader.value()->nextVideoFrame();
        ASSERT_TRUE(frame);
        if (!frame.value())
            break;
        last = frame.value()->time;
    }
    EXPECT_GE(last, cutAtSecond - 0.75);
    EXPECT_LT(last, cutAtSecond);

    // The finished file: one index after the pictures and sound, no fragments left.
    EXPECT_EQ(vintrel::testing::topLevelBoxes(fragmented), vintrel::testing::topLevelBoxes(whole));
    EXPECT_FALSE(vintrel::testing::topLevelBoxes(fragmented).contains(QStringLiteral("moof")));
    const QString entries = QStringLiteral("codec_name,start_time,duration,nb_frames");
    const nlohmann::json expected = vintrel::testing::probedStreams(whole, entries);
    ASSERT_TRUE(expected.is_array());
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(vintrel::testing::probedStreams(fragmented, entries), expected);
    EXPECT_EQ(vintrel::testing::colourTags(fragmented), vintrel::testing::bt709LimitedTags());
    EXPECT_TRUE(vintrel::testing::containerNamesColours(fragmented));
}

// The disk fills while a fragmented movie is written, part-way through a fragment: the writing
// fails and says why, and the file keeps its whole fragments, ending where the last one did,
// so that every picture it claims is there to play.
TEST(MovieWriter, AFragmentedMovieWhoseDiskFillsKeepsItsWholeFragments)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("movie.mp4"));
    auto opened = MovieWriter::open({path, 64, 48, false, true});
    ASSERT_TRUE(opened);
    MovieWriter &writer = *opened.value();
    int frame = 0;
    const auto writeFrame = [&] {
        return writer.writeVideo(solid(64, 48, qRgb(4 * (frame % 60), 90, 40)), frame / 30.0);
    };
    for (; frame < 60; ++frame)
        ASSERT_TRUE(writeFrame());
    const qint64 fragmentsEnd = QFileInfo(path).size();
    ASSERT_GT(fragmentsEnd, 0);

    // Room for less than the next fragment's header; a write past it fails with EFBIG, as on a
    // full disk, instead of a signal.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(fragmentsEnd + 40);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    std::optional<MediaError> failure;
    for (; frame < 120 && !failure; ++frame) {
        if (auto written = writeFrame(); !written)
            failure = written.error();
    }
    const auto finished = writer.finish();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(failure) << "the writing went on past the limit";
    EXPECT_EQ(failure->kind(), MediaError::Kind::fileFailed);
    EXPECT_TRUE(failure->message().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << failure->message().toStdString();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().message(), failure->message());

    EXPECT_EQ(QFileInfo(path).size(), fragmentsEnd);
    EXPECT_EQ(vintrel::testing::topLevelBoxes(path).last(), QStringLiteral("mdat"))
        << vintrel::testing::topLevelBoxes(path).join(' ').toStdString();
    auto reader = MovieReader::open(path);
    ASSERT_TRUE(reader) << reader.error().message().toStdString();
    double last = -1;
    int pictures = 0;
    for (;;) {
        auto next = reader.value()->nextVideoFrame();
        ASSERT_TRUE(next) << next.error().message().toStdString();
        if (!next.value())
            break;
        last = next.value()->time;
        ++pictures;
    }
    // Two seconds were written before the disk filled; the last fragment and the frames the
    // encoder held had not reached it.
    EXPECT_GE(last, 1.0);
    EXPECT_LT(last, 2.0);
    EXPECT_EQ(pictures, int(std::lround(last * 30)) + 1);
}

// A movie that cannot be made whole, because it is none or because the disk fills, stays as
// it was, byte for byte, and nothing else is left beside it.
TEST(FragmentedMovie, AMovieThatCannotBeMadeWholeStaysAsItWas)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("movie.mp4"));
    const auto bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const struct {
        const char *name;
        std::function<void()> prepare;
        rlim_t fileSizeLimit; // RLIM_INFINITY: none
    } cases[] = {
        {"not a movie",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("ftyp but not really a movie");
         },
         RLIM_INFINITY},
        {"the disk fills",
         [&] {
             auto writer = MovieWriter::open({path, 64, 48, false});
             ASSERT_TRUE(writer);
             for (int i = 0; i < 30; ++i)
                 ASSERT_TRUE(
                     writer.value()->writeVideo(solid(64, 48, qRgb(8 * i, 90, 40)), i / 30.0));
             ASSERT_TRUE(writer.value()->finish());
         },
         1024},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        c.prepare();
        const QByteArray before = bytes();
        ASSERT_FALSE(before.isEmpty());

        // A write past the limit fails with EFBIG, as on a full disk, instead of a signal.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = c.fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limited);
        const auto made = fragmentedMovie::makeWhole(path);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_FALSE(made);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("movie.mp4")});
    }
}
