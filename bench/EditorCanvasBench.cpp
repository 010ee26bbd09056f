// The editor canvas on a 3840 x 2160 capture with 50 notes, two of them blurs, one selected:
// the repaint of one step of a selection drag at scale 1, with the frame preview off and on
// (target: under 8 ms), and a change of zoom, fit to 100 % to 200 %, to its first painted
// frame of the visible canvas (target: under 16 ms). No Linux program exposes this work, so the
// targets are absolute.
#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "BenchSandbox.h"
#include "CanvasNotes.h"
#include "Editor/CanvasOverlays.h"
#include "Editor/CanvasShot.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorView.h"
#include "Foundation/PreferenceStore.h"
#include "SyntheticCapture.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vintrel;

namespace {

struct Scene {
    bench::Sandbox sandbox;
    AppModel model;
    std::unique_ptr<EditorView> view;
    // The drag moves the 13th note.
    std::vector<Annotation> notes = bench::fiftyNotes();

    explicit Scene(bool framePreview)
    {
        const Image image = bench::syntheticCapture(1);
        model.resetEditorState(image);
        model.setAnnotations(notes);
        model.rebuildPreview(0);
        view = std::make_unique<EditorView>(model);
        view->resize(1600, 1000);
        view->canvasArea()->resize(1400, 860);
        view->setPreviewFrameInEditor(framePreview);
        view->canvasArea()->refresh();
    }
    CanvasShot &shot() { return *view->canvasArea()->shot(); }
    // Paints the part of the shot area that `region` names, as a repaint would.
    void paint(const QRect &region, QImage &target)
    {
        shot().render(&target, QPoint(), QRegion(region), QWidget::DrawChildren);
    }
};

// One step of a selection drag: the pointer moves 2 points, the note follows, and the union of
// the overlays' old and new bounds is repainted.
void dragStepRepaint(benchmark::State &state)
{
    Scene scene(state.range(0) != 0);
    EditorView &view = *scene.view;
    view.setFitZoom(false);
    view.setZoom(1);
    view.canvasArea()->refresh();
    const Annotation &target = scene.model.annotations()[12];
    const ImageGeometry::Layout layout = view.canvasArea()->layout();
    const Point inside = ImageGeometry::imageToView(
        Point(target.start.x, (target.start.y + target.end.y) / 2), layout);
    QPointF at = inside.toQt();
    view.mousePressed(at, layout, layout.imageSize, Qt::NoModifier);
    view.mouseDragged(at + QPointF(6, 0), layout, Qt::NoModifier);
    if (!view.gesture().isDraggingSelection) {
        state.SkipWithError("the press did not start a selection drag");
        return;
    }
    QImage canvas(1400, 860, QImage::Format_ARGB32_Premultiplied);
    double dx = 2;
    at += QPointF(6, 0);
    for (auto _ : state) {
        const QRectF before = scene.shot().overlays().bounds();
        at += QPointF(dx, 0);
        view.mouseDragged(at, view.canvasArea()->layout(), Qt::NoModifier);
        const QRectF after = scene.shot().overlays().bounds();
        scene.paint((before | after).toAlignedRect().adjusted(-1, -1, 1, 1), canvas);
        dx = -dx;
    }
    view.mouseReleased(at, view.canvasArea()->layout(), layout.imageSize, Qt::NoModifier);
    state.SetLabel(state.range(0) ? "frame preview on; target: under 8 ms"
                                  : "frame preview off; target: under 8 ms");
}

// Fit, 100 %, 200 % and back, each to the first painted frame of what the view shows.
void zoomToFirstFrame(benchmark::State &state)
{
    Scene scene(state.range(0) != 0);
    EditorView &view = *scene.view;
    QImage canvas(1400, 860, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        switch (step++ % 3) {
        case 0:
            view.setFitZoom(true);
            view.setZoom(1);
            break;
        case 1:
            view.setFitZoom(false);
            view.setZoom(1);
            break;
        case 2:
            view.setFitZoom(false);
            view.setZoom(2);
            break;
        }
        QScrollArea *scroll = view.canvasArea()->scrollArea();
        const QRect visible(-scene.shot().x(), -scene.shot().y(), scroll->width(),
                            scroll->height());
        scene.paint(visible.intersected(scene.shot().rect()), canvas);
    }
    state.SetLabel("each change; target: under 16 ms");
}

} // namespace

BENCHMARK(dragStepRepaint)->Arg(0)->Arg(1)->ArgName("frame")->Unit(benchmark::kMillisecond);
BENCHMARK(zoomToFirstFrame)->Arg(0)->Arg(1)->ArgName("frame")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
