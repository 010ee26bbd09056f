// The editor window on a real X server, showing the editor canvas benchmark's 3840 x 2160
// capture with 50 notes, measured the way a user meets it:
// - Ctrl++ from the key event, sent to the window's focus widget, to the first paint of the
//   canvas at the new zoom (target: under 16 ms);
// - the self-test's thirteen notes added in one turn, to the painted canvas;
// - one step of the Backdrop panel's padding slider, with the frame previewed: the style
//   update, the stored preference, the preview rebuild and the repaint of the canvas and of the
//   panel (target: under 50 ms).
// Wall time, and the CPU time of the whole process (the preview's render runs on the pool
// too). Painting ends with the flush of the window's backing store to the X server; the
// server's own work is not counted, neither in this step nor, through `settle()`, in the next. No
// Linux program does this work, so the targets are absolute. Run under Xvfb with a window manager
// (scripts/bench.sh).
#include "App/AppModel.h"
#include "BenchSandbox.h"
#include "CanvasNotes.h"
#include "Editor/BackdropPanel.h"
#include "Editor/BackdropSliderRow.h"
#include "Editor/CanvasShot.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorPopover.h"
#include "Editor/EditorView.h"
#include "Editor/EditorWindowController.h"
#include "Selftest/SelftestCanvasChecks.h"
#include "SyntheticCapture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSlider>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace vintrel;

namespace {

// Notes when the widgets it watches receive a paint event. The event filter sees the event
// before the widget paints; the paint is done once the event loop pass that delivered it
// returns.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::vector<QWidget *> widgets) : m_widgets(std::move(widgets))
    {
        for (QWidget *widget : m_widgets)
            widget->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        for (QWidget *widget : m_widgets)
            widget->removeEventFilter(this);
    }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    void reset() { m_painted.assign(m_widgets.size(), false); }
    // Paint events of the first widget since the watch began.
    int firstWidgetPaints() const { return m_firstPaints; }
    bool allPainted() const
    {
        return std::all_of(m_painted.begin(), m_painted.end(), [](bool p) { return p; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (!m_widgets.empty() && watched == m_widgets.front())
                ++m_firstPaints;
            for (std::size_t i = 0; i < m_widgets.size(); ++i) {
                if (m_widgets[i] == watched)
                    m_painted[i] = true;
            }
        }
        return false;
    }

private:
    std::vector<QWidget *> m_widgets;
    std::vector<bool> m_painted = std::vector<bool>(m_widgets.size(), false);
    int m_firstPaints = 0;
};

// How many times the canvas painted per step, once everything settled: above 1, the first
// paint was not the last the user sees.
void countCanvasPaints(benchmark::State &state, const PaintWatch &watch, int before)
{
    state.counters["canvasPaints"] = benchmark::Counter(double(watch.firstWidgetPaints() - before),
                                                        benchmark::Counter::kAvgIterations);
}

// Runs the event loop until `done` holds, sleeping while no event is due; false after two
// seconds without it.
bool runUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    // Wakes the loop now and then, so the deadline is seen even with nothing to do.
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (clock.elapsed() > 2000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets every queued event and repaint run, and the X server finish copying what was flushed,
// so the next step starts from a still window: without the round trip, the toolkit's wait for
// the server to release the previous frame's shared memory lands in the next measured step.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The editor window presenting the capture with its notes, active and painted.
struct EditorWindowScene {
    bench::Sandbox sandbox;
    AppModel model;
    EditorWindowController editor;
    bool ready = false;

    EditorWindowScene()
    {
        const Image image = bench::syntheticCapture(1);
        model.resetEditorState(image);
        editor.present(image, model);
        model.setAnnotations(bench::fiftyNotes());
        model.rebuildPreview(0);
        ready = runUntil([&] { return window().isActiveWindow() && view().hasFocus(); });
        settle();
    }
    ~EditorWindowScene() { editor.close(); }
    EditorWindowScene(const EditorWindowScene &) = delete;
    EditorWindowScene &operator=(const EditorWindowScene &) = delete;

    QWidget &window() { return *editor.window(); }
    EditorView &view() { return *editor.view(); }
    CanvasShot &shot() { return *view().canvasArea()->shot(); }

    // Sends a Ctrl chord to the focus widget as the X server's key would arrive.
    void ctrlChord(Qt::Key key, const QString &text)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window();
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, text);
        QApplication::sendEvent(target, &release);
    }
};

