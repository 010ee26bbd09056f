// Text recognition of a screen of small text, warm, beside the tesseract program on the same
// PNG; QR detection on a 3840x2160 capture with one code and with none, beside zbarimg.
#include "Intelligence/Recognition/OCRService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <map>
#include <optional>

using namespace vintrel;

namespace {

// The pool that page words are drawn from. The words are lowercase ASCII, so fromLatin1 reproduces
// them exactly. Accuracy compares recognized tokens against these strings case for case.
const char *const kWords[] = {
    "the",      "screen",  "capture", "window",   "folder",   "export",  "settings",  "history",
    "annotate", "record",  "preview", "shadow",   "border",   "format",  "quality",   "default",
    "select",   "region",  "display", "keyboard", "shortcut", "pointer", "clipboard", "image",
    "title",    "summary", "project", "report",   "invoice",  "meeting", "schedule",  "update",
    "network",  "storage", "account", "message",  "contact",  "version", "release",   "feature",
    "number",   "total",   "amount",  "balance",  "monday",   "friday",  "october",   "green",
    "server",   "client",  "request", "response", "error",    "warning", "notice",    "status",
    "open",     "close",   "save",    "print",    "share",    "delete",  "rename",    "move",
};

// A 1920x1080 page of small interface text (13 to 15 px) in two columns, and its words.
struct TextPage {
    QImage image;
    // Every word drawn, in drawing order and with repeats, which wordAccuracy counts as a
    // multiset.
    QStringList words;
};

const TextPage &textPage()
{
    // A function-local static, so the page is drawn once on first use and shared by the benchmark
    // and compareWithTools. The fixed seed gives the same page and word list on every run, so
    // accuracy figures can be compared between runs.
    static const TextPage page = [] {
        TextPage made{QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied), {}};
        made.image.fill(QColor(250, 250, 250));
        QPainter painter(&made.image);
        painter.setPen(QColor(30, 30, 30));
        QRandomGenerator random(2024);
        const int sizes[] = {13, 14, 15};
        // Two columns, at x 40 and x 1000. Each column starts again at y 40 and adds lines until
        // the baseline reaches 1040.
        for (const int column : {40, 1000}) {
            int y = 40;
            for (int line = 0; y < 1040; ++line) {
                QFont font(QStringLiteral("DejaVu Sans"));
                font.setPixelSize(sizes[(line / 6) % 3]);
                painter.setFont(font);
                QStringList lineWords;
                // bounded(6) yields 0 to 5, so each line has 6 to 11 words.
                const int count = 6 + int(random.bounded(6));
                for (int i = 0; i < count; ++i)
                    lineWords.append(
                        QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]));
                painter.drawText(column + (line % 7 == 0 ? 0 : 16), y, lineWords.join(u' '));
                made.words += lineWords;
                y += line % 6 == 5 ? 34 : 22; // paragraphs
            }
        }
        return made;
    }();
    return page;
}

// A 3840x2160 capture of a busy screen, with one QR code or none.
QImage captureWithCode(bool withCode)
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 238, 241));
    QPainter painter(&image);
    // The image is redrawn on every call, not cached. The same seed makes both variants share the
    // same rectangles and text, so only the code differs between them.
    QRandomGenerator random(99);
    for (int i = 0; i < 120; ++i) {
        // Rectangles may run past the right or bottom edge and are clipped by the painter. OR-ing
        // 0xff000000 makes every random colour opaque.
        painter.fillRect(int(random.bounded(3700)), int(random.bounded(2050)),
                         40 + int(random.bounded(400)), 20 + int(random.bounded(200)),
                         QColor::fromRgb(random.generate() | 0xff000000));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // One text line every 44 px, with baselines from 60 to 2136: 48 lines in all.
    for (int y = 60; y < 2160; y += 44)
        painter.drawText(80, y, QStringLiteral("Quarterly report, revenue by region and month"));
    if (withCode) {
        // With a requested size of 0 by 0, ZXing returns the matrix at its minimal size, one cell
        // per module plus the 4-module margin. The matrix is scaled up by hand below.
        const ZXing::BitMatrix matrix =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                .setMargin(4)
                .encode(std::string("https://example.com/invoice/42"), 0, 0);
        const int module = 8;
        const QPoint origin(2600, 1300);
        // A white square is painted first so that the margin and the light modules stay white over
        // any rectangle drawn underneath.
        painter.fillRect(QRect(origin, QSize(matrix.width(), matrix.height()) * module), Qt::white);
        for (int y = 0; y < matrix.height(); ++y) {
            for (int x = 0; x < matrix.width(); ++x) {
                if (matrix.get(x, y))
                    painter.fillRect(origin.x() + x * module, origin.y() + y * module, module,
                                     module, Qt::black);
            }
        }
    }
    return image;
}

