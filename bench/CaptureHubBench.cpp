// The after-capture hub: the GUI thread's longest stall while a 3840 x 2160 or 1920 x 1080
// capture is presented, measured by an event-loop probe, beside the same work done
// synchronously on the same picture in the same run. Target: no stall over 16 ms.
//  - with automatic copy and save on: the plain capture encoded, copied and written;
//  - with a URL's then=save: the export framed as a new user's settings frame it, encoded
//    and written.
#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "App/ExportPreferences.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "Rendering/ExportService.h"
#include "SyntheticCapture.h"
#include "support/FakePlatform.h"
#include "support/ScopedShared.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

using namespace vintrel;
using vintrel::testing::FakeClipboard;
using vintrel::testing::ScopedShared;

namespace {

class QuietViews final : public CaptureViews {
public:
    void presentEditor(const Image &, AppModel &) override {}
    void showPopover(const Image &, const Image &, AppModel &) override {}
};

struct Environment {
    QTemporaryDir folder;
    ScopedShared<PreferenceStore> preferences{
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json")))};
    ScopedShared<Clipboard, FakeClipboard> clipboard;
    ScopedShared<CaptureViews, QuietViews> views;
    ScopedShared<DiagnosticLogger> logger{std::make_shared<DiagnosticLogger>(
        DiagnosticLogger::Setup{nullptr, [this] { return folder.filePath(QStringLiteral("logs")); },
                                [] { return QDateTime::currentDateTime(); }})};

    Environment()
    {
        CaptureHistoryStore::setEnabled(false);
        CapturePreferences::setAutoCopy(true);
        CapturePreferences::setAutoSave(true);
        CapturePreferences::setScreenshotsFolder(folder.filePath(QStringLiteral("Screenshots")));
    }
    int savedCount() const
    {
        return int(
            QDir(folder.filePath(QStringLiteral("Screenshots"))).entryList(QDir::Files).size());
    }
};

// What one benchmark compares: the work done synchronously on this thread, and the hub's
// road, which starts it and returns the check that tells when it is done.
struct Roads {
    std::function<void()> synchronous;
    std::function<std::function<bool()>()> present;
};

// The longest gap between two turns of the GUI thread's event loop while `roads.present` runs
// to its end, and the longest synchronous run, over the iterations, in milliseconds.
void measure(benchmark::State &state, const char *what, const Image &image, const Roads &roads)
{
    double longestStall = 0;
    double synchronous = 0;
    for (auto _ : state) {
        QElapsedTimer sync;
        sync.start();
        roads.synchronous();
        synchronous = std::max(synchronous, double(sync.nsecsElapsed()) / 1e6);

        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        double stall = 0;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, double(now - last) / 1e6);
            last = now;
        });
        probe.start();
        const std::function<bool()> done = roads.present();
        stall = std::max(stall, double(clock.nsecsElapsed() - last) / 1e6);
        last = clock.nsecsElapsed();
        while (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        probe.stop();
        longestStall = std::max(longestStall, stall);
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["synchronous_ms"] = synchronous;
    state.counters["sync_over_stall"] = longestStall > 0 ? synchronous / longestStall : 0;
    std::printf("%s %dx%d px: longest GUI stall %.1f ms, synchronous %.1f ms, ratio %.1f\n", what,
                image.pixelWidth(), image.pixelHeight(), longestStall, synchronous,
                longestStall > 0 ? synchronous / longestStall : 0.0);
}

// Argument: 1 for a 1920 x 1080 pixel capture, 2 for 3840 x 2160.
void BM_PresentWithAutoCopyAndSave(benchmark::State &state)
{
    const Image image = bench::syntheticCapture(double(state.range(0)) * 0.5);
    Environment environment;
    AppModel model;
    measure(state, "present with auto copy and save", image,
            {// Encode, copy and write on this thread.
             [&] {
                 const auto png = ExportService::pngData(image);
                 benchmark::DoNotOptimize(png);
                 static_cast<void>(model.save(image, false));
             },
             [&]() -> std::function<bool()> {
                 const int savedBefore = environment.savedCount();
                 const int copiesBefore = environment.clipboard->writes;
                 model.present(image);
                 return [&environment, savedBefore, copiesBefore] {
                     return environment.clipboard->writes != copiesBefore &&
                            environment.savedCount() != savedBefore;
                 };
             }});
}
BENCHMARK(BM_PresentWithAutoCopyAndSave)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Argument: 1 for a 1920 x 1080 pixel capture, 2 for 3840 x 2160.
void BM_PresentWithThenSave(benchmark::State &state)
{
    const Image image = bench::syntheticCapture(double(state.range(0)) * 0.5);
    Environment environment;
    CapturePreferences::setAutoCopy(false);
    CapturePreferences::setAutoSave(false);
    CapturePreferences::setApplyFrameOnExport(true);
    AppModel model;
    measure(state, "present with then=save, framed", image,
            {// Frame, encode and write on this thread.
             [&] {
                 const auto framed = ExportService::composed(image, {}, model.frameStyle(), {},
                                                             exportPreferences::composeOptions());
                 if (framed)
                     static_cast<void>(model.save(*framed, false));
             },
             [&]() -> std::function<bool()> {
                 const int savedBefore = environment.savedCount();
                 model.setPendingActions({ThenAction::save});
                 model.present(image);
                 return [&environment, savedBefore] {
                     return environment.savedCount() != savedBefore;
                 };
             }});
}
BENCHMARK(BM_PresentWithThenSave)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
