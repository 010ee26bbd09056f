// The framed render: the annotated capture set on its backdrop with padding, rounded corners,
// a drop shadow and a border.
#include "Rendering/FrameRenderer.h"

#include "Foundation/ImageEffects.h"
#include "Foundation/YUpCanvas.h"
#include "Rendering/FrameStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>

namespace vintrel::FrameRenderer {

namespace {

constexpr double shadowThreshold = 0.001;
constexpr double borderThreshold = 0.05;
constexpr double vignetteThreshold = 0.01;
constexpr double noiseThreshold = 0.01;
constexpr double vignetteStart = 0.55;
constexpr double vignetteReach = 0.55;
constexpr double vignetteAlpha = 0.18;
constexpr double noiseAlpha = 0.22;

// First colour along the top edge, second along the bottom.
void fillVerticalGradient(QPainter &painter, Size canvas, const ColorPair &colors)
{
    QLinearGradient gradient(QPointF(0, canvas.height), QPointF(0, 0));
    gradient.setColorAt(0, colors.first);
    gradient.setColorAt(1, colors.second);
    painter.fillRect(QRectF(0, 0, canvas.width, canvas.height), gradient);
}

// Darkens a ring that reaches its full strength on a circle of 0.55 of the half diagonal;
// nothing beyond that circle is painted.
void drawVignette(QPainter &painter, Size canvas, double strength)
{
    const QPointF centre(canvas.width / 2, canvas.height / 2);
    const double radius = vignetteReach * std::hypot(canvas.width / 2, canvas.height / 2);
    if (!(radius > 0))
        return;
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(vignetteStart, Qt::transparent);
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(vignetteAlpha * strength)));
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    painter.fillPath(circle, gradient);
}

void appendCorner(QPainterPath &path, double radius, Point centre, double qtStartAngle)
{
    path.arcTo(QRectF(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius), qtStartAngle,
               90);
}

// Fills the outline with the annotated image, which sits on `rect`; the outline's edge is
// smoothed, unlike a clip.
void drawClipped(QPainter &painter, const Image &annotated, const Rect &rect,
                 const QPainterPath &outline)
{
    const QImage &bitmap = annotated.bitmap();
    if (bitmap.isNull())
        return;
    const double sx = rect.width() / bitmap.width();
    const double sy = rect.height() / bitmap.height();
    QBrush brush(bitmap);
    brush.setTransform(QTransform(sx, 0, 0, -sy, rect.minX(), rect.maxY()));
    painter.fillPath(outline, brush);
}

// The outline of `rect` with its four corner radii, each cut to half the shorter side when
// they differ. Continuous corners are drawn with the same circular arcs.
QPainterPath roundedPath(const Rect &rect, const CornerRadii &radii, bool)
{
    QPainterPath path;
    const QRectF r = rect.toQt();
    if (radii.tl == radii.tr && radii.tr == radii.bl && radii.bl == radii.br) {
        path.addRoundedRect(r, radii.tl, radii.tl);
        return path;
    }
    const double m = std::min(rect.width(), rect.height()) / 2;
    const double tl = std::min(radii.tl, m);
    const double tr = std::min(radii.tr, m);
    const double bl = std::min(radii.bl, m);
    const double br = std::min(radii.br, m);
    const double minX = rect.minX();
    const double minY = rect.minY();
    const double maxX = rect.maxX();
    const double maxY = rect.maxY();
    // Clockwise from the top edge in y-up points. Qt's arc angles run the other way round in
    // a y-up frame, so each corner's start angle is the negated mathematical one.
    path.moveTo(minX + tl, maxY);
    path.lineTo(maxX - tr, maxY);
    if (tr > 0)
        appendCorner(path, tr, {maxX - tr, maxY - tr}, -90);
    else
        path.lineTo(maxX, maxY);
    path.lineTo(maxX, minY + br);
    if (br > 0)
        appendCorner(path, br, {maxX - br, minY + br}, 0);
    else
        path.lineTo(maxX, minY);
    path.lineTo(minX + bl, minY);
    if (bl > 0)
        appendCorner(path, bl, {minX + bl, minY + bl}, 90);
    else
        path.lineTo(minX, minY);
    path.lineTo(minX, maxY - tl);
    if (tl > 0)
        appendCorner(path, tl, {minX + tl, maxY - tl}, 180);
    else
        path.lineTo(minX, maxY);
    path.closeSubpath();
    return path;
}

