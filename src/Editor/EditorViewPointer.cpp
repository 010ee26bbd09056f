// The canvas's pointer road: press, double click, drag, release, and the end of a gesture
// whose release never comes. The press decides what the gesture will be, the drags carry it
// out (live model edits for the selection, a draft or a marquee in the gesture state), and the
// release or the cancel ends it; no gesture outlives them.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "Markup/FloodFill.h"
#include "Markup/InkStyle.h"
#include "Markup/TovariMarkup.h"

#include <QGuiApplication>

#include <algorithm>

namespace vintrel {

namespace {

// How far the pointer must move from the press, in view points, before a press is a drag.
constexpr double dragThreshold = 3;
// Arrows shorter than this, in image points, are dropped at the release.
constexpr double minimumArrowLength = 8;
// A marquee must be wider and higher than this, in image points.
constexpr double minimumMarqueeSide = 2;

std::function<Qt::KeyboardModifiers()> &keyboardModifiersSource()
{
    static std::function<Qt::KeyboardModifiers()> source;
    return source;
}

// Ctrl stands for Command and Alt for Option on this desktop.
bool togglesSelection(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
}

bool bends(Qt::KeyboardModifiers modifiers)
{
    return modifiers & Qt::AltModifier;
}

const Annotation *findNote(const std::vector<Annotation> &notes, const QUuid &id)
{
    const auto it =
        std::find_if(notes.begin(), notes.end(), [&](const Annotation &n) { return n.id == id; });
    return it == notes.end() ? nullptr : &*it;
}

bool isMarqueeTool(EditorTool tool)
{
    return tool == EditorTool::select || tool == EditorTool::crop;
}

double viewDistance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

Point toImage(QPointF view, const ImageGeometry::Layout &layout)
{
    return ImageGeometry::viewToImage({view.x(), view.y()}, layout);
}

} // namespace

void EditorView::setKeyboardModifiersForTesting(std::function<Qt::KeyboardModifiers()> source)
{
    keyboardModifiersSource() = std::move(source);
}

std::optional<std::pair<QUuid, AnnotationHitTest::Handle>>
EditorView::selectionHandleAt(Point imagePoint, Size imageSize, double scale) const
{
    const auto &notes = m_model.annotations();
    const QSet<QUuid> &selection = m_model.selectedAnnotationIDs();
    // Topmost first, so a handle is grabbed even where another note lies over it.
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        if (!selection.contains(it->id))
            continue;
        if (const auto handle = AnnotationHitTest::handle(imagePoint, *it, imageSize, scale))
            return std::pair{it->id, *handle};
    }
    return std::nullopt;
}

void EditorView::mousePressed(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                              Qt::KeyboardModifiers modifiers)
{
    Batch batch(*this);
    if (m_editingText)
        commitEditingText();
    // A gesture whose release never arrived ends here, so this press starts clean.
    if (m_gesture.isDraggingSelection || m_gesture.draftStart || m_gesture.mouseDownView)
        cancelGesture();

    CanvasGestureState &g = m_gesture;
    g.mouseDownView = at;
    g.didMouseDrag = false;
    g.pendingEmptyClick = false;
    g.pendingMove = false;
    g.pendingTextEdit = false;
    g.dragHandle.reset();
    g.dragTargetID.reset();
    g.isBending = false;
    g.dragMoveLast.reset();
    markDirty(dirtyCanvas);

    const Point q = toImage(at, layout);
    const double scale = layout.scale;

    if (const auto grabbed = selectionHandleAt(q, imageSize, scale)) {
        g.dragHandle = grabbed->second;
        g.dragTargetID = grabbed->first;
        g.pendingMove = true;
        g.dragMoveLast = q;
        return;
    }

    const auto &notes = m_model.annotations();
    const std::optional<QUuid> id = AnnotationHitTest::hitTest(q, notes, imageSize, scale);
    if (!id) {
        g.pendingEmptyClick = true;
        if (isMarqueeTool(m_tool)) {
            g.marqueeStart = q;
            g.marqueeEnd = q;
        }
        return;
    }

    QSet<QUuid> selection = m_model.selectedAnnotationIDs();
    const bool wasSelected = selection.contains(*id);
    if (togglesSelection(modifiers)) {
        if (wasSelected) {
            selection.remove(*id);
            m_model.setSelectedAnnotationIDs(selection);
            return;
        }
        selection.insert(*id);
        m_model.setSelectedAnnotationIDs(selection);
    } else if (!wasSelected) {
        m_model.setSelectedAnnotationIDs({*id});
    }

    const Annotation *note = findNote(m_model.annotations(), *id);
    g.pendingMove = true;
    g.pendingTextEdit = wasSelected && note && note->kind == AnnotationKind::text;
    g.dragTargetID = *id;
    g.dragMoveLast = q;
    if (bends(modifiers) && note && note->kind == AnnotationKind::arrow)
        g.isBending = true;
}

