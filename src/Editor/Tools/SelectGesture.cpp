/*
 * Handles pointer gestures on annotations: a press picks a handle or note and arms a move, bend or
 * text edit, `begin` opens one live edit on the model, `drag` applies each pointer step to it, and
 * `release` or `cancel` close it. All per-press data lives in the shared `SelectionDragState`, so
 * these calls must come in the order press, begin, drag, release or cancel. `openPressedText`,
 * `doubleClick` and `pickSimilarColor` act outside that drag.
 */
#include "Editor/Tools/SelectGesture.h"

#include "App/AppModel.h"
#include "Editor/EditorView.h"
#include "Markup/FloodFill.h"

#include <algorithm>

namespace vintrel {

namespace {

// Shift, and Ctrl for Command, add a note to the selection or take it out.
bool togglesSelection(Qt::KeyboardModifiers modifiers)
{
    // Either modifier alone is enough, since the flags are tested together.
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

SelectGesture::SelectGesture(EditorView &view, SelectionDragState &state)
    : CanvasGesture(view), m_state(state)
{
}

// Looks the note up by id in the model's list; null when no note has that id.
const Annotation *SelectGesture::note(const QUuid &id) const
{
    const std::vector<Annotation> &notes = m_view.model().annotations();
    const auto it =
        std::find_if(notes.begin(), notes.end(), [&](const Annotation &n) { return n.id == id; });
    return it == notes.end() ? nullptr : &*it;
}

std::optional<std::pair<QUuid, AnnotationHitTest::Handle>>
SelectGesture::handleAt(Point imagePoint, Size imageSize, double scale) const
{
    const AppModel &model = m_view.model();
    const auto &notes = model.annotations();
    const QSet<QUuid> &selection = model.selectedAnnotationIDs();
    // Topmost first, so a handle is grabbed even where another note lies over it.
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        if (!selection.contains(it->id))
            continue;
        if (const auto handle = AnnotationHitTest::handle(imagePoint, *it, imageSize, scale))
            return std::pair{it->id, *handle};
    }
    return std::nullopt;
}

bool SelectGesture::press(const CanvasPointerEvent &event)
{
    // Every per-press field is reset, so no handle, target or bend left from an earlier gesture
    // reaches this one.
    SelectionDragState &g = m_state;
    g.pendingMove = false;
    g.pendingTextEdit = false;
    g.dragHandle.reset();
    g.dragTargetID.reset();
    g.isBending = false;
    g.dragMoveLast.reset();

    AppModel &model = m_view.model();
    const Point q = event.image();
    const double scale = event.layout.scale;
    // Handles are tried before the note hit test, and only on selected notes.
    if (const auto grabbed = handleAt(q, event.imageSize, scale)) {
        g.dragHandle = grabbed->second;
        g.dragTargetID = grabbed->first;
        g.pendingMove = true;
        g.dragMoveLast = q;
        return true;
    }

    const std::optional<QUuid> id =
        AnnotationHitTest::hitTest(q, model.annotations(), event.imageSize, scale);
    // With nothing under the press, this gesture does not take it.
    if (!id)
        return false;

    QSet<QUuid> selection = model.selectedAnnotationIDs();
    const bool wasSelected = selection.contains(*id);
    if (togglesSelection(event.modifiers)) {
        // Toggling a note off returns before arming a move, so the click cannot drag what it just
        // deselected.
        if (wasSelected) {
            selection.remove(*id);
            model.setSelectedAnnotationIDs(selection);
            return true;
        }
        selection.insert(*id);
        model.setSelectedAnnotationIDs(selection);
    } else if (!wasSelected) {
        model.setSelectedAnnotationIDs({*id});
    }

    const Annotation *pressed = note(*id);
    g.pendingMove = true;
    // A text edit is armed only when the note was selected before this press: the first click
    // selects it, a later click opens it.
    g.pendingTextEdit = wasSelected && pressed && pressed->kind == AnnotationKind::text;
    g.dragTargetID = *id;
    g.dragMoveLast = q;
    if (event.bends() && pressed && pressed->kind == AnnotationKind::arrow)
        g.isBending = true;
    return true;
}

void SelectGesture::startDrag(Point pressImage)
{
    m_state.isDraggingSelection = true;
    // The live edit covers the selection as it stands once the press has changed it.
    m_view.model().beginLiveEdit(m_view.model().selectedAnnotationIDs());
    m_state.dragMoveLast = pressImage;
}

void SelectGesture::begin(const CanvasPointerEvent &event)
{
    SelectionDragState &g = m_state;
    const Point pressImage = event.pressImage();
    if (g.dragHandle) {
        startDrag(pressImage);
        return;
    }
    // The press may just have selected the note under the pointer: a handle of it is dragged
    // at once, without a second press.
    if (const auto grabbed = handleAt(pressImage, event.imageSize, event.layout.scale)) {
        g.dragHandle = grabbed->second;
        g.dragTargetID = grabbed->first;
        startDrag(pressImage);
        return;
    }
    // Uses the note the press armed, else hit-tests the press point again.
    std::optional<QUuid> target = g.dragTargetID;
    if (!target)
        target = AnnotationHitTest::hitTest(pressImage, m_view.model().annotations(),
                                            event.imageSize, event.layout.scale);
    if (!target)
        return;
    const Annotation *pressed = note(*target);
    if (event.bends() && pressed && pressed->kind == AnnotationKind::arrow)
        g.isBending = true;
    startDrag(pressImage);
    g.dragTargetID = target;
}

void SelectGesture::drag(const CanvasPointerEvent &event)
{
    SelectionDragState &g = m_state;
    if (!g.isDraggingSelection || !g.dragMoveLast)
        return;
    AppModel &model = m_view.model();
    const Point c = event.image();
    const Point last = *g.dragMoveLast;
    // One undo snapshot per drag: the step that starts on the press point records it.
    const bool recordUndo = last == event.pressImage();
    const std::optional<QUuid> &id = g.dragTargetID;

    auto moveBody = [&] {
        const Point delta = c - last;
        // A zero step changes nothing and leaves `dragMoveLast` at its old point, so the undo
        // snapshot still falls on the first real move.
        if (delta == Point{})
            return;
        model.moveSelected(delta, recordUndo);
        g.dragMoveLast = c;
    };

    if (!g.dragHandle) {
        if (g.isBending) {
            // A bend follows the pointer position itself, not a delta.
            model.bendSelected(c, recordUndo, id);
            g.dragMoveLast = c;
        } else {
            moveBody();
        }
        return;
    }
    using Kind = AnnotationHitTest::Handle::Kind;
    switch (g.dragHandle->kind) {
    case Kind::start:
        model.updateSelectedEndpoint(true, c, recordUndo, id);
        break;
    case Kind::end:
        model.updateSelectedEndpoint(false, c, recordUndo, id);
        break;
    case Kind::control: {
        const Annotation *held = id ? note(*id) : nullptr;
        // A control handle on a text note moves its control point; on any other note it bends.
        if (held && held->kind == AnnotationKind::text)
            model.updateSelectedControl(c, recordUndo, id);
        else
            model.bendSelected(c, recordUndo, id);
        break;
    }
    case Kind::resize:
        model.updateSelectedResize(g.dragHandle->anchor, c,
                                   event.modifiers.testFlag(Qt::ShiftModifier), recordUndo, id);
        break;
    // Returns at once, because `moveBody` advances `dragMoveLast` only when the note really moved.
    case Kind::body:
        moveBody();
        return;
    }
    // After the first step the stored point no longer equals the press point, so later steps
    // record no undo.
    g.dragMoveLast = c;
}

bool SelectGesture::release(const CanvasPointerEvent &)
{
    // No drag began, for example a click, so the release is left to other handlers.
    if (!m_state.isDraggingSelection)
        return false;
    // Release shares `cancel`, so the live edit is closed in one place only.
    cancel();
    return true;
}

void SelectGesture::cancel()
{
    SelectionDragState &g = m_state;
    // `endLiveEdit` runs only when `startDrag` opened one, pairing the two calls once.
    if (g.isDraggingSelection) {
        g.isDraggingSelection = false;
        m_view.model().endLiveEdit();
    }
    g.dragMoveLast.reset();
    g.dragHandle.reset();
    g.dragTargetID.reset();
    g.isBending = false;
    // `pendingMove` is left for `endPress` to clear.
    g.pendingTextEdit = false;
}

void SelectGesture::draft(GestureDraft &shown) const
{
    shown.movesSelection = m_state.isDraggingSelection;
}

bool SelectGesture::openPressedText()
{
    const Annotation *target =
        m_state.pendingTextEdit && m_state.dragTargetID ? note(*m_state.dragTargetID) : nullptr;
    // Nothing happens without an armed edit, or when the note is no longer in the model.
    if (!target)
        return false;
    m_view.setEditingText(*target);
    // Cleared, so a second call opens nothing.
    m_state.pendingTextEdit = false;
    return true;
}

void SelectGesture::doubleClick(const CanvasPointerEvent &event)
{
    AppModel &model = m_view.model();
    const std::optional<QUuid> id = AnnotationHitTest::hitTest(
        event.image(), model.annotations(), event.layout.imageSize, event.layout.scale);
    if (!id)
        return;
    const Annotation *found = note(*id);
    if (!found)
        return;
    // A copy, so nothing read after `setSelectedAnnotationIDs` depends on the model's list staying
    // as it was.
    const Annotation clicked = *found;
    model.setSelectedAnnotationIDs({clicked.id});
    // Other kinds are only selected.
    if (clicked.kind == AnnotationKind::text)
        m_view.setEditingText(clicked);
    else if (clicked.kind == AnnotationKind::arrow)
        model.straightenSelectedArrows();
}

void SelectGesture::pickSimilarColor(Point imagePoint)
{
    AppModel &model = m_view.model();
    const std::optional<Image> &image = model.capturedImage();
    if (!image)
        return;
    // With no region found, the marquee stays as it was.
    if (const auto region = FloodFill::boundingRect(*image, imagePoint)) {
        model.setMarqueeRect(region->rect);
        m_view.flash(QStringLiteral("Selected %1 px").arg(region->pixelCount));
    }
}

} // namespace vintrel
