#include "Recording/RecordingService.h"
#include "Recording/RecordingSession.h"

#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "Recording/AutoZoomEngine.h"
#include "Recording/CursorSidecar.h"
#include "Recording/FrameLoss.h"
#include "Recording/RecordingReviewView.h"
#include "Recording/RecordingStream.h"
#include "support/FakeDisplayServer.h"
#include "support/FakeMedia.h"
#include "support/ManualScheduler.h"
#include "support/Sanitizers.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"

#include "support/EventLoop.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include <nlohmann/json.hpp>

#include <atomic>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Lets Qt deliver what the writer queue posted, for at most ten seconds.
bool waitUntil(const std::function<bool()> &condition)
{
    return vintrel::testing::processEventsUntil(condition);
}

// The program's log, written into a folder of the test's own while this lives.
class CapturedLog {
public:
    CapturedLog()
        : m_preferences(m_folder.filePath(QStringLiteral("preferences.json"))),
          m_logger(std::make_shared<DiagnosticLogger>(DiagnosticLogger::Setup{
              &m_preferences, [this] { return m_folder.filePath(QStringLiteral("logs")); },
              [] { return QDateTime::currentDateTime(); }}))
    {
    }

    // Everything logged so far.
    QString text() const
    {
        m_logger->waitUntilWritten();
        QString written;
        for (const QFileInfo &file :
             QDir(m_folder.filePath(QStringLiteral("logs"))).entryInfoList(QDir::Files)) {
            QFile text(file.filePath());
            if (text.open(QIODevice::ReadOnly))
                written += QString::fromUtf8(text.readAll());
        }
        return written;
    }

private:
    QTemporaryDir m_folder;
    PreferenceStore m_preferences;
    ScopedShared<DiagnosticLogger> m_logger;
};

// A fake screen whose grabs can be made to fail from a given grab on.
class ControlledDisplay final : public DisplayServer {
public:
    FakeDisplayServer inner{QSize(320, 240)};
    std::atomic<int> failFrom{-1};
    std::atomic<int> grabs{0};
    std::atomic<int> grabMilliseconds{0}; // how long each grab takes
    std::atomic<double> firstGrabAt{0};   // steady-clock seconds

    ScreenAccess access() override { return inner.access(); }
    std::vector<ScreenInfo> screens() override { return inner.screens(); }
    std::vector<WindowInfo> windows() override { return inner.windows(); }
    std::optional<WindowInfo> describeWindow(uint32_t id) override
    {
        return inner.describeWindow(id);
    }
    uint32_t activeWindow() override { return 0; }
    bool providesWindowPixmaps() override { return false; }
    Result<QImage, PlatformError> grabArea(const Rect &rect, bool) override
    {
        const int number = grabs++;
        if (number == 0)
            firstGrabAt = steadySeconds();
        if (grabMilliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(grabMilliseconds.load()));
        if (failFrom >= 0 && number >= failFrom)
            return PlatformError{PlatformError::Kind::noConnection,
                                 QStringLiteral("The X connection was lost.")};
        QImage image(int(rect.width()), int(rect.height()), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }
    Result<QImage, PlatformError> grabAreaWithout(const Rect &rect, const std::vector<uint32_t> &,
                                                  bool cursor) override
    {
        return grabArea(rect, cursor);
    }
    Result<QImage, PlatformError> grabWindow(const WindowInfo &, bool) override
    {
        return PlatformError{PlatformError::Kind::failed, QStringLiteral("no")};
    }
    void activateWindow(uint32_t) override {}
    bool grabKeyboard(QWindow *) override { return false; }
    void releaseKeyboard(QWindow *) override {}
    void hideOwnWindows() override {}
    void showOwnWindows() override {}
};

class RecordingServiceTest : public ::testing::Test {
protected:
    QTemporaryDir cache;
    ScopedEnvironment cacheDir{"XDG_CACHE_HOME", cache.path().toUtf8()};
    ScopedShared<Scheduler, ManualScheduler> scheduler;
    ScopedShared<DisplayServer, ControlledDisplay> display;
    std::shared_ptr<WriterLog> log = std::make_shared<WriterLog>();
    bool withAudio = false;
    bool failOpen = false;
    bool failFinish = false;
    Point pointer{50, 200};

    int started = 0;
    std::vector<RecordingError> failures;
    std::vector<double> ticks;
    std::vector<QString> stopped;

