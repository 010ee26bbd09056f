#include "Platform/MovieReader.h"
#include "Recording/AutoZoomEngine.h"
#include "Recording/ClickHighlightController.h"
#include "Recording/CursorSidecar.h"
#include "Recording/RecordingReviewView.h"
#include "Recording/RecordingService.h"
#include "Recording/VideoComposer.h"
#include "support/ColourPatches.h"
#include "support/Sanitizers.h"
#include "support/ScopedEnvironment.h"
#include "support/TestPaths.h"
#include "support/X11TestWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <thread>

using namespace vintrel;

namespace {

// Lets Qt run for a while, for recordings that must last in real time.
void runFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}

nlohmann::json probe(const QString &path)
{
    const QByteArray out =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
             QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path});
    return nlohmann::json::parse(out.toStdString(), nullptr, false);
}

std::vector<double> frameTimes(const QString &path)
{
    const QByteArray out =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
             QStringLiteral("v"), QStringLiteral("-show_entries"), QStringLiteral("frame=pts_time"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    std::vector<double> times;
    for (const QByteArray &line : out.split('\n')) {
        if (!line.trimmed().isEmpty())
            times.push_back(line.trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    return times;
}

std::vector<nlohmann::json> streamsOf(const nlohmann::json &info, const std::string &type)
{
    std::vector<nlohmann::json> found;
    if (info.is_object() && info.contains("streams")) {
        for (const auto &stream : info.at("streams")) {
            if (stream.value("codec_type", "") == type)
                found.push_back(stream);
        }
    }
    return found;
}

// Qt keeps running meanwhile: a recording's pointer samples and ticks are taken on this
// thread, and a busy machine takes a while to start a program.
void xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    waitFor([&] { return tool.state() == QProcess::NotRunning || tool.waitForFinished(0); }, 30000);
}

// A program of its own that repaints its window every frame, as the screen under test.
class AnimatedWindow {
public:
    // With `clock`, the window shows the monotonic clock as a row of 32 cells.
    explicit AnimatedWindow(QRect place, bool clock = false)
    {
        QStringList arguments{QString::number(place.x()), QString::number(place.y()),
                              QString::number(place.width()), QString::number(place.height())};
        if (clock)
            arguments.prepend(QStringLiteral("--clock"));
        m_process.start(testPaths::animatedWindow(), arguments);
        m_process.waitForStarted(5000);
        runFor(700); // mapped and painting
    }
    ~AnimatedWindow()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    QProcess m_process;
};

class RecordingX11Test : public X11ConnectionTest {
protected:
    QTemporaryDir runtime;
    ScopedEnvironment cacheDir{"XDG_CACHE_HOME", runtime.path().toUtf8()};
    bool withAudio = false;
    std::unique_ptr<RecordingService> recorder;
    int started = 0;
    std::optional<RecordingError> failure;
    std::optional<QString> stopped;
    double stoppedAt = 0; // steady-clock seconds of the last stop

    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            GTEST_SKIP() << "ffprobe is not installed";
        RecordingService::Setup setup;
        setup.recordSystemAudio = [this] { return withAudio; };
        setup.hideDesktopIcons = [] { return false; };
        recorder = std::make_unique<RecordingService>(setup);
        recorder->onStarted = [this] { ++started; };
        recorder->onFailed = [this](const RecordingError &error) { failure = error; };
        recorder->onStopped = [this](const QString &path) { stopped = path; };
    }

    // Records for about `ms` milliseconds, `during` included, and returns the file. The waits
    // for the start and the end are hang bounds: under a CPU hog, opening the encoder and
    // draining it take their time.
    QString record(std::optional<Rect> region, int ms, const std::function<void()> &during = {})
    {
        recorder->start(region);
        EXPECT_TRUE(waitFor([&] { return started > 0 || failure; },
                            vintrel::testing::sanitizers::hangBound(60000)));
        if (failure)
            ADD_FAILURE() << failure->message().toStdString();
        QElapsedTimer recording;
        recording.start();
        if (during)
            during();
        runFor(std::max(0, ms - int(recording.elapsed())));
        stoppedAt = steadySeconds();
        recorder->stop();
        EXPECT_TRUE(waitFor([&] { return stopped || failure; },
                            vintrel::testing::sanitizers::hangBound(60000)));
        if (failure)
            ADD_FAILURE() << failure->message().toStdString();
        return stopped.value_or(QString());
    }
};

} // namespace

