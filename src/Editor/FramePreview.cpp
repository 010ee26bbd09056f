/*
 * Paints the editor canvas's backdrop preview: the fill around the capture (a colour, a gradient,
 * a wallpaper photo or a picked picture), a drop shadow, the capture itself with rounded corners,
 * and a border. values turns a style into lengths scaled to the canvas. paint draws the fill and
 * shadow, then the capture, then the border, each only inside the exposed rectangle, and skips
 * what an opaque capture hides. The object keeps three caches between paints: the last decoded
 * picture, keyed by path, modification time and size; up to four blurred shadow images; and the
 * opacity answer for the last capture checked.
 */
#include "Editor/FramePreview.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Foundation/ImageEffects.h"
#include "Rendering/BackdropImage.h"
#include "Rendering/WallpaperPhotos.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vintrel {

// With previewing false the Values keep their defaults: no gutter, fill, shadow or border.
// Otherwise lengths follow the canvas scale; a shadowY of 20 at scale 0.5 gives shadowOffsetY 20 ×
// 0.5 × 0.5 = 5.
FramePreview::Values FramePreview::values(const FrameStyle &style, bool previewing, double scale)
{
    Values v;
    if (!previewing)
        return v;
    v.gutter = style.editorGutter(true);
    v.scaledGutter = v.gutter * scale;
    v.cornerRadius = style.cornerRadius * scale;
    v.shadowRadius = style.shadowBlur * scale;
    v.shadowOpacity = style.shadowOpacity;
    v.shadowOffsetY = style.shadowY * scale * 0.5;
    // borderWidth stays empty unless the thickness is positive; paint tests it before stroking.
    if (style.borderThickness > 0)
        v.borderWidth = style.borderThickness * scale;
    // The fill shows only past half a pixel; a gutter of 0.8 at scale 0.5 gives 0.4, so no fill.
    v.showsFill = v.scaledGutter > 0.5;
    return v;
}

std::optional<Image> FramePreview::photo(const FrameStyle &style,
                                         const QString &backdropImagesDirectory)
{
    switch (style.fill) {
    case FrameFillKind::wallpaper:
        return WallpaperPhotos::shared().photo(style.wallpaper);
    case FrameFillKind::image:
        if (const std::optional<QString> path = style.customImageURL(backdropImagesDirectory)) {
            // The panel stores a new pick under the same name, so the file's time and size tell
            // a new picture from the one decoded before.
            const QFileInfo info(*path);
            const QDateTime modified = info.lastModified();
            const qint64 size = info.size();
            // The picture is decoded again only when the path, the file's time or its size differs
            // from the stored one.
            if (!m_picture || m_picture->path != *path || m_picture->modified != modified ||
                m_picture->size != size) {
                std::optional<Image> image;
                // When the read fails for the same path, the image decoded before is kept.
                if (const std::optional<QImage> read = backdropImage::read(*path))
                    image = Image::fromQImage(*read);
                else if (m_picture && m_picture->path == *path)
                    image = m_picture->image;
                // A failed read with nothing to keep is stored as an empty image, so the file is
                // not read again until its time or size changes.
                m_picture = Picture{*path, modified, size, std::move(image)};
            }
            if (m_picture->image)
                return m_picture->image;
        } else if (m_picture && m_picture->image &&
                   m_picture->path ==
                       QDir(backdropImagesDirectory).filePath(style.customImageName.trimmed())) {
            // The picture went from under the preview (its folder was replaced, say): the one
            // on the canvas stays until another is chosen, since painting only the exposed
            // parts with another backdrop would tear the canvas in two.
            return m_picture->image;
        }
        // Without a usable picture, the style's wallpaper photo stands in.
        return WallpaperPhotos::shared().photo(style.wallpaper);
    case FrameFillKind::none:
    case FrameFillKind::color:
    case FrameFillKind::gradient:
        // These fills need no photo; paintFill draws them directly.
        return std::nullopt;
    }
    return std::nullopt;
}

void FramePreview::paintFill(QPainter &painter, const QRectF &rect, const FrameStyle &style,
                             const QString &backdropImagesDirectory)
{
    // A top-left to bottom-right gradient of the fill colours; it serves the gradient fill and
    // stands in when no photo can be had.
    auto diagonal = [&] {
        const ColorPair colors = style.fillColors();
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setColorAt(0, colors.first);
        gradient.setColorAt(1, colors.second);
        painter.fillRect(rect, gradient);
    };
    switch (style.fill) {
    case FrameFillKind::none:
        return;
    case FrameFillKind::color:
        painter.fillRect(rect, style.solidColor());
        return;
    case FrameFillKind::gradient:
        diagonal();
        return;
    case FrameFillKind::wallpaper:
    case FrameFillKind::image:
        break;
    }
    const std::optional<Image> picture = photo(style, backdropImagesDirectory);
    if (!picture || picture->isNull()) {
        diagonal();
        return;
    }
    // Covering, centred: the overflow is cut off equally on both sides.
    const QImage &bitmap = picture->bitmap();
    // Cover scale, the larger ratio: a 400×300 rect over an 800×400 bitmap gives max(0.5, 0.75) =
    // 0.75, so 600×300, with 100 cut from each side.
    const double k = std::max(rect.width() / bitmap.width(), rect.height() / bitmap.height());
    const QSizeF covered(bitmap.width() * k, bitmap.height() * k);
    const QRectF target(rect.center().x() - covered.width() / 2,
                        rect.center().y() - covered.height() / 2, covered.width(),
                        covered.height());
    painter.save();
    // The clip keeps the overflow inside rect; save and restore undo the clip and the smoothing
    // hint.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, bitmap);
    painter.restore();
}

