// Speed of the conceal tiles, PNG encoding, flattening and framing of large captures, with
// the blur compared against ImageMagick's on the same pixels.
#include "Markup/Annotation.h"
#include "Markup/ImageOverlay.h"
#include "Rendering/ExportService.h"
#include "Rendering/FrameRenderer.h"
#include "Rendering/ImageEncoder.h"
#include "Rendering/RedactTileCache.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace vintrel;

namespace {

constexpr double noteStrength = 0.55;

// A busy screen-like picture of `w` x `h` pixels: text-like stripes over gradients.
QImage screenLike(int w, int h)
{
    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 255) / w, (y * 255) / h, ((x / 7 + y / 11) % 3) * 100);
    }
    QPainter painter(&bitmap);
    painter.setPen(Qt::black);
    for (int y = 20; y < h; y += 24)
        painter.drawText(10, y, QStringLiteral("The quick brown fox jumps over the lazy dog 0123"));
    return bitmap;
}

const Image &capture(double scale)
{
    static const Image one = Image::fromQImage(screenLike(1920, 1080), 1);
    static const Image two = Image::fromQImage(screenLike(3840, 2160), 2);
    return scale > 1 ? two : one;
}

void BM_Blur1920x1080(benchmark::State &state)
{
    const double scale = double(state.range(0));
    const Image &image = capture(scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RedactTileCache::renderRedact(image, Rect(0, 0, 1920, 1080), false, noteStrength));
}
BENCHMARK(BM_Blur1920x1080)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One small blur note at the strongest stored strength (10) at scale 2: its deviation reaches
// the cap, so the work must be bounded by the note and the capture, not by the deviation.
// Argument 0: a 320 x 200 point capture; 1: the 1920 x 1080 point capture, note in the middle.
void BM_StrongBlurSmallNote(benchmark::State &state)
{
    static const Image small = Image::fromQImage(screenLike(640, 400), 2);
    const bool large = state.range(0) != 0;
    const Image &image = large ? capture(2) : small;
    const Rect note = large ? Rect(940, 520, 40, 30) : Rect(140, 80, 40, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(RedactTileCache::renderRedact(image, note, false, 10));
}
BENCHMARK(BM_StrongBlurSmallNote)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Pixelate1920x1080(benchmark::State &state)
{
    const double scale = double(state.range(0));
    const Image &image = capture(scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RedactTileCache::renderRedact(image, Rect(0, 0, 1920, 1080), true, noteStrength));
}
BENCHMARK(BM_Pixelate1920x1080)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PngEncode3840x2160(benchmark::State &state)
{
    const Image &image = capture(2);
    // The encoder itself: the export service hands out its last encoding again.
    for (auto _ : state)
        benchmark::DoNotOptimize(imageEncoder::encode(image, QStringLiteral("image/png")));
}
BENCHMARK(BM_PngEncode3840x2160)->Unit(benchmark::kMillisecond);

// Twenty mixed notes spread over a 1920 x 1080 point capture.
std::vector<Annotation> mixedNotes()
{
    std::vector<Annotation> notes;
    const AnnotationKind kinds[] = {AnnotationKind::arrow,     AnnotationKind::rectangle,
                                    AnnotationKind::oval,      AnnotationKind::conceal,
                                    AnnotationKind::highlight, AnnotationKind::line,
                                    AnnotationKind::ruler,     AnnotationKind::counter,
                                    AnnotationKind::freehand,  AnnotationKind::magnifier};
    for (int i = 0; i < 20; ++i) {
        const double x = 60 + 80 * i;
        notes.push_back(
            Annotation{.kind = i == 19 ? AnnotationKind::text : kinds[i % 10],
                       .start = Point(x, 100 + 40 * i),
                       .end = Point(x + 160, 220 + 40 * i),
                       .text = QStringLiteral("Note"),
                       .points = {Point(x, 100), Point(x + 40, 140), Point(x + 90, 120)},
                       .concealType = i % 3 == 0   ? ConcealType::blur
                                      : i % 3 == 1 ? ConcealType::pixelate
                                                   : ConcealType::erase});
    }
    return notes;
}

// Twenty mixed notes over a 3840 x 2160 capture, flattened unframed.
void BM_Flatten3840x2160With20Notes(benchmark::State &state)
{
    const Image &image = capture(2);
    const std::vector<Annotation> notes = mixedNotes();
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameRenderer::drawAnnotationsChecked(image, notes));
}
BENCHMARK(BM_Flatten3840x2160With20Notes)->Unit(benchmark::kMillisecond);