    void SetUp() override
    {
        ScreenInfo screen;
        screen.id = 1;
        screen.nativeFrame = Rect(0, 0, 320, 240);
        screen.nativeVisibleFrame = screen.nativeFrame;
        screen.primary = true;
        display->inner.screenList = {screen};
    }

    std::unique_ptr<RecordingService> recorder = makeRecorder();

    std::unique_ptr<RecordingService> makeRecorder()
    {
        RecordingService::Setup setup;
        setup.openWriter = [this](const MovieWriterSettings &settings) {
            return FakeMovieWriter::opener(log, failOpen, failFinish)(settings);
        };
        setup.openAudio = []() -> Result<std::unique_ptr<SystemAudioCapture>, MediaError> {
            return std::unique_ptr<SystemAudioCapture>(std::make_unique<FakeAudioCapture>());
        };
        setup.pointerLocation = [this] { return pointer; };
        setup.recordSystemAudio = [this] { return withAudio; };
        setup.hideDesktopIcons = [] { return false; };
        auto service = std::make_unique<RecordingService>(setup);
        service->onStarted = [this] { ++started; };
        service->onFailed = [this](const RecordingError &error) { failures.push_back(error); };
        service->onTick = [this](double seconds) { ticks.push_back(seconds); };
        service->onStopped = [this](const QString &path) { stopped.push_back(path); };
        return service;
    }

    bool ended() const { return !failures.empty() || !stopped.empty(); }

    void startAndWait()
    {
        const int startedBefore = started;
        const size_t failedBefore = failures.size();
        recorder->start();
        ASSERT_TRUE(
            waitUntil([&] { return started > startedBefore || failures.size() > failedBefore; }));
        ASSERT_EQ(started, startedBefore + 1);
    }
    void waitForFrames(size_t count)
    {
        ASSERT_TRUE(waitUntil([&] { return log->frameCount() >= count; }));
    }
};

} // namespace

TEST_F(RecordingServiceTest, RecordsTicksAndSamplesThenHandsTheFileAndPathOver)
{
    startAndWait();
    waitForFrames(3);
    scheduler->advance(0.2);
    pointer = Point(60, 190);
    scheduler->advance(0.2);
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));

    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(recorder->isActive());
    const QString path = stopped.front();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("pelto-")));
    // Kept where a logout leaves it, in a folder of the user's alone.
    EXPECT_EQ(QFileInfo(path).absolutePath(), cache.filePath(QStringLiteral("Vintrel/Recordings")));
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions().toInt() & 0x0077, 0);
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(log->opened.size(), 1u);
    EXPECT_EQ(log->opened.front().width, 320);
    EXPECT_FALSE(log->opened.front().audio);
    EXPECT_EQ(log->finishes, 1);

    // Frames start at 0 and keep the 1/30 s cap between them.
    {
        const std::lock_guard lock(log->mutex);
        EXPECT_EQ(log->frameTimes.front(), 0.0);
        for (size_t i = 1; i < log->frameTimes.size(); ++i)
            EXPECT_GE(log->frameTimes[i] - log->frameTimes[i - 1], 1.0 / 30 - 1e-9);
    }
    EXPECT_EQ(ticks, (std::vector<double>{0.2, 0.4}));

    // 24 samples in 0.4 s; the pointer 40 points up from the bottom of a 240-point screen is
    // 200 pixels down.
    const auto &samples = AutoZoomEngine::shared().samples();
    ASSERT_EQ(samples.size(), 24u);
    EXPECT_EQ(samples.front().point, Point(50, 40));
    EXPECT_EQ(samples.back().point, Point(60, 50));
    QFile sidecar(cursorSidecar::pathFor(path));
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    EXPECT_EQ(nlohmann::json::parse(sidecar.readAll().toStdString()).at("samples").size(), 24u);
}

