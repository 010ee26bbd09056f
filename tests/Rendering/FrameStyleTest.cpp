/*
 * These tests cover FrameStyle's defaults and derived values, clamping, colours kept as hex text,
 * and custom backdrop lookup. They also cover exact JSON encoding and strict decoding through
 * frameStyleJson. with() builds a default style that differs only in fill, padding and border.
 * NoWallpapers swaps the shared WallpaperPhotos for one rooted in an empty temporary directory
 * with drawMissing off, so wallpaper fallbacks find no picture. kDefaultJson is the exact text the
 * default style must encode to. It is also the base document that the decoding tests change one
 * member at a time.
 */
#include "Rendering/FrameStyle.h"
#include "Markup/HexColor.h"
#include "Rendering/FrameStyleJson.h"
#include "Rendering/WallpaperPhotos.h"
#include "support/ScopedShared.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {
FrameStyle with(FrameFillKind fill, double padding, double border = 0)
{
    FrameStyle style;
    style.fill = fill;
    style.padding = padding;
    style.borderThickness = border;
    return style;
}

// Keeps wallpaper lookups of a test away from the drawn pictures of the shared object.
class NoWallpapers {
    // m_root is declared first, so its path exists when m_photos is built. It is destroyed last,
    // after the shared object is restored.
    QTemporaryDir m_root;
    vintrel::testing::ScopedShared<WallpaperPhotos> m_photos{
        std::make_shared<WallpaperPhotos>(m_root.path(), /*drawMissing=*/false)};
};

// Member order and number text such as 48.0 must match encode byte for byte.
const char *const kDefaultJson =
    R"({"padding":48.0,"fill":"gradient","solidHex":"#FFFFFF","gradientStartHex":"#2E2938",)"
    R"("gradientEndHex":"#14121A","wallpaper":"dusk","customImageName":"","backgroundBlur":0.0,)"
    R"("backgroundNoise":0.0,"cornerStyle":"all","cornerRadius":20.0,"borderHex":"#FFFFFF",)"
    R"("borderThickness":0.0,"shadowOpacity":0.45,"shadowBlur":28.0,"shadowY":16.0})";
} // namespace

TEST(FrameStyle, DefaultsAndDerivedValues)
{
    const FrameStyle style;
    EXPECT_TRUE(style.hasVisibleBackdrop());
    // The default gradient fill uses the 48-point padding directly, and the editor gutter equals
    // it when requested and is 0 otherwise.
    EXPECT_EQ(style.effectivePadding(), 48);
    EXPECT_EQ(style.cornerRadii({10, 10}), (CornerRadii{20, 20, 20, 20}));
    EXPECT_EQ(style.editorGutter(true), 48);
    EXPECT_EQ(style.editorGutter(false), 0);
    EXPECT_EQ(style.clamped(), style);
    EXPECT_FALSE(style.usesContinuousCorners());
}

TEST(FrameStyle, VisibilityPaddingAndGutter)
{
    // With no fill, a border of 0.05 is not visible but 0.06 is; any padding or a colour fill also
    // counts as visible.
    EXPECT_FALSE(with(FrameFillKind::none, 0, 0.05).hasVisibleBackdrop());
    EXPECT_TRUE(with(FrameFillKind::none, 0, 0.06).hasVisibleBackdrop());
    EXPECT_TRUE(with(FrameFillKind::none, 0.5).hasVisibleBackdrop());
    EXPECT_TRUE(with(FrameFillKind::color, 0).hasVisibleBackdrop());

    EXPECT_EQ(with(FrameFillKind::none, 10).effectivePadding(), 10);
    // A visible fill raises padding to at least 48, while no fill keeps 10 as is; the gutter has a
    // floor of 32.
    EXPECT_EQ(with(FrameFillKind::color, 10).effectivePadding(), 48);
    EXPECT_EQ(with(FrameFillKind::color, 100).effectivePadding(), 100);
    EXPECT_EQ(with(FrameFillKind::none, 0).editorGutter(true), 32);
    EXPECT_EQ(with(FrameFillKind::none, 40).editorGutter(true), 40);
}

TEST(FrameStyle, CornerRadiiByStyle)
{
    FrameStyle style;
    style.cornerStyle = FrameCornerStyle::top;
    // With the top style, only the first two radii get 20, and even a 1 x 1 size does not shrink
    // them.
    EXPECT_EQ(style.cornerRadii({1, 1}), (CornerRadii{20, 20, 0, 0}));
    style.cornerStyle = FrameCornerStyle::sharp;
    style.cornerRadius = 70;
    // The sharp style gives all zero radii even with radius 70, and a negative radius also gives
    // zeros.
    EXPECT_EQ(style.cornerRadii({500, 500}), CornerRadii{});
    style.cornerStyle = FrameCornerStyle::continuous;
    style.cornerRadius = -5;
    EXPECT_EQ(style.cornerRadii({500, 500}), CornerRadii{});
    EXPECT_TRUE(style.usesContinuousCorners());
}

