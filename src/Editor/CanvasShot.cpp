/*
 * The shot-area widget. paintEvent draws the backdrop, frame and capture through FramePreview,
 * then the overlays, then the bubble of the note being typed. refresh() is called when the
 * editor's state changes: it sizes the pointer catcher, keeps the inline text editor in step, and
 * repaints either everything or only the union of the old and new overlay bounds, depending on
 * whether the BaseKey describing the base picture has changed. The catcher's callbacks forward to
 * EditorView with the layout of the moment, and an event filter on the catcher turns buttonless
 * moves and leaves into hover colour readings.
 */
#include "Editor/CanvasShot.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Tokens/DesignContext.h"
#include "Editor/CanvasMouseCatcher.h"
#include "Editor/CanvasOverlays.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorView.h"
#include "Editor/InlineCanvasTextView.h"
#include "Rendering/PixelTools.h"
#include "Rendering/RedactTileCache.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vintrel {

bool CanvasShot::BaseKey::operator==(const BaseKey &other) const
{
    const auto same = [](const ImageGeometry::Layout &a, const ImageGeometry::Layout &b) {
        return a.scale == b.scale && a.origin == b.origin && a.drawnSize == b.drawnSize &&
               a.imageSize == b.imageSize;
    };
    // The shown image is compared by the address of its bitmap, and the layout field by field.
    return shown == other.shown && same(layout, other.layout) && previewing == other.previewing &&
           style == other.style;
}

