/*
 * Checks that backdropImage recognises PNG, JPEG, WebP, TIFF and HEIC by their leading bytes,
 * decodes them from disk, and refuses every other format and any file or picture over its limits.
 * Fixtures are built two ways: real encodings from Qt's writers or imageEncoder, and hand-made
 * byte sequences whose headers lie about a length or a size. Every fixture is written to a file
 * named custom.png in a temporary folder, so only the content can steer the result.
 */
#include "Rendering/BackdropImage.h"
#include "Rendering/ImageEncoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// A 6 x 4 solid colour, so the centre pixel stays close to 40, 160, 90 even after lossy codecs.
QImage picture()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 90));
    return image;
}

// Encodes with Qt's writer for the named format; a format Qt cannot write fails the expectation
// and reports the writer's error.
QByteArray encodedWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// The file is opened with Truncate, so each call replaces whatever the last case wrote at the same
// path.
QString written(const QTemporaryDir &folder, const QByteArray &bytes)
{
    // Named as a PNG whatever it holds: the content decides.
    const QString path = folder.filePath(QStringLiteral("custom.png"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// Appends the four bytes most significant first, the order PNG and the icon container use for
// their lengths.
void appendBigEndian(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

// A PNG that is only a signature and a header claiming `width` x `height` pixels.
QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    // The CRC covers the chunk type and its 13 data bytes (4 + 4 + 5), but not the length field.
    QByteArray chunk("IHDR");
    appendBigEndian(chunk, width);
    appendBigEndian(chunk, height);
    chunk.append("\x08\x06\x00\x00\x00", 5);
    // Bitwise CRC-32 as PNG defines it: start from all ones, use the reflected polynomial
    // 0xEDB88320, and invert the result when it is appended.
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : chunk) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    QByteArray bytes("\x89PNG\r\n\x1a\n");
    // The length counts only the data: width 4, height 4 and the five further bytes.
    appendBigEndian(bytes, 13);
    bytes += chunk;
    appendBigEndian(bytes, ~crc);
    return bytes;
}

// An icon container whose table of contents gives one entry a length of 4 GiB; the icon
// decoder believes it and tries to read that much.
QByteArray icnsClaimingFourGigabytes()
{
    // The sizes add up: the whole file is 48 bytes, the table of contents is 16 (its own 8-byte
    // header plus one 8-byte entry), and the real entry is 24 (an 8-byte header plus a 16-byte
    // payload), so only the length in the table lies.
    QByteArray bytes("icns");
    appendBigEndian(bytes, 48);
    bytes.append("TOC ");
    appendBigEndian(bytes, 16);
    bytes.append("ic08");
    appendBigEndian(bytes, 0xFFFFFFFF);
    bytes.append("ic08");
    appendBigEndian(bytes, 24);
    bytes.append("\x89PNG\r\n\x1a\n\0\0\0\r\0\0\0\0", 16);
    return bytes;
}

} // namespace

TEST(BackdropImage, ReadsTheFiveFormatsByTheirContent)
{
    QTemporaryDir folder;
    const struct {
        backdropImage::Format format;
        QByteArray bytes;
    } cases[] = {
        {backdropImage::Format::png, encodedWithQt(picture(), "png")},
        {backdropImage::Format::jpeg, encodedWithQt(picture(), "jpeg")},
        {backdropImage::Format::webp, encodedWithQt(picture(), "webp")},
        {backdropImage::Format::tiff, encodedWithQt(picture(), "tiff")},
        {backdropImage::Format::heic,
         imageEncoder::encode(Image::fromQImage(picture()), QStringLiteral("image/heic"))
             .value_or(QByteArray())},
    };
    // Each case checks the sniffed format, then reads the file back from disk and checks its size
    // and centre pixel.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.format));
        // An empty HEIC encoding means this run has no encoder; it is reported as a failure rather
        // than skipped.
        if (c.bytes.isEmpty()) {
            ADD_FAILURE() << "no encoder for this format";
            continue;
        }
        EXPECT_EQ(backdropImage::formatOf(c.bytes), c.format);
        const auto read = backdropImage::read(written(folder, c.bytes));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->size(), QSize(6, 4));
        const QColor centre = read->pixelColor(3, 2);
        // A tolerance of 12 absorbs the rounding of the lossy JPEG, WebP and HEIC encodings.
        EXPECT_NEAR(centre.green(), 160, 12);
        EXPECT_NEAR(centre.red(), 40, 12);
    }
}

TEST(BackdropImage, RefusesOtherFormatsBeforeAnyDecoderSeesThem)
{
    QTemporaryDir folder;
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"icon container", encodedWithQt(picture(), "icns")},
        {"icon container claiming 4 GiB", icnsClaimingFourGigabytes()},
        {"bitmap", encodedWithQt(picture(), "bmp")},
        {"pixmap text", encodedWithQt(picture(), "xpm")},
        {"GIF signature", QByteArray("GIF89a\x06\x00\x04\x00\x00\x00\x00", 13)},
        {"empty file", QByteArray()},
        {"truncated PNG signature", QByteArray("\x89PNG\r\n")},
        {"ISO media of another brand", QByteArray("\0\0\0\x18"
                                                  "ftypisom\0\0\0\0isommp41",
                                                  24)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // formatOf and read must both refuse. The truncated signature and the ISO file of another
        // brand start much like accepted formats, so the check has to look past the first few
        // bytes.
        EXPECT_FALSE(backdropImage::formatOf(c.bytes).has_value());
        EXPECT_FALSE(backdropImage::read(written(folder, c.bytes)).has_value());
    }
}

TEST(BackdropImage, RefusesFilesAndPicturesBeyondTheLimits)
{
    QTemporaryDir folder;
    // A good PNG followed by padding up to one byte past the file cap.
    const QString large = written(folder, encodedWithQt(picture(), "png"));
    // A first read proves the file is good before it grows, so the later refusal comes from its
    // size alone.
    ASSERT_TRUE(backdropImage::read(large).has_value());
    // QFile::resize pads the file with zero bytes up to maxFileBytes + 1.
    ASSERT_TRUE(QFile::resize(large, backdropImage::maxFileBytes + 1));
    EXPECT_FALSE(backdropImage::read(large).has_value());

    // One side just past maxPixelSide, and 9000 x 9000 = 81,000,000 pixels. Both headers still
    // sniff as PNG, so the refusal has to come from the claimed size.
    for (const QSize claimed : {QSize(backdropImage::maxPixelSide + 1, 8), QSize(9000, 9000)}) {
        SCOPED_TRACE(::testing::Message() << claimed.width() << "x" << claimed.height());
        const QByteArray header = pngHeaderClaiming(claimed.width(), claimed.height());
        ASSERT_EQ(backdropImage::formatOf(header), backdropImage::Format::png);
        EXPECT_FALSE(backdropImage::read(written(folder, header)).has_value());
    }
}