std::optional<QString> recognizeNow(const Image &image)
{
    std::optional<QString> text;
    QObject context;
    QEventLoop loop;
    // The asynchronous callback becomes a blocking call: the local event loop runs until the
    // callback quits it. An OCR error is turned into an empty string rather than left as nothing.
    OCRService::recognize(image, &context, [&](Result<QString, OCRError> result) {
        text = result ? *result : QString();
        loop.quit();
    });
    loop.exec();
    return text;
}

// Words of the page found in the text, counted as a multiset, over the page's words.
double wordAccuracy(const QString &text, const QStringList &truth)
{
    // Tokens are split on runs of whitespace only, so a token with attached punctuation does not
    // match its bare word.
    std::map<QString, int> found;
    for (const QString &word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        ++found[word];
    int matched = 0;
    for (const QString &word : truth) {
        // Each truth word uses up one recognized occurrence. A word drawn three times but
        // recognized twice therefore scores 2 of 3. operator[] inserts a zero count for unseen
        // words, which never matches.
        if (found[word] > 0) {
            --found[word];
            ++matched;
        }
    }
    // An empty truth list gives 0 instead of dividing by zero.
    return truth.isEmpty() ? 0 : double(matched) / truth.size();
}

void BM_RecognizeScreenOfTextWarm(benchmark::State &state)
{
    // The conversion happens outside the timed loop, so only recognition is measured.
    const Image image = Image::fromQImage(textPage().image);
    recognizeNow(image); // the engine is made once and kept warm
    QString text;
    for (auto _ : state)
        text = recognizeNow(image).value_or(QString());
    // The accuracy counter reflects only the text from the final iteration.
    state.counters["word_accuracy"] = wordAccuracy(text, textPage().words);
}

void BM_QrCodes4KOneCode(benchmark::State &state)
{
    const Image image = Image::fromQImage(captureWithCode(true));
    std::size_t found = 0;
    for (auto _ : state)
        found = OCRService::qrCodes(image).size();
    // Only the last iteration's count is reported; it should be 1 here and 0 in the no-code case.
    state.counters["codes"] = double(found);
}

void BM_QrCodes4KNone(benchmark::State &state)
{
    const Image image = Image::fromQImage(captureWithCode(false));
    std::size_t found = 0;
    for (auto _ : state)
        found = OCRService::qrCodes(image).size();
    state.counters["codes"] = double(found);
}

// MinTime(3) keeps iterating for at least three seconds, since each call is slow.
BENCHMARK(BM_RecognizeScreenOfTextWarm)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_QrCodes4KOneCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QrCodes4KNone)->Unit(benchmark::kMillisecond);

// Mean wall time of a program run over `runs` runs, and its last output; nothing when the
// program is missing, fails or runs longer than `limitMs`.
std::optional<std::pair<double, QByteArray>> timeProgram(const QString &program,
                                                         const QStringList &arguments,
                                                         const QProcessEnvironment &environment,
                                                         int runs, int limitMs = 120000)
{
    // The program is looked up on PATH; an empty result means it is not installed.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QByteArray output;
    QElapsedTimer timer;
    // One timer spans every run, so the mean includes process start-up and reading the input file.
    timer.start();
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(path, arguments);
        // A timeout or crash discards the whole measurement, but the exit code is not checked, so
        // a normal exit with an error code still counts.
        if (!process.waitForFinished(limitMs) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        // Only the last run's standard output is kept.
        output = process.readAllStandardOutput();
    }
    // Nanoseconds become milliseconds per run: for example, three runs totalling 1.5e9 ns give 500
    // ms.
    return std::make_pair(timer.nsecsElapsed() / 1e6 / runs, output);
}

