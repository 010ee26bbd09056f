// A full-screen capture with a window of ours on the screen, without a compositor and under
// picom, in one run on one screen: the capture service's whole road (the window hidden, under
// picom the wait for its frame without it, the grab, the window shown again as it was). Run
// under a window manager; picom is started for the second case and stopped after it. Each
// capture is timed on its own: the counters give their median and 90th percentile.
// A recording's frame under picom is timed too: the whole screen built from the windows' own
// pixels over a wallpaper of the screen's size, a window of ours left out.
#include "Capture/CaptureService.h"
#include "Platform/DisplayServer.h"
#include "Platform/XcbConnection.h"
#include "support/RootWallpaper.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

using namespace vintrel;

namespace {

bool waitUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// Settings' size and place, with text to draw.
class OwnWindow {
public:
    OwnWindow()
    {
        m_window.setText(QStringLiteral("A window of ours, which the capture leaves out"));
        m_window.setAlignment(Qt::AlignCenter);
        m_window.setGeometry(302, 100, 680, 680);
        m_window.show();
        waitUntil([&] { return m_window.isVisible() && m_window.windowHandle()->isExposed(); },
                  5000);
    }
    uint32_t id() const { return uint32_t(m_window.winId()); }

private:
    QLabel m_window;
};

// picom drawing the screen while it lives.
class Picom {
public:
    Picom()
    {
        m_process.start(QStringLiteral("picom"),
                        {QStringLiteral("--backend"), QStringLiteral("xrender"),
                         QStringLiteral("--config"), QStringLiteral("/dev/null")});
        m_running = m_process.waitForStarted(5000) &&
                    waitUntil([] { return DisplayServer::shared().providesWindowPixmaps(); }, 5000);
        // Its first frames of the whole screen.
        waitUntil([] { return false; }, 500);
    }
    ~Picom()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        waitUntil([] { return !DisplayServer::shared().providesWindowPixmaps(); }, 5000);
    }
    bool running() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

// Each run timed on its own: their median and 90th percentile.
void countPercentiles(benchmark::State &state, std::vector<double> &millis)
{
    if (millis.empty())
        return;
    std::sort(millis.begin(), millis.end());
    const auto rank = [&](double fraction) {
        return millis[std::min(millis.size() - 1, size_t(fraction * double(millis.size())))];
    };
    state.counters["median_ms"] = rank(0.5);
    state.counters["p90_ms"] = rank(0.9);
}

// Argument 0: no compositor; 1: picom.
void BM_CaptureWithAWindowOfOurs(benchmark::State &state)
{
    if (DisplayServer::shared().providesWindowPixmaps()) {
        state.SkipWithError("a compositor already runs on this display");
        return;
    }
    const OwnWindow window;
    std::optional<Picom> picom;
    if (state.range(0) == 1) {
        picom.emplace();
        if (!picom->running()) {
            state.SkipWithError("picom did not start");
            return;
        }
    }
    const auto captureOnce = [&] {
        const auto image = CaptureService::captureMainDisplay({});
        if (!image) {
            state.SkipWithError(image.error().message().toUtf8().constData());
            return false;
        }
        benchmark::DoNotOptimize(image->identity());
        return true;
    };
    if (!captureOnce())
        return;
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!captureOnce())
            return;
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    countPercentiles(state, millis);
    state.SetLabel(state.range(0) == 1 ? "under picom" : "without a compositor");
}

BENCHMARK(BM_CaptureWithAWindowOfOurs)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One frame of a recording under picom, which must come well within a frame's 33 ms at 30 fps.
void BM_ComposedRecordingFrame(benchmark::State &state)
{
    DisplayServer &server = DisplayServer::shared();
    if (server.providesWindowPixmaps()) {
        state.SkipWithError("a compositor already runs on this display");
        return;
    }
    QString failure;
    const auto x = XcbConnection::open(&failure);
    if (!x) {
        state.SkipWithError(failure.toUtf8().constData());
        return;
    }
    // Squares of several colours, as a photograph is not one colour.
    std::vector<testing::RootWallpaper::Fill> squares;
    for (int y = 0; y < x->screen()->height_in_pixels; y += 60) {
        for (int x0 = 0; x0 < x->screen()->width_in_pixels; x0 += 60)
            squares.push_back({QRect(x0, y, 60, 60), QRgb(0x204060u + uint32_t(x0 * 7 + y * 3))});
    }
    const testing::RootWallpaper wallpaper(*x, std::move(squares),
                                           testing::RootWallpaper::Announced::asRootPixmap);
    const OwnWindow window;
    const Picom picom;
    if (!picom.running()) {
        state.SkipWithError("picom did not start");
        return;
    }
    const Rect screen(0, 0, x->screen()->width_in_pixels, x->screen()->height_in_pixels);
    const std::vector<uint32_t> leftOut{window.id()};
    std::vector<double> millis;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto frame = server.grabAreaWithout(screen, leftOut, true);
        if (!frame) {
            state.SkipWithError(frame.error().message().toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(frame->constBits());
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    countPercentiles(state, millis);
    state.SetLabel("under picom, over a wallpaper");
}

BENCHMARK(BM_ComposedRecordingFrame)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
