// How long a region pick takes to come up on the current X display: from the request until
// every screen is frozen and every overlay is mapped and has painted its frozen picture.
#include "Capture/OverlayController.h"
#include "Capture/RegionPicker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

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

// One pick, from the request until every overlay has painted; then a cancel. Returns the
// time to paint, or nothing when the pick failed.
std::optional<double> pickOnce(OverlayController &controller, benchmark::State &state)
{
    bool shown = false;
    bool ended = false;
    QEventLoop loop;
    const auto painted =
        QObject::connect(&controller, &OverlayController::overlaysShown, &loop, [&] {
            shown = true;
            loop.quit();
        });
    QElapsedTimer timer;
    timer.start();
    RegionPicker::present(RegionPickMode::capture, {}, [&](PickOutcome<Image> outcome) {
        ended = true;
        if (!outcome)
            state.SkipWithError(outcome.error().message().toUtf8().constData());
    });
    const bool up = waitUntil([&] { return shown || ended; }, loop);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QObject::disconnect(painted);
    if (!up || ended) {
        if (!ended)
            state.SkipWithError("the overlays never showed");
        return std::nullopt;
    }
    controller.abort();
    if (!waitUntil([&] { return ended; }, loop)) {
        state.SkipWithError("the pick never ended");
        return std::nullopt;
    }
    return seconds;
}

// Picks one after another: the panels of the last pick serve the next.
void BM_RegionPickerPresent(benchmark::State &state)
{
    for (auto _ : state) {
        const auto seconds = pickOnce(OverlayController::shared(), state);
        if (!seconds)
            break;
        state.SetIterationTime(*seconds);
    }
}

// The first pick after a while: new windows, whose backing stores the system must supply.
void BM_RegionPickerPresentFirst(benchmark::State &state)
{
    for (auto _ : state) {
        auto controller = std::make_shared<OverlayController>();
        OverlayController::setSharedForTesting(controller);
        const auto seconds = pickOnce(*controller, state);
        OverlayController::setSharedForTesting(nullptr);
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!seconds)
            break;
        state.SetIterationTime(*seconds);
    }
}

} // namespace

BENCHMARK(BM_RegionPickerPresent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RegionPickerPresentFirst)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
