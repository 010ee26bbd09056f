/*
 * Checks imageEncoder's output per format and ExportService's clipboard copy, video save, folder
 * save, save-as, folder reveal and composition. A fixture holds a fake clipboard and save dialog
 * through ScopedShared, plus a temporary folder. The tests set the fakes' answers, call the
 * service, then read what the fakes recorded and what landed on disk. Captures are 160 x 120
 * pixels at scale 2, that is 80 x 60 points. Several tests check that a refused call leaves files,
 * folders and the clipboard as they were.
 */
#include "Rendering/ExportService.h"
#include "Rendering/ImageEncoder.h"
#include "Rendering/RedactTileCache.h"
#include "support/FailingRedactTiles.h"
#include "support/FakeDesktop.h"
#include "support/FakePlatform.h"
#include "support/ScopedShared.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FailingRedactTiles;
using vintrel::testing::FakeClipboard;
using vintrel::testing::FakeDesktop;
using vintrel::testing::FakeSaveDialog;
using vintrel::testing::ScopedShared;

namespace {

// A 2x capture with detail, so lossy quality shows in the file size.
Image detailedCapture()
{
    // This is the format lossless round trips are converted back to, so they can be compared pixel
    // for pixel.
    QImage bitmap(160, 120, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
    return Image::fromQImage(bitmap, 2.0);
}

// Decodes whatever format the bytes carry; bytes it cannot read give a null image.
QImage serviceDecode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable file reads as empty, so a missing target fails the comparison instead of aborting
// the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own fakes and folder. The tests read the fakes' records after calling the
// service, so these are the instances the service reaches while the fixture lives.
class ExportServiceTest : public ::testing::Test {
protected:
    ScopedShared<Clipboard, FakeClipboard> clipboard;
    ScopedShared<SaveDialog, FakeSaveDialog> dialog;
    QTemporaryDir dir;
};

} // namespace

TEST(ImageEncoder, LosslessFormatsRoundTripExactly)
{
    const Image capture = detailedCapture();
    for (const char *type : {"image/png", "image/tiff"}) {
        const auto bytes = imageEncoder::encode(capture, QString::fromLatin1(type));
        ASSERT_TRUE(bytes) << type;
        // Converted back to the capture's format so that equality compares pixels, not storage
        // formats.
        const QImage back =
            serviceDecode(*bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(back, capture.bitmap()) << type;
    }
    // A null image and an unknown MIME type both give no bytes.
    EXPECT_FALSE(imageEncoder::encode(Image(), QStringLiteral("image/png")));
    EXPECT_FALSE(imageEncoder::encode(capture, QStringLiteral("image/x-unknown")));
}

TEST(ImageEncoder, JpegAppliesTheQuality)
{
    const Image capture = detailedCapture();
    const auto low = imageEncoder::encode(capture, QStringLiteral("image/jpeg"), 0.3);
    const auto high = imageEncoder::encode(capture, QStringLiteral("image/jpeg"), 1.0);
    ASSERT_TRUE(low && high);
    // Quality 0.3 must give less than half the bytes of quality 1.0.
    EXPECT_LT(low->size() * 2, high->size());
    auto error = [&](const QByteArray &bytes) {
        const QImage back = serviceDecode(bytes);
        EXPECT_EQ(back.size(), QSize(160, 120));
        double sum = 0;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                sum += std::abs(qGray(back.pixel(x, y)) - qGray(capture.bitmap().pixel(x, y)));
        // The mean absolute grey difference per pixel over the 160 x 120 decode.
        return sum / (back.width() * back.height());
    };
    EXPECT_LT(error(*high), error(*low));
    // At full quality the mean grey error stays under 8 of the 255 levels.
    EXPECT_LT(error(*high), 8);
}

TEST(ImageEncoder, JpegLaysTransparencyOnBlack)
{
    // Half-transparent white, as the soft edge of a rounded frame holds it.
    QImage bitmap(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied 128 at alpha 128 is white at half cover. Laid on black it becomes grey 128, so
    // the decoded centre must be 128 within 3.
    bitmap.fill(qRgba(128, 128, 128, 128));
    const auto bytes =
        imageEncoder::encode(Image::fromQImage(bitmap, 1.0), QStringLiteral("image/jpeg"), 1.0);
    ASSERT_TRUE(bytes);
    EXPECT_NEAR(qGray(serviceDecode(*bytes).pixel(8, 8)), 128, 3);
}

TEST(ImageEncoder, HeicIsWrittenWhenAnEncoderExists)
{
    const Image capture = detailedCapture();
    const auto low = imageEncoder::encode(capture, QStringLiteral("image/heic"), 0.3);
    // Without an encoder even the low-quality call must return none, and the rest of the test is
    // skipped.
    if (!imageEncoder::canEncodeHeic()) {
        EXPECT_FALSE(low);
        GTEST_SKIP() << "no HEVC encoder in this run";
    }
    const auto high = imageEncoder::encode(capture, QStringLiteral("image/heic"), 1.0);
    ASSERT_TRUE(low && high);
    // The bytes must form an ISO media file: the ftyp box type at offset 4 and the major brand at
    // offset 8.
    EXPECT_EQ(low->mid(4, 4), QByteArray("ftyp"));
    EXPECT_TRUE(low->mid(8, 4) == "heic" || low->mid(8, 4) == "mif1");
    EXPECT_LT(low->size(), high->size());
}

TEST_F(ExportServiceTest, CopyReportsWhetherTheClipboardTookTheImage)
{
    EXPECT_TRUE(ExportService::copyPNG(detailedCapture()));
    // The fake clipboard receives the PNG bytes, which decode to the full pixel size.
    EXPECT_EQ(serviceDecode(clipboard->contents).size(), QSize(160, 120));
    // No image: nothing written, and the earlier contents stay.
    const QByteArray before = clipboard->contents;
    EXPECT_FALSE(ExportService::copyPNG(Image()));
    EXPECT_EQ(clipboard->contents, before);
    // A clipboard that refuses the data makes copyPNG report false, even for a good image.
    clipboard->accepts = false;
    EXPECT_FALSE(ExportService::copyPNG(detailedCapture()));
}

TEST_F(ExportServiceTest, SaveVideoReplacesTheTargetOnlyWithACompleteCopy)
{
    const QString source = dir.filePath(QStringLiteral("recording.mp4"));
    const QString target = dir.filePath(QStringLiteral("kept.mp4"));
    // 3 << 20 is 3,145,728 bytes; the size checks below show that the copy was complete.
    writeFile(source, QByteArray(3 << 20, 'r'));
    writeFile(target, "old");

    // No answer from the dialog means cancelled; the request is still recorded, with a suggested
    // name of Vintrel-… ending in .mp4.
    dialog->answer.reset();
    EXPECT_EQ(ExportService::saveVideo(source).error(), ExportError::cancelled());
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_TRUE(dialog->requests[0].suggestedName.startsWith(QStringLiteral("Vintrel-")));
    EXPECT_TRUE(dialog->requests[0].suggestedName.endsWith(QStringLiteral(".mp4")));

    // A source that cannot be read leaves the existing file as it was.
    dialog->answer = target;
    // A missing source fails as a file-system error after a target was chosen, and the target
    // keeps its old three bytes.
    const auto missing = ExportService::saveVideo(dir.filePath(QStringLiteral("gone.mp4")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ExportError::Kind::fileSystem);
    EXPECT_EQ(readFile(target), QByteArray("old"));

    const auto saved = ExportService::saveVideo(source);
    ASSERT_TRUE(saved) << saved.error().message().toStdString();
    EXPECT_EQ(*saved, target);
    EXPECT_EQ(readFile(target).size(), 3 << 20);
    EXPECT_EQ(readFile(source).size(), 3 << 20);
    // Only the source and the target remain, hidden files included, so no temporary copy is left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "temporary left";
}

TEST_F(ExportServiceTest, SaveVideoRefusesTheRecordingItself)
{
    const QString source = dir.filePath(QStringLiteral("recording.mp4"));
    writeFile(source, "movie");
    const QString link = dir.filePath(QStringLiteral("link.mp4"));
    QFile::link(source, link);
    // The source path, a symbolic link to it and the same path with a /./ step all name one file.
    // Each must be refused as sameFile, leaving the recording untouched.
    for (const QString &answer : {source, link, dir.path() + QStringLiteral("/./recording.mp4")}) {
        dialog->answer = answer;
        const auto result = ExportService::saveVideo(source);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), ExportError::sameFile());
        EXPECT_EQ(readFile(source), QByteArray("movie"));
    }
}

namespace {
// Formats shared by the tests below: lossless PNG, and JPEG at quality 0.3.
const ExportService::FileFormat png{QStringLiteral("image/png"), QStringLiteral("png"), {}};
const ExportService::FileFormat jpeg{QStringLiteral("image/jpeg"), QStringLiteral("jpg"), 0.3};
} // namespace

TEST_F(ExportServiceTest, SaveToFolderNumbersNamesAndNeverReplacesAFile)
{
    // Two folder levels that do not exist yet; saveToFolder creates them.
    const QString folder = dir.filePath(QStringLiteral("new/Screenshots"));
    const auto first = ExportService::saveToFolder(detailedCapture(), png, folder,
                                                   QStringLiteral("Build 4/12: Notes"));
    ASSERT_TRUE(first) << first.error().message().toStdString();
    EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("Build 4 12 Notes.png"));
    const auto second = ExportService::saveToFolder(detailedCapture(), png, folder,
                                                    QStringLiteral("Build 4/12: Notes"));
    ASSERT_TRUE(second);
    // Saving again under the same title gives -2 rather than replacing the first file.
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("Build 4 12 Notes-2.png"));
    EXPECT_EQ(serviceDecode(readFile(*first)).size(), QSize(160, 120));

