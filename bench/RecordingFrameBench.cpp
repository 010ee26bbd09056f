// What turning one grabbed 1920x1080 screen into the encoder's picture costs a recording: the
// grab is a view of memory the next grab overwrites, as the recorder's shared-memory grabs are.
// Process CPU time counts swscale's own threads too.
#include "Platform/VideoPicture.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <vector>

using namespace vintrel;

namespace {

void BM_ConvertGrabbedFrame(benchmark::State &state)
{
    constexpr int width = 1920;
    constexpr int height = 1080;
    std::vector<uchar> grab(size_t(width) * height * 4);
    for (size_t i = 0; i < grab.size(); ++i)
        grab[i] = uchar((i * 7 + i / 4096) & 0xff);
    const QImage view(grab.data(), width, height, width * 4, QImage::Format_RGB32);
    VideoConverter converter(width, height);
    for (auto _ : state) {
        auto picture = converter.convert(view);
        if (!picture) {
            state.SkipWithError("the conversion failed");
            break;
        }
        benchmark::DoNotOptimize(picture.value());
    }
}
BENCHMARK(BM_ConvertGrabbedFrame)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