void EditorView::doubleClick(QPointF at, const ImageGeometry::Layout &layout)
{
    const Point q = toImage(at, layout);
    const auto &notes = m_model.annotations();
    const std::optional<QUuid> id =
        AnnotationHitTest::hitTest(q, notes, layout.imageSize, layout.scale);
    if (!id)
        return;
    const Annotation *found = findNote(notes, *id);
    if (!found)
        return;
    const Annotation note = *found;
    Batch batch(*this);
    m_model.setSelectedAnnotationIDs({note.id});
    if (note.kind == AnnotationKind::text)
        setEditingText(note);
    else if (note.kind == AnnotationKind::arrow)
        m_model.straightenSelectedArrows();
}

void EditorView::mouseDragged(QPointF at, const ImageGeometry::Layout &layout,
                              Qt::KeyboardModifiers modifiers)
{
    CanvasGestureState &g = m_gesture;
    if (!g.mouseDownView)
        return;
    const QPointF s = *g.mouseDownView;
    Batch batch(*this);

    if (!g.didMouseDrag) {
        // Once past the threshold the test is never made again, even back on the press point.
        if (viewDistance(s, at) < dragThreshold)
            return;
        g.didMouseDrag = true;
        g.pendingTextEdit = false;
        if (g.pendingMove) {
            beginSelectionDrag(toImage(s, layout), layout, modifiers);
        } else if (g.pendingEmptyClick) {
            g.pendingEmptyClick = false;
            if (!m_model.selectedAnnotationIDs().isEmpty())
                m_model.setSelectedAnnotationIDs({});
            if (!isMarqueeTool(m_tool) && isDrawTool(m_tool)) {
                handleDrawDrag(s, at, layout, modifiers);
                markDirty(dirtyCanvas);
                return;
            }
        }
    }

    if (g.isDraggingSelection) {
        handleSelectDrag(s, at, layout, modifiers);
    } else if (isMarqueeTool(m_tool)) {
        if (!g.marqueeStart)
            g.marqueeStart = toImage(s, layout);
        g.marqueeEnd = toImage(at, layout);
    } else if (isDrawTool(m_tool)) {
        handleDrawDrag(s, at, layout, modifiers);
    }
    markDirty(dirtyCanvas);
}

void EditorView::beginSelectionDrag(Point pressImage, const ImageGeometry::Layout &layout,
                                    Qt::KeyboardModifiers modifiers)
{
    CanvasGestureState &g = m_gesture;
    const Size imageSize = m_model.capturedImage() ? m_model.capturedImage()->size() : Size{};
    const double scale = layout.scale;

    if (g.dragHandle) {
        g.isDraggingSelection = true;
        m_model.beginLiveEdit(m_model.selectedAnnotationIDs());
        g.dragMoveLast = pressImage;
        return;
    }
    // The press may just have selected the note under the pointer: a handle of it is dragged
    // at once, without a second press.
    if (const auto grabbed = selectionHandleAt(pressImage, imageSize, scale)) {
        g.dragHandle = grabbed->second;
        g.dragTargetID = grabbed->first;
        g.isDraggingSelection = true;
        m_model.beginLiveEdit(m_model.selectedAnnotationIDs());
        g.dragMoveLast = pressImage;
        return;
    }
    std::optional<QUuid> target = g.dragTargetID;
    if (!target)
        target = AnnotationHitTest::hitTest(pressImage, m_model.annotations(), imageSize, scale);
    if (!target)
        return;
    const Annotation *note = findNote(m_model.annotations(), *target);
    if (bends(modifiers) && note && note->kind == AnnotationKind::arrow)
        g.isBending = true;
    g.isDraggingSelection = true;
    m_model.beginLiveEdit(m_model.selectedAnnotationIDs());
    g.dragMoveLast = pressImage;
    g.dragTargetID = target;
}

