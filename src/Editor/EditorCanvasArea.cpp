#include "Editor/EditorCanvasArea.h"

#include "App/AppModel.h"
#include "App/HotkeyAction.h"
#include "App/KeyCombo.h"
#include "Design/Controls/ClippedScrollBarStyle.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoIconWell.h"
#include "Design/Surfaces/PeltoAmbientBackground.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Editor/CanvasShot.h"
#include "Editor/EditorView.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

// The ambient background under a centred glass card: the symbol, the title and the hint.
QWidget *emptyState()
{
    auto *holder = new PeltoAmbientBackground;
    auto *outer = new QVBoxLayout(holder);
    auto *card = new PeltoGlassSurface(22, true);
    card->setMaximumWidth(320);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addWidget(new PeltoIconWell(QStringLiteral("camera.aperture")), 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *title =
        new DesignText(QObject::tr("No capture yet"), designFont::system(17, QFont::DemiBold),
                       DesignText::Tone::primary);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    texts->addWidget(title);
    auto *hint = new DesignText(EditorCanvasArea::emptyStateHint(), designFont::system(13),
                                DesignText::Tone::secondary);
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    hint->setWraps(true);
    texts->addWidget(hint);
    column->addLayout(texts);
    outer->addWidget(card, 0, Qt::AlignCenter);
    return holder;
}

// The scroll area leaves the wheel to the canvas while the capture is fitted.
class CanvasScrollArea : public QScrollArea {
public:
    explicit CanvasScrollArea(EditorView &view, QWidget *parent) : QScrollArea(parent), m_view(view)
    {
    }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (m_view.fitZoom()) {
            event->ignore();
            return;
        }
        QScrollArea::wheelEvent(event);
    }

private:
    EditorView &m_view;
};

// The toolkit hands a fill of more than about 95 scanlines to its thread pool, 64 lines a
// task. For a narrow area the hand-off costs far more than the fill, so such an area is painted
// a slice at a time, each slice too short to be handed off.
constexpr int sliceRows = 64;
constexpr int narrowWidth = 256;

template <typename Paint> void paintInSlices(const QRect &area, const Paint &paint)
{
    if (area.width() > narrowWidth) {
        paint(area);
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += sliceRows)
        paint(QRect(area.left(), top, area.width(), std::min(sliceRows, area.bottom() + 1 - top)));
}

} // namespace

EditorCanvasArea::EditorCanvasArea(EditorView &view)
    : m_view(view), m_scroll(new CanvasScrollArea(view, this)), m_shot(new CanvasShot(view, *this)),
      m_empty(vintrel::emptyState())
{
    setFocusPolicy(Qt::NoFocus);
    // Every pixel is painted here or by the shot above it, so the window leaves the area alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ClippedScrollBarStyle::applyTo(*m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setWidget(m_shot);
    // The scroll area turns on its widget's fill; the surface behind shows through instead.
    m_shot->setAutoFillBackground(false);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_empty->setParent(this);
    refresh();
}

EditorCanvasArea::~EditorCanvasArea() = default;

QString EditorCanvasArea::emptyStateHint()
{
    const KeyCombo combo = hotkeyActions::effectiveCombo(HotkeyAction::region);
    if (combo.isEmpty())
        return tr("Capture a region from the tray icon to get started");
    return tr("Press ") + combo.display() + tr(" to grab a region");
}

QImage EditorCanvasArea::checkerTile(bool dark)
{
    QImage tile(20, 20, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor::fromRgbF(dark ? 0.22f : 0.93f, dark ? 0.22f : 0.93f, dark ? 0.22f : 0.93f));
    QPainter painter(&tile);
    const QColor square =
        QColor::fromRgbF(dark ? 0.16f : 0.86f, dark ? 0.16f : 0.86f, dark ? 0.16f : 0.86f);
    // Bottom-left and top-right, as the tile's y-up corners name them.
    painter.fillRect(0, 10, 10, 10, square);
    painter.fillRect(10, 0, 10, 10, square);
    return tile;
}