    const auto lossy = ExportService::saveToFolder(detailedCapture(), jpeg, folder, std::nullopt);
    ASSERT_TRUE(lossy);
    EXPECT_TRUE(lossy->endsWith(QStringLiteral(".jpg")));
    // The file holds exactly the bytes data returns for the same pixels, so a folder save writes
    // the encoding as it is.
    EXPECT_EQ(readFile(*lossy), *ExportService::data(detailedCapture(), jpeg));

    // Nothing to encode: refused before the folder is even made.
    const QString untouched = dir.filePath(QStringLiteral("untouched"));
    // The image is checked before any folder is created.
    EXPECT_EQ(ExportService::saveToFolder(Image(), png, untouched, std::nullopt).error(),
              ExportError::encodingFailed());
    EXPECT_FALSE(QFileInfo::exists(untouched));
}

TEST_F(ExportServiceTest, SaveAsAsksThenWritesWhereTheUserChose)
{
    // A cancelled dialog still records its request: the suggested name is the title plus the
    // format's extension, alongside the format's MIME type.
    dialog->answer.reset();
    const auto cancelled =
        ExportService::saveAs(detailedCapture(), jpeg, dir.path(), QStringLiteral("Notes"));
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message(), QStringLiteral("Cancelled."));
    ASSERT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(dialog->requests[0].suggestedName, QStringLiteral("Notes.jpg"));
    EXPECT_EQ(dialog->requests[0].mimeType, QStringLiteral("image/jpeg"));

    const QString target = dir.filePath(QStringLiteral("chosen.jpg"));
    // The chosen file already exists, and saveAs writes over it, unlike saveToFolder.
    writeFile(target, "old");
    dialog->answer = target;
    const auto saved = ExportService::saveAs(detailedCapture(), jpeg, dir.path(), std::nullopt);
    ASSERT_TRUE(saved);
    EXPECT_EQ(serviceDecode(readFile(target)).size(), QSize(160, 120));
    // No image: no dialog at all.
    EXPECT_EQ(ExportService::saveAs(Image(), jpeg, dir.path(), std::nullopt).error().message(),
              QStringLiteral("Could not encode the image."));
    // The null image is refused before the dialog opens, so the request count stays at two.
    EXPECT_EQ(dialog->requests.size(), 2u);
}

