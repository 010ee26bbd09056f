/*
 * Routes the canvas's left-button events to three gesture families that share one
 * CanvasGestureState: selection, marquee and drawing. A press commits open text editing and
 * cancels a gesture whose release was lost. It then offers itself to the selection family first;
 * otherwise it is marked as a possible empty click, and marquee tools start a marquee. The first
 * drag past 3 view points settles the family. The release goes to the first family with something
 * to end, and clearPress() then resets the press.
 */
#include "Editor/Tools/CanvasPointer.h"

#include "App/AppModel.h"
#include "Editor/EditorView.h"

#include <cmath>

namespace vintrel {

namespace {

// How far the pointer must move from the press, in view points, before a press is a drag.
constexpr double dragThreshold = 3;

} // namespace

// m_state is declared before the three gestures, so it exists before they bind to their slices of
// it.
CanvasPointer::CanvasPointer(EditorView &view)
    : m_view(view), m_select(view, m_state), m_marquee(view, m_state), m_draw(view, m_state)
{
}

CanvasPointerEvent CanvasPointer::event(QPointF at, const ImageGeometry::Layout &layout,
                                        Qt::KeyboardModifiers modifiers, Size imageSize) const
{
    // Without a recorded press, pressedAt falls back to the current point.
    return CanvasPointerEvent{.at = at,
                              .pressedAt = m_state.mouseDownView.value_or(at),
                              .layout = layout,
                              .modifiers = modifiers,
                              .imageSize = imageSize};
}

void CanvasPointer::press(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                          Qt::KeyboardModifiers modifiers)
{
    if (m_view.editingText())
        m_view.commitEditingText();
    // A gesture whose release never arrived ends here, so this press starts clean.
    if (m_state.isDraggingSelection || m_state.draftStart || m_state.mouseDownView)
        cancel();

    m_state.mouseDownView = at;
    m_state.didMouseDrag = false;
    m_state.pendingEmptyClick = false;
    const CanvasPointerEvent pressed = event(at, layout, modifiers, imageSize);
    // Selection gets the first say. A taken press never becomes an empty click or a marquee.
    if (m_select.press(pressed))
        return;
    m_state.pendingEmptyClick = true;
    if (MarqueeGesture::isMarqueeTool(m_view.tool()))
        m_marquee.press(pressed);
}

void CanvasPointer::doubleClick(QPointF at, const ImageGeometry::Layout &layout)
{
    // A double click carries no modifiers and takes its image size from the layout.
    m_select.doubleClick(event(at, layout, Qt::NoModifier, layout.imageSize));
}

bool CanvasPointer::drag(QPointF at, const ImageGeometry::Layout &layout,
                         Qt::KeyboardModifiers modifiers)
{
    // A drag with no press is ignored and reports no change.
    if (!m_state.mouseDownView)
        return false;
    AppModel &model = m_view.model();
    const std::optional<Image> &image = model.capturedImage();
    const CanvasPointerEvent moved = event(at, layout, modifiers, image ? image->size() : Size{});
    const EditorTool tool = m_view.tool();
    const bool marqueeTool = MarqueeGesture::isMarqueeTool(tool);

    if (!m_state.didMouseDrag) {
        // Once past the threshold the test is never made again, even back on the press point.
        const QPointF offset = at - moved.pressedAt;
        // For example, an offset of (2, 2) is 2.83, still a press, while (3, 0) reaches the
        // threshold and counts as a drag.
        if (std::hypot(offset.x(), offset.y()) < dragThreshold)
            return false;
        m_state.didMouseDrag = true;
        // Any real drag cancels a pending text edit.
        m_state.pendingTextEdit = false;
        if (m_state.pendingMove) {
            m_select.begin(moved);
        } else if (m_state.pendingEmptyClick) {
            m_state.pendingEmptyClick = false;
            // The selection is written only when it is non-empty.
            if (!model.selectedAnnotationIDs().isEmpty())
                model.setSelectedAnnotationIDs({});
            if (!marqueeTool && isDrawTool(tool)) {
                // Returns here so the draft is not dragged a second time below.
                m_draw.drag(moved);
                return true;
            }
        }
    }

    // The selection drag wins over the tool, whatever tool is current.
    if (m_select.isDragging())
        m_select.drag(moved);
    else if (marqueeTool)
        m_marquee.drag(moved);
    else if (isDrawTool(tool))
        m_draw.drag(moved);
    return true;
}

void CanvasPointer::release(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                            Qt::KeyboardModifiers modifiers)
{
    const CanvasPointerEvent released = event(at, layout, modifiers, imageSize);
    // The first family with something to end takes the release.
    if (m_select.release(released)) {
        focusEditorAfterGesture(m_view);
    } else if (!m_draw.release(released) && !m_select.openPressedText()) {
        // Still set only if no drag happened, since the first drag clears it.
        if (m_state.pendingEmptyClick) {
            clickEmpty(released);
        } else {
            if (MarqueeGesture::isMarqueeTool(m_view.tool()))
                m_marquee.release(released);
            focusEditorAfterGesture(m_view);
        }
    }
    // Runs on every release path, so the next press starts clean.
    clearPress();
}

void CanvasPointer::clickEmpty(const CanvasPointerEvent &event)
{
    AppModel &model = m_view.model();
    const EditorTool tool = m_view.tool();
    const Point p = event.image();
    if (placesOnClick(tool)) {
        m_draw.place(p);
    } else if (tool == EditorTool::select && event.bends() && model.capturedImage()) {
        m_select.pickSimilarColor(p);
    } else {
        model.setSelectedAnnotationIDs({});
        model.setMarqueeRect(std::nullopt);
        focusEditorAfterGesture(m_view);
    }
}

void CanvasPointer::clearPress()
{
    m_state.mouseDownView.reset();
    m_state.pendingEmptyClick = false;
    m_state.didMouseDrag = false;
    m_select.endPress();
    m_marquee.cancel();
}

bool CanvasPointer::cancel()
{
    const CanvasGestureState &g = m_state;
    // Idle means no press, selection drag, draft, marquee or move in progress.
    const bool idle = !g.mouseDownView && !g.isDraggingSelection && !g.draftStart &&
                      !g.marqueeStart && !g.dragMoveLast;
    if (idle)
        return false;
    // A selection drag keeps what it did, as at a release: its undo step stays and the live
    // edit closes once. A draft or marquee is only a proposal, so it goes.
    m_select.cancel();
    // The draft is dropped only when one exists, so an idle draft state stays untouched.
    if (g.draftStart || !g.draftPoints.empty())
        m_draw.cancel();
    clearPress();
    return true;
}

GestureDraft CanvasPointer::draft() const
{
    GestureDraft shown;
    // The marquee and drawing families fill separate fields of shown.
    m_select.draft(shown);
    m_marquee.draft(shown);
    m_draw.draft(shown);
    return shown;
}

} // namespace vintrel