void EditorView::handleSelectDrag(QPointF from, QPointF to, const ImageGeometry::Layout &layout,
                                  Qt::KeyboardModifiers modifiers)
{
    CanvasGestureState &g = m_gesture;
    const Point c = toImage(to, layout);
    const Point a = toImage(from, layout);
    if (!g.isDraggingSelection || !g.dragMoveLast)
        return;
    const Point last = *g.dragMoveLast;
    // One undo snapshot per drag: the step that starts on the press point records it.
    const bool recordUndo = last == a;
    const std::optional<QUuid> &id = g.dragTargetID;

    auto moveBody = [&] {
        const Point delta = c - last;
        if (delta == Point{})
            return;
        m_model.moveSelected(delta, recordUndo);
        g.dragMoveLast = c;
    };

    if (!g.dragHandle) {
        if (g.isBending) {
            m_model.bendSelected(c, recordUndo, id);
            g.dragMoveLast = c;
        } else {
            moveBody();
        }
        return;
    }
    using Kind = AnnotationHitTest::Handle::Kind;
    switch (g.dragHandle->kind) {
    case Kind::start:
        m_model.updateSelectedEndpoint(true, c, recordUndo, id);
        break;
    case Kind::end:
        m_model.updateSelectedEndpoint(false, c, recordUndo, id);
        break;
    case Kind::control: {
        const Annotation *note = id ? findNote(m_model.annotations(), *id) : nullptr;
        if (note && note->kind == AnnotationKind::text)
            m_model.updateSelectedControl(c, recordUndo, id);
        else
            m_model.bendSelected(c, recordUndo, id);
        break;
    }
    case Kind::resize:
        m_model.updateSelectedResize(g.dragHandle->anchor, c, modifiers.testFlag(Qt::ShiftModifier),
                                     recordUndo, id);
        break;
    case Kind::body:
        moveBody();
        return;
    }
    g.dragMoveLast = c;
}

void EditorView::handleDrawDrag(QPointF from, QPointF to, const ImageGeometry::Layout &layout,
                                Qt::KeyboardModifiers modifiers)
{
    CanvasGestureState &g = m_gesture;
    const Point p = toImage(to, layout);
    if (!g.draftStart) {
        g.draftStart = toImage(from, layout);
        g.draftSeed = InkStyle::newSeed();
        if (!m_model.selectedAnnotationIDs().isEmpty())
            m_model.setSelectedAnnotationIDs({});
    }
    const Point start = *g.draftStart;

    if (m_tool == EditorTool::arrow && bends(modifiers)) {
        // The end holds still while Alt is down, and the arrow bends through the pointer.
        if (!g.frozenDraftEnd)
            g.frozenDraftEnd = g.draftEnd.value_or(p);
        g.draftEnd = g.frozenDraftEnd;
        g.draftControl = InkStyle::controlPassingThrough(p, start, *g.draftEnd);
        return;
    }
    if (m_tool == EditorTool::arrow)
        g.frozenDraftEnd.reset();
    // The Shift constraint follows the key as it is now, not as the event saw it.
    const Qt::KeyboardModifiers keyboard = keyboardModifiersSource()
                                               ? keyboardModifiersSource()()
                                               : QGuiApplication::queryKeyboardModifiers();
    g.draftEnd = TovariMarkup::constrainedEnd(m_tool, m_style.pathStyle, start, p, keyboard);
    if (m_tool == EditorTool::arrow) {
        if (m_style.pathStyle != ArrowPathStyle::straight) {
            g.draftControl = InkStyle::bowControl(start, *g.draftEnd, m_style.pathStyle);
            return;
        }
        g.draftControl.reset();
    }

    if (usesPath(m_tool)) {
        // Thin the path: points closer than this on screen add nothing a stroke would show.
        const double scale = std::max(layout.scale, 0.01);
        const double spacing = std::max(1.5 / scale, 0.75);
        if (g.draftPoints.empty() || g.draftPoints.back().distanceTo(p) * scale >= spacing)
            g.draftPoints.push_back(p);
    }
}