TEST_F(RecordingX11Test, ScreenBecomesH264AtItsSizeWithoutAudioAndTheSidecarFollowsThePointer)
{
    const AnimatedWindow animated(QRect(200, 150, 800, 600));
    QElapsedTimer wall;
    wall.start();
    const QString path = record(std::nullopt, 3000, [] {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("120")});
        runFor(1000);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("900"), QStringLiteral("700")});
    });
    ASSERT_FALSE(path.isEmpty());
    const auto info = probe(path);
    const auto video = streamsOf(info, "video");
    ASSERT_EQ(video.size(), 1u) << info.dump();
    EXPECT_EQ(video[0].value("codec_name", ""), "h264");
    EXPECT_EQ(video[0].value("width", 0), 1920);
    EXPECT_EQ(video[0].value("height", 0), 1080);
    EXPECT_TRUE(streamsOf(info, "audio").empty());
    const double duration = std::stod(info.at("format").value("duration", "0"));
    EXPECT_GT(duration, 2.7);
    // A loaded machine may stop later than asked; the video never outlasts the real time.
    EXPECT_LT(duration, double(wall.elapsed()) / 1000 + 0.3);

    // How many frames a second a busy machine keeps is the recording benchmark's figure; here
    // the moving screen must give a grabbed picture between the first and the closing one.
    const auto times = frameTimes(path);
    ASSERT_GT(times.size(), 2u) << "no frame of an animated screen was grabbed after the first";
    EXPECT_NEAR(times.front(), 0.0, 1e-3);
    // Grabbed frames keep at least an interval apart. The last frame may be the last picture
    // again, put where the video must end: a busy machine that missed the moments before the
    // stop leaves it closer than that.
    for (size_t i = 1; i + 1 < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 1.0 / 30 - 1e-3) << "frame " << i;

    // The sidecar's samples run through the recording and pass through both pointer positions,
    // in order. How many a second a busy machine keeps is not for a test to bound.
    QFile sidecar(cursorSidecar::pathFor(path));
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    const auto samples = nlohmann::json::parse(sidecar.readAll().toStdString()).at("samples");
    ASSERT_GT(samples.size(), 2u);
    EXPECT_LT(double(samples.front().at("t")), 0.5);
    EXPECT_GT(double(samples.back().at("t")), 2.0);
    int firstAt = -1;
    int secondAt = -1;
    for (int i = 0; i < int(samples.size()); ++i) {
        const double x = samples[i].at("x"), y = samples[i].at("y");
        if (firstAt < 0 && std::abs(x - 100) < 1 && std::abs(y - 120) < 1)
            firstAt = i;
        if (std::abs(x - 900) < 1 && std::abs(y - 700) < 1)
            secondAt = i;
    }
    EXPECT_GE(firstAt, 0);
    EXPECT_GT(secondAt, firstAt);
}

