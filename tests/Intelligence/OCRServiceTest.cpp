#include "Intelligence/Recognition/OCRService.h"
#include "Intelligence/Recognition/TesseractRecognizer.h"

#include "support/EventWait.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QObject>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <optional>

using namespace vintrel;
using vintrel::testing::waitUntil;

namespace {

// Black text on white, one line per entry, drawn at test time.
QImage textBitmap(const QStringList &lines, QSize size = QSize(640, 240))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(30, 70 + i * 110, lines[i]);
    return image;
}

template <typename T> std::optional<Result<T, OCRError>> await(auto start)
{
    QObject context;
    std::optional<Result<T, OCRError>> outcome;
    start(&context, [&](Result<T, OCRError> result) { outcome = std::move(result); });
    waitUntil([&] { return outcome.has_value(); }, 60000);
    return outcome;
}

std::vector<OCRHit> hitsOf(const Image &image)
{
    auto outcome = await<std::vector<OCRHit>>(
        [&](QObject *context, auto done) { OCRService::hits(image, context, done); });
    EXPECT_TRUE(outcome && outcome->ok());
    return outcome && outcome->ok() ? outcome->value() : std::vector<OCRHit>{};
}

QString textOf(const Image &image)
{
    auto outcome = await<QString>(
        [&](QObject *context, auto done) { OCRService::recognize(image, context, done); });
    EXPECT_TRUE(outcome && outcome->ok());
    return outcome && outcome->ok() ? outcome->value() : QStringLiteral("<failed>");
}

// A code drawn with modules of `module` pixels and a quiet zone; a linear code's bars are
// drawn 60 modules high.
QImage codeImage(ZXing::BarcodeFormat format, const std::string &content, int module = 4,
                 ZXing::CharacterSet encoding = ZXing::CharacterSet::Unknown)
{
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(4);
    if (encoding != ZXing::CharacterSet::Unknown)
        writer.setEncoding(encoding);
    const ZXing::BitMatrix matrix = writer.encode(content, 0, 0);
    const bool linear = format == ZXing::BarcodeFormat::EAN13;
    const int rows = linear ? 60 : matrix.height();
    QImage image(matrix.width() * module, rows * module, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, linear ? 0 : y))
                painter.fillRect(x * module, y * module, module, module, Qt::black);
        }
    }
    return image;
}

QImage sideBySide(const QImage &left, const QImage &right)
{
    QImage both(left.width() + right.width() + 40, std::max(left.height(), right.height()) + 40,
                QImage::Format_ARGB32_Premultiplied);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(20, 20, left);
    painter.drawImage(left.width() + 20, 20, right);
    return both;
}

} // namespace

TEST(OCRService, ReadsLinesTopFirstWithBoxesInPointsFromTheBottom)
{
    const QImage bitmap = textBitmap({"HELLO WORLD", "SECOND LINE"});
    const std::vector<OCRHit> hits = hitsOf(Image::fromQImage(bitmap));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].text, "HELLO WORLD");
    EXPECT_EQ(hits[1].text, "SECOND LINE");
    EXPECT_GT(hits[0].box.minY(), hits[1].box.maxY());
    // The first line's baseline is 70 px from the top of a 240 px image.
    EXPECT_NEAR(hits[0].box.minY(), 240 - 70, 12);

    // Half the point size halves every box.
    const std::vector<OCRHit> halved =
        hitsOf(Image::withPointSize(bitmap, Size(bitmap.width() / 2.0, bitmap.height() / 2.0)));
    ASSERT_EQ(halved.size(), hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(halved[i].box.minX(), hits[i].box.minX() / 2);
        EXPECT_DOUBLE_EQ(halved[i].box.minY(), hits[i].box.minY() / 2);
        EXPECT_DOUBLE_EQ(halved[i].box.width(), hits[i].box.width() / 2);
        EXPECT_DOUBLE_EQ(halved[i].box.height(), hits[i].box.height() / 2);
    }
}

TEST(OCRService, NoTextIsTheEmptyStringAndTheWarmEngineForgetsTheLastImage)
{
    QImage blank(400, 200, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    EXPECT_EQ(textOf(Image()), "");
    EXPECT_EQ(textOf(Image::fromQImage(QImage(2, 2, QImage::Format_ARGB32_Premultiplied))), "");
    EXPECT_EQ(textOf(Image::fromQImage(textBitmap({"REMEMBER ME"}))), "REMEMBER ME");
    EXPECT_EQ(textOf(Image::fromQImage(blank)), "");
    // Transparent pixels read as the white they sit on, not as black.
    QImage clear(400, 200, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_EQ(textOf(Image::fromQImage(clear)), "");
}

TEST(OCRService, ResultsOfAForgottenContextAreDropped)
{
    bool called = false;
    {
        QObject context;
        OCRService::recognize(Image::fromQImage(textBitmap({"GONE"})), &context,
                              [&](auto) { called = true; });
    }
    // A later request on the same worker comes back, so the earlier one has finished.
    EXPECT_EQ(textOf(Image()), "");
    EXPECT_FALSE(called);
}

// The program's exit handlers free the engine's static data. Quitting while an image is read,
// whether the engine is still being made or already reading, must leave the worker idle first,
// or the worker frees and reads that data with them: a double free, a crash on the way out.
TEST(OCRService, QuittingWhileAnImageIsReadEndsCleanly)
{
    // The child's errors are its own only with a runtime folder of its own: without one, Qt
    // warns of the folder it stands in with, however the tests were started.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_TRUE(QFile::setPermissions(
        runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const char *stage : {"cold", "warm"}) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(::testing::Message() << stage << " run " << run);
            QProcess child;
            child.setProcessEnvironment(environment);
            child.start(testPaths::recognitionQuitChild(), {QString::fromLatin1(stage)});
            ASSERT_TRUE(child.waitForFinished(120000));
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0);
            EXPECT_EQ(child.readAllStandardError().toStdString(), "");
        }
    }
}