// The drop shadow of the rounded image outline, drawn in the canvas's pixels: the outline's
// alpha blurred by half the blur as sigma, tinted black at `opacity`, moved `offsetY` pixels
// down. Away from its corners a straight edge blurs the same all along, so the blur runs on a
// copy of the outline shortened to its corners and blur reach, and the middle row and column
// of that shadow are stretched back to full length: the same pixels at a fraction of the cost.
void drawShadow(YUpCanvas &canvas, const Rect &rect, const CornerRadii &radii, bool continuous,
                double blur, double offsetY, double opacity)
{
    QPainter &painter = canvas.painter();
    const QTransform toDevice = painter.worldTransform();
    const double sigma = blur / 2;
    const int margin = effects::shadowMargin(sigma);
    const QRectF device = toDevice.mapRect(rect.toQt());
    const double sx = device.width() / rect.width();
    const double sy = device.height() / rect.height();
    const double largestRadius = std::max({radii.tl, radii.tr, radii.bl, radii.br, 0.0});
    const double keepX = std::ceil(largestRadius * sx) + 2 * margin + 2;
    const double keepY = std::ceil(largestRadius * sy) + 2 * margin + 2;
    const int cutX = int(std::max(0.0, std::floor(device.width() - 2 * keepX)));
    const int cutY = int(std::max(0.0, std::floor(device.height() - 2 * keepY)));
    // Same top-left corner and pixel phase as the full outline, shorter by whole pixels.
    const Rect shortened(rect.minX(), rect.maxY() - (device.height() - cutY) / sy,
                         (device.width() - cutX) / sx, (device.height() - cutY) / sy);
    const QPainterPath outline = roundedPath(shortened, radii, continuous);
    const QRect area = toDevice.map(outline).boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (area.isEmpty())
        return;
    QImage shape(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return;
    shape.fill(Qt::transparent);
    {
        QPainter layer(&shape);
        layer.setRenderHint(QPainter::Antialiasing);
        layer.setWorldTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
        layer.fillPath(outline, Qt::black);
    }
    const QImage shadow =
        effects::shadowOf(shape, sigma, QColor::fromRgbF(0, 0, 0, float(opacity)));
    if (shadow.isNull())
        return;

    const QPointF origin(area.x() - margin, area.y() - margin + offsetY);
    const int midX = shadow.width() / 2;
    const int midY = shadow.height() / 2;
    // Source spans and their lengths on the canvas: before the middle, the middle stretched
    // over the cut, after the middle.
    const int columns[3][3] = {{0, midX, midX},
                               {midX, 1, cutX + 1},
                               {midX + 1, shadow.width() - midX - 1, shadow.width() - midX - 1}};
    const int rows[3][3] = {{0, midY, midY},
                            {midY, 1, cutY + 1},
                            {midY + 1, shadow.height() - midY - 1, shadow.height() - midY - 1}};
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    double y = origin.y();
    for (const auto &row : rows) {
        double x = origin.x();
        for (const auto &column : columns) {
            if (column[1] > 0 && row[1] > 0)
                painter.drawImage(QRectF(x, y, column[2], row[2]), shadow,
                                  QRectF(column[0], row[0], column[1], row[1]));
            x += column[2];
        }
        y += row[2];
    }
    painter.restore();
}
// Scales the image to cover the rectangle, centred; the excess falls outside it.
void drawCoveringImage(YUpCanvas &canvas, const Image &image, const Rect &rect)
{
    const Size size = image.size();
    if (!(size.width > 0) || !(size.height > 0))
        return;
    const double k = std::max(rect.width() / size.width, rect.height() / size.height);
    const Size covering(size.width * k, size.height * k);
    canvas.drawImage(Rect(rect.midX() - covering.width / 2, rect.midY() - covering.height / 2,
                          covering.width, covering.height),
                     image);
}

// A fixed grain of grey cells of 3 pixels at 1x, a function of each cell's position only.
void drawNoise(YUpCanvas &canvas, const Rect &rect, double amount, double scale)
{
    const auto step = std::int64_t(std::max(2.0, std::floor(3 * scale)));
    const auto x0 = std::int64_t(rect.minX());
    const auto y0 = std::int64_t(rect.minY());
    const auto x1 = std::int64_t(rect.maxX());
    const auto y1 = std::int64_t(rect.maxY());
    if (x1 <= x0 || y1 <= y0)
        return;
    const std::int64_t columns = (x1 - x0 + step - 1) / step;
    const std::int64_t rows = (y1 - y0 + step - 1) / step;
    // One pixel per cell, scaled up without smoothing: the same as filling each cell, at a
    // fraction of the cost.
    QImage cells(int(columns), int(rows), QImage::Format_ARGB32_Premultiplied);
    if (cells.isNull())
        return;
    const double alpha = noiseAlpha * amount;
    const int a = int(std::lround(alpha * 255));
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::int64_t y = y0 + row * step;
        auto *line = reinterpret_cast<QRgb *>(cells.scanLine(int(rows - 1 - row)));
        for (std::int64_t column = 0; column < columns; ++column) {
            const std::int64_t x = x0 + column * step;
            const std::int64_t h = (x * 73856093) ^ (y * 19349663);
            const double grey = double(h % 255) / 255;
            const int g = int(std::lround(grey * alpha * 255));
            line[column] = qRgba(g, g, g, a);
        }
    }
    QPainter &painter = canvas.painter();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(Rect(double(x0), double(y0), double(columns * step), double(rows * step)),
                     cells);
    painter.restore();
}