void FramePreview::paintShadow(QPainter &painter, const QRectF &rect, const Values &v)
{
    // The negated test also returns for a NaN opacity.
    if (!(v.shadowOpacity > 0) || rect.isEmpty())
        return;
    const double sigma = v.shadowRadius / 2;
    // Shadows are reused only on an exact match of corner radius, sigma and opacity.
    auto cached = std::find_if(m_shadows.begin(), m_shadows.end(), [&](const Shadow &shadow) {
        return shadow.radius == v.cornerRadius && shadow.sigma == sigma &&
               shadow.opacity == v.shadowOpacity;
    });
    if (cached == m_shadows.end()) {
        // A square just large enough for two corners and their blur; its middle row and column
        // are what every straight stretch of the edge looks like.
        const int margin = effects::shadowMargin(sigma);
        // Example: radius 10 and a margin of 12 give keep 36, a 73-pixel square.
        const int keep = int(std::ceil(v.cornerRadius)) + 2 * margin + 2;
        QImage shape(2 * keep + 1, 2 * keep + 1, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter layer(&shape);
            layer.setRenderHint(QPainter::Antialiasing);
            layer.fillPath(continuousCorners::roundedRect(QRectF(shape.rect()), v.cornerRadius),
                           Qt::black);
        }
        // At most four shadows are held; the oldest goes first.
        if (m_shadows.size() >= 4)
            m_shadows.erase(m_shadows.begin());
        m_shadows.push_back(Shadow{
            v.cornerRadius, sigma, v.shadowOpacity, keep, margin,
            effects::shadowOf(shape, sigma, QColor::fromRgbF(0, 0, 0, float(v.shadowOpacity)))});
        // The iterator is taken again because push_back may have invalidated the earlier one.
        cached = m_shadows.end() - 1;
    }
    const Shadow &entry = *cached;
    const QImage &shadow = entry.image;
    if (shadow.isNull())
        return;
    const int margin = entry.margin;
    const int side = 2 * entry.keep + 1;
    const QRectF placed = rect.translated(0, v.shadowOffsetY);
    // Smaller than the square, the whole shadow image is stretched over the rect grown by the
    // margin.
    if (placed.width() < side || placed.height() < side) {
        // Too small to stretch: squeeze the corners in, which a small shadow hardly shows.
        painter.drawImage(placed.adjusted(-margin, -margin, margin, margin), shadow);
        return;
    }
    // Nine-slice drawing: each triple is source start, source length, destination length. The
    // corners are copied at their size and the single middle column and row are stretched; a
    // 200-wide rect with side 73 stretches one column to 128.
    const double stretchX = placed.width() - side + 1;
    const double stretchY = placed.height() - side + 1;
    const int mid = entry.keep + margin;
    const double columns[3][3] = {
        {0, double(mid), double(mid)},
        {double(mid), 1, stretchX},
        {double(mid + 1), double(shadow.width() - mid - 1), double(shadow.width() - mid - 1)}};
    const double rows[3][3] = {
        {0, double(mid), double(mid)},
        {double(mid), 1, stretchY},
        {double(mid + 1), double(shadow.height() - mid - 1), double(shadow.height() - mid - 1)}};
    // Drawing starts a margin before the rect so the blur spreads outside it.
    double y = placed.y() - margin;
    for (const auto &row : rows) {
        double x = placed.x() - margin;
        for (const auto &column : columns) {
            painter.drawImage(QRectF(x, y, column[2], row[2]), shadow,
                              QRectF(column[0], row[0], column[1], row[1]));
            x += column[2];
        }
        y += row[2];
    }
}

// Example: radius 10 gives a corner of ceil(15.3) + 1 = 17. The region is the inner pixels less a
// 17-pixel square at each corner, a cross.
QRegion FramePreview::coveredBy(const QRectF &image, double cornerRadius)
{
    // Whole pixels inside the rectangle; a rounded corner leaves out its square, as far along
    // the edges as the eased curve reaches (about 1.53 radii), and a pixel more.
    const QRect inner(
        QPoint(int(std::ceil(image.left())), int(std::ceil(image.top()))),
        QPoint(int(std::floor(image.right())) - 1, int(std::floor(image.bottom())) - 1));
    // Nothing counts as covered when the rectangle spans no whole pixel.
    if (inner.isEmpty())
        return {};
    constexpr double cornerReach = 1.53;
    const int corner = cornerRadius > 0 ? int(std::ceil(cornerRadius * cornerReach)) + 1 : 0;
    if (corner == 0)
        return QRegion(inner);
    QRegion covered(inner.adjusted(corner, 0, -corner, 0));
    return covered.united(QRegion(inner.adjusted(0, corner, 0, -corner)));
}

