#include "Editor/EditorCanvasArea.h"

#include "App/AppModel.h"
#include "Design/DesignContext.h"
#include "Design/DesignFont.h"
#include "Design/DesignText.h"
#include "Design/PeltoGlassSurface.h"
#include "Design/PeltoIconWell.h"
#include "Editor/EditorView.h"
#include "Rendering/PixelTools.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace vintrel {

// The capture on the canvas, sized to the shot area of the current layout.
class CanvasShot : public QWidget {
public:
    explicit CanvasShot(EditorCanvasArea &area) : m_area(area)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppModel &model = m_area.m_view.model();
        const std::optional<Image> &preview =
            model.previewImage() ? model.previewImage() : model.capturedImage();
        if (!preview)
            return;
        const ImageGeometry::Layout layout = m_area.layout();
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(layout.origin.x, layout.origin.y, layout.drawnSize.width,
                                 layout.drawnSize.height),
                          preview->bitmap());
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        EditorView &view = m_area.m_view;
        const std::optional<Image> &image = view.model().capturedImage();
        // A drag or a drawing keeps the last reading.
        if (!image || view.gesture().isDraggingSelection || view.gesture().draftStart)
            return;
        const QPointF at = event->position();
        const Point imagePoint = ImageGeometry::viewToImage(Point(at.x(), at.y()), m_area.layout());
        view.setHover(at, PixelTools::color(*image, imagePoint));
    }

    void leaveEvent(QEvent *) override
    {
        EditorView &view = m_area.m_view;
        if (view.gesture().isDraggingSelection || view.gesture().draftStart)
            return;
        view.setHover(std::nullopt, std::nullopt);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu;
        QAction *copy = menu.addAction(tr("Copy Text"));
        EditorView &view = m_area.m_view;
        connect(copy, &QAction::triggered, &view, [&view] { view.runOCR(); });
        menu.exec(event->globalPos());
    }

private:
    EditorCanvasArea &m_area;
};

namespace {

QWidget *emptyCard()
{
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(holder);
    auto *card = new PeltoGlassSurface(22, true);
    card->setMaximumWidth(320);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addWidget(new PeltoIconWell(QStringLiteral("camera.aperture")), 0, Qt::AlignHCenter);
    auto *title =
        new DesignText(QObject::tr("No capture yet"), DesignFont::system(17, QFont::DemiBold),
                       DesignText::Tone::Primary);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(title);
    outer->addWidget(card, 0, Qt::AlignCenter);
    return holder;
}

} // namespace

EditorCanvasArea::EditorCanvasArea(EditorView &view)
    : m_view(view), m_scroll(new QScrollArea(this)), m_shot(new CanvasShot(*this)),
      m_empty(emptyCard())
{
    setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_scroll->setWidget(m_shot);
    m_scroll->setWidgetResizable(false);
    m_empty->setParent(this);
    refresh();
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

QSize EditorCanvasArea::viewport() const
{
    return size();
}

ImageGeometry::Layout EditorCanvasArea::layout() const
{
    const AppModel &model = m_view.model();
    const Size imageSize = model.capturedImage() ? model.capturedImage()->size() : Size(1, 1);
    const double gutter = model.frameStyle().editorGutter(m_view.previewFrameInEditor());
    const QSize area = viewport();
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
    if (hasImage) {
        const ImageGeometry::Layout layout = this->layout();
        const QSize shot(int(std::ceil(layout.drawnSize.width + 2 * layout.origin.x)),
                         int(std::ceil(layout.drawnSize.height + 2 * layout.origin.y)));
        m_shot->resize(shot.expandedTo(viewport()));
    }
    m_shot->update();
}

void EditorCanvasArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    m_empty->setGeometry(rect());
    refresh();
}

void EditorCanvasArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool dark = DesignContext::scheme(this) == ColorScheme::Dark;
    painter.fillRect(rect(), QBrush(checkerTile(dark)));
}

} // namespace vintrel