CanvasShot::CanvasShot(EditorView &view, EditorCanvasArea &area)
    : m_view(view), m_area(area), m_catcher(new CanvasMouseCatcher(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    m_catcher->setMouseTracking(true);
    // The filter sees the catcher's events before the catcher handles them, which is where hover
    // is read.
    m_catcher->installEventFilter(this);
    wireCatcher();
    // Every move of the conceal trail triggers a refresh, even when the pointer itself sends no
    // event.
    connect(&m_concealTrail, &DebouncedConcealDraft::moved, this, &CanvasShot::refresh);
}

CanvasShot::~CanvasShot() = default;

void CanvasShot::wireCatcher()
{
    // Each event reads the layout of the moment, so a zoom or resize mid-gesture is honoured.
    m_catcher->onDown = [this](QPointF at, int clickCount, Qt::KeyboardModifiers modifiers) {
        const ImageGeometry::Layout layout = m_area.layout();
        // Every press of a quick run after the first, a triple click included, goes to doubleClick
        // instead of mousePressed.
        if (clickCount >= 2) {
            m_view.doubleClick(at, layout);
            return;
        }
        m_view.mousePressed(at, layout, layout.imageSize, modifiers);
    };
    m_catcher->onDrag = [this](QPointF at, Qt::KeyboardModifiers modifiers) {
        m_view.mouseDragged(at, m_area.layout(), modifiers);
    };
    m_catcher->onUp = [this](QPointF at, Qt::KeyboardModifiers modifiers) {
        const ImageGeometry::Layout layout = m_area.layout();
        m_view.mouseReleased(at, layout, layout.imageSize, modifiers);
    };
    m_catcher->onCancel = [this] { m_view.cancelGesture(); };
}

CanvasShot::BaseKey CanvasShot::baseKey(const ImageGeometry::Layout &layout) const
{
    const AppModel &model = m_view.model();
    const std::optional<Image> &shown =
        model.previewImage() ? model.previewImage() : model.capturedImage();
    // A null address stands for a canvas with nothing to show.
    return BaseKey{shown ? static_cast<const void *>(&shown->bitmap()) : nullptr, layout,
                   m_view.previewFrameInEditor(), model.frameStyle()};
}

bool CanvasShot::shownIsOpaque()
{
    const AppModel &model = m_view.model();
    const std::optional<Image> &capture = model.capturedImage();
    if (!capture)
        return false;
    // Markup only adds to an opaque capture; image layers may widen the picture past it.
    const std::optional<Image> &shown = model.previewImage() ? model.previewImage() : capture;
    // A preview whose pixel size differs from the capture's counts as not opaque.
    return shown->pixelWidth() == capture->pixelWidth() &&
           shown->pixelHeight() == capture->pixelHeight() && m_frame.isOpaque(*capture);
}

QRegion CanvasShot::coveredRegion()
{
    // A non-opaque picture covers nothing, so the empty region leaves everything below to be
    // painted.
    if (!shownIsOpaque())
        return {};
    const ImageGeometry::Layout layout = m_area.layout();
    const FramePreview::Values values = FramePreview::values(
        m_view.model().frameStyle(), m_view.previewFrameInEditor(), layout.scale);
    return FramePreview::coveredBy(
        QRectF(layout.origin.x, layout.origin.y, layout.drawnSize.width, layout.drawnSize.height),
        values.cornerRadius);
}

CanvasOverlays CanvasShot::overlays()
{
    return CanvasOverlays::build(m_view, m_area.layout(), m_concealTrail, m_loupe,
                                 designContext::accent(this));
}

void CanvasShot::refresh()
{
    // With no capture, every piece of carried state is cleared and the whole widget is repainted.
    if (!m_view.model().capturedImage()) {
        m_concealTrail.reset();
        dropTextEditor();
        m_lastBase.reset();
        update();
        return;
    }
    const ImageGeometry::Layout layout = m_area.layout();
    // The catcher is kept the size of this widget on every refresh.
    m_catcher->setGeometry(rect());
    syncTextEditor(layout);
    const QRectF bounds = overlays().bounds();
    if (m_view.model().isPreviewRebuildPending()) {
        // The picture changes: all of it is repainted, and the paint renders the preview once
        // for every edit made before it.
        m_lastBase.reset();
        // Stored so that the next partial repaint also clears what this one drew.
        m_lastOverlayBounds = bounds;
        update();
        return;
    }
    const BaseKey base = baseKey(layout);
    // For example, old bounds (10,10,20,20) and new bounds (25,10,20,20) repaint x 10 to 45, plus
    // a one-pixel border.
    if (m_lastBase && *m_lastBase == base) {
        // Only the overlays moved: repaint where they were and where they are.
        const QRectF changed = m_lastOverlayBounds | bounds;
        if (!changed.isEmpty())
            update(changed.toAlignedRect().adjusted(-1, -1, 1, 1));
    } else {
        update();
    }
    // Both values are updated after either kind of repaint, so the next comparison starts from
    // what is now requested.
    m_lastBase = base;
    m_lastOverlayBounds = bounds;
}

void CanvasShot::syncTextEditor(const ImageGeometry::Layout &layout)
{
    const std::optional<Annotation> &editing = m_view.editingText();
    if (!editing) {
        dropTextEditor();
        return;
    }
    // The model's current record, refit as it is typed; the copy once the model has lost it.
    const Annotation *note = &*editing;
    // The model's record is preferred when it still exists; otherwise the editor's copy is used.
    for (const Annotation &candidate : m_view.model().annotations())
        if (candidate.id == editing->id) {
            note = &candidate;
            break;
        }
    // A switch to another note replaces the inline editor with a fresh one.
    if (m_textEditor && m_textEditor->noteID != editing->id)
        dropTextEditor();
    const bool fresh = !m_textEditor;
    if (fresh) {
        m_textEditor = new InlineCanvasTextView(this);
        m_textEditor->noteID = editing->id;
        m_textEditor->onText = [this](const QString &text) { m_view.setInlineTextDraft(text); };
        m_textEditor->onCommit = [this] { m_view.commitEditingText(); };
    }
    // Each refresh re-places the editor from the note's current record and reapplies the view's
    // draft text.
    m_textEditor->apply(InlineCanvasTextView::placement(*note, layout), m_view.inlineTextDraft());
    // Raised only when new, so it lies above the catcher.
    if (fresh) {
        m_textEditor->raise();
        m_textEditor->show();
    }
}

void CanvasShot::dropTextEditor()
{
    if (!m_textEditor)
        return;
    // The editing may end inside the editor's own key handling: it goes once that returns.
    InlineCanvasTextView *editor = m_textEditor;
    // The member is cleared and onText detached first, so no further text reaches the view once
    // dropping begins.
    m_textEditor = nullptr;
    editor->onText = nullptr;
    editor->hide();
    // Deleted later because this may run inside the editor's own key handling.
    editor->deleteLater();
}

void CanvasShot::paintEvent(QPaintEvent *event)
{
    const AppModel &model = m_view.model();
    const std::optional<Image> &capture = model.capturedImage();
    if (!capture)
        return;
    const std::optional<Image> &shown = model.previewImage() ? model.previewImage() : capture;
    const ImageGeometry::Layout layout = m_area.layout();
    // What is on screen now, so that the announcement of a preview this paint rendered
    // repaints only what moved.
    if (!m_lastBase)
        m_lastBase = baseKey(layout);
    // The base picture is painted only within the exposed rectangle.
    QPainter painter(this);
    const QRectF exposed = event->rect();
    m_frame.paint(painter, exposed, model.frameStyle(), m_view.previewFrameInEditor(), layout,
                  *shown, CapturePreferences::backdropImagesDirectory(), shownIsOpaque());
    // The clip keeps the overlays inside the exposed rectangle too.
    painter.setClipRect(exposed);
    overlays().paint(painter, RedactTileCache::shared());
    // The bubble of the note being typed lies under the transparent text editor.
    if (m_textEditor && m_view.editingText()) {
        const Annotation *note = &*m_view.editingText();
        for (const Annotation &candidate : model.annotations())
            if (candidate.id == note->id) {
                note = &candidate;
                break;
            }
        const InlineCanvasTextView::Placement placement =
            InlineCanvasTextView::placement(*note, layout);
        if (placement.bubble) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(*placement.bubble, placement.bubbleColor);
        }
    }
}

