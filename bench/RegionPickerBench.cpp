// How long a region pick takes to come up on the current X display: from the request until
// every screen is frozen and every overlay is mapped and has painted its frozen picture.
#include "Capture/OverlayController.h"
#include "Capture/RegionPicker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace vintrel;

namespace {

// Runs the event loop, sleeping between events, until the condition holds; false after ten
// seconds. Busy waiting would take the processor from the X server and the freezing worker.
bool waitUntil(const std::function<bool()> &condition, QEventLoop &loop)
{
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    check.start(5);
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 10000)
        loop.exec();
    return condition();
}

void BM_RegionPickerPresent(benchmark::State &state)
{
    OverlayController &controller = OverlayController::shared();
    bool shown = false;
    const auto connection =
        QObject::connect(&controller, &OverlayController::overlaysShown, [&] { shown = true; });
    for (auto _ : state) {
        shown = false;
        bool ended = false;
        QElapsedTimer timer;
        timer.start();
        RegionPicker::present(RegionPickMode::capture, {}, [&](PickOutcome<Image> outcome) {
            ended = true;
            if (!outcome)
                state.SkipWithError(outcome.error().message().toUtf8().constData());
        });
        QEventLoop loop;
        const auto quit = QObject::connect(&controller, &OverlayController::overlaysShown, &loop,
                                           &QEventLoop::quit);
        if (!waitUntil([&] { return shown || ended; }, loop)) {
            state.SkipWithError("the overlays never showed");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QObject::disconnect(quit);
        if (ended)
            break;
        controller.abort();
        if (!waitUntil([&] { return ended; }, loop)) {
            state.SkipWithError("the pick never ended");
            break;
        }
    }
    QObject::disconnect(connection);
}

} // namespace

BENCHMARK(BM_RegionPickerPresent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