// Solid colour, gradient or photo, then the vignette and the grain.
void drawBackdropFill(YUpCanvas &canvas, Size size, const FrameStyle &style, double scale,
                      const QString &backdropImagesDirectory)
{
    QPainter &painter = canvas.painter();
    const Rect whole(0, 0, size.width, size.height);
    switch (style.fill) {
    case FrameFillKind::none:
        return;
    case FrameFillKind::color:
        painter.fillRect(whole.toQt(), style.solidColor());
        break;
    case FrameFillKind::gradient:
        fillVerticalGradient(painter, size, style.fillColors());
        break;
    case FrameFillKind::wallpaper:
    case FrameFillKind::image:
        if (const auto photo = style.backdropPhoto(backdropImagesDirectory))
            drawCoveringImage(canvas, *photo, whole);
        else
            fillVerticalGradient(painter, size, style.fillColors());
        break;
    }
    if (style.backgroundBlur > vignetteThreshold)
        drawVignette(painter, size, style.backgroundBlur);
    if (style.backgroundNoise > noiseThreshold)
        drawNoise(canvas, whole, style.backgroundNoise, scale);
}

std::optional<Image> frame(const Image &annotated, const FrameStyle &style,
                           const QString &backdropImagesDirectory)
{
    const double scale = pixelScale(annotated);
    const Size s = annotated.size();
    const double p = style.effectivePadding();
    const Size canvasSize(s.width + 2 * p, s.height + 2 * p);
    const Rect imageRect(p, p, s.width, s.height);
    return bitmap(canvasSize, scale, [&](YUpCanvas &canvas) {
        QPainter &painter = canvas.painter();
        drawBackdropFill(canvas, canvasSize, style, scale, backdropImagesDirectory);
        const bool continuous = style.usesContinuousCorners();
        const CornerRadii radii = style.cornerRadii(s);
        const QPainterPath outline = roundedPath(imageRect, radii, continuous);
        if (style.shadowOpacity > shadowThreshold && (style.shadowBlur > 0 || style.shadowY > 0)) {
            drawShadow(canvas, imageRect, radii, continuous, style.shadowBlur, style.shadowY,
                       style.shadowOpacity);
            painter.fillPath(outline, Qt::black);
        }
        drawClipped(painter, annotated, imageRect, outline);
        const double t = style.borderThickness;
        if (t > borderThreshold) {
            const double half = t / 2;
            const CornerRadii inner{std::max(0.0, radii.tl - half), std::max(0.0, radii.tr - half),
                                    std::max(0.0, radii.bl - half), std::max(0.0, radii.br - half)};
            QPen pen(style.borderColor(), t);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.strokePath(roundedPath(imageRect.insetBy(half, half), inner, continuous), pen);
        }
    });
}

} // namespace

Image render(const Image &capture, const FrameStyle &style,
             const std::vector<Annotation> &annotations, const std::vector<ImageOverlay> &overlays,
             const RenderSettings &settings)
{
    const Image annotated = drawAnnotations(capture, annotations, overlays, settings);
    return frame(annotated, style, settings.backdropImagesDirectory).value_or(annotated);
}

std::optional<Image> renderChecked(const Image &capture, const FrameStyle &style,
                                   const std::vector<Annotation> &annotations,
                                   const std::vector<ImageOverlay> &overlays,
                                   const RenderSettings &settings)
{
    const auto annotated = drawAnnotationsChecked(capture, annotations, overlays, settings);
    if (!annotated)
        return std::nullopt;
    return frame(*annotated, style, settings.backdropImagesDirectory).value_or(*annotated);
}

} // namespace vintrel::FrameRenderer
