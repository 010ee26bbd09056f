#include "Rendering/ExportService.h"
#include "support/Speckles.h"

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
