// The canvas's pointer road, handed to its gesture objects (Editor/Tools). Each event runs as
// one batch of changes, so the screen redraws once for it.

#include "Editor/EditorView.h"

#include "Editor/Tools/CanvasPointer.h"

namespace vintrel {

// Hands out the pointer's own state by reference, so a caller can overwrite it, for instance by
// assigning a default state to drop a gesture.
CanvasGestureState &EditorView::gesture()
{
    return m_pointer->state();
}

const CanvasGestureState &EditorView::gesture() const
{
    return m_pointer->state();
}

GestureDraft EditorView::gestureDraft() const
{
    return m_pointer->draft();
}

// Set on DrawGesture as a whole rather than on this view's pointer, so the source applies to every
// draw gesture.
void EditorView::setKeyboardModifiersForTesting(std::function<Qt::KeyboardModifiers()> source)
{
    DrawGesture::setKeyboardModifiersSource(std::move(source));
}

// Press and release always mark the canvas dirty; drag and cancel mark it only when the pointer
// reports a change.
void EditorView::mousePressed(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                              Qt::KeyboardModifiers modifiers)
{
    // The batch lives to the end of the scope, so every change the press makes is gathered into
    // one redraw.
    Batch batch(*this);
    m_pointer->press(at, layout, imageSize, modifiers);
    markDirty(dirtyCanvas);
}

void EditorView::doubleClick(QPointF at, const ImageGeometry::Layout &layout)
{
    Batch batch(*this);
    m_pointer->doubleClick(at, layout);
}

void EditorView::mouseDragged(QPointF at, const ImageGeometry::Layout &layout,
                              Qt::KeyboardModifiers modifiers)
{
    Batch batch(*this);
    if (m_pointer->drag(at, layout, modifiers))
        markDirty(dirtyCanvas);
}

void EditorView::mouseReleased(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                               Qt::KeyboardModifiers modifiers)
{
    Batch batch(*this);
    m_pointer->release(at, layout, imageSize, modifiers);
    markDirty(dirtyCanvas);
}

void EditorView::cancelGesture()
{
    Batch batch(*this);
    if (m_pointer->cancel())
        markDirty(dirtyCanvas);
}

// Runs without a batch of its own, so the draft drop and the dirty mark join whatever batch the
// caller holds.
void EditorView::resetDraft()
{
    m_pointer->dropDraft();
    markDirty(dirtyCanvas);
}

} // namespace vintrel