TEST_F(RecordingServiceTest, StartWhileActiveAndSecondStopAreIgnored)
{
    startAndWait();
    recorder->start();
    waitForFrames(1);
    recorder->stop();
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    recorder->stop(); // after the end, before the next start
    QCoreApplication::processEvents();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(log->opened.size(), 1u);
    EXPECT_EQ(log->finishes, 1);
    EXPECT_EQ(stopped.size(), 1u);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RecordingServiceTest, FailedStartReportsTheWritersOwnErrorAndLeavesNothingForTheNext)
{
    withAudio = true;
    failOpen = true;
    recorder->start();
    ASSERT_TRUE(waitUntil([&] { return !failures.empty(); }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front().kind(), RecordingError::Kind::media);
    EXPECT_NE(failures.front().message(), RecordingError::denied().message());
    EXPECT_FALSE(recorder->isActive());
    EXPECT_EQ(started, 0);
    ASSERT_EQ(log->opened.size(), 1u);
    EXPECT_TRUE(log->opened.front().audio);
    EXPECT_FALSE(QFileInfo::exists(log->opened.front().path)) << "the unused name is removed";

    // The next start, without audio, sets everything up afresh.
    withAudio = false;
    failOpen = false;
    startAndWait();
    ASSERT_EQ(log->opened.size(), 2u);
    EXPECT_FALSE(log->opened.back().audio);
    waitForFrames(1);
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return !stopped.empty(); }));
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(RecordingServiceTest, UnreadableScreenIsDeniedAndNoScreenIsNoDisplay)
{
    display->inner.accessAnswer = {false, {}};
    recorder->start();
    ASSERT_TRUE(waitUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures.back().kind(), RecordingError::Kind::denied);
    EXPECT_EQ(failures.back().message(),
              QStringLiteral("Screen Recording permission is required."));

    display->inner.accessAnswer = {true, {}};
    display->inner.screenList.clear();
    recorder->start();
    ASSERT_TRUE(waitUntil([&] { return failures.size() == 2; }));
    EXPECT_EQ(failures.back().kind(), RecordingError::Kind::noDisplay);
    EXPECT_TRUE(log->opened.empty());
    EXPECT_EQ(started, 0);
}

TEST_F(RecordingServiceTest, StopDuringTheStartWaitsForItAndAFileWithoutFramesIsAFailure)
{
    display->failFrom = 0;
    recorder->start();
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(stopped.empty());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front().kind(), RecordingError::Kind::exportFailed);
    ASSERT_EQ(log->opened.size(), 1u);
    EXPECT_EQ(log->finishes, 1) << "finished after the start, not beside it";
    EXPECT_FALSE(QFileInfo::exists(log->opened.front().path));
    EXPECT_FALSE(recorder->isActive());
}

// A stop that comes before the capture thread's first grab still lets that grab in, so a
// recording stopped the moment it started is a short movie rather than an empty file. Stopped
// at once, the thread has often not run yet: tried a number of times.
TEST_F(RecordingServiceTest, AStreamStoppedBeforeItsFirstGrabStillHandsThatFrameOver)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        std::atomic<int> frames{0};
        RecordingStream::Settings settings;
        settings.nativeRect = Rect(0, 0, 320, 240);
        RecordingStream::Handlers handlers;
        handlers.frame = [&](const QImage &frame, double) {
            EXPECT_EQ(frame.size(), QSize(320, 240));
            ++frames;
        };
        RecordingStream stream(*display, settings, nullptr, handlers);
        stream.start();
        stream.stop();
        EXPECT_GE(frames, 1);
    }
}

namespace {

// Keeps the calling thread, and the threads it makes, on the core it runs on, for its scope.
class OneCore {
public:
    OneCore()
    {
        if (sched_getaffinity(0, sizeof m_all, &m_all) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        m_pinned = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    }
    ~OneCore()
    {
        if (m_pinned)
            pthread_setaffinity_np(pthread_self(), sizeof m_all, &m_all);
    }
    OneCore(const OneCore &) = delete;
    OneCore &operator=(const OneCore &) = delete;
    bool pinned() const { return m_pinned; }

private:
    cpu_set_t m_all{};
    bool m_pinned = false;
};

} // namespace

// A stop as soon as the start is reported, while the capture thread has not yet run (on a
// busy machine it waits for a core): the recording is a short movie, not a failure. Here the
// recorder's threads share one core, where the GUI thread that the report wakes runs before the
// capture thread just made.
TEST_F(RecordingServiceTest, AStopBeforeTheCaptureThreadFirstRanStillMakesAMovie)
{
    // Threads made from here on inherit the one core: the writer queue, and the capture thread.
    const OneCore oneCore;
    ASSERT_TRUE(oneCore.pinned());
    recorder = makeRecorder();
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        stopped.clear();
        failures.clear();
        QEventLoop loop;
        recorder->onStarted = [&] {
            ++started;
            recorder->stop();
        };
        recorder->onStopped = [&](const QString &path) {
            stopped.push_back(path);
            loop.quit();
        };
        recorder->onFailed = [&](const RecordingError &error) {
            failures.push_back(error);
            loop.quit();
        };
        QTimer::singleShot(sanitizers::hangBound(10000), &loop, &QEventLoop::quit); // a hang bound
        recorder->start();
        // Waiting in the event loop, the GUI thread wakes as soon as the start is reported.
        loop.exec();
        ASSERT_TRUE(ended());
        EXPECT_EQ(stopped.size(), 1u)
            << (failures.empty() ? std::string() : failures.front().message().toStdString());
    }
    EXPECT_GE(log->frameCount(), 5u);
}

