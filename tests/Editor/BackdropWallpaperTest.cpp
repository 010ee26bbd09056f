// The wallpaper grid: its tiles, their order and ring, collapsing, and a full update per press;
// and a rendering of the whole panel.

#include "BackdropFixture.h"

#include "Design/Tokens/DesignContext.h"
#include "Editor/BackdropWallpaperGrid.h"
#include "Editor/DisclosureButton.h"

#include <QAbstractButton>
#include <QGridLayout>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using BackdropWallpapers = BackdropFixture;

const QColor accent(0, 122, 255);

QImage render(QWidget &widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Highlight, accent);
    widget.setPalette(palette);
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(236, 236, 240));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

} // namespace

TEST_F(BackdropWallpapers, ATilePressSetsTheWallpaperAndRunsAFullUpdate)
{
    FrameStyle start;
    start.fill = FrameFillKind::wallpaper;
    start.wallpaper = FrameWallpaper::ocean;
    startWith(start);
    panel().show();
    BackdropWallpaperGrid *grid = panel().wallpaperGrid();
    const auto wallpapers = allCases<FrameWallpaper>();
    ASSERT_EQ(wallpapers.size(), 13u);
    // Four to a row, in the order of the enumeration.
    for (std::size_t i = 0; i < wallpapers.size(); ++i) {
        QAbstractButton *tile = grid->tile(wallpapers[i]);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->y(), grid->tile(wallpapers[i - i % 4])->y());
        EXPECT_EQ(tile->toolTip(), enumLabel(wallpapers[i]));
    }
    EXPECT_LT(grid->tile(FrameWallpaper::dusk)->x(), grid->tile(FrameWallpaper::fog)->x());
    EXPECT_GT(grid->tile(FrameWallpaper::graphite)->y(), grid->tile(FrameWallpaper::bloom)->y());

    // Pressing the marked tile again still switches the preview and export back on.
    previewInEditor = false;
    CapturePreferences::setApplyFrameOnExport(false);
    grid->tile(FrameWallpaper::ocean)->click();
    EXPECT_TRUE(previewInEditor);
    EXPECT_TRUE(CapturePreferences::applyFrameOnExport());

    // A tile chosen under another fill makes it the wallpaper fill.
    panel().update([](FrameStyle &s) { s.fill = FrameFillKind::color; });
    panel().update([](FrameStyle &s) { s.fill = FrameFillKind::wallpaper; });
    grid->tile(FrameWallpaper::meadow)->click();
    EXPECT_EQ(model().frameStyle().wallpaper, FrameWallpaper::meadow);
    EXPECT_EQ(CapturePreferences::frameStyle().wallpaper, FrameWallpaper::meadow);
}

TEST_F(BackdropWallpapers, CollapsingHidesEveryTileAndTurnsTheChevron)
{
    FrameStyle start;
    start.fill = FrameFillKind::wallpaper;
    startWith(start);
    panel().show();
    BackdropWallpaperGrid *grid = panel().wallpaperGrid();
    grid->chevron()->click();
    EXPECT_FALSE(grid->isExpanded());
    for (const FrameWallpaper wallpaper : allCases<FrameWallpaper>())
        EXPECT_FALSE(grid->tile(wallpaper)->isVisibleTo(&panel()));
    grid->chevron()->click();
    EXPECT_TRUE(grid->isExpanded());
    for (const FrameWallpaper wallpaper : allCases<FrameWallpaper>())
        EXPECT_TRUE(grid->tile(wallpaper)->isVisibleTo(&panel()));
}

// Only the chosen wallpaper's tile wears the accent ring; the PNG is kept when asked for.
TEST_F(BackdropWallpapers, OnlyTheChosenTileIsRingedInTheRenderedPanel)
{
    FrameStyle start;
    start.fill = FrameFillKind::wallpaper;
    start.wallpaper = FrameWallpaper::ocean;
    startWith(start);
    designContext::setScheme(&panel(), ColorScheme::light);
    panel().show();
    // The whole column at its own height, not only what the scroll area shows.
    QWidget *body = panel().widget();
    body->resize(BackdropPanel::editorWidth, body->heightForWidth(BackdropPanel::editorWidth));
    const QImage image = render(*body);
    const QByteArray folder = qgetenv("VINTREL_RENDER_DIR");
    if (!folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath("backdrop-wallpaper.png"));

    const auto ringPixel = [&](FrameWallpaper wallpaper) {
        QAbstractButton *tile = panel().wallpaperGrid()->tile(wallpaper);
        const QPoint at = tile->mapTo(body, QPoint(tile->width() / 2, 1));
        return image.pixelColor(at * 2);
    };
    EXPECT_LT(distance(ringPixel(FrameWallpaper::ocean), accent), 60)
        << ringPixel(FrameWallpaper::ocean).name().toStdString();
    EXPECT_GT(distance(ringPixel(FrameWallpaper::dusk), accent), 120);
}

// The other fills' controls, kept as pictures to look at when asked for.
TEST_F(BackdropWallpapers, ThePanelRendersUnderEveryFill)
{
    const QByteArray folder = qgetenv("VINTREL_RENDER_DIR");
    designContext::setScheme(&panel(), ColorScheme::light);
    panel().show();
    for (const FrameFillKind fill : allCases<FrameFillKind>()) {
        SCOPED_TRACE(enumLabel(fill).toStdString());
        panel().update([fill](FrameStyle &s) {
            s.fill = fill;
            s.customImageName = QStringLiteral("custom.png");
        });
        QWidget *body = panel().widget();
        body->resize(BackdropPanel::editorWidth, body->heightForWidth(BackdropPanel::editorWidth));
        const QImage image = render(*body);
        EXPECT_FALSE(image.isNull());
        if (!folder.isEmpty()) {
            const QDir into(QString::fromLocal8Bit(folder));
            image.save(into.filePath(QStringLiteral("backdrop-fill-%1.png").arg(rawText(fill))));
            // What the popover shows: the top of the column in the scroll area.
            render(panel()).save(
                into.filePath(QStringLiteral("backdrop-shown-%1.png").arg(rawText(fill))));
        }
    }
}