TEST_F(RecordingX11Test, HalfPointAreaIsRecordedAtEvenPixels)
{
    const AnimatedWindow animated(QRect(0, 0, 640, 480));
    // Cocoa y grows upwards from the bottom of the 1080-point screen.
    const QString path = record(Rect(40, 1080 - 60 - 201, 301.5, 201), 1000);
    ASSERT_FALSE(path.isEmpty());
    const auto video = streamsOf(probe(path), "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].value("width", 0), 300);
    EXPECT_EQ(video[0].value("height", 0), 200);
}

namespace {

// A PulseAudio server of the test's own whose only output is a null sink.
class PrivateSoundServer {
public:
    PrivateSoundServer()
    {
        const QString dir = m_folder.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir);
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        m_server.setProcessEnvironment(env);
        m_server.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
             QStringLiteral("--high-priority=yes"), QStringLiteral("--realtime=yes"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=true"),
             QStringLiteral("--use-pid-file=false"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=vintrel_test"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket()});
        m_server.waitForStarted(5000);
        waitFor([&] { return QFile::exists(socket()); }, 5000);
    }
    ~PrivateSoundServer()
    {
        m_player.kill();
        m_player.waitForFinished(3000);
        m_server.kill();
        m_server.waitForFinished(3000);
    }
    bool running() const { return QFile::exists(socket()); }
    QString address() const { return QStringLiteral("unix:") + socket(); }
    // Plays a tone into the null sink for `seconds`.
    void playTone(double seconds)
    {
        const QString wav = m_folder.filePath(QStringLiteral("tone.wav"));
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), wav});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), address());
        m_player.setProcessEnvironment(env);
        m_player.start(QStringLiteral("paplay"), {wav});
    }

private:
    QString socket() const { return m_folder.filePath(QStringLiteral("native")); }

    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_player;
};

} // namespace

TEST_F(RecordingX11Test, SystemAudioIsOneAacTrackAndTheZoomedExportDropsIt)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "pulseaudio is not installed";
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.running());
    const ScopedEnvironment server("PULSE_SERVER", sound.address().toUtf8());
    sound.playTone(6);
    runFor(300);
    withAudio = true;
    const AnimatedWindow animated(QRect(600, 300, 400, 300));
    // A still, green patch under a resting pointer.
    const X11TestWindow patch(*x, Rect(1400, 700, 120, 120), 0x00c000, "vintrel-patch");
    ASSERT_TRUE(patch.waitUntilShown(DisplayServer::shared()));
    xdotool({QStringLiteral("mousemove"), QStringLiteral("1460"), QStringLiteral("760")});
    const QString path = record(std::nullopt, 3000);
    ASSERT_FALSE(path.isEmpty());
    const auto audio = streamsOf(probe(path), "audio");
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].value("codec_name", ""), "aac");
    EXPECT_EQ(audio[0].value("sample_rate", ""), "48000");
    EXPECT_EQ(audio[0].value("channels", 0), 2);

    AutoZoomEngine engine(AutoZoomEngine::shared().samples());
    const auto exported = VideoComposer::exportAutoZoom(path, {}, engine);
    ASSERT_TRUE(exported) << exported.error().message().toStdString();
    const auto info = probe(exported.value());
    const auto video = streamsOf(info, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].value("width", 0), 1920);
    EXPECT_EQ(video[0].value("height", 0), 1080);
    EXPECT_TRUE(streamsOf(info, "audio").empty());

    // The green patch covers about zoom² times as many pixels in the export's last frame.
    const auto lastFrame = [](const QString &file) {
        QImage last;
        auto reader = MovieReader::open(file);
        while (reader) {
            auto next = reader.value()->nextVideoFrame();
            if (!next || !next.value())
                break;
            last = next.value()->image;
        }
        return last;
    };
    const auto greenPixels = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb p = image.pixel(x, y);
                count += qGreen(p) > 150 && qRed(p) < 80 && qBlue(p) < 80;
            }
        }
        return count;
    };
    const int before = greenPixels(lastFrame(path));
    const int after = greenPixels(lastFrame(exported.value()));
    ASSERT_GT(before, 1000);
    EXPECT_GT(after, before * 1.8);
}

