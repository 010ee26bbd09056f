/*
 * Refocuses the editor after a gesture unless inline text is open.
 */
#include "Editor/Tools/CanvasGesture.h"

#include "Editor/EditorView.h"

namespace vintrel {

void focusEditorAfterGesture(EditorView &view)
{
    if (!view.editingText())
        view.setEditorFocused(true);
}

} // namespace vintrel
