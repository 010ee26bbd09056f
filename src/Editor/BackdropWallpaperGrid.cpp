/*
 * A grid of clickable wallpaper tiles, one per FrameWallpaper, under a header whose chevron shows
 * and hides the grid. Each tile holds the selection getter and the photo source. At paint time it
 * clips to a rounded rectangle, draws a cached thumbnail or a two-colour gradient, then strokes a
 * ring that is heavier for the selected wallpaper. Because selection is read only when painting,
 * refresh() just schedules repaints. Clicks forward the tile's wallpaper to the choose callback.
 */
#include "Editor/BackdropWallpaperGrid.h"

#include "Design/Controls/DesignText.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Editor/DisclosureButton.h"
#include "Foundation/EnumTable.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

class WallpaperTile : public QAbstractButton {
public:
    WallpaperTile(FrameWallpaper wallpaper, std::function<FrameWallpaper()> selected,
                  BackdropWallpaperGrid::PhotoSource photos)
        : m_wallpaper(wallpaper), m_selected(std::move(selected)), m_photos(std::move(photos))
    {
        // The object name is the wallpaper's raw text, which lets tile() lookups be matched by
        // name. The tooltip and accessible name use its label.
        setObjectName(rawText(wallpaper));
        setToolTip(enumLabel(wallpaper));
        setAccessibleName(enumLabel(wallpaper));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(BackdropWallpaperGrid::tileHeight);
        // Tiles expand sideways and the columns stretch equally, so four tiles share the row's
        // width.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(56, BackdropWallpaperGrid::tileHeight); }
    QSize minimumSizeHint() const override { return QSize(24, BackdropWallpaperGrid::tileHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRectF bounds(rect());
        // The same 8-point radius shapes both the clip and the stroke below.
        const QPainterPath shape = continuousCorners::roundedRect(bounds, 8);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip lasts only for the picture; restore() lifts it before the ring is stroked.
        painter.save();
        painter.setClipPath(shape);
        paintThumb(painter, bounds);
        painter.restore();
        // The selected tile gets a 2-point accent ring; the others get a 0.5-point hairline at 10
        // % of the primary colour.
        if (m_selected() == m_wallpaper)
            continuousCorners::strokeInside(painter, bounds, 8, 2, designContext::accent(this));
        else
            continuousCorners::strokeInside(
                painter, bounds, 8, 0.5, DesignColors::primary(designContext::scheme(this), 0.10));
    }

private:
    // The picture scaled to fill the tile, made once per tile size: the source pictures are
    // large, and the grid repaints with every change of the style.
    void paintThumb(QPainter &painter, const QRectF &bounds)
    {
        // The cache is keyed in device pixels, so a 60×44 tile at ratio 2 needs 120×88 pixels and
        // stays sharp on dense screens.
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (bounds.size() * ratio).toSize();
        // Only a new size rescales the source picture and calls the photo source again; every
        // other repaint reuses m_thumb.
        if (m_thumbSize != pixels) {
            m_thumbSize = pixels;
            // The old thumbnail is cleared first, so a missing photo falls through to the
            // gradient.
            m_thumb = QImage();
            if (const std::optional<Image> photo = m_photos(m_wallpaper)) {
                const QImage &source = photo->bitmap();
                m_thumb =
                    source.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            }
        }
        if (m_thumb.isNull()) {
            // With no picture, the wallpaper's two colours run corner to corner.
            const ColorPair pair = colors(m_wallpaper);
            QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
            gradient.setColorAt(0, pair.first);
            gradient.setColorAt(1, pair.second);
            painter.fillRect(bounds, gradient);
            return;
        }
        // Centred: the overflow on the longer side is trimmed by the clip.
        const QSizeF shown = QSizeF(m_thumb.size()) / ratio;
        painter.drawImage(
            QRectF(bounds.center() - QPointF(shown.width(), shown.height()) / 2, shown), m_thumb);
    }

    const FrameWallpaper m_wallpaper;
    std::function<FrameWallpaper()> m_selected;
    BackdropWallpaperGrid::PhotoSource m_photos;
    QSize m_thumbSize;
    QImage m_thumb;
};

} // namespace

BackdropWallpaperGrid::BackdropWallpaperGrid(std::function<FrameWallpaper()> selected,
                                             std::function<void(FrameWallpaper)> choose,
                                             PhotoSource photos, QWidget *parent)
    : QWidget(parent), m_chevron(new DisclosureButton(QString(), 0, 10, PeltoMotion::press())),
      m_grid(new QWidget)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new DesignText(tr("Wallpapers"), designFont::system(11, QFont::DemiBold),
                                     DesignText::Tone::secondary));
    header->addStretch(1);
    header->addWidget(m_chevron);
    column->addLayout(header);

    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int index = 0;
    // Tiles fill row by row: the sixth wallpaper (index 5) lands in row 1, column 1.
    for (const FrameWallpaper wallpaper : allCases<FrameWallpaper>()) {
        auto *tile = new WallpaperTile(wallpaper, selected, photos);
        // The lambda copies the callback and the wallpaper, so each tile reports its own
        // wallpaper.
        connect(tile, &QAbstractButton::clicked, this, [choose, wallpaper] { choose(wallpaper); });
        // m_tiles is filled in the order of allCases, and tile() indexes it by caseIndex.
        m_tiles.push_back(tile);
        grid->addWidget(tile, index / columns, index % columns);
        ++index;
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    column->addWidget(m_grid);

    // The chevron's open state drives the grid's visibility; nothing else calls setExpanded.
    connect(m_chevron, &DisclosureButton::openChanged, this, &BackdropWallpaperGrid::setExpanded);
}

void BackdropWallpaperGrid::refresh()
{
    // Each tile reads the selection when it next paints, so a repaint request is all a style
    // change needs.
    for (QAbstractButton *tile : m_tiles)
        tile->update();
}

bool BackdropWallpaperGrid::isExpanded() const
{
    return m_chevron->isOpen();
}

void BackdropWallpaperGrid::setExpanded(bool expanded)
{
    m_grid->setVisible(expanded);
}

QAbstractButton *BackdropWallpaperGrid::tile(FrameWallpaper wallpaper) const
{
    return m_tiles[caseIndex(wallpaper)];
}

} // namespace vintrel