void EditorView::mouseReleased(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                               Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(imageSize);
    CanvasGestureState &g = m_gesture;
    Batch batch(*this);
    const Point p = toImage(at, layout);
    // The inline editor, once open, keeps the keyboard.
    auto focusEditor = [this] {
        if (!m_editingText)
            setEditorFocused(true);
    };

    const Annotation *textTarget = g.pendingTextEdit && g.dragTargetID
                                       ? findNote(m_model.annotations(), *g.dragTargetID)
                                       : nullptr;
    if (g.isDraggingSelection) {
        g.isDraggingSelection = false;
        g.dragMoveLast.reset();
        g.dragHandle.reset();
        g.dragTargetID.reset();
        g.isBending = false;
        m_model.endLiveEdit();
        g.pendingTextEdit = false;
        focusEditor();
    } else if (g.draftStart) {
        const Point start = *g.draftStart;
        const Point end = g.draftEnd.value_or(p);
        if (m_tool == EditorTool::arrow && start.distanceTo(end) < minimumArrowLength) {
            resetDraft();
        } else {
            // The commit reads the path, bend and seed of the draft, so it goes first.
            commit(start, end);
            resetDraft();
            focusEditor();
        }
    } else if (textTarget) {
        setEditingText(*textTarget);
        g.pendingTextEdit = false;
    } else if (g.pendingEmptyClick) {
        const std::optional<Image> &image = m_model.capturedImage();
        if (placesOnClick(m_tool)) {
            commit(p, p);
            focusEditor();
        } else if (m_tool == EditorTool::select && bends(modifiers) && image) {
            if (const auto region = FloodFill::boundingRect(*image, p)) {
                m_model.setMarqueeRect(region->rect);
                flash(QStringLiteral("Selected %1 px").arg(region->pixelCount));
            }
        } else {
            m_model.setSelectedAnnotationIDs({});
            m_model.setMarqueeRect(std::nullopt);
            focusEditor();
        }
    } else {
        if (isMarqueeTool(m_tool) && g.marqueeStart) {
            // From the press corner to where the button went up, whatever the last drag saw.
            const Rect r = ImageGeometry::normalizedRect(*g.marqueeStart, p);
            const bool bigEnough =
                r.size.width > minimumMarqueeSide && r.size.height > minimumMarqueeSide;
            m_model.setMarqueeRect(bigEnough ? std::optional(r) : std::nullopt);
        }
        focusEditor();
    }
    clearPressFields();
    markDirty(dirtyCanvas);
}

void EditorView::clearPressFields()
{
    CanvasGestureState &g = m_gesture;
    g.mouseDownView.reset();
    g.pendingEmptyClick = false;
    g.pendingMove = false;
    g.didMouseDrag = false;
    g.marqueeStart.reset();
    g.marqueeEnd.reset();
}

void EditorView::cancelGesture()
{
    CanvasGestureState &g = m_gesture;
    const bool idle = !g.mouseDownView && !g.isDraggingSelection && !g.draftStart &&
                      !g.marqueeStart && !g.dragMoveLast;
    if (idle)
        return;
    Batch batch(*this);
    // A selection drag keeps what it did, as at a release: its undo step stays and the live
    // edit closes once. A draft or marquee is only a proposal, so it goes.
    if (g.isDraggingSelection) {
        g.isDraggingSelection = false;
        m_model.endLiveEdit();
    }
    if (g.draftStart || !g.draftPoints.empty())
        resetDraft();
    clearPressFields();
    g.dragMoveLast.reset();
    g.dragHandle.reset();
    g.dragTargetID.reset();
    g.isBending = false;
    g.pendingTextEdit = false;
    markDirty(dirtyCanvas);
}

} // namespace vintrel
