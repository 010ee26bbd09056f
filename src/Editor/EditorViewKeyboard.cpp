// The editor's keys: inline text, the Ctrl shortcuts, Escape, Delete, Enter, the arrows, Tab
// and the one-letter tool keys, tested in that order.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"

#include <algorithm>

namespace vintrel {

KeyResult EditorView::handleKey(const EditorKeyPress &press)
{
    // While a note is open in the inline editor only Escape belongs to the editor: it
    // commits the text. Everything else, Ctrl presses included, is the text field's.
    if (m_editingText) {
        if (!press.command && press.key == Qt::Key_Escape) {
            commitEditingText();
            return KeyResult::handled;
        }
        return KeyResult::ignored;
    }
    if (press.command)
        return handleCommandKey(press);

    switch (press.key) {
    case Qt::Key_Escape:
        // Each press peels one layer back: the drawing, the selection, the marquee, and only
        // then the Escape action of the preferences.
        // A drawing dropped while the button is still down stays dropped: the rest of that
        // drag draws nothing.
        if (gesture().draftStart)
            cancelGesture();
        else if (!m_model.selectedAnnotationIDs().isEmpty())
            m_model.setSelectedAnnotationIDs({});
        else if (m_model.marqueeRect())
            m_model.setMarqueeRect(std::nullopt);
        else
            performEscapeAction();
        return KeyResult::handled;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        deleteMarkup();
        return KeyResult::handled;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_model.marqueeRect())
            m_model.cropToMarquee();
        return KeyResult::handled;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return nudge(press);
    case Qt::Key_Tab:
        if (press.shift)
            copyTextColor();
        else
            copyHoverColor();
        return KeyResult::handled;
    default:
        break;
    }

    if (press.characters == QStringLiteral("\x08") || press.characters == QStringLiteral("\x7f")) {
        deleteMarkup();
        return KeyResult::handled;
    }
    const QString lowered = press.characters.toLower();
    if (lowered.isEmpty())
        return KeyResult::ignored;
    if ((press.key == Qt::Key_1 || press.key == Qt::Key_2) &&
        matchingRulerShortcut(QChar(press.key))) {
        setTool(EditorTool::ruler);
        return KeyResult::handled;
    }
    const std::optional<EditorTool> tool = matchingShortcut(lowered.front());
    if (!tool)
        return KeyResult::ignored;
    if (opensPanel(*tool))
        openBackdrop(); // the current tool stays
    else
        setTool(*tool);
    return KeyResult::handled;
}

void EditorView::deleteMarkup()
{
    if (!m_model.selectedAnnotationIDs().isEmpty())
        m_model.deleteSelected();
}

KeyResult EditorView::handleCommandKey(const EditorKeyPress &press)
{
    // Key codes, not text: with Ctrl held the text is a control character.
    switch (press.key) {
    case Qt::Key_Z:
        if (press.shift)
            m_model.redo();
        else
            m_model.undo();
        return KeyResult::handled;
    case Qt::Key_C:
        if (press.shift)
            copyHoverColor();
        else
            copyImage(false);
        return KeyResult::handled;
    case Qt::Key_S:
        if (press.shift)
            saveImageAs();
        else
            saveImage();
        return KeyResult::handled;
    case Qt::Key_A: {
        QSet<QUuid> all;
        for (const Annotation &note : m_model.annotations())
            all.insert(note.id);
        m_model.setSelectedAnnotationIDs(std::move(all));
        return KeyResult::handled;
    }
    case Qt::Key_D:
        m_model.duplicateSelected();
        return KeyResult::handled;
    case Qt::Key_R:
        m_model.randomizeHandDrawn();
        return KeyResult::handled;
    case Qt::Key_Plus:
    case Qt::Key_Equal: {
        Batch batch(*this);
        setFitZoom(false);
        setZoom(std::min(m_zoom * 1.25, 8.0));
        return KeyResult::handled;
    }
    case Qt::Key_Minus: {
        Batch batch(*this);
        setFitZoom(false);
        setZoom(std::max(m_zoom / 1.25, 0.1));
        return KeyResult::handled;
    }
    case Qt::Key_0: {
        Batch batch(*this);
        setFitZoom(true);
        setZoom(1);
        return KeyResult::handled;
    }
    case Qt::Key_1: {
        Batch batch(*this);
        setFitZoom(false);
        setZoom(1);
        return KeyResult::handled;
    }
    default:
        return KeyResult::ignored;
    }
}

KeyResult EditorView::nudge(const EditorKeyPress &press)
{
    if (m_model.selectedAnnotationIDs().isEmpty())
        return KeyResult::ignored;
    const double step = press.shift ? 10 : 1;
    Point delta;
    switch (press.key) {
    case Qt::Key_Up:
        delta = Point(0, step); // image space: y up
        break;
    case Qt::Key_Down:
        delta = Point(0, -step);
        break;
    case Qt::Key_Left:
        delta = Point(-step, 0);
        break;
    case Qt::Key_Right:
        delta = Point(step, 0);
        break;
    default:
        return KeyResult::ignored;
    }
    m_model.moveSelected(delta, true);
    return KeyResult::handled;
}

void EditorView::performEscapeAction()
{
    switch (CapturePreferences::escAction()) {
    case EscAction::close:
        break;
    case EscAction::copy:
        copyImage(false);
        break;
    case EscAction::save:
        saveImage();
        break;
    case EscAction::copyAndSave:
        copyImage(false);
        saveImage();
        break;
    }
}

void EditorView::commitEditingText()
{
    if (!m_editingText)
        return;
    const Annotation note = *m_editingText;
    // The size may have been changed in the strip while typing: the model's record has it.
    double fontSize = note.fontSize;
    for (const Annotation &current : m_model.annotations())
        if (current.id == note.id)
            fontSize = current.fontSize;
    m_model.updateText(note.id, m_inlineTextDraft, fontSize);
    setEditingText(std::nullopt);
    setEditorFocused(true);
}

} // namespace vintrel
