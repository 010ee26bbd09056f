// The after-capture hub with automatic copy and save on: the GUI thread's longest stall while
// a 3840 x 2160 or 1920 x 1080 capture is presented, copied and saved, measured by an
// event-loop probe, beside the synchronous encode and write of the same picture in the same
// run. Target: no stall over 16 ms.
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

// Argument: 1 for a 1920 x 1080 pixel capture, 2 for 3840 x 2160.
void BM_PresentWithAutoCopyAndSave(benchmark::State &state)
{
    const double scale = double(state.range(0));
    const Image image = bench::syntheticCapture(scale * 0.5);
    Environment environment;
    AppModel model;
    double longestStall = 0;
    double synchronous = 0;
    for (auto _ : state) {
        // The synchronous road, for comparison: encode, copy and write on this thread.
        QElapsedTimer sync;
        sync.start();
        const auto png = ExportService::pngData(image);
        benchmark::DoNotOptimize(png);
        static_cast<void>(model.save(image, false));
        synchronous = std::max(synchronous, double(sync.nsecsElapsed()) / 1e6);

        const int savedBefore = environment.savedCount();
        const int copiesBefore = environment.clipboard->writes;
        // The probe: the longest gap between two turns of the event loop.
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
        model.present(image);
        const qint64 afterPresent = clock.nsecsElapsed();
        stall = std::max(stall, double(afterPresent - last) / 1e6);
        last = afterPresent;
        while (environment.clipboard->writes == copiesBefore ||
               environment.savedCount() == savedBefore)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        probe.stop();
        longestStall = std::max(longestStall, stall);
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["synchronous_ms"] = synchronous;
    state.counters["sync_over_stall"] = longestStall > 0 ? synchronous / longestStall : 0;
    std::printf("present %dx%d px: longest GUI stall %.1f ms, synchronous encode+write %.1f ms, "
                "ratio %.1f\n",
                image.pixelWidth(), image.pixelHeight(), longestStall, synchronous,
                longestStall > 0 ? synchronous / longestStall : 0.0);
}
BENCHMARK(BM_PresentWithAutoCopyAndSave)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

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
