// Time of one full render of a 3840x2160 capture carrying 50 mixed annotations (arrows of
// every look, hand-drawn ink, text callouts and counters), at pixel scales 1 and 2.
#include "Markup/Annotation.h"
#include "Markup/TextCallout.h"
#include "Rendering/FrameRenderer.h"
#include "SyntheticCapture.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace vintrel;

namespace {

using bench::capturePoints;

std::vector<Annotation> markup()
{
    // A fixed seed gives the same 50 positions on every run, so the scales and runs draw identical
    // markup.
    std::mt19937 rng(11);
    // The ranges leave room for the offsets added below: an arrow reaches 220 right and 140 up,
    // ink 237 right and 40 up or down.
    std::uniform_real_distribution<double> x(100, capturePoints.width - 300);
    std::uniform_real_distribution<double> y(300, capturePoints.height - 100);
    const ArrowType looks[] = {ArrowType::shape, ArrowType::classic, ArrowType::line,
                               ArrowType::handdrawn, ArrowType::double_};
    std::vector<Annotation> notes;
    // i % 4 picks the kind, giving 13 arrows, 13 ink strokes, 12 text callouts and 12 counters.
    for (int i = 0; i < 50; ++i) {
        const Point start(x(rng), y(rng));
        switch (i % 4) {
        case 0: {
            // Arrows fall on i = 0, 4, 8 and so on, so i / 4 % 5 steps through the five looks in
            // turn, and i % 3 varies the width between 4 and 6.
            Annotation arrow{.kind = AnnotationKind::arrow,
                             .start = start,
                             .end = start + Point(220, -140),
                             .lineWidth = 4.0 + i % 3,
                             .handDrawnSeed = std::uint64_t(i),
                             .arrowType = looks[i / 4 % 5]};
            // Only every other arrow (i = 0, 8, 16 and so on, 7 of the 13) gets a control point.
            if (i % 8 == 0)
                arrow.control = start + Point(140, 10);
            notes.push_back(arrow);
            break;
        }
        case 1: {
            Annotation ink{.kind = AnnotationKind::freehand,
                           .start = start,
                           .end = start,
                           .color = QColor(20, 160, 60),
                           .lineWidth = 5,
                           .handDrawn = i % 2 == 1,
                           .handDrawnSeed = std::uint64_t(i)};
            // 80 points, 3 apart, on a sine wave of amplitude 40 with a period of about 56 points.
            for (int k = 0; k < 80; ++k)
                ink.points.push_back(start + Point(3.0 * k, 40 * std::sin(k / 9.0)));
            notes.push_back(ink);
            break;
        }
        case 2: {
            Annotation text{.kind = AnnotationKind::text,
                            .start = start,
                            .end = start,
                            .text = QStringLiteral("Step %1: click the highlighted button, then "
                                                   "wait for the dialog")
                                        .arg(i),
                            .fontSize = 22,
                            .textStyle =
                                i % 3 == 0 ? MarkupTextStyle::goofy : MarkupTextStyle::sans,
                            .textBubble = i % 5 != 0};
            // The box is set from the start and font size before fit runs, on a note that already
            // carries its final text.
            const auto box = TextCallout::placeEmpty(start, text.fontSize);
            text.start = box.start;
            text.end = box.end;
            TextCallout::fit(text);
            notes.push_back(text);
            break;
        }
        default:
            notes.push_back(Annotation{
                .kind = AnnotationKind::counter, .start = start, .end = start + Point(40, 40)});
            break;
        }
    }
    return notes;
}

void renderMarkup(benchmark::State &state)
{
    const double scale = double(state.range(0));
    // The capture and notes are built outside the loop, so only the drawing is timed.
    const Image source = bench::syntheticCapture(scale);
    const std::vector<Annotation> notes = markup();
    for (auto _ : state) {
        Image result = FrameRenderer::drawAnnotations(source, notes);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel("50 annotations, 3840x2160 points");
}

} // namespace

// Arguments are the pixel scales 1 and 2; times are wall time.
BENCHMARK(renderMarkup)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The drawing paints text and fonts, which need a QGuiApplication.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
