// The self-test's costs: the 13 additions of "annotate-all-tools" on the 400 by 300 fixture
// (each an undo step and a growth test; the preview is current when read right after the last;
// its check allows 400 ms, the aim is under 40 ms), and a whole command-line run with its private
// profile, printed to nowhere (aim: under 1 s).
#include "App/AppModel.h"
#include "Selftest/Selftest.h"
#include "Selftest/SelftestCanvasChecks.h"
#include "Selftest/SelftestFixture.h"
#include "Selftest/SelftestProfile.h"

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vintrel;

namespace {

// With `readEach`, the preview is read after every addition, as an open editor reads it to
// paint; without, once after the last.
void annotateAllTools(benchmark::State &state, bool readEach)
{
    auto profile = SelftestProfile::install();
    if (!profile) {
        state.SkipWithError("no private profile");
        return;
    }
    AppModel model;
    const Image fixture = selftestFixture::standard();
    const std::vector<Annotation> set = SelftestCanvasChecks::markupSet(QStringLiteral("Vintrel"));
    for (auto _ : state) {
        state.PauseTiming();
        model.resetEditorState(fixture);
        model.rebuildPreview(0);
        // The unmarked capture is what the preview shows when the additions begin.
        benchmark::DoNotOptimize(model.previewImage());
        state.ResumeTiming();
        for (const Annotation &note : set) {
            model.addAnnotation(note);
            if (readEach)
                benchmark::DoNotOptimize(model.previewImage());
        }
        benchmark::DoNotOptimize(model.previewImage());
    }
}

void wholeCommandLineRun(benchmark::State &state)
{
    QTemporaryDir dir;
    const QStringList arguments = {QStringLiteral("vintrel"), QStringLiteral("--selftest"),
                                   QStringLiteral("--selftest-out"),
                                   dir.filePath(QStringLiteral("selftest.json"))};
    for (auto _ : state) {
        QBuffer out;
        QBuffer err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(Selftest::runAndExitCode(
            []() -> AppModel & { return AppModel::shared(); }, {arguments, &out, &err}));
    }
}

} // namespace

BENCHMARK_CAPTURE(annotateAllTools, readAtTheEnd, false)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(annotateAllTools, readAfterEach, true)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(wholeCommandLineRun)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
