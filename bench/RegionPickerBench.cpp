// How long a region pick takes to come up on the current X display: from the request until
// every screen is frozen and every overlay is mapped and has painted its frozen picture.
#include "Capture/OverlayController.h"
#include "Capture/RegionPicker.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace vintrel;

namespace {

// Lets Qt work until the condition holds; false after ten seconds.
bool spinUntil(const std::function<bool()> &condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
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
        if (!spinUntil([&] { return shown || ended; })) {
            state.SkipWithError("the overlays never showed");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (ended)
            break;
        controller.abort();
        if (!spinUntil([&] { return ended; })) {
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