// A writer held up for seconds (encoding on a busy machine) loses none of the sound that
// waits for it meanwhile, however small the pieces the sound server hands over.
TEST(RecordingSessionTest, SoundWaitsSecondsForAStalledWriterWhateverItsPieces)
{
    const auto log = std::make_shared<WriterLog>();
    auto writer = FakeMovieWriter::opener(log)({});
    ASSERT_TRUE(writer);
    RecordingSession session(std::move(writer).value(), 64, 48);
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    ASSERT_TRUE(session.offerFrame(frame, 100.0));
    // Three seconds in pieces of 5 ms, and nothing written meanwhile.
    constexpr int pieceFrames = SystemAudioCapture::sampleRate / 200;
    for (int piece = 0; piece < 600; ++piece) {
        SystemAudioCapture::Chunk chunk;
        chunk.time = 100.0 + piece * 0.005;
        chunk.samples.assign(size_t(pieceFrames * SystemAudioCapture::channels), 0.25f);
        session.offerAudio(std::move(chunk));
    }
    session.writePending();
    const std::lock_guard lock(log->mutex);
    ASSERT_EQ(log->audioTimes.size(), 600u);
    EXPECT_NEAR(log->audioTimes.front(), 0.0, 1e-9);
    EXPECT_NEAR(log->audioTimes.back(), 2.995, 1e-9);
}

TEST_F(RecordingServiceTest, StopsByItselfAtTheTickThatReaches120Seconds)
{
    startAndWait();
    waitForFrames(1);
    scheduler->advance(121);
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    ASSERT_EQ(stopped.size(), 1u);
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks.back(), 120.0);
    EXPECT_LT(ticks.back(), 120.0 + RecordingService::tickInterval + 1e-6);
    EXPECT_LT(ticks[ticks.size() - 2], 120.0);
    EXPECT_NEAR(double(AutoZoomEngine::shared().samples().size()), 7200, 15);
}

TEST_F(RecordingServiceTest, WriterThatFailsToFinishStillLeavesTheSamplesAndTheSidecar)
{
    const CapturedLog logged;
    failFinish = true;
    startAndWait();
    waitForFrames(1);
    scheduler->advance(0.1);
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(stopped.empty());
    EXPECT_EQ(failures.front().kind(), RecordingError::Kind::media);
    EXPECT_EQ(AutoZoomEngine::shared().samples().size(), 6u);
    const QString path = log->opened.front().path;
    EXPECT_TRUE(QFileInfo::exists(cursorSidecar::pathFor(path)));
    // No review opens on it: the log says where what was recorded is, and why it ended so.
    const QString written = logged.text();
    EXPECT_TRUE(written.contains(QStringLiteral("kept at %1").arg(path)) &&
                written.contains(failures.front().message()))
        << written.toStdString();
}

TEST_F(RecordingServiceTest, ScreenThatCannotBeReadForASecondEndsTheRecordingLikeAStop)
{
    startAndWait();
    waitForFrames(2);
    display->failFrom = display->grabs.load();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(recorder->isActive());
}

TEST_F(RecordingServiceTest, SystemAudioFollowsTheFirstFrame)
{
    withAudio = true;
    startAndWait();
    ASSERT_TRUE(log->opened.front().audio);
    ASSERT_TRUE(waitUntil([&] {
        const std::lock_guard lock(log->mutex);
        return log->audioTimes.size() >= 3;
    }));
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    ASSERT_EQ(stopped.size(), 1u);
    const std::lock_guard lock(log->mutex);
    // Stamped by the clock they were heard at, on the timeline that starts at the first frame.
    for (double t : log->audioTimes)
        EXPECT_GT(t, -0.1);
}

// A screen whose every grab outlasts the frame interval leaves the stream no time to wait in;
// the sound must still reach the file.
TEST_F(RecordingServiceTest, SystemAudioArrivesWhenEveryGrabIsLate)
{
    withAudio = true;
    display->grabMilliseconds = 50;
    startAndWait();
    EXPECT_TRUE(waitUntil([&] {
        const std::lock_guard lock(log->mutex);
        return log->audioTimes.size() >= 3;
    }));
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
}