TEST(FrameStyle, ClampedKeepsEachNumberInItsRange)
{
    FrameStyle style;
    style.padding = 500;
    style.cornerRadius = 81;
    style.borderThickness = 30;
    style.shadowOpacity = 1.7;
    style.shadowBlur = -1;
    style.shadowY = -10;
    style.backgroundBlur = 2;
    style.backgroundNoise = -0.5;
    style.solidHex = QStringLiteral("not a colour");
    const FrameStyle c = style.clamped();
    // The expected ranges are: padding at most 160, radius at most 80, border at most 24, and
    // shadow opacity at most 1. Shadow blur and offset are at least 0, background blur is at most
    // 1, and noise is at least 0. Hex text is left untouched.
    EXPECT_EQ(c.padding, 160);
    EXPECT_EQ(c.cornerRadius, 80);
    EXPECT_EQ(c.borderThickness, 24);
    EXPECT_EQ(c.shadowOpacity, 1);
    EXPECT_EQ(c.shadowBlur, 0);
    EXPECT_EQ(c.shadowY, 0);
    EXPECT_EQ(c.backgroundBlur, 1);
    EXPECT_EQ(c.backgroundNoise, 0);
    EXPECT_EQ(c.solidHex, "not a colour");
    EXPECT_EQ(with(FrameFillKind::none, -3).clamped().padding, 0);
}

TEST(FrameStyle, ColoursGoThroughHexText)
{
    FrameStyle style;
    style.setSolidColor(QColor::fromRgb(0xab, 0xcd, 0xef));
    // setSolidColor writes uppercase hex.
    EXPECT_EQ(style.solidHex, "#ABCDEF");
    style.borderHex = QStringLiteral("#abcdef");
    EXPECT_EQ(style.borderColor(), style.solidColor());
    // Lowercase hex parses to the same colour, but the stored text is not normalised.
    EXPECT_NE(style.borderHex, style.solidHex);

    // No fill gives a transparent first colour; a colour fill gives the solid colour twice, and a
    // gradient's second colour is its end hex.
    EXPECT_EQ(with(FrameFillKind::none, 0).fillColors().first.alpha(), 0);
    style.fill = FrameFillKind::color;
    EXPECT_EQ(style.fillColors(), (ColorPair{style.solidColor(), style.solidColor()}));
    style.fill = FrameFillKind::gradient;
    EXPECT_EQ(peltoHex(style.fillColors().second), "#14121A");
    style.fill = FrameFillKind::image;
    style.wallpaper = FrameWallpaper::ocean;
    EXPECT_EQ(style.fillColors(), colors(FrameWallpaper::ocean));
    style.solidHex = QStringLiteral("garbage");
    // Unparsable solid hex falls back to pure red.
    EXPECT_EQ(style.solidColor(), QColor::fromRgb(255, 0, 0));
}

TEST(FrameStyle, CustomImageStaysInsideTheBackdropFolder)
{
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("Backdrop"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/mine.png")));
    ASSERT_TRUE(picture.save(base.filePath(QStringLiteral("outside.png"))));

    FrameStyle style;
    const auto url = [&](const char *name) {
        style.customImageName = QString::fromUtf8(name);
        return style.customImageURL(folder);
    };
    EXPECT_EQ(url("mine.png"), folder + QStringLiteral("/mine.png"));
    // Surrounding whitespace is trimmed before the name is joined to the folder.
    EXPECT_EQ(url("  mine.png\n"), folder + QStringLiteral("/mine.png"));
    // The lookup rejects empty and blank names, missing files, parent and current directory
    // references, subpaths, absolute paths and backslash paths.
    for (const char *name : {"", "   ", "missing.png", "../outside.png", "..", ".", "sub/mine.png",
                             "/etc/passwd", "..\\outside.png"})
        EXPECT_FALSE(url(name).has_value()) << name;
}

TEST(FrameStyle, BackdropPhotoByFill)
{
    NoWallpapers noWallpapers;
    QTemporaryDir folder;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("mine.png"))));

    FrameStyle style;
    // The default gradient fill has no photo.
    EXPECT_FALSE(style.backdropPhoto(folder.path()).has_value());
    style.fill = FrameFillKind::image;
    style.customImageName = QStringLiteral("mine.png");
    const auto photo = style.backdropPhoto(folder.path());
    ASSERT_TRUE(photo.has_value());
    EXPECT_EQ(photo->pixelWidth(), 3);
    // A deleted custom image falls back to the wallpaper's picture, here missing too.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("mine.png"))));
    // Both the fallback after deletion and the plain wallpaper fill find nothing, because
    // NoWallpapers leaves the photo folder empty.
    EXPECT_FALSE(style.backdropPhoto(folder.path()).has_value());
    style.fill = FrameFillKind::wallpaper;
    EXPECT_FALSE(style.backdropPhoto(folder.path()).has_value());
}

