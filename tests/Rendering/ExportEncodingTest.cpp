#include "Rendering/ExportService.h"
#include "support/Speckles.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

#include <thread>

using namespace vintrel;
using vintrel::testing::speckles;

TEST(ExportEncoding, TheCopyAndTheSaveOfOneCaptureShareOneEncode)
{
    const Image capture = Image::fromQImage(speckles(160, 120), 2.0);
    const ExportService::FileFormat png{QStringLiteral("image/png"), QStringLiteral("png"), {}};
    const ExportService::FileFormat jpeg{QStringLiteral("image/jpeg"), QStringLiteral("jpg"), 0.8};
    const auto copied = ExportService::pngData(capture);
    ASSERT_TRUE(copied);
    // The very same bytes, not a second encoding of the same pixels.
    const auto saved = ExportService::data(capture, png);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->constData(), copied->constData());

    // Another bitmap with the same pixels, or another format, is encoded afresh.
    const Image twin = Image::fromQImage(capture.bitmap().copy(), 2.0);
    const auto other = ExportService::data(twin, png);
    ASSERT_TRUE(other);
    EXPECT_NE(other->constData(), copied->constData());
    EXPECT_EQ(*other, *copied);
    const auto lossy = ExportService::data(twin, jpeg);
    ASSERT_TRUE(lossy);
    EXPECT_TRUE(lossy->startsWith("\xff\xd8"));

    // The history's file and the copy ask at the same moment from two threads: the later one
    // waits for the encode in flight instead of starting its own.
    const Image large = Image::fromQImage(speckles(1600, 1200));
    std::optional<QByteArray> fromHistory;
    std::thread history([&] { fromHistory = ExportService::pngData(large); });
    const auto fromCopy = ExportService::data(large, png);
    history.join();
    ASSERT_TRUE(fromHistory);
    ASSERT_TRUE(fromCopy);
    EXPECT_EQ(fromHistory->constData(), fromCopy->constData());
}

TEST(ExportEncoding, SlidesOfTextAreSavedAsSmallAsQtsOwnWriterPacksThem)
{
    // Lines of text on a smooth dark gradient, framed: the gradient packs as well by runs as
    // by matching, the glyphs only by matching, and most rows hold no glyph.
    QImage slide(1920, 1080, QImage::Format_RGB32);
    {
        QPainter painter(&slide);
        QLinearGradient shade(0, 0, 0, slide.height());
        shade.setColorAt(0, QColor(0x2e, 0x29, 0x38));
        shade.setColorAt(1, QColor(0x14, 0x12, 0x1a));
        painter.fillRect(slide.rect(), shade);
        QFont font = painter.font();
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (int y = 30; y < slide.height(); y += 40)
            painter.drawText(40, y,
                             QStringLiteral("The licenses for most software and other "
                                            "practical works are designed to take away "
                                            "your freedom to share and change them, line ") +
                                 QString::number(y));
    }
    const auto framed = ExportService::composed(Image::fromQImage(slide, 1.0), {}, FrameStyle{}, {},
                                                {true, false, {}});
    ASSERT_TRUE(framed);
    const ExportService::FileFormat png{QStringLiteral("image/png"), QStringLiteral("png"), {}};
    const auto saved = ExportService::data(*framed, png);
    ASSERT_TRUE(saved);

    QByteArray byQt;
    QBuffer buffer(&byQt);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QImageWriter(&buffer, "png")
                    .write(framed->bitmap().convertToFormat(QImage::Format_RGB888)));
    // Strips joined into one stream cost a few bytes more than one stream.
    EXPECT_LE(double(saved->size()), double(byQt.size()) * 1.01);
}
