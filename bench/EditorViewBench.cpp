// The editor view's own work on the GUI thread: what one annotation change during a live drag
// costs it with 50 annotations on the canvas, a few of them selected (target: under 1 ms, so
// the canvas keeps its 8 ms frame), and a tool switch with its properties-strip rebuild
// (target: under 16 ms). No Linux program does this work, so the targets are absolute.
#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "BenchSandbox.h"
#include "Editor/EditorView.h"
#include "Foundation/PreferenceStore.h"
#include "Markup/ImageGeometry.h"
#include "SyntheticCapture.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vintrel;

namespace {

// Fifty notes of mixed kinds; the first three, all rectangles, are selected and dragged.
std::vector<Annotation> fiftyNotes()
{
    const AnnotationKind kinds[] = {AnnotationKind::rectangle, AnnotationKind::arrow,
                                    AnnotationKind::oval, AnnotationKind::line,
                                    AnnotationKind::counter};
    std::vector<Annotation> notes;
    for (int i = 0; i < 50; ++i) {
        const Point at(40 + 30.0 * (i % 20), 40 + 60.0 * (i / 20));
        Annotation note{.kind = i < 3 ? AnnotationKind::rectangle : kinds[i % 5],
                        .start = at,
                        .end = at + Point(80, 50)};
        note.id = QUuid::createUuid();
        notes.push_back(note);
    }
    return notes;
}

// One step of a live drag: the selection moves a point, no undo step, no preview rebuild.
// With `withView` the editor view follows the change as it does on screen; the difference
// between the two runs is the view's share.
void liveDragStep(benchmark::State &state)
{
    bench::Sandbox sandbox;
    const bool withView = state.range(0) != 0;
    AppModel model;
    const Image image = bench::syntheticCapture(1);
    model.resetEditorState(image);
    std::vector<Annotation> notes = fiftyNotes();
    model.setAnnotations(notes);
    model.setSelectedAnnotationIDs({notes[0].id, notes[1].id, notes[2].id});
    std::unique_ptr<EditorView> view;
    if (withView) {
        view = std::make_unique<EditorView>(model);
        view->resize(1200, 800);
    }
    double dx = 1;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i)
            notes[std::size_t(i)] = notes[std::size_t(i)].shifted(Point(dx, 0));
        model.setAnnotations(notes);
        dx = -dx;
    }
    state.SetLabel(withView ? "model and view; target for the view's share: under 1 ms"
                            : "model alone");
}

// One pointer event of a drag through the canvas's pointer road at scale 1, with 50 notes: a
// selection drag (the model moves three notes, the view follows), or a freehand draft (the
// view records a point). Painting is not included; it has its own benchmark.
void pointerDragStep(benchmark::State &state)
{
    bench::Sandbox sandbox;
    const bool selection = state.range(0) != 0;
    AppModel model;
    model.resetEditorState(bench::syntheticCapture(1));
    const std::vector<Annotation> notes = fiftyNotes();
    model.setAnnotations(notes);
    EditorView view(model);
    view.resize(1200, 800);
    const ImageGeometry::Layout layout{.scale = 1,
                                       .origin = {0, 0},
                                       .drawnSize = bench::capturePoints,
                                       .imageSize = bench::capturePoints};
    const auto toView = [&](Point image) {
        const Point v = ImageGeometry::imageToView(image, layout);
        return QPointF(v.x, v.y);
    };
    QPointF at;
    if (selection) {
        model.setSelectedAnnotationIDs({notes[0].id, notes[1].id, notes[2].id});
        at = toView(notes[0].start + Point(30, 20));
    } else {
        view.setTool(EditorTool::freehand);
        at = toView({3000, 1500});
    }
    view.mousePressed(at, layout, bench::capturePoints, Qt::NoModifier);
    view.mouseDragged(at + QPointF(10, 0), layout, Qt::NoModifier);
    const QPointF start = at;
    QPointF step(2, 1);
    int steps = 0;
    for (auto _ : state) {
        at += step;
        view.mouseDragged(at, layout, Qt::NoModifier);
        // Back and forth, so the stroke stays on the capture; a stroke never gets longer than
        // a few thousand points.
        if (++steps % 200 == 0)
            step = -step;
        if (!selection && steps % 4000 == 0) {
            state.PauseTiming();
            view.cancelGesture();
            at = start;
            view.mousePressed(at, layout, bench::capturePoints, Qt::NoModifier);
            view.mouseDragged(at + QPointF(10, 0), layout, Qt::NoModifier);
            state.ResumeTiming();
        }
    }
    view.cancelGesture();
    state.SetLabel(selection ? "selection drag; with the paint, under 8 ms"
                             : "freehand draft; with the paint, under 8 ms");
}

// A tool switch, alternating between the arrow and the rectangle tools, with the strip's new
// contents built.
void toolSwitch(benchmark::State &state)
{
    bench::Sandbox sandbox;
    AppModel model;
    model.resetEditorState(bench::syntheticCapture(1));
    EditorView view(model);
    view.resize(1200, 800);
    bool arrow = true;
    for (auto _ : state) {
        view.chooseTool(arrow ? EditorTool::arrow : EditorTool::rectangle);
        arrow = !arrow;
    }
    state.SetLabel("target: under 16 ms");
}

} // namespace

BENCHMARK(liveDragStep)->Arg(0)->Arg(1)->ArgName("view")->Unit(benchmark::kMicrosecond);
BENCHMARK(pointerDragStep)->Arg(1)->Arg(0)->ArgName("selection")->Unit(benchmark::kMicrosecond);
BENCHMARK(toolSwitch)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