// A capital I in a sans-serif face is one upright stroke, which the engine alone reads as "|".
// Short sentences in the desktop's common faces and sizes, dark on light and light on dark,
// read with their I; a real bar between words, which reaches below the baseline, stays a bar.
// Spaces are not compared: the engine's spacing is not what is tested here.
TEST(OCRService, ACapitalIReadsAsILikeInPrintAndARealBarStays)
{
    const QStringList lines{"I would like a cup of coffee", "Then I said no", "Yes, I do.",
                            "cat notes | grep tea"};
    const auto withoutSpaces = [](QString text) { return text.remove(QLatin1Char(' ')); };
    const QStringList families = QFontDatabase::families();
    // The program's own faces are always there; the others where the desktop has them.
    ASSERT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    ASSERT_TRUE(families.contains(QStringLiteral("Inter")));
    const struct {
        const char *family;
        int points;
        bool dark;
    } cases[] = {
        {"DejaVu Sans", 11, false},     {"DejaVu Sans", 14, false},
        {"DejaVu Sans", 20, false},     {"DejaVu Sans", 26, false},
        {"DejaVu Sans", 26, true},      {"Inter", 11, false},
        {"Inter", 14, false},           {"Inter", 20, false},
        {"Inter", 26, false},           {"Inter", 14, true},
        {"Nimbus Sans", 14, false},     {"Nimbus Sans", 26, false},
        {"Liberation Sans", 14, false}, {"Liberation Sans", 26, false},
        {"Noto Sans", 14, false},       {"Noto Sans", 26, false},
    };
    for (const auto &c : cases) {
        const QString family = QString::fromLatin1(c.family);
        if (!families.contains(family))
            continue;
        SCOPED_TRACE(::testing::Message()
                     << c.family << " " << c.points << " pt" << (c.dark ? " light on dark" : ""));
        QFont font(family);
        font.setPixelSize(c.points * 96 / 72); // on a 96 dpi screen
        const QFontMetrics metrics(font);
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const int step = metrics.height() * 2;
        QImage page(width + 80, step * int(lines.size()) + 40, QImage::Format_ARGB32_Premultiplied);
        page.fill(c.dark ? QColor(30, 30, 30) : QColor(Qt::white));
        {
            QPainter painter(&page);
            painter.setFont(font);
            painter.setPen(c.dark ? QColor(230, 230, 230) : QColor(Qt::black));
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(40, 20 + metrics.ascent() + i * step, lines[i]);
        }
        const std::vector<OCRHit> hits = hitsOf(Image::fromQImage(page));
        ASSERT_EQ(hits.size(), std::size_t(lines.size()));
        for (std::size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(withoutSpaces(hits[i].text), withoutSpaces(lines[int(i)]))
                << hits[i].text.toStdString();
    }
}

TEST(OCRService, LanguagesAreEnglishAndEveryOtherTextLanguage)
{
    EXPECT_EQ(TesseractRecognizer::languageList({}), "eng");
    EXPECT_EQ(TesseractRecognizer::languageList({"osd", "eng", "deu", "equ", "fin", "deu"}),
              "eng+deu+fin");
}

TEST(OCRService, QrCodesGiveTheirTextPayloadsOnly)
{
    const QImage url = codeImage(ZXing::BarcodeFormat::QRCode, "https://example.com/ä?x=1");
    EXPECT_EQ(OCRService::qrCodes(Image::fromQImage(url)),
              std::vector<QString>{QString::fromUtf8("https://example.com/ä?x=1")});

    const QImage twins = sideBySide(url, url);
    EXPECT_EQ(OCRService::qrCodes(Image::fromQImage(twins)).size(), 2u);

    const std::string bytes("\x00\x01\xfe\xff\x80", 5);
    const QImage binary =
        codeImage(ZXing::BarcodeFormat::QRCode, bytes, 4, ZXing::CharacterSet::BINARY);
    EXPECT_TRUE(OCRService::qrCodes(Image::fromQImage(binary)).empty());

    const QImage ean = codeImage(ZXing::BarcodeFormat::EAN13, "4006381333931", 3);
    EXPECT_TRUE(OCRService::qrCodes(Image::fromQImage(ean)).empty());
    EXPECT_EQ(OCRService::qrCodes(Image::fromQImage(sideBySide(ean, url))).size(), 1u);

    EXPECT_TRUE(OCRService::qrCodes(Image()).empty());
}