TEST_F(RecordingX11Test, LeftClicksOnOtherProgramsRingAndOthersDoNot)
{
    const X11TestWindow other(*x, Rect(300, 300, 300, 200), 0x3050a0, "vintrel-other");
    ASSERT_TRUE(other.waitUntilShown(DisplayServer::shared()));
    QWidget own;
    own.setGeometry(1000, 300, 300, 200);
    own.show();
    runFor(500);
    ClickHighlightController &rings = ClickHighlightController::shared();
    rings.start();
    ASSERT_TRUE(rings.isMonitoring());
    runFor(200);

    xdotool({QStringLiteral("mousemove"), QStringLiteral("450"), QStringLiteral("400")});
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    runFor(200);
    EXPECT_EQ(rings.ringCount(), 0u) << "right click";
    const QPoint ownCentre = own.geometry().center();
    xdotool({QStringLiteral("mousemove"), QString::number(ownCentre.x()),
             QString::number(ownCentre.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    runFor(200);
    EXPECT_EQ(rings.ringCount(), 0u) << "click on our own window";

    xdotool({QStringLiteral("mousemove"), QStringLiteral("450"), QStringLiteral("400")});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return rings.ringCount() == 1; }, 10000));
    // Drawn on screen at the pointer: the ring's stroke, 22 points left of the centre.
    EXPECT_TRUE(waitFor(
        [&] {
            const QRgb pixel = rootPixel(DisplayServer::shared(), 450 - 22, 400);
            return qRed(pixel) > 150 && qGreen(pixel) < 100;
        },
        10000));
    // A second ring then stop(): both go at once.
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(waitFor([&] { return rings.ringCount() == 2; }, 10000));
    rings.stop();
    EXPECT_EQ(rings.ringCount(), 0u);
    EXPECT_TRUE(waitFor(
        [&] {
            return rootPixel(DisplayServer::shared(), 450 - 22, 400) == (0x3050a0u | 0xff000000u);
        },
        10000));
}