// A null bitmap counts as not opaque; a format without an alpha channel counts as opaque without a
// scan.
bool FramePreview::isOpaque(const Image &capture)
{
    if (capture.isSameObject(m_opacityOf))
        return m_opaque;
    m_opacityOf = capture;
    const QImage &bitmap = capture.bitmap();
    m_opaque = !bitmap.isNull();
    if (m_opaque && bitmap.hasAlphaChannel()) {
        // The conversion lets each scanline be read as QRgb; the scan stops at the first pixel
        // below full alpha.
        const QImage argb = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                                ? bitmap
                                : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < argb.height() && m_opaque; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                if (qAlpha(line[x]) != 255) {
                    m_opaque = false;
                    break;
                }
            }
        }
    }
    return m_opaque;
}

void FramePreview::paint(QPainter &painter, const QRectF &exposed, const FrameStyle &style,
                         bool previewing, const ImageGeometry::Layout &layout, const Image &shown,
                         const QString &backdropImagesDirectory, bool shownIsOpaque)
{
    const Values v = values(style, previewing, layout.scale);
    const QRectF image(layout.origin.x, layout.origin.y, layout.drawnSize.width,
                       layout.drawnSize.height);
    // What an opaque capture hides is left unpainted below it: at a large zoom that is almost
    // the whole canvas.
    const QRegion covered = shownIsOpaque ? coveredBy(image, v.cornerRadius) : QRegion();
    painter.save();
    painter.setClipRect(exposed, Qt::IntersectClip);
    // When there is neither fill nor shadow, the region loop is skipped.
    if (v.showsFill || v.shadowOpacity > 0) {
        // Rectangle by rectangle: a clip region costs per line of its whole bounding box.
        const QRegion below = QRegion(exposed.toAlignedRect()).subtracted(covered);
        for (const QRect &part : below) {
            painter.save();
            painter.setClipRect(part, Qt::IntersectClip);
            if (v.showsFill) {
                // The band is the capture grown by the gutter; a part that misses it gets no fill.
                const QRectF band = image.adjusted(-v.scaledGutter, -v.scaledGutter, v.scaledGutter,
                                                   v.scaledGutter);
                if (band.intersects(part))
                    paintFill(painter, band, style, backdropImagesDirectory);
            }
            // The shadow is drawn after the fill in each part, so it lies over the fill.
            paintShadow(painter, image, v);
            painter.restore();
        }
    }

    // Only the exposed part of the capture is scaled and drawn.
    const QRectF visible = image.intersected(exposed);
    if (!visible.isEmpty() && !shown.isNull()) {
        const QImage &bitmap = shown.bitmap();
        const double kx = bitmap.width() / image.width();
        const double ky = bitmap.height() / image.height();
        // Maps the visible rect back to bitmap pixels: a 2000-pixel bitmap drawn 1000 wide gives
        // kx 2, so a point 100 into the image reads from x 200.
        const QRectF source((visible.x() - image.x()) * kx, (visible.y() - image.y()) * ky,
                            visible.width() * kx, visible.height() * ky);
        // Smoothing only when the bitmap is scaled across; at kx 1 it is drawn pixel for pixel.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(kx - 1) > 1e-9);
        if (v.cornerRadius > 0) {
            // A clip path costs per pixel, so it is kept to the corners: the rest of the
            // capture lies inside the rounded shape whole.
            const QRegion inside = coveredBy(image, v.cornerRadius);
            for (const QRect &part : inside) {
                painter.save();
                painter.setClipRect(part, Qt::IntersectClip);
                painter.drawImage(visible, bitmap, source);
                painter.restore();
            }
            const QPainterPath shape = continuousCorners::roundedRect(image, v.cornerRadius);
            // Only the corner squares outside the cross pay for the clip path.
            const QRegion corners = QRegion(visible.toAlignedRect()).subtracted(inside);
            for (const QRect &part : corners) {
                painter.save();
                painter.setClipRect(part, Qt::IntersectClip);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipPath(shape, Qt::IntersectClip);
                painter.drawImage(visible, bitmap, source);
                painter.restore();
            }
        } else {
            painter.drawImage(visible, bitmap, source);
        }
    }
    // The border is stroked inside the capture's edge, over the image.
    if (v.borderWidth) {
        painter.setRenderHint(QPainter::Antialiasing);
        continuousCorners::strokeInside(painter, image, v.cornerRadius, *v.borderWidth,
                                        style.borderColor());
    }
    painter.restore();
}

} // namespace vintrel
