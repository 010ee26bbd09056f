// The work of a scrolling capture once its pages are taken: 20 pages of 1920 x 1080 pixels with
// known shifts, each sampled once, every overlap search and every same-page test between
// neighbours, and the stitch. The target is under a second in all; peak memory is reported.
#include "Capture/PageSamples.h"
#include "Capture/ScrollingCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace vintrel;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int pageCount = 20;

// Shifts between neighbours: one click first, then steps of about 0.65 of the page, and a
// short last step at the end of the page.
std::vector<int> shifts()
{
    std::vector<int> s{40};
    for (int i = 1; i < pageCount - 2; ++i)
        s.push_back(700 + (i % 3) * 4);
    s.push_back(120);
    return s;
}

// A long page of text-like lines: words as dark blocks on white, a plain left margin, and a
// few blank bands between paragraphs.
QImage textPage(int rows)
{
    QImage page(width, rows, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter p(&page);
    QRandomGenerator random(2024);
    for (int y = 20; y + 18 < rows; y += 26) {
        if (random.bounded(9) == 0) {
            y += 60; // a blank band
            continue;
        }
        for (int x = 120; x < width - 200;) {
            const int word = 20 + int(random.bounded(90));
            p.fillRect(
                x, y, word, 14,
                QColor::fromRgb(random.bounded(80), random.bounded(80), random.bounded(120)));
            x += word + 8 + int(random.bounded(6));
        }
    }
    return page;
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_OverlapsSamePageTestsAndStitchOf20Pages(benchmark::State &state)
{
    const std::vector<int> steps = shifts();
    int total = height;
    for (const int s : steps)
        total += s;
    const QImage tall = textPage(total);
    std::vector<Image> pages;
    int top = 0;
    for (int i = 0; i < pageCount; ++i) {
        pages.push_back(Image::fromQImage(tall.copy(0, top, width, height)));
        if (i < int(steps.size()))
            top += steps[size_t(i)];
    }

    for (auto _ : state) {
        std::vector<int> overlaps;
        PageSamples previous(pages.front());
        for (int i = 1; i < pageCount; ++i) {
            PageSamples next(pages[size_t(i)]);
            const int overlap = previous.overlapWith(next);
            if (overlap != height - steps[size_t(i - 1)]) {
                state.SkipWithError("an overlap was found wrong");
                return;
            }
            if (previous.showsSameAs(next)) {
                state.SkipWithError("two pages were taken as the same");
                return;
            }
            overlaps.push_back(overlap);
            previous = std::move(next);
        }
        const auto stitched = ScrollingCapture::stitch(pages, overlaps);
        if (!stitched || stitched->pixelHeight() != total) {
            state.SkipWithError("the stitch failed");
            return;
        }
        benchmark::DoNotOptimize(stitched->identity());
    }
    state.counters["peak_MiB"] = peakMiB();
    state.counters["stitched_rows"] = total;
}

} // namespace

BENCHMARK(BM_OverlapsSamePageTestsAndStitchOf20Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
