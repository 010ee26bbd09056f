// The application model on a 3840x2160 capture: what 40 undo steps cost in memory, how long a
// preview rebuild with 20 mixed annotations takes (warm and cold tile caches, scales 1 and 2),
// and what a history save costs the GUI thread and the history queue.
#include "App/AppModel.h"
#include "BenchSandbox.h"
#include "Markup/TextCallout.h"
#include "Rendering/RedactTileCache.h"
#include "SyntheticCapture.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <unistd.h>

using namespace vintrel;

namespace {

// Twenty notes of every common kind, one of them a blur patch.
std::vector<Annotation> markup()
{
    std::vector<Annotation> notes;
    // Kinds rotate with i % 5 (arrow, text, rectangle, counter, freehand), four of each; positions
    // step 170 points across and 70 down in a cycle of seven, so i = 9 lands at (1730, 440).
    for (int i = 0; i < 20; ++i) {
        const Point at(200 + 170.0 * i, 300 + 70.0 * (i % 7));
        switch (i % 5) {
        case 0:
            notes.push_back(Annotation{.kind = AnnotationKind::arrow,
                                       .start = at,
                                       .end = at + Point(220, 140),
                                       .handDrawnSeed = std::uint64_t(i + 1)});
            break;
        case 1: {
            Annotation text{.kind = AnnotationKind::text,
                            .text = QStringLiteral("Step %1: open the menu").arg(i),
                            .fontSize = 22};
            // The box is placed empty at the note's point for its font size, and fit() runs only
            // after start and end hold those corners.
            const auto corners = TextCallout::placeEmpty(at, text.fontSize);
            text.start = corners.start;
            text.end = corners.end;
            TextCallout::fit(text);
            notes.push_back(text);
            break;
        }
        case 2:
            notes.push_back(Annotation{
                .kind = AnnotationKind::rectangle, .start = at, .end = at + Point(260, 160)});
            break;
        case 3:
            notes.push_back(Annotation{.kind = AnnotationKind::counter,
                                       .start = at,
                                       .end = at + Point(40, 40),
                                       .stepValue = i});
            break;
        default: {
            Annotation ink{.kind = AnnotationKind::freehand, .start = at, .end = at};
            for (int k = 0; k < 60; ++k)
                ink.points.push_back(at + Point(3.0 * k, 30 * std::sin(k / 8.0)));
            notes.push_back(ink);
            break;
        }
        }
    }
    // Index 10 held an arrow (10 % 5 == 0), so the set ends with three arrows, four notes of each
    // other kind and one blur over 1600,900 to 2200,1300.
    notes[10] = Annotation{.kind = AnnotationKind::conceal,
                           .start = {1600, 900},
                           .end = {2200, 1300},
                           .concealType = ConcealType::blur};
    return notes;
}

// The benchmarks run no event loop, so the model's delayed saves never fire in the sandbox.
using bench::Sandbox;

double residentMegabytes()
{
    // /proc/self/statm lists sizes in pages and its second field is the resident set, so 25600
    // pages of 4096 bytes give 100 MB; an unreadable file or a short line yields 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1048576 : 0;
}

void undoMemory(benchmark::State &state)
{
    Sandbox sandbox;
    double growth = 0;
    bool shared = true;
    for (auto _ : state) {
        state.PauseTiming();
        AppModel model;
        const Image image = bench::syntheticCapture(1);
        model.resetEditorState(image);
        model.beginShot(image);
        // The first note and its rendered preview are in place before the baseline is read, so
        // only what the undo steps add counts as growth.
        model.addAnnotation(markup().front());
        model.rebuildPreview(0);
        benchmark::DoNotOptimize(model.previewImage());
        const double before = residentMegabytes();
        state.ResumeTiming();
        // Each move's preview is read, as the open editor does, so that each is rendered.
        for (int i = 0; i < AppModel::undoLimit; ++i) {
            model.moveSelected({1, 0});
            benchmark::DoNotOptimize(model.previewImage());
        }
        state.PauseTiming();
        // Only the last iteration's growth is kept, while shared is ANDed over every snapshot of
        // every iteration, so one step with its own bitmap drops the counter to 0.
        growth = residentMegabytes() - before;
        for (const auto &step : model.undoSnapshots())
            shared = shared && step.image->isSameObject(image);
        state.ResumeTiming();
    }
    state.counters["rss_growth_MB"] = growth;
    state.counters["steps_share_bitmap"] = shared ? 1 : 0;
    state.SetLabel("40 moves with a preview rebuild each; target: growth under 2 MB");
}

void previewRebuild(benchmark::State &state)
{
    Sandbox sandbox;
    const double scale = double(state.range(0));
    // range(0) is the capture scale and range(1) picks a warm (nonzero) or cold tile cache; cold
    // runs clear the cache while timing is paused.
    const bool warm = state.range(1) != 0;
    AppModel model;
    const Image image = bench::syntheticCapture(scale);
    model.resetEditorState(image);
    // Two markups a moved note apart, in turn, so that every rebuild renders everything.
    std::vector<Annotation> markups[2] = {markup(), markup()};
    // A one-point shift of the first note makes the two markups differ, so alternating them hands
    // each rebuild a changed set.
    markups[1].front() = markups[1].front().shifted({1, 0});
    model.setAnnotations(markups[0]);
    model.rebuildPreview(0);
    benchmark::DoNotOptimize(model.previewImage());
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm)
            RedactTileCache::shared().invalidateRedactCache();
        // turn starts at 0, matching the untimed setup, so the first timed rebuild uses
        // markups[1], then markups[0], and so on.
        turn = 1 - turn;
        model.setAnnotations(markups[turn]);
        state.ResumeTiming();
        model.rebuildPreview(0);
        benchmark::DoNotOptimize(model.previewImage());
    }
    state.SetLabel(std::string(warm ? "warm" : "cold") +
                   " tile cache, 20 annotations with a blur; target at scale 1 warm: 16 ms");
}

void historySaveCall(benchmark::State &state)
{
    Sandbox sandbox;
    const CaptureShot shot{.image = bench::syntheticCapture(1),
                           .createdAt = QDateTime::currentDateTimeUtc(),
                           .annotations = markup()};
    for (auto _ : state) {
        // Only save() is timed; the flush that drains the queued work runs paused, so one
        // iteration's queued work never overlaps the next timed call.
        sandbox.store().save(shot);
        state.PauseTiming();
        sandbox.store().flush();
        state.ResumeTiming();
    }
    state.SetLabel("GUI thread time of save() for a 4K shot; target: under 1 ms");
}

void historySaveOnQueue(benchmark::State &state)
{
    Sandbox sandbox;
    const CaptureShot shot{.image = bench::syntheticCapture(1),
                           .createdAt = QDateTime::currentDateTimeUtc(),
                           .annotations = markup()};
    for (auto _ : state) {
        sandbox.store().save(shot);
        // Timing both calls counts the queued encode and writes that save() hands off, since
        // flush() waits for them here.
        sandbox.store().flush();
    }
    state.SetLabel("the queue's PNG encode, atomic writes and sweep for a 4K shot");
}

} // namespace

BENCHMARK(undoMemory)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(previewRebuild)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->ArgNames({"scale", "warm"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Each save encodes 33 MB of pixels on the queue, so the iterations are counted, not timed.
BENCHMARK(historySaveCall)->Iterations(20)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(historySaveOnQueue)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
