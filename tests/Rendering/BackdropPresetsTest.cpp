/*
 * Checks the frame preset enums and WallpaperPhotos. The enum test pins each enum's raw values in
 * order, exact-case parsing, labels, symbols and resource names; the colour test pins sample
 * colours and a gradient preset's hex texts. The photo tests fill a temporary root with pictures
 * and show which file wins. They also show that a found or drawn picture is kept and handed back
 * as the same object, and that with the default constructor a missing picture is drawn from the
 * wallpaper's two colours.
 */
#include "Rendering/BackdropPresets.h"
#include "Markup/HexColor.h"
#include "Rendering/WallpaperPhotos.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {
// Joins each case's raw value in allCases order, each followed by a space, so every expected
// string ends with one.
template <typename E> std::string raws()
{
    std::string text;
    for (const E value : allCases<E>())
        text += std::string(rawValue(value)) + " ";
    return text;
}

// A 4 x 3 solid picture; the extension in the path picks the format QImage::save writes.
void writePicture(const QString &path, QColor color)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}
} // namespace

TEST(BackdropPresets, CasesRawValuesAndLabels)
{
    EXPECT_EQ(raws<FrameFillKind>(), "none color gradient wallpaper image ");
    EXPECT_EQ(raws<FrameCornerStyle>(), "all continuous top sharp ");
    EXPECT_EQ(raws<FrameWallpaper>(), "dusk fog ink paper mint aurora ocean sunset carbon bloom "
                                      "meadow softSky graphite ");
    EXPECT_EQ(raws<FrameGradientPreset>(), "dusk fog ink paper mint aurora ocean sunset ");

    // Parsing is exact: a changed capital or an inserted space gives none.
    EXPECT_EQ(enumFromRaw<FrameWallpaper>("softSky"), FrameWallpaper::softSky);
    EXPECT_EQ(enumLabel(FrameWallpaper::softSky), "Soft Sky");
    EXPECT_FALSE(enumFromRaw<FrameWallpaper>("SoftSky").has_value());
    EXPECT_FALSE(enumFromRaw<FrameWallpaper>("soft Sky").has_value());
    EXPECT_EQ(enumLabel(FrameFillKind::wallpaper), "Wallpapers");
    EXPECT_EQ(enumLabel(FrameCornerStyle::continuous), "Smooth");
    EXPECT_EQ(enumSymbol(FrameCornerStyle::top), "rectangle.topthird.inset.filled");
    EXPECT_EQ(resourceName(FrameWallpaper::softSky), "wallpaper-softSky");
}

TEST(BackdropPresets, ColoursAndPresetHexTexts)
{
    const auto [first, second] = colors(FrameWallpaper::ocean);
    EXPECT_NEAR(first.redF(), 0.15, 1e-4);
    EXPECT_NEAR(first.greenF(), 0.45, 1e-4);
    EXPECT_NEAR(second.blueF(), 0.35, 1e-4);
    EXPECT_EQ(second.alpha(), 255);
    // The sunset gradient preset shares its colours with the wallpaper of the same name.
    EXPECT_EQ(colors(FrameGradientPreset::sunset), colors(FrameWallpaper::sunset));
    // The preset's texts are the truncated hex of its colours.
    EXPECT_EQ(startHex(FrameGradientPreset::dusk), "#2D2838");
    EXPECT_EQ(endHex(FrameGradientPreset::dusk), peltoHex(colors(FrameWallpaper::dusk).second));
}

TEST(WallpaperPhotos, LooksUpPicturesInOrder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Wallpapers")));
    // With drawMissing off, a missing picture yields none instead of a drawn one.
    WallpaperPhotos photos(root.path(), /*drawMissing=*/false);

    // Nothing anywhere: none, and nothing is remembered.
    EXPECT_FALSE(photos.photo(FrameWallpaper::ocean).has_value());
    // These files appear only after the empty lookup, so finding one now shows the earlier miss
    // was not remembered. The root file is a JPEG and the subfolder file a PNG, and green wins, so
    // the Wallpapers folder is searched before the root, ahead of the JPEG-first order.
    writePicture(root.filePath(QStringLiteral("wallpaper-ocean.jpg")), Qt::red);
    writePicture(root.filePath(QStringLiteral("Wallpapers/wallpaper-ocean.png")), Qt::green);
    const auto found = photos.photo(FrameWallpaper::ocean);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->bitmap().pixelColor(0, 0), QColor(Qt::green));
    // Found once, kept: the same image object again.
    EXPECT_TRUE(photos.photo(FrameWallpaper::ocean)->isSameObject(*found));

    writePicture(root.filePath(QStringLiteral("Wallpapers/wallpaper-fog.jpg")), Qt::blue);
    writePicture(root.filePath(QStringLiteral("Wallpapers/wallpaper-fog.png")), Qt::green);
    const QColor fog = photos.photo(FrameWallpaper::fog)->bitmap().pixelColor(0, 0);
    EXPECT_GT(fog.blue(), 200) << "the JPEG is tried before the PNG";
    EXPECT_LT(fog.green(), 60);
}

TEST(WallpaperPhotos, DrawsMissingPicturesFromTheColours)
{
    QTemporaryDir root;
    WallpaperPhotos photos(root.path());
    // Every wallpaper gets a non-null picture even from an empty root, and a second lookup returns
    // the same kept object.
    for (const FrameWallpaper wallpaper : allCases<FrameWallpaper>()) {
        const auto picture = photos.photo(wallpaper);
        ASSERT_TRUE(picture.has_value()) << rawValue(wallpaper);
        EXPECT_FALSE(picture->isNull());
        EXPECT_TRUE(photos.photo(wallpaper)->isSameObject(*picture));
    }
    // The lower-right corner carries the second colour.
    const QImage drawn = WallpaperPhotos::drawn(FrameWallpaper::ink, QSize(40, 20));
    const QColor corner = drawn.pixelColor(39, 19);
    EXPECT_NEAR(corner.redF(), colors(FrameWallpaper::ink).second.redF(), 0.03);
}
