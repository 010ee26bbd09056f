#pragma once

#include "Foundation/Image.h"
#include "Rendering/BackdropPresets.h"

#include <QHash>
#include <QMutex>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace vintrel {

// The pictures of the built-in wallpapers. A picture is looked up under the resources root as
// Wallpapers/wallpaper-<raw>.jpg, Wallpapers/wallpaper-<raw>.png, wallpaper-<raw>.jpg and
// wallpaper-<raw>.png, in that order. We ship no photographs: when none is found and drawing is
// allowed, the picture is drawn in memory from the wallpaper's two colours. A picture once
// found or drawn is kept for the life of the object; a missing one is searched for again on the
// next request.
class WallpaperPhotos {
public:
    // The default root is the application's compiled-in resources (":").
    explicit WallpaperPhotos(QString resourcesRoot = QStringLiteral(":"), bool drawMissing = true);

    static WallpaperPhotos &shared();
    // Null brings back the default on next use.
    static void setSharedForTesting(std::shared_ptr<WallpaperPhotos> photos);

    // Safe from any thread.
    std::optional<Image> photo(FrameWallpaper wallpaper);

    // The picture drawn for a wallpaper without a file: a diagonal blend of its colours with a
    // soft light in the upper left.
    static QImage drawn(FrameWallpaper wallpaper, QSize pixels = QSize(960, 600));

private:
    std::optional<QImage> readFromResources(FrameWallpaper wallpaper) const;

    const QString m_resourcesRoot;
    const bool m_drawMissing;
    QMutex m_mutex;
    QHash<FrameWallpaper, Image> m_cache;
};

} // namespace vintrel
