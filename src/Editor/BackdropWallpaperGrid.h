#pragma once

#include "Foundation/Image.h"
#include "Rendering/BackdropPresets.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace vintrel {

class DisclosureButton;

// The built-in wallpapers: a "Wallpapers" header with a chevron that shows and hides the grid,
// and a grid of four columns, 8 points apart, of one 44-point-high tile per wallpaper in the
// order of FrameWallpaper. A tile shows the wallpaper's picture filling it, or its two colours
// corner to corner when there is no picture; the tile of the selected wallpaper is ringed with
// the accent. Pressing a tile, the ringed one too, reports its wallpaper. The grid starts
// shown; that state is the grid's own and never stored. GUI thread only.
class BackdropWallpaperGrid : public QWidget {
    Q_OBJECT
public:
    // Gives a wallpaper's picture; none draws its colours. Called on the GUI thread, once per
    // wallpaper and tile size.
    using PhotoSource = std::function<std::optional<Image>(FrameWallpaper)>;

    BackdropWallpaperGrid(std::function<FrameWallpaper()> selected,
                          std::function<void(FrameWallpaper)> choose, PhotoSource photos,
                          QWidget *parent = nullptr);

    void refresh();
    bool isExpanded() const;
    DisclosureButton *chevron() const { return m_chevron; }
    // The tile of a wallpaper; its object name is the wallpaper's raw value.
    QAbstractButton *tile(FrameWallpaper wallpaper) const;

    static constexpr int columns = 4;
    static constexpr int tileHeight = 44;

private:
    void setExpanded(bool expanded);

    DisclosureButton *m_chevron;
    QWidget *m_grid;
    std::vector<QAbstractButton *> m_tiles;
};

} // namespace vintrel
