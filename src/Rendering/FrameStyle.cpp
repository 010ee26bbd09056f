/*
 * Turns the stored frame style into values the renderer uses. It clamps numbers into fixed ranges,
 * converts hex colour texts to colours and back, derives corner radii and padding from the fill
 * and corner style, and finds the backdrop picture. A custom image is looked up only by one plain
 * file name inside a given folder, and it is read from disk on each call. Any failure there falls
 * back to the wallpaper picture.
 */
#include "Rendering/FrameStyle.h"

#include "Markup/HexColor.h"
#include "Rendering/BackdropImage.h"
#include "Rendering/WallpaperPhotos.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

// NaN has no place in a range; it becomes the floor.
double clampedTo(double value, double upper)
{
    // Example: with upper 160, a value of 200 gives 160 and -3 gives 0. Infinity lands on the
    // upper bound and minus infinity on 0.
    return std::isnan(value) ? 0 : std::min(upper, std::max(0.0, value));
}

// A name that stays inside the folder it is joined to.
bool isSinglePathComponent(const QString &name)
{
    // With both slash kinds, NUL, "." and ".." refused, the joined path can only name an entry
    // directly inside the folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(u'\0'));
}

} // namespace

FrameStyle FrameStyle::clamped() const
{
    // Works on a copy; enums and hex texts pass through untouched. Example: padding 300 becomes
    // 160, and shadowY -10 becomes 0, so a clamped shadow never moves upward.
    FrameStyle copy = *this;
    copy.padding = clampedTo(padding, 160);
    copy.cornerRadius = clampedTo(cornerRadius, 80);
    copy.borderThickness = clampedTo(borderThickness, 24);
    copy.shadowBlur = clampedTo(shadowBlur, 80);
    copy.shadowY = clampedTo(shadowY, 48);
    copy.shadowOpacity = clampedTo(shadowOpacity, 1);
    copy.backgroundBlur = clampedTo(backgroundBlur, 1);
    copy.backgroundNoise = clampedTo(backgroundNoise, 1);
    return copy;
}

QColor FrameStyle::solidColor() const
{
    // Each getter parses its text anew. Each setter stores whatever peltoHex writes, so a colour
    // reads back as colorFromPeltoHex interprets that text.
    return colorFromPeltoHex(solidHex);
}

void FrameStyle::setSolidColor(const QColor &color)
{
    solidHex = peltoHex(color);
}

QColor FrameStyle::gradientStart() const
{
    return colorFromPeltoHex(gradientStartHex);
}

void FrameStyle::setGradientStart(const QColor &color)
{
    gradientStartHex = peltoHex(color);
}

QColor FrameStyle::gradientEnd() const
{
    return colorFromPeltoHex(gradientEndHex);
}

void FrameStyle::setGradientEnd(const QColor &color)
{
    gradientEndHex = peltoHex(color);
}

QColor FrameStyle::borderColor() const
{
    return colorFromPeltoHex(borderHex);
}

void FrameStyle::setBorderColor(const QColor &color)
{
    borderHex = peltoHex(color);
}

CornerRadii FrameStyle::cornerRadii(Size) const
{
    // A negative radius counts as zero here even without clamped(). Continuous corners share the
    // all-corner radii and differ only through usesContinuousCorners.
    const double r = std::max(cornerRadius, 0.0);
    switch (cornerStyle) {
    case FrameCornerStyle::all:
    case FrameCornerStyle::continuous:
        return {r, r, r, r};
    case FrameCornerStyle::top:
        // With radius 20 this gives tl 20, tr 20, bl 0, br 0.
        return {r, r, 0, 0};
    case FrameCornerStyle::sharp:
        return {};
    }
    // Reached only for a value outside the listed cases, which gives sharp corners.
    return {};
}

bool FrameStyle::usesContinuousCorners() const
{
    return cornerStyle == FrameCornerStyle::continuous;
}

bool FrameStyle::hasVisibleBackdrop() const
{
    // A style with no fill, padding 0 and a border of 0.05 or less draws nothing around the
    // capture.
    return fill != FrameFillKind::none || padding > 0 || borderThickness > 0.05;
}

double FrameStyle::effectivePadding() const
{
    // Example: a gradient with padding 20 still gets 48, while fill none keeps its 20, or even 0.
    return fill == FrameFillKind::none ? padding : std::max(padding, 48.0);
}

double FrameStyle::editorGutter(bool previewing) const
{
    // Example: while previewing, fill none with padding 10 gives 32, and a filled style with
    // padding 60 gives 60.
    return previewing ? std::max(effectivePadding(), 32.0) : 0;
}

std::optional<QString> FrameStyle::customImageURL(const QString &backdropImagesDirectory) const
{
    // Trimming first means " photo.png " finds photo.png, while a blank name fails the check and
    // yields nothing.
    const QString name = customImageName.trimmed();
    if (!isSinglePathComponent(name))
        return std::nullopt;
    const QString path = QDir(backdropImagesDirectory).filePath(name);
    // Only an existing regular file counts; a folder with that name yields nothing.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<Image> FrameStyle::backdropPhoto(const QString &backdropImagesDirectory) const
{
    switch (fill) {
    case FrameFillKind::wallpaper:
        return WallpaperPhotos::shared().photo(wallpaper);
    case FrameFillKind::image:
        // A bad name, a missing file or an unreadable picture all fall through to the wallpaper
        // picture, so an image fill still shows a backdrop.
        if (const auto path = customImageURL(backdropImagesDirectory))
            if (const auto picture = backdropImage::read(*path))
                return Image::fromQImage(*picture);
        return WallpaperPhotos::shared().photo(wallpaper);
    case FrameFillKind::none:
    case FrameFillKind::color:
    case FrameFillKind::gradient:
        return std::nullopt;
    }
    return std::nullopt;
}

ColorPair FrameStyle::fillColors() const
{
    switch (fill) {
    case FrameFillKind::none:
        return {QColor(Qt::transparent), QColor(Qt::transparent)};
    case FrameFillKind::color:
        return {solidColor(), solidColor()};
    case FrameFillKind::gradient:
        return {gradientStart(), gradientEnd()};
    case FrameFillKind::wallpaper:
    case FrameFillKind::image:
        // Image fills take their colours from the wallpaper preset even when a custom picture is
        // chosen.
        return colors(wallpaper);
    }
    return {};
}

} // namespace vintrel