void compareWithTools()
{
    // The directory and the PNGs written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString page = dir.filePath("page.png");
    textPage().image.save(page);
    const Image image = Image::fromQImage(textPage().image);
    // A warm-up call, so that the timed runs below compare a warm engine against the cold program.
    recognizeNow(image);
    constexpr int runs = 3;
    QElapsedTimer timer;
    timer.start();
    QString ours;
    for (int i = 0; i < runs; ++i)
        ours = recognizeNow(image).value_or(QString());
    const double oursMs = timer.nsecsElapsed() / 1e6 / runs;
    const double oursAccuracy = wordAccuracy(ours, textPage().words);

    // The program as it comes: its OpenMP threads spin while they wait, which on a busy
    // machine can take minutes, so it gets one run within a limit.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto cli = timeProgram("tesseract", {page, "stdout"}, environment, 1, 180000);
    // The limit is inserted only after the default-thread run, so that run used the unchanged
    // system environment.
    environment.insert("OMP_THREAD_LIMIT", "1");
    const auto oneThread = timeProgram("tesseract", {page, "stdout"}, environment, runs);
    std::printf("OCR 1920x1080, %lld words at 13-15 px: ours %.0f ms warm (word accuracy %.3f)\n",
                qsizetype(textPage().words.size()) + 0LL, oursMs, oursAccuracy);
    if (oneThread) {
        std::printf("  tesseract page.png stdout, OMP_THREAD_LIMIT=1: %.0f ms (word accuracy "
                    "%.3f), %.2fx ours\n",
                    oneThread->first,
                    wordAccuracy(QString::fromUtf8(oneThread->second), textPage().words),
                    oneThread->first / oursMs);
    } else {
        std::printf("  tesseract, OMP_THREAD_LIMIT=1: missing or failed\n");
    }
    if (cli) {
        std::printf("  tesseract page.png stdout, default threads: %.0f ms (word accuracy %.3f), "
                    "%.2fx ours\n",
                    cli->first, wordAccuracy(QString::fromUtf8(cli->second), textPage().words),
                    cli->first / oursMs);
    } else {
        std::printf("  tesseract page.png stdout, default threads: not finished within 180 s\n");
    }

    for (const bool withCode : {true, false}) {
        const QString capture = dir.filePath(withCode ? "code.png" : "none.png");
        const QImage bitmap = captureWithCode(withCode);
        // Both decoders see the same pixels: ours reads the bitmap in memory, while zbarimg reads
        // this PNG file.
        bitmap.save(capture);
        const Image wrapped = Image::fromQImage(bitmap);
        timer.restart();
        std::size_t found = 0;
        constexpr int qrRuns = 10;
        for (int i = 0; i < qrRuns; ++i)
            found = OCRService::qrCodes(wrapped).size();
        const double oursQr = timer.nsecsElapsed() / 1e6 / qrRuns;
        const auto zbar =
            timeProgram("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", capture},
                        QProcessEnvironment::systemEnvironment(), 5);
        std::printf("QR 3840x2160, %s: ours %.1f ms (%zu found); zbarimg %s\n",
                    withCode ? "one code" : "no code", oursQr, found,
                    zbar ? qPrintable(QStringLiteral("%1 ms (%2 found, PNG decoding included)")
                                          .arg(zbar->first, 0, 'f', 1)
                                          .arg(QString::fromUtf8(zbar->second)
                                                   .split(u'\n', Qt::SkipEmptyParts)
                                                   .size()))
                         : "missing");
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A caller's QT_QPA_PLATFORM is kept; otherwise offscreen is used so the benchmark runs
    // without a display. The QGuiApplication is needed for the fonts that QPainter draws with.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The comparison with the external tools runs after the benchmarks, whatever benchmark filter
    // was given.
    compareWithTools();
    return 0;
}