TEST_F(ExportServiceTest, RevealCreatesAndOpensTheFolder)
{
    // Desktop calls are recorded by the fake, and the test checks them.
    const ScopedShared<Desktop, FakeDesktop> desktop;
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    ExportService::revealScreenshotsFolder(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_EQ(desktop->calls.size(), 1);
    EXPECT_TRUE(desktop->calls[0].startsWith(QStringLiteral("open file://")));
    // A folder that cannot be made is still asked for, and nothing is thrown.
    ExportService::revealScreenshotsFolder(QStringLiteral("/proc/vintrel-no/such"));
    EXPECT_EQ(desktop->calls.size(), 2);
}

TEST(ExportComposed, FramedOnlyWhenAskedAndTheStyleShowsABackdrop)
{
    const Image capture = detailedCapture(); // 80 x 60 points
    const std::vector<Annotation> notes = {Annotation{
        .kind = AnnotationKind::rectangle, .start = {10, 10}, .end = {40, 30}, .lineWidth = 2}};
    FrameStyle gradient;
    gradient.padding = 20;
    FrameStyle invisible;
    invisible.fill = FrameFillKind::none;
    invisible.padding = 0;
    invisible.borderThickness = 0.05;
    const Size bare(80, 60);
    // 176 = 80 + 2 x 48 and 156 = 60 + 2 x 48, the 48-point inset used below.
    const Size framed(176, 156);

    const struct {
        bool apply, preview;
        FrameStyle style;
        Size size;
    } cases[] = {
        {true, false, gradient, framed},
        {false, true, gradient, framed}, // previewing the frame frames the export too
        {false, false, gradient, bare},
        {true, true, invisible, bare},
    };
    // The frame appears when it is applied or previewed. A style with no fill, no padding and a
    // thin border leaves the size bare even when both are set.
    for (const auto &c : cases) {
        const auto result =
            ExportService::composed(capture, notes, c.style, {}, {c.apply, c.preview, {}});
        ASSERT_TRUE(result) << c.apply << c.preview;
        EXPECT_EQ(result->size(), c.size) << c.apply << c.preview;
        EXPECT_DOUBLE_EQ(result->pixelScale(), 2);
        // The markup is drawn in both: the rectangle's edge differs from the capture.
        const double inset = c.size == framed ? 48 : 0;
        const int x = int((inset + 10) * 2);
        const int y = int((c.size.height - inset - 20) * 2);
        EXPECT_NE(result->bitmap().pixel(x, y), capture.bitmap().pixel(20, 80));
    }
}

TEST(ExportComposed, AFailedConcealIsReportedFramedOrNot)
{
    // With FailingRedactTiles as the shared tile cache, a conceal note must end the composition
    // with renderFailed, whether or not a frame is drawn.
    const ScopedShared<RedactTileCache> failing(std::make_shared<FailingRedactTiles>());
    const std::vector<Annotation> notes = {
        Annotation{.kind = AnnotationKind::conceal, .start = {10, 10}, .end = {40, 30}}};
    for (const bool frame : {true, false}) {
        const auto result =
            ExportService::composed(detailedCapture(), notes, FrameStyle{}, {}, {frame, false, {}});
        ASSERT_FALSE(result) << frame;
        EXPECT_EQ(result.error(), ExportError::renderFailed());
    }
}

TEST(ImageEncoder, OpaquePngsAreWrittenWithoutAlphaAndTranslucentOnesKeepIt)
{
    QImage opaque(6, 4, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(QColor(10, 200, 30));
    QImage translucent = opaque.copy();
    // One fully transparent pixel is enough to make the PNG keep its alpha channel.
    translucent.setPixel(2, 1, qRgba(0, 0, 0, 0));

    const struct {
        QImage source;
        bool keepsAlpha;
    } cases[] = {{opaque, false}, {translucent, true}};
    for (const auto &[source, keepsAlpha] : cases) {
        SCOPED_TRACE(keepsAlpha ? "translucent" : "opaque");
        const auto png = imageEncoder::encode(Image::fromQImage(source), "image/png");
        ASSERT_TRUE(png);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(*png, "PNG"));
        EXPECT_EQ(decoded.hasAlphaChannel(), keepsAlpha);
        // Either way the decoded pixels match the source after conversion, so writing an opaque
        // PNG without alpha loses nothing.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied), source);
    }
}
