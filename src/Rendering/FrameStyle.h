#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Rendering/BackdropPresets.h"

#include <QColor>
#include <QString>

#include <optional>

namespace vintrel {

// Radii of the image's four corners in points.
struct CornerRadii {
    double tl = 0;
    double tr = 0;
    double bl = 0;
    double br = 0;

    friend bool operator==(const CornerRadii &, const CornerRadii &) = default;
};

// The backdrop frame drawn around a capture: padding, what fills it, the image's corners, an
// optional border and the drop shadow. Numbers are kept in range only by clamped(); colours
// are hex texts kept exactly as assigned and read through colorFromPeltoHex when needed.
struct FrameStyle {
    double padding = 48;
    FrameFillKind fill = FrameFillKind::gradient;
    QString solidHex = QStringLiteral("#FFFFFF");
    QString gradientStartHex = QStringLiteral("#2E2938");
    QString gradientEndHex = QStringLiteral("#14121A");
    FrameWallpaper wallpaper = FrameWallpaper::dusk;
    // File name of the custom backdrop inside the backdrop images folder.
    QString customImageName{};
    // Strength of the radial vignette laid over the backdrop; nothing is blurred.
    double backgroundBlur = 0;
    double backgroundNoise = 0;
    FrameCornerStyle cornerStyle = FrameCornerStyle::all;
    double cornerRadius = 20;
    QString borderHex = QStringLiteral("#FFFFFF");
    double borderThickness = 0;
    double shadowOpacity = 0.45;
    // Shadow blur and offset are pixels of the framed result, not points.
    double shadowBlur = 28;
    double shadowY = 16;

    friend bool operator==(const FrameStyle &, const FrameStyle &) = default;

    // A copy with every number brought into its range (0 … upper bound); NaN becomes 0.
    FrameStyle clamped() const;

    QColor solidColor() const;
    void setSolidColor(const QColor &color);
    QColor gradientStart() const;
    void setGradientStart(const QColor &color);
    QColor gradientEnd() const;
    void setGradientEnd(const QColor &color);
    QColor borderColor() const;
    void setBorderColor(const QColor &color);

    // Radii of each corner; not limited to half the size, which is not consulted.
    CornerRadii cornerRadii(Size size) const;
    bool usesContinuousCorners() const;
    bool hasVisibleBackdrop() const;
    // A filled backdrop is never narrower than 48 points.
    double effectivePadding() const;
    double editorGutter(bool previewing) const;

    // The custom image file inside `backdropImagesDirectory`, when the trimmed name is one plain
    // file name (no folder separators, not "." or "..") and the file exists.
    std::optional<QString> customImageURL(const QString &backdropImagesDirectory) const;
    // The wallpaper's picture for a wallpaper fill; the custom image for an image fill, read
    // afresh each time through backdropImage::read (so only the formats and sizes it accepts),
    // else the wallpaper's picture; nothing for other fills.
    std::optional<Image> backdropPhoto(const QString &backdropImagesDirectory) const;
    // The colours that paint the backdrop where no picture is drawn.
    ColorPair fillColors() const;
};

} // namespace vintrel
