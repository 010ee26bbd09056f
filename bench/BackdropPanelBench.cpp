// One step of the Backdrop panel's padding slider on a 3840x2160 capture with 50 annotations:
// the style update, the stored preference, the preview rebuild and the panel's repaint.
// Target: under 50 ms per step. The editor canvas's own repaint is not part of this program.
#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "Editor/BackdropPanel.h"
#include "Editor/BackdropSliderRow.h"
#include "Foundation/PreferenceStore.h"
#include "SyntheticCapture.h"

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vintrel;

namespace {

// Fifty arrows and boxes spread over the capture.
std::vector<Annotation> markup()
{
    std::vector<Annotation> notes;
    for (int i = 0; i < 50; ++i) {
        const Point at(100 + 70.0 * i, 200 + 30.0 * (i % 40));
        notes.push_back(
            Annotation{.kind = i % 2 ? AnnotationKind::arrow : AnnotationKind::rectangle,
                       .start = at,
                       .end = at + Point(180, 120),
                       .handDrawnSeed = std::uint64_t(i + 1)});
    }
    return notes;
}

void paddingStep(benchmark::State &state)
{
    QTemporaryDir dir;
    PreferenceStore::setSharedForTesting(
        std::make_shared<PreferenceStore>(dir.filePath("preferences.json")));
    auto store = std::make_shared<CaptureHistoryStore>(
        CaptureHistoryStore::Setup{.folder = dir.filePath("History")});
    CaptureHistoryStore::setSharedForTesting(store);
    {
        AppModel model;
        const Image image = bench::syntheticCapture(1);
        model.resetEditorState(image);
        model.beginShot(image);
        for (const Annotation &note : markup())
            model.addAnnotation(note);
        bool preview = false;
        BackdropPanel panel(model, {[&] { return preview; }, [&](bool on) { preview = on; }});
        panel.show();
        QSlider *slider = panel.paddingRow()->slider();
        int position = 400;
        for (auto _ : state) {
            position = position == 400 ? 600 : 400;
            slider->setValue(position);
            panel.repaint();
        }
        state.SetLabel("update, preference, preview rebuild, panel repaint; target: under 50 ms");
    }
    store->flush();
    CaptureHistoryStore::setSharedForTesting(nullptr);
    PreferenceStore::setSharedForTesting(nullptr);
}

} // namespace

BENCHMARK(paddingStep)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