namespace {

// One busy process per core, each ending by itself after a minute at the latest.
class CpuHog {
public:
    CpuHog()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto process = std::make_unique<QProcess>();
            // The loop itself is the process killed below, and it bounds itself: a `timeout`
            // killed in its place would leave its child spinning for ever.
            process->start(QStringLiteral("bash"),
                           {QStringLiteral("-c"),
                            QStringLiteral("while [ \"$SECONDS\" -lt 60 ]; do :; done")});
            process->waitForStarted(5000);
            m_processes.push_back(std::move(process));
        }
    }
    ~CpuHog()
    {
        for (auto &process : m_processes) {
            process->kill();
            process->waitForFinished(3000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The milliseconds the clock window showed in a frame whose top-left corner it covers.
std::optional<quint32> clockShown(const QImage &frame, int cell)
{
    quint32 gray = 0;
    for (int bit = 0; bit < 32; ++bit) {
        const int shade = qGray(frame.pixel(bit * cell + cell / 2, 32));
        if (shade > 96 && shade < 160)
            return std::nullopt; // caught mid-repaint or blurred: not readable
        gray |= quint32(shade >= 160) << bit;
    }
    quint32 ms = 0;
    for (quint32 g = gray; g; g >>= 1)
        ms ^= g;
    return ms;
}

// The file times at which its sound turns from quiet to loud, as FFmpeg plays the first audio
// track: silence stands in for whatever the track lacks from the file's zero on.
std::vector<double> soundOnsets(const QString &path)
{
    constexpr int rate = 48000;
    const QByteArray pcm =
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
             QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-af"),
             QStringLiteral("aresample=async=1:first_pts=0"), QStringLiteral("-ac"),
             QStringLiteral("1"), QStringLiteral("-ar"), QString::number(rate),
             QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
    std::vector<double> onsets;
    long lastLoud = -rate;
    const auto count = long(pcm.size() / long(sizeof(float)));
    for (long i = 0; i < count; ++i) {
        float sample = 0;
        std::memcpy(&sample, pcm.constData() + i * long(sizeof(float)), sizeof sample);
        if (std::abs(sample) < 0.1f)
            continue;
        if (i - lastLoud > rate / 4)
            onsets.push_back(double(i) / rate);
        lastLoud = i;
    }
    return onsets;
}

// What a recording of the clock window tells: the steady-clock seconds (modulo 2^32 ms) of the
// file's zero, by the middle of what its readable frames say, and how far the frames stray
// from it. A frame whose painter or X server was held up says too early or too late a moment;
// one such frame must not shift the zero for all the others.
struct ClockReading {
    std::optional<double> zero;
    int frames = 0;
    int unreadable = 0;
    double worst = 0; // seconds
    // The file time of a steady-clock moment in milliseconds.
    double fileTime(double steadyMs) const
    {
        return std::fmod(steadyMs - *zero * 1000 + 4294967296.0, 4294967296.0) / 1000;
    }
};

ClockReading readClock(const QString &path, int cell)
{
    ClockReading reading;
    std::vector<std::pair<double, double>> readings; // the moment shown, the frame's time
    auto reader = MovieReader::open(path);
    if (!reader)
        return reading;
    for (;;) {
        auto next = reader.value()->nextVideoFrame();
        if (!next || !next.value())
            break;
        ++reading.frames;
        const auto shown = clockShown(next.value()->image, cell);
        if (!shown) {
            ++reading.unreadable;
            continue;
        }
        readings.emplace_back(*shown / 1000.0, next.value()->time);
    }
    if (readings.empty())
        return reading;
    // Differences taken against the first reading, so the 2^32 ms wrap cannot split them.
    const double first = readings.front().first - readings.front().second;
    std::vector<double> offsets;
    for (const auto &[shown, time] : readings)
        offsets.push_back(std::remainder(shown - time - first, 4294967.296));
    std::nth_element(offsets.begin(), offsets.begin() + long(offsets.size() / 2), offsets.end());
    const double middle = offsets[offsets.size() / 2];
    reading.zero = first + middle;
    for (const double offset : offsets)
        reading.worst = std::max(reading.worst, std::abs(offset - middle));
    return reading;
}

// Whether the clock window at the top-left corner shows the time now.
bool clockIsCurrent(int cell)
{
    const auto screen = DisplayServer::shared().grabArea(Rect(0, 0, 32 * cell, 64), false);
    const auto shown = screen ? clockShown(screen.value(), cell) : std::nullopt;
    const double now = std::fmod(steadySeconds() * 1000, 4294967296.0);
    return shown && std::abs(double(*shown) - now) < 1000;
}

constexpr int clockCell = 40;

// How far behind the real time the clock window on screen falls while the machine is busy:
// another client reads it again and again over a connection of its own and keeps the largest
// lag. A recorded frame's clock strays from the frame's moment by as much whatever the recorder
// does, since the window's painter and the X server are held up alike.
class ClockLag {
public:
    ClockLag() : m_thread([this] { watch(); }) {}
    ~ClockLag()
    {
        m_running = false;
        m_thread.join();
    }
    ClockLag(const ClockLag &) = delete;
    ClockLag &operator=(const ClockLag &) = delete;
    double worst() const { return m_worst.load(); }

private:
    void watch()
    {
        QString failure;
        const auto x = XcbConnection::open(&failure);
        if (!x)
            return;
        xcb_connection_t *c = x->get();
        const int width = 32 * clockCell;
        QImage row(width, 33, QImage::Format_RGB32); // the clock is read on its row 32
        while (m_running) {
            const auto image =
                xcbAsk<xcb_get_image_reply_t>(c, xcb_get_image_reply,
                                              xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x->root(),
                                                            0, 32, uint16_t(width), 1, ~0u));
            const double now = std::fmod(steadySeconds() * 1000, 4294967296.0);
            if (image && xcb_get_image_data_length(image.reply.get()) >= width * 4) {
                std::memcpy(row.scanLine(32), xcb_get_image_data(image.reply.get()),
                            size_t(width) * 4);
                if (const auto shown = clockShown(row, clockCell)) {
                    const double lag = std::remainder(now - *shown, 4294967296.0) / 1000;
                    m_worst = std::max(m_worst.load(), lag);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> m_running{true};
    std::atomic<double> m_worst{0};
    std::thread m_thread; // last: it reads the others
};

} // namespace

// A busy computer loses frames; the file must not lose time. Every frame carries the moment it
// was grabbed (the clock it shows), the file lasts as long as the recording ran, and the losses
// are counted rather than squeezed out.
TEST_F(RecordingX11Test, UnderACpuHogFramesCarryTheirGrabMomentsAndTheFileLastsTheRecordedTime)
{
    const AnimatedWindow clock(QRect(0, 0, 32 * clockCell, 64), true);
    ASSERT_TRUE(waitFor([] { return clockIsCurrent(clockCell); }, 20000))
        << "the clock window never showed the time";
    const CpuHog hog;
    std::optional<ClockLag> lag;
    lag.emplace();
    const QString path = record(std::nullopt, 10000);
    const double lagged = lag->worst();
    lag.reset();
    ASSERT_FALSE(path.isEmpty());

    const ClockReading reading = readClock(path, clockCell);
    ASSERT_TRUE(reading.zero) << "no frame showed the clock";
    EXPECT_LE(reading.unreadable, reading.frames / 10);
    // Two frames, and whatever the screen itself lagged behind the real time meanwhile.
    EXPECT_LE(reading.worst, 2.0 / 30 + lagged)
        << "a frame's time and the clock it shows differ by " << reading.worst
        << " s, while the clock on screen lagged by up to " << lagged << " s";

    // The file's zero is its first frame's moment (by the clock on screen).
    const double recorded = reading.fileTime(stoppedAt * 1000);
    const double duration = std::stod(probe(path).at("format").value("duration", "0"));
    EXPECT_NEAR(duration, recorded, 0.2) << reading.frames << " frames";
    std::cout << "recorded " << recorded << " s, file " << duration << " s, " << reading.frames
              << " frames, worst frame time error " << reading.worst << " s" << std::endl;
}

namespace {

// Whether this process may start others with a real-time priority.
bool realTimeAllowed()
{
    return QProcess::execute(QStringLiteral("chrt"), {QStringLiteral("-f"), QStringLiteral("10"),
                                                      QStringLiteral("true")}) == 0;
}

} // namespace

// The system sound is where the pictures of its moments are: beeps whose moments are known
// sound in the file within 100 ms of the frames that show those moments on the clock, with
// every core busy. The beeper stands in for a player whose sound server keeps it fed: with a
// few milliseconds of buffer and no priority, a starved beeper ran dry and misreported its own
// moments by up to a second, so it gets a real-time priority when the system grants one, and
// without one the recording runs on a quiet machine.
TEST_F(RecordingX11Test, TheSystemSoundStaysWithThePicturesOfItsMomentsUnderACpuHog)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() ||
        testPaths::beeper().isEmpty())
        GTEST_SKIP() << "needs pulseaudio, ffmpeg and the beeper";
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.running());
    const ScopedEnvironment server("PULSE_SERVER", sound.address().toUtf8());
    withAudio = true;
    const AnimatedWindow clock(QRect(0, 0, 32 * clockCell, 64), true);
    ASSERT_TRUE(waitFor([] { return clockIsCurrent(clockCell); }, 20000))
        << "the clock window never showed the time";
    const bool realTime = realTimeAllowed();
    std::optional<CpuHog> hog;
    if (realTime)
        hog.emplace();
    else
        std::cout << "no real-time priority for the beeper: recording without the CPU hog"
                  << std::endl;
    QProcess beeper;
    const QString path = record(std::nullopt, 10000, [&] {
        const QStringList beeps{QStringLiteral("6"), QStringLiteral("1")};
        if (realTime)
            beeper.start(
                QStringLiteral("chrt"),
                QStringList{QStringLiteral("-f"), QStringLiteral("20"), testPaths::beeper()} +
                    beeps);
        else
            beeper.start(testPaths::beeper(), beeps);
    });
    hog.reset();
    ASSERT_FALSE(path.isEmpty());
    // It has usually finished while the recording ran.
    ASSERT_TRUE(beeper.state() == QProcess::NotRunning || beeper.waitForFinished(20000));
    EXPECT_EQ(beeper.exitCode(), 0) << beeper.readAllStandardError().toStdString();

    const ClockReading reading = readClock(path, clockCell);
    ASSERT_TRUE(reading.zero) << "no frame showed the clock";
    std::vector<double> beeps;
    for (const QByteArray &line : beeper.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            beeps.push_back(reading.fileTime(line.trimmed().toDouble()));
    const std::vector<double> heard = soundOnsets(path);
    const auto listed = [](const std::vector<double> &times) {
        std::string text;
        for (const double t : times)
            text += std::to_string(t) + ' ';
        return text;
    };
    SCOPED_TRACE("beeps at " + listed(beeps) + "heard at " + listed(heard));
    ASSERT_EQ(beeps.size(), 6u);
    // Every sound in the file is a beep where the pictures of its moment are. A busy machine
    // may starve the test's own sound server of a beep; most must be there.
    double worstSound = 0;
    for (const double onset : heard) {
        const double nearest =
            *std::min_element(beeps.begin(), beeps.end(), [&](double a, double b) {
                return std::abs(a - onset) < std::abs(b - onset);
            });
        // 100 ms is what people notice; the recorder lets the sound stray 20 ms, the sound
        // server's timing a few more, and a track that kept an early offset sat near 100.
        EXPECT_NEAR(onset, nearest, 0.05);
        worstSound = std::max(worstSound, std::abs(onset - nearest));
    }
    EXPECT_GE(heard.size(), 4u) << "beeps lost from the file";
    std::cout << "beeps at " << listed(beeps) << "heard at " << listed(heard) << std::endl;
    std::cout << "sound against picture: worst " << worstSound * 1000 << " ms over " << heard.size()
              << " of " << beeps.size() << " beeps; frames against their clock: worst "
              << reading.worst * 1000 << " ms" << std::endl;
}

namespace {

// The bounds of the pixels of `image` that are exactly `colour`, sampled every fourth pixel.
QRect boundsOf(const QImage &image, QRgb colour)
{
    QRect bounds;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if ((image.pixel(x, y) | 0xff000000u) == (colour | 0xff000000u))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// A recording of the screen, not only frames handed to the writer, names BT.709 in limited
// range and was converted with that matrix: a player that honours the tags shows the screen's
// colours, and so does our own reader. The zoomed export carries the same tags.
TEST_F(RecordingX11Test, ARecordingShowsTheScreensColoursInEveryPlayerAndItsExportSaysHow)
{
    if (!vintrel::testing::hasFfmpegTools())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    std::vector<std::unique_ptr<X11TestWindow>> patches;
    for (size_t i = 0; i < vintrel::testing::colourPatches.size(); ++i) {
        patches.push_back(std::make_unique<X11TestWindow>(
            *x, Rect(100 + int(i) * 200, 400, 120, 120), vintrel::testing::colourPatches[i].colour,
            "vintrel-patch"));
    }
    for (const auto &patch : patches)
        ASSERT_TRUE(patch->waitUntilShown(DisplayServer::shared()));
    const auto screen = DisplayServer::shared().grabArea(Rect(0, 0, 1920, 1080), false);
    ASSERT_TRUE(screen);
    const QString path = record(std::nullopt, 2000);
    ASSERT_FALSE(path.isEmpty());

    EXPECT_EQ(vintrel::testing::colourTags(path), vintrel::testing::bt709LimitedTags());
    EXPECT_TRUE(vintrel::testing::containerNamesColours(path));
    for (const auto &[decoder, shown] : vintrel::testing::shownByEachDecoder(path, 1.0)) {
        SCOPED_TRACE(decoder);
        ASSERT_EQ(shown.size(), QSize(1920, 1080));
        for (const auto &patch : vintrel::testing::colourPatches) {
            SCOPED_TRACE(patch.name);
            const QRect square = boundsOf(screen.value(), patch.colour);
            ASSERT_GE(square.width(), 60) << "the patch is not on the screen";
            const QRgb seen = vintrel::testing::middleColour(shown, square);
            std::cout << decoder << ": " << patch.name << ' '
                      << qPrintable(QColor(patch.colour).name()) << " shows as "
                      << qPrintable(QColor(seen).name()) << std::endl;
            EXPECT_LE(vintrel::testing::channelDistance(seen, patch.colour), 6)
                << qPrintable(QColor(seen).name()) << " for "
                << qPrintable(QColor(patch.colour).name());
        }
    }

    AutoZoomEngine engine(AutoZoomEngine::shared().samples());
    const auto exported = VideoComposer::exportAutoZoom(path, {}, engine);
    ASSERT_TRUE(exported) << exported.error().message().toStdString();
    EXPECT_EQ(vintrel::testing::colourTags(exported.value()), vintrel::testing::bt709LimitedTags());
    EXPECT_TRUE(vintrel::testing::containerNamesColours(exported.value()));
}

// The review window opens on the recording's first picture, in its own colours, read back from
// the screen: the player alone stays black until Play is pressed. Played, the player shows the
// same colours.
TEST_F(RecordingX11Test, TheReviewWindowOpensOnTheFirstPictureInItsOwnColours)
{
    const QString path = QDir(runtime.path()).filePath(QStringLiteral("patches.mp4"));
    const QSize size(640, 360);
    constexpr QRgb laterGround = 0xff404040;
    {
        auto writer = MovieWriter::open({path, size.width(), size.height(), false});
        ASSERT_TRUE(writer);
        // All five patches lie inside the picture: 40 + 4 × 120 + 80 = 600 of 640 pixels.
        const QImage first = vintrel::testing::patchFrame(size, QPoint(40, 140), 80, 0xff000000);
        // Later pictures differ from the first by their grey ground, so the screen tells the
        // player's pictures from the first one. Long enough to be still playing while read.
        const QImage later = vintrel::testing::patchFrame(size, QPoint(40, 140), 80, laterGround);
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(writer.value()->writeVideo(i < 15 ? first : later, i / 30.0));
        ASSERT_TRUE(writer.value()->finish());
    }
    RecordingReviewView view(path, {}, RecordingReviewView::Setup{});
    view.resize(720, 560);
    view.move(100, 100);
    view.show();
    // How many sampled pixels of the window lie within `tolerance` of the colour, and the
    // nearest one's distance.
    const auto seen = [&](QRgb colour, int tolerance) {
        const QPoint origin = view.mapToGlobal(QPoint(0, 0));
        const auto screen = DisplayServer::shared().grabArea(
            Rect(origin.x(), origin.y(), view.width(), view.height()), false);
        std::pair<int, int> found{0, 255};
        if (!screen)
            return found;
        for (int y = 0; y < screen->height(); y += 2)
            for (int x = 0; x < screen->width(); x += 2) {
                const int distance = vintrel::testing::channelDistance(screen->pixel(x, y), colour);
                found.first += distance <= tolerance;
                found.second = std::min(found.second, distance);
            }
        return found;
    };
    // An 80-pixel patch shown at least at half size covers over 100 of every second pixel.
    const auto everyPatchShown = [&] {
        for (const auto &patch : vintrel::testing::colourPatches) {
            SCOPED_TRACE(patch.name);
            EXPECT_TRUE(waitFor([&] { return seen(patch.colour, 6).first > 100; }, 15000))
                << "nearest on screen: " << seen(patch.colour, 6).second;
        }
    };
    {
        SCOPED_TRACE("the first picture");
        everyPatchShown();
        EXPECT_LT(seen(laterGround, 6).first, 100);
    }

    // The player is read through its properties: this test does not link the media module.
    QObject *player = nullptr;
    for (QObject *child : view.findChildren<QObject *>())
        if (child->inherits("QMediaPlayer"))
            player = child;
    auto *play = view.findChild<QToolButton *>();
    ASSERT_TRUE(player && play);
    play->click();
    ASSERT_TRUE(waitFor([&] { return player->property("position").toLongLong() > 300; }, 15000))
        << "the player never played: " << player->property("errorString").toString().toStdString();
    SCOPED_TRACE("playing");
    EXPECT_TRUE(waitFor([&] { return seen(laterGround, 6).first > 10000; }, 15000))
        << "the player's own pictures never showed";
    everyPatchShown();
}