QSize EditorCanvasArea::viewportSize() const
{
    return size();
}

ImageGeometry::Layout EditorCanvasArea::layout() const
{
    const AppModel &model = m_view.model();
    const Size imageSize = model.capturedImage() ? model.capturedImage()->size() : Size(1, 1);
    const double gutter = model.frameStyle().editorGutter(m_view.previewFrameInEditor());
    const QSize area = viewportSize();
    return ImageGeometry::layout(Size(area.width(), area.height()), imageSize,
                                 m_view.fitZoom() ? 1 : m_view.zoom(), m_view.fitZoom(), gutter);
}

void EditorCanvasArea::refresh()
{
    const bool hasImage = m_view.model().capturedImage().has_value();
    m_scroll->setVisible(hasImage);
    m_empty->setVisible(!hasImage);
    const Qt::ScrollBarPolicy bars =
        m_view.fitZoom() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    m_scroll->setHorizontalScrollBarPolicy(bars);
    m_scroll->setVerticalScrollBarPolicy(bars);
    if (!hasImage) {
        m_shownScale.reset();
        m_shot->refresh();
        return;
    }
    const ImageGeometry::Layout layout = this->layout();
    QScrollBar *horizontal = m_scroll->horizontalScrollBar();
    QScrollBar *vertical = m_scroll->verticalScrollBar();
    // The image point at the middle of the view stays there when the scale changes.
    std::optional<Point> anchor;
    const QSize shown = m_scroll->viewport()->size();
    if (m_shownScale && *m_shownScale != layout.scale) {
        const QPointF centre = m_shot->mapFrom(m_scroll->viewport(),
                                               QPointF(shown.width() / 2.0, shown.height() / 2.0));
        // The layout the shot was drawn with, at the old scale.
        ImageGeometry::Layout before = layout;
        const double ratio = *m_shownScale / layout.scale;
        before.scale = *m_shownScale;
        before.drawnSize = Size(layout.drawnSize.width * ratio, layout.drawnSize.height * ratio);
        before.origin = m_shotOrigin;
        anchor = ImageGeometry::viewToImage(Point::fromQt(centre), before);
    }
    const QSize shot(int(std::ceil(layout.drawnSize.width + 2 * layout.origin.x)),
                     int(std::ceil(layout.drawnSize.height + 2 * layout.origin.y)));
    m_shot->resize(shot.expandedTo(viewportSize()));
    if (anchor) {
        const Point at = ImageGeometry::imageToView(*anchor, layout);
        horizontal->setValue(int(std::lround(at.x - shown.width() / 2.0)));
        vertical->setValue(int(std::lround(at.y - shown.height() / 2.0)));
    }
    m_shownScale = layout.scale;
    m_shotOrigin = layout.origin;
    m_shot->refresh();
}

void EditorCanvasArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    m_empty->setGeometry(rect());
    refresh();
}

void EditorCanvasArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The checkerboard shows only through transparent pixels and around the capture: under
    // an opaque capture, which at a large zoom is the whole area, it is not painted at all.
    QRegion shows = event->region();
    if (!m_scroll->isHidden()) {
        const QRegion covered = m_shot->coveredRegion()
                                    .translated(m_shot->mapTo(this, QPoint(0, 0)))
                                    .intersected(m_scroll->viewport()->geometry().translated(
                                        m_scroll->mapTo(this, QPoint(0, 0))));
        shows = shows.subtracted(covered);
    }
    const bool dark = designContext::scheme(this) == ColorScheme::dark;
    const QBrush checker(checkerTile(dark));
    // Rectangle by rectangle: a fill through a clip region costs per line of its whole
    // bounding box.
    for (const QRect &part : shows)
        paintInSlices(part, [&](const QRect &slice) { painter.fillRect(slice, checker); });
}

} // namespace vintrel