TEST(FrameStyle, CustomBackdropOfAnotherFormatFallsBackToTheWallpaper)
{
    // Named as a PNG, but an icon container: only the file's content decides, and icon
    // containers are not read at all.
    NoWallpapers noWallpapers;
    QTemporaryDir folder;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    // The file is saved in icns format under a .png name.
    ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("custom.png")), "icns"));
    FrameStyle style;
    style.fill = FrameFillKind::image;
    style.customImageName = QStringLiteral("custom.png");
    EXPECT_FALSE(style.backdropPhoto(folder.path()).has_value());
}

TEST(FrameStyleJson, EncodesTheDefaultStyleExactly)
{
    const auto bytes = frameStyleJson::encode(FrameStyle());
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value().toStdString(), kDefaultJson);
    const auto back = frameStyleJson::decode(bytes.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), FrameStyle());
}

TEST(FrameStyleJson, EveryFieldRoundTripsUnclamped)
{
    FrameStyle s;
    // Out-of-range padding, an empty end hex, quotes and a non-ASCII name, and a negative shadowY
    // must all survive, because neither encode nor decode clamps.
    s.padding = 500;
    s.fill = FrameFillKind::image;
    s.solidHex = QStringLiteral("#abc");
    s.gradientStartHex = QStringLiteral("#010203");
    s.gradientEndHex = QStringLiteral("");
    s.wallpaper = FrameWallpaper::softSky;
    s.customImageName = QString::fromUtf8("My \"shot\" \u00e9.png");
    s.backgroundBlur = 0.1;
    s.backgroundNoise = 0.3;
    s.cornerStyle = FrameCornerStyle::continuous;
    s.cornerRadius = 12.5;
    s.borderHex = QStringLiteral("#000000");
    s.borderThickness = 2;
    s.shadowOpacity = 0.2;
    s.shadowBlur = 3.75;
    s.shadowY = -1;
    const auto back = frameStyleJson::decode(frameStyleJson::encode(s).value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), s);
}

TEST(FrameStyleJson, AnyBadMemberFailsTheWhole)
{
    const auto json = json::parse(kDefaultJson).value();
    struct Case {
        const char *key;
        json::Json value;
    };
    // Each case breaks one member: a string or null for a number, wrong-case or unknown names for
    // an enum, a number for hex text, a bool for a name, or an array for a number.
    const Case cases[] = {
        {"padding", "48"},          {"padding", nullptr},
        {"fill", "Gradient"},       {"cornerStyle", "round"},
        {"wallpaper", "Dusk"},      {"solidHex", 16777215},
        {"customImageName", false}, {"shadowY", json::Json::array({16})},
    };
    for (const Case &c : cases) {
        json::Json broken = json;
        broken[c.key] = c.value;
        EXPECT_FALSE(frameStyleJson::decode(broken).ok()) << c.key << " " << c.value.dump();
    }
    // Removing any single member fails, so every key is required.
    for (const auto &item : json.items()) {
        json::Json missing = json;
        missing.erase(item.key());
        EXPECT_FALSE(frameStyleJson::decode(missing).ok()) << "without " << item.key();
    }
    // Bytes that are not JSON, and a JSON array, are both rejected.
    EXPECT_FALSE(frameStyleJson::decode(QByteArray("not json")).ok());
    EXPECT_FALSE(frameStyleJson::decode(QByteArray("[]")).ok());

    json::Json extra = json;
    extra["future"] = "ignored";
    // Unknown keys are ignored, and integer 48 is accepted where the string "48" was rejected.
    extra["padding"] = 48;
    EXPECT_EQ(frameStyleJson::decode(extra).value(), FrameStyle());
}

TEST(FrameStyleJson, EncodingRefusesNonFiniteNumbers)
{
    FrameStyle s;
    // An infinite number makes encoding fail.
    s.shadowBlur = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(frameStyleJson::encode(s).ok());
}