// Ctrl++ from fit up to the largest zoom, 8x; back to fit (Ctrl+0) between rounds, untimed.
void zoomInKey(benchmark::State &state)
{
    EditorWindowScene scene;
    if (!scene.ready) {
        state.SkipWithError("the editor window did not come up with the focus");
        return;
    }
    PaintWatch watch({&scene.shot()});
    int resetPaints = 0;
    for (auto _ : state) {
        watch.reset();
        scene.ctrlChord(Qt::Key_Plus, QStringLiteral("+"));
        if (!runUntil([&] { return watch.allPainted(); })) {
            state.SkipWithError("the canvas never painted after Ctrl++");
            return;
        }
        state.PauseTiming();
        settle();
        if (scene.view().zoom() >= 8) {
            const int before = watch.firstWidgetPaints();
            scene.ctrlChord(Qt::Key_0, QStringLiteral("0"));
            settle();
            resetPaints += watch.firstWidgetPaints() - before;
        }
        state.ResumeTiming();
    }
    countCanvasPaints(state, watch, resetPaints);
    state.SetLabel("key to painted canvas; target: under 16 ms");
}

// One padding step, 400 and 600 of the slider's range in turn, with the Backdrop panel open
// and the frame previewed on the canvas.
void paddingSliderStep(benchmark::State &state)
{
    EditorWindowScene scene;
    if (!scene.ready) {
        state.SkipWithError("the editor window did not come up with the focus");
        return;
    }
    scene.view().openBackdrop();
    settle();
    EditorPopover *popover = scene.view().backdropPopover();
    auto *panel = popover ? popover->findChild<BackdropPanel *>() : nullptr;
    if (!panel || !popover->isVisible() || !scene.view().previewFrameInEditor()) {
        state.SkipWithError("the Backdrop panel did not open with the frame previewed");
        return;
    }
    QSlider *slider = panel->paddingRow()->slider();
    PaintWatch watch({&scene.shot(), slider});
    int position = 400;
    for (auto _ : state) {
        position = position == 400 ? 600 : 400;
        watch.reset();
        slider->setValue(position);
        if (!runUntil([&] { return watch.allPainted(); })) {
            state.SkipWithError("the canvas and the slider never painted after the step");
            return;
        }
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    countCanvasPaints(state, watch, 0);
    state.SetLabel("update, preference, preview rebuild, canvas and panel repaint; "
                   "target: under 50 ms");
}

// The self-test's thirteen notes added in one turn, as a paste adds them, with the editor
// open on the 4K capture, to the painted canvas; the notes before are put back, untimed.
void addNotesInOneTurn(benchmark::State &state)
{
    EditorWindowScene scene;
    if (!scene.ready) {
        state.SkipWithError("the editor window did not come up with the focus");
        return;
    }
    const std::vector<Annotation> set = SelftestCanvasChecks::markupSet(QStringLiteral("Vintrel"));
    PaintWatch watch({&scene.shot()});
    for (auto _ : state) {
        state.PauseTiming();
        scene.model.setAnnotations(bench::fiftyNotes());
        scene.model.rebuildPreview(0);
        settle();
        watch.reset();
        state.ResumeTiming();
        for (const Annotation &note : set)
            scene.model.addAnnotation(note);
        if (!runUntil([&] { return watch.allPainted(); })) {
            state.SkipWithError("the canvas never painted after the additions");
            return;
        }
    }
    state.SetLabel("13 additions to the painted canvas");
}

} // namespace

BENCHMARK(addNotesInOneTurn)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(zoomInKey)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(paddingSliderStep)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
