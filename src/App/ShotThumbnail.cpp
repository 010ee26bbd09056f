#include "App/ShotThumbnail.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vintrel {

QRectF shotThumbnail::cropFor(const QSizeF &imageSize)
{
    if (imageSize.isEmpty())
        return {};
    const qreal target = qreal(width) / height;
    const qreal aspect = imageSize.width() / imageSize.height();
    if (aspect > target) {
        const qreal cropWidth = imageSize.height() * target;
        return QRectF((imageSize.width() - cropWidth) / 2, 0, cropWidth, imageSize.height());
    }
    const qreal cropHeight = imageSize.width() / target;
    return QRectF(0, (imageSize.height() - cropHeight) / 2, imageSize.width(), cropHeight);
}

Image shotThumbnail::render(const Image &image, double devicePixelRatio)
{
    if (image.isNull())
        return {};
    // A screen reports at least one pixel per point; anything else would be a broken reading.
    const double ratio =
        std::isfinite(devicePixelRatio) ? std::clamp(devicePixelRatio, 1.0, 8.0) : 1.0;
    QImage picture(int(std::ceil(width * ratio)), int(std::ceil(height * ratio)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        // The strip's own drawing: smooth sampling of the middle of the whole bitmap.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage &bitmap = image.bitmap();
        painter.drawImage(QRectF(0, 0, width, height), bitmap, cropFor(QSizeF(bitmap.size())));
    }
    return Image::withPointSize(picture, Size(width, height));
}

} // namespace vintrel
