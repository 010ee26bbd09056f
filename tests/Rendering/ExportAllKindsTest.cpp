// Every kind of markup reaches the exported pixels, framed and unframed, in every file format.
#include "Rendering/ExportService.h"
#include "Rendering/ImageEncoder.h"
#include "Rendering/RedactTileCache.h"
#include "support/ScopedShared.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// A 2x capture of grey with dark text-like bars, so conceal and loupe notes have detail to
// change.
Image busyCapture()
{
    QImage bitmap(400, 300, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(200, 200, 200));
    QPainter painter(&bitmap);
    for (int y = 10; y < 300; y += 16)
        for (int x = 10; x < 400; x += 12)
            painter.fillRect(x, y, 6, 8, QColor(30, 30, 30));
    painter.end();
    return Image::fromQImage(bitmap, 2.0);
}

// One note of each kind, each in its own cell of a 4 x 3 grid over the 200 x 150 point capture.
std::vector<Annotation> oneOfEachKind()
{
    auto cell = [](int i) { return Point(10 + (i % 4) * 48, 10 + (i / 4) * 46); };
    std::vector<Annotation> notes;
    int i = 0;
    for (const auto &entry : EnumTable<AnnotationKind>::cases) {
        const Point a = cell(i++);
        const Point b = a + Point(36, 30);
        Annotation note{.kind = entry.value, .start = a, .end = b, .lineWidth = 4};
        switch (entry.value) {
        case AnnotationKind::text:
            note.text = QStringLiteral("Hi");
            note.textBubble = false;
            break;
        case AnnotationKind::counter:
            note.stepValue = 1;
            note.end = a;
            break;
        case AnnotationKind::freehand:
            note.points = {a, a + Point(10, 20), a + Point(20, 5), b};
            break;
        default:
            break;
        }
        notes.push_back(note);
    }
    return notes;
}

// The bounding box of the pixels where two equally sized bitmaps differ; empty when none do.
QRect difference(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

} // namespace

TEST(ExportAllKinds, EachKindChangesThePixelsItCovers)
{
    const vintrel::testing::ScopedShared<RedactTileCache> freshTiles;
    const Image capture = busyCapture();
    for (const Annotation &note : oneOfEachKind()) {
        const auto result = ExportService::composed(capture, {note}, FrameStyle{}, {}, {});
        const std::string kind(rawValue(note.kind));
        ASSERT_TRUE(result) << kind;
        ASSERT_EQ(result->bitmap().size(), capture.bitmap().size()) << kind;
        const QRect changed = difference(result->bitmap(), capture.bitmap());
        EXPECT_FALSE(changed.isEmpty()) << kind << " drew nothing";
        // The note's own cell, in pixel rows from the top, must be where it drew; a flipped y
        // axis or a misplaced note lands elsewhere. The spotlight dims everything around its
        // hole and the loupe draws beside its source, so they are only required to draw.
        if (note.kind == AnnotationKind::spotlight || note.kind == AnnotationKind::magnifier)
            continue;
        const QRect cell(int(note.start.x * 2) - 24, int((150 - note.start.y - 30) * 2) - 24,
                         36 * 2 + 48, 30 * 2 + 48);
        EXPECT_TRUE(cell.intersects(changed)) << kind;
    }
}

TEST(ExportAllKinds, EveryFormatFramedAndUnframed)
{
    const Image capture = busyCapture();
    const auto notes = oneOfEachKind();
    FrameStyle style;
    style.padding = 24;
    const struct {
        const char *type;
        const char *extension;
        std::optional<double> quality;
    } formats[] = {{"image/png", "png", {}},
                   {"image/jpeg", "jpg", 0.8},
                   {"image/tiff", "tiff", {}},
                   {"image/heic", "heic", 0.8}};
    for (const bool framed : {false, true}) {
        const auto image = ExportService::composed(capture, notes, style, {}, {framed, false, {}});
        ASSERT_TRUE(image) << framed;
        EXPECT_EQ(image->size().width > capture.size().width, framed);
        for (const auto &format : formats) {
            const ExportService::FileFormat fileFormat{QString::fromLatin1(format.type),
                                                       QString::fromLatin1(format.extension),
                                                       format.quality};
            const auto bytes = ExportService::data(*image, fileFormat);
            if (QByteArray(format.type) == "image/heic" && !imageEncoder::canEncodeHeic()) {
                EXPECT_FALSE(bytes);
                continue;
            }
            ASSERT_TRUE(bytes) << format.type << framed;
            if (QByteArray(format.type) == "image/heic") {
                EXPECT_EQ(bytes->mid(4, 4), QByteArray("ftyp"));
                continue;
            }
            const QImage back = decode(*bytes);
            EXPECT_EQ(back.size(), image->bitmap().size()) << format.type << framed;
        }
    }
}