// An encoder slower than the screen: while frames keep coming the writer's queue never empties.
// The stop still ends the recording at once, at the moment it was asked for: nothing grabbed
// after it reaches the file, the video lasts until that moment, and the lost frames are logged.
TEST_F(RecordingServiceTest, AWriterBehindTheScreenStillEndsTheFileAtTheMomentOfTheStop)
{
    const CapturedLog logged;
    log->frameMilliseconds = 100;
    startAndWait();
    waitForFrames(6); // by now the screen has offered more than the queue holds
    const double before = steadySeconds();
    recorder->stop();
    const double after = steadySeconds();
    const bool endedInTime = processEventsUntil([&] { return ended(); }, 15000);
    log->frameMilliseconds = 0; // a writer that would never catch up drains, so the test ends
    ASSERT_TRUE(endedInTime) << "the stop waited for the writer to catch up with the screen";
    ASSERT_EQ(stopped.size(), 1u);

    // The file's zero is the first frame's moment, a little before the first grab.
    const double zero = display->firstGrabAt;
    const double interval = 1.0 / 30;
    const std::lock_guard lock(log->mutex);
    ASSERT_TRUE(log->videoEnd);
    EXPECT_GE(*log->videoEnd, before - zero);
    EXPECT_LE(*log->videoEnd, after - zero + interval);
    ASSERT_FALSE(log->frameTimes.empty());
    EXPECT_LE(log->frameTimes.back(), after - zero + interval);

    const QString written = logged.text();
    EXPECT_TRUE(written.contains(QStringLiteral("frames found the writer behind")))
        << written.toStdString();
}

// A disk that fills while recording: the recording ends by itself at once, not when the user
// stops it, reports why, keeps what was written with its samples, and the next one starts.
TEST_F(RecordingServiceTest, AFileThatCanNoLongerBeWrittenEndsTheRecordingAtOnceAndSaysWhy)
{
    const CapturedLog logged;
    log->failFramesFrom = 3;
    startAndWait();
    scheduler->advance(0.4);
    ASSERT_TRUE(waitUntil([&] { return ended(); })) << "the recording ran on without its file";
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(stopped.empty());
    EXPECT_EQ(failures.front().kind(), RecordingError::Kind::media);
    EXPECT_TRUE(failures.front().message().contains(QStringLiteral("No space left on device")))
        << failures.front().message().toStdString();
    EXPECT_FALSE(recorder->isActive());

    // The running time stops with it.
    const size_t ticksAtTheEnd = ticks.size();
    scheduler->advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks.size(), ticksAtTheEnd);

    // What was written stays, with its samples, and the log says where.
    const QString path = log->opened.front().path;
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(cursorSidecar::pathFor(path)));
    EXPECT_EQ(log->frameCount(), 3u);
    {
        const std::lock_guard lock(log->mutex);
        EXPECT_EQ(log->finishes, 1);
    }
    const QString written = logged.text();
    EXPECT_TRUE(written.contains(QStringLiteral("kept at %1").arg(path))) << written.toStdString();

    log->failFramesFrom = -1;
    startAndWait();
    waitForFrames(4);
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return !stopped.empty(); }));
    EXPECT_EQ(failures.size(), 1u);
}

// A screen slower than the frame rate: the grabs that came too late are counted, and the
// review window of that recording says how many frames of how many were lost.
TEST_F(RecordingServiceTest, TheReviewOfARecordingThatLostFramesSaysHowMany)
{
    const CapturedLog logged;
    display->grabMilliseconds = 80;
    startAndWait();
    waitForFrames(4);
    recorder->stop();
    ASSERT_TRUE(waitUntil([&] { return ended(); }));
    ASSERT_EQ(stopped.size(), 1u);

    const auto loss = FrameLoss::of(stopped.front());
    ASSERT_TRUE(loss);
    EXPECT_EQ(loss->moments, loss->lost + int(log->frameCount()));
    EXPECT_GT(loss->lost * 50, loss->moments) << "an 80 ms grab misses more than a frame in two";
    EXPECT_TRUE(logged.text().contains(QStringLiteral("Recording lost %1 frames").arg(loss->lost)));

    RecordingReviewView::Setup setup;
    setup.player = false;
    const RecordingReviewView review(stopped.front(), {}, setup);
    EXPECT_EQ(review.status(), QStringLiteral("Raw capture ready"));
    EXPECT_EQ(review.lossNote(),
              QStringLiteral("Lost %1 of %2 frames").arg(loss->lost).arg(loss->moments));
}