void CanvasShot::hoverAt(std::optional<QPointF> point)
{
    // A drag or a drawing keeps the last reading, leaving included.
    if (m_view.gesture().isDraggingSelection || m_view.gesture().draftStart)
        return;
    const std::optional<Image> &image = m_view.model().capturedImage();
    if (!point || !image) {
        m_view.setHover(std::nullopt, std::nullopt);
    } else {
        // The view point is converted with the layout of the moment.
        const Point imagePoint = ImageGeometry::viewToImage(Point::fromQt(*point), m_area.layout());
        // Read from the capture without markup; a point in the gutter reads the nearest edge.
        m_view.setHover(*point, PixelTools::color(*image, imagePoint));
    }
    // The counter tool's preview follows the pointer.
    if (m_view.tool() == EditorTool::counter)
        refresh();
}

bool CanvasShot::eventFilter(QObject *watched, QEvent *event)
{
    // Only buttonless moves are read, the moves the catcher passes on; the point is mapped into
    // this widget's coordinates.
    if (watched == m_catcher) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto *move = static_cast<QMouseEvent *>(event);
            if (move->buttons() == Qt::NoButton)
                hoverAt(m_catcher->mapToParent(move->position()));
            break;
        }
        case QEvent::Leave:
            hoverAt(std::nullopt);
            break;
        default:
            break;
        }
    }
    // The base result is returned so that the catcher still receives the event.
    return QWidget::eventFilter(watched, event);
}

void CanvasShot::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Leaving the shot area clears the reading, subject to the drag rule in hoverAt.
    hoverAt(std::nullopt);
}

void CanvasShot::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu lives on the stack while exec() runs; the action's handler runs with the view as
    // its context object.
    QMenu menu;
    QAction *copy = menu.addAction(tr("Copy Text"));
    connect(copy, &QAction::triggered, &m_view, [this] { m_view.runOCR(); });
    menu.exec(event->globalPos());
}

} // namespace vintrel
