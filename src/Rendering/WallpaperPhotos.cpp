/*
 * Finds, draws and caches the pictures of the built-in wallpapers. photo holds the mutex for the
 * whole request, so a miss reads or draws while other callers wait. Only a picture that was found
 * or drawn goes into the cache. readFromResources tries the candidate paths in order, and drawn
 * paints the fallback from the wallpaper's two colours.
 */
#include "Rendering/WallpaperPhotos.h"

#include "Foundation/SharedInstance.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace vintrel {

namespace {

SharedInstance<WallpaperPhotos> &wallpaperPhotosSlot()
{
    static SharedInstance<WallpaperPhotos> instance(
        [] { return std::make_shared<WallpaperPhotos>(); });
    return instance;
}

} // namespace

WallpaperPhotos::WallpaperPhotos(QString resourcesRoot, bool drawMissing)
    : m_resourcesRoot(std::move(resourcesRoot)), m_drawMissing(drawMissing)
{
}

WallpaperPhotos &WallpaperPhotos::shared()
{
    return wallpaperPhotosSlot().get();
}

void WallpaperPhotos::setSharedForTesting(std::shared_ptr<WallpaperPhotos> photos)
{
    wallpaperPhotosSlot().replace(std::move(photos));
}

std::optional<Image> WallpaperPhotos::photo(FrameWallpaper wallpaper)
{
    // Because the lock also covers loading, two threads asking for the same uncached wallpaper
    // never both read or draw it.
    QMutexLocker lock(&m_mutex);
    const auto cached = m_cache.constFind(wallpaper);
    if (cached != m_cache.constEnd())
        return *cached;

    std::optional<QImage> picture = readFromResources(wallpaper);
    // With drawing turned off, a missing file gives none and nothing is cached, so the search runs
    // again next time.
    if (!picture && m_drawMissing)
        picture = drawn(wallpaper);
    if (!picture)
        return std::nullopt;
    const Image image = Image::fromQImage(*picture);
    m_cache.insert(wallpaper, image);
    return image;
}

std::optional<QImage> WallpaperPhotos::readFromResources(FrameWallpaper wallpaper) const
{
    const QString name = resourceName(wallpaper);
    // Tried in this order, the Wallpapers subfolder before the root and JPEG before PNG.
    const QString candidates[] = {
        m_resourcesRoot + QStringLiteral("/Wallpapers/") + name + QStringLiteral(".jpg"),
        m_resourcesRoot + QStringLiteral("/Wallpapers/") + name + QStringLiteral(".png"),
        m_resourcesRoot + QLatin1Char('/') + name + QStringLiteral(".jpg"),
        m_resourcesRoot + QLatin1Char('/') + name + QStringLiteral(".png"),
    };
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // The first file that exists is the picture; an unreadable one is not replaced by a
        // later candidate.
        QImageReader reader(path);
        // Applies any orientation stored in the file, so a rotated photograph comes out upright.
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        if (picture.isNull())
            return std::nullopt;
        return picture;
    }
    return std::nullopt;
}

QImage WallpaperPhotos::drawn(FrameWallpaper wallpaper, QSize pixels)
{
    const auto [first, second] = colors(wallpaper);
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(pixels));

    // The blend runs corner to corner, from the first colour at the top left to the second at the
    // bottom right.
    QLinearGradient blend(area.topLeft(), area.bottomRight());
    blend.setColorAt(0, first);
    blend.setColorAt(1, second);
    painter.fillRect(area, blend);

    QColor light = first.lighter(130);
    // At 960 by 600 the glow is centred at (240, 120) with radius 576. It fades from 35% opacity
    // of the first colour lightened by 30% to fully transparent.
    QRadialGradient glow(area.width() * 0.25, area.height() * 0.2,
                         std::max(area.width(), area.height()) * 0.6);
    light.setAlphaF(0.35f);
    glow.setColorAt(0, light);
    light.setAlphaF(0);
    glow.setColorAt(1, light);
    painter.fillRect(area, glow);
    return picture;
}

} // namespace vintrel
