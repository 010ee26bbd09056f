// A full-screen capture with a window of ours on the screen, without a compositor and under
// picom, in one run on one screen: the capture service's whole road (the window hidden, under
// picom the wait for its frame without it, the grab, the window shown again as it was). Run
// under a window manager; picom is started for the second case and stopped after it. Each
// capture is timed on its own: the counters give their median and 90th percentile.
#include "Capture/CaptureService.h"
#include "Platform/DisplayServer.h"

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
    std::sort(millis.begin(), millis.end());
    const auto rank = [&](double fraction) {
        return millis[std::min(millis.size() - 1, size_t(fraction * double(millis.size())))];
    };
    state.counters["median_ms"] = rank(0.5);
    state.counters["p90_ms"] = rank(0.9);
    state.SetLabel(state.range(0) == 1 ? "under picom" : "without a compositor");
}

} // namespace

BENCHMARK(BM_CaptureWithAWindowOfOurs)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
