// The commit of a drawing gesture: one new note of the current tool, with the tool's styles,
// added to the model as one undo step.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "Markup/NewAnnotation.h"

#include <algorithm>

namespace vintrel {

void EditorView::commit(Point from, Point to)
{
    const std::optional<Image> &image = m_model.capturedImage();
    if (!image)
        return;
    const CanvasGestureState &g = gesture();
    const std::optional<Annotation> note = NewAnnotation::made(
        m_tool, m_style, from, to,
        {.points = g.draftPoints, .control = g.draftControl, .seed = g.draftSeed}, image->size());
    if (!note)
        return;
    m_model.addAnnotation(*note);
    if (note->kind != AnnotationKind::text)
        return;
    // The new box opens empty for typing, on the note as the model holds it.
    setInlineTextDraft(QString());
    const auto &notes = m_model.annotations();
    const auto added = std::find_if(notes.begin(), notes.end(),
                                    [&](const Annotation &n) { return n.id == note->id; });
    setEditingText(added != notes.end() ? *added : *note);
}

} // namespace vintrel