// A loupe over a blurred paragraph of a 3840 x 2160 capture enlarges the capture as
// concealed, which costs a second pass of the note; with the note elsewhere it costs nothing.
void BM_LoupeOverConcealedText3840x2160(benchmark::State &state)
{
    const Image &image = capture(2);
    const bool overlapping = state.range(0) != 0;
    const Point noteAt = overlapping ? Point(200, 300) : Point(1200, 700);
    const std::vector<Annotation> notes = {
        Annotation{.kind = AnnotationKind::conceal,
                   .start = noteAt,
                   .end = noteAt + Point(600, 300),
                   .concealType = ConcealType::blur},
        Annotation{.kind = AnnotationKind::magnifier, .start = {300, 400}, .end = {360, 440}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameRenderer::drawAnnotationsChecked(image, notes));
}
BENCHMARK(BM_LoupeOverConcealedText3840x2160)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The framed export image of the same capture and notes: gradient backdrop with vignette and
// grain, rounded corners, border and the default shadow.
void BM_FramedExport3840x2160With20Notes(benchmark::State &state)
{
    const Image &image = capture(2);
    const std::vector<Annotation> notes = mixedNotes();
    FrameStyle style;
    style.backgroundBlur = 0.5;
    style.backgroundNoise = 0.3;
    style.borderThickness = 2;
    const ExportService::ComposeOptions options{true, false, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportService::composed(image, notes, style, {}, options));
}
BENCHMARK(BM_FramedExport3840x2160With20Notes)->Unit(benchmark::kMillisecond);

// Runs ImageMagick over raw pixels so that file coding barely counts; seconds, or -1.
double magickSeconds(const QString &convert, const QString &raw, int w, int h,
                     const QStringList &operation)
{
    QStringList arguments = {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(w).arg(h),
                             QStringLiteral("-depth"), QStringLiteral("8"),
                             QStringLiteral("rgba:") + raw};
    arguments << operation << QStringLiteral("rgba:") + raw + QStringLiteral(".out");
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(convert, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// The same blur (sigma 19.2 px, a note's default at scale 1) on the same 1920 x 1080 pixels.
void compareWithImageMagick()
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        std::printf("ImageMagick comparison skipped: convert not found\n");
        return;
    }
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("capture.rgba"));
    const QImage rgba = capture(1).bitmap().convertToFormat(QImage::Format_RGBA8888);
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(reinterpret_cast<const char *>(rgba.constBits()), rgba.sizeInBytes());
    file.close();

    const double sigma = 24 * noteStrength + 6;
    const double copyOnly = magickSeconds(convert, raw, rgba.width(), rgba.height(), {});
    const double blurred =
        magickSeconds(convert, raw, rgba.width(), rgba.height(),
                      {QStringLiteral("-blur"), QStringLiteral("0x%1").arg(sigma)});
    QElapsedTimer timer;
    constexpr int runs = 5;
    timer.start();
    for (int i = 0; i < runs; ++i)
        benchmark::DoNotOptimize(
            RedactTileCache::renderRedact(capture(1), Rect(0, 0, 1920, 1080), false, noteStrength));
    const double ours = timer.nsecsElapsed() / 1e9 / runs;
    if (copyOnly < 0 || blurred < 0) {
        std::printf("ImageMagick comparison skipped: convert failed\n");
        return;
    }
    const double magickBlur = std::max(blurred - copyOnly, 1e-6);
    std::printf("Blur 1920x1080, sigma %.1f: ours %.1f ms; ImageMagick -blur %.1f ms "
                "(%.1f ms with its raw I/O); ImageMagick / ours = %.1f\n",
                sigma, ours * 1e3, magickBlur * 1e3, blurred * 1e3, magickBlur / ours);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compareWithImageMagick();
    return 0;
}
