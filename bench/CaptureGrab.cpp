// Full-screen grabs of the current X display into an Image: the bare shared-memory grab and
// the capture service's whole road (access check, screens, windows, hiding, grab, wrapping).
// Each benchmark makes one untimed grab first, so that setting up the connection and the
// shared memory of a first grab is never counted as one of the timed iterations.
#include "Capture/CaptureService.h"
#include "Platform/X11DisplayServer.h"

#include <benchmark/benchmark.h>

using namespace vintrel;

namespace {

void BM_GrabRootToImage(benchmark::State &state)
{
    X11DisplayServer server;
    const auto screens = server.screens();
    if (screens.empty()) {
        state.SkipWithError("no X display");
        return;
    }
    const Rect root = screens.front().nativeFrame;
    const auto grabOnce = [&] {
        auto grabbed = server.grabArea(root, false);
        if (!grabbed) {
            state.SkipWithError(grabbed.error().message().toUtf8().constData());
            return false;
        }
        const Image image = Image::fromQImage(grabbed.value(), screens.front().scale);
        benchmark::DoNotOptimize(image.identity());
        return true;
    };
    if (!grabOnce())
        return;
    for (auto _ : state) {
        if (!grabOnce())
            return;
    }
}

void BM_CaptureMainDisplay(benchmark::State &state)
{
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
    for (auto _ : state) {
        if (!captureOnce())
            return;
    }
}

void BM_Shareable(benchmark::State &state)
{
    benchmark::DoNotOptimize(CaptureService::shareable({}).ok());
    for (auto _ : state) {
        const auto c = CaptureService::shareable({});
        benchmark::DoNotOptimize(c.ok());
    }
}
} // namespace
BENCHMARK(BM_Shareable)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_GrabRootToImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureMainDisplay)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
