// Undo and redo, adding annotations, and the edits of the selection and of text and counters.

#include "App/AppModel.h"
#include "App/AppModelParts.h"
#include "Markup/InkStyle.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"

#include <algorithm>

namespace vintrel {

namespace {

// Where a counter is laid out when there is no capture to measure.
constexpr Size fallbackImageSize(800, 600);
// How far a duplicate sits to the right of and above its original.
constexpr double duplicateOffset = 12;

} // namespace

// Records the state as it stands before an edit, so an undo returns to it; every editing command
// below calls it before changing the annotations.
void AppModel::pushUndoSnapshot()
{
    m_edits.pushUndo(currentSnapshot());
    announce(&AppModel::markupChanged);
}

void AppModel::undo()
{
    if (!m_edits.canUndo())
        return;
    // canUndo was checked just above, so a target is taken to be present; the current snapshot is
    // handed over so a later redo can come back to it.
    std::optional<EditorSnapshot> target = m_edits.undo(currentSnapshot());
    announce(&AppModel::markupChanged);
    m_restyleUndoOpen = false;
    apply(std::move(*target));
}

void AppModel::redo()
{
    if (!m_edits.canRedo())
        return;
    std::optional<EditorSnapshot> target = m_edits.redo(currentSnapshot());
    announce(&AppModel::markupChanged);
    m_restyleUndoOpen = false;
    apply(std::move(*target));
}

// Stores the state from before a crop for uncrop() to bring back later through takeCrop().
void AppModel::rememberCropState()
{
    m_edits.rememberCrop(currentSnapshot());
}

void AppModel::uncrop()
{
    // With no remembered crop, nothing happens and no undo step is pushed.
    std::optional<EditorSnapshot> target = m_edits.takeCrop();
    if (!target)
        return;
    // Pushed before applying, so the uncrop itself can be undone.
    pushUndoSnapshot();
    apply(std::move(*target));
}

void AppModel::apply(EditorSnapshot snapshot)
{
    // The selection goes first: a view that loads the selection's style at every markup change
    // would otherwise take the restored notes' style for a choice of the user's.
    setSelectedAnnotationIDs({});
    setAnnotations(std::move(snapshot.annotations));
    setCapturedImage(std::move(snapshot.image));
    setImageOverlays(std::move(snapshot.overlays));
    // A text edit begun before belongs to annotations that are no longer there.
    m_textEditStart.reset();
    rebuildPreview(0);
}

void AppModel::addAnnotation(const Annotation &note)
{
    pushUndoSnapshot();
    Annotation added = note;
    // A counter added with step 0 takes the next number: existing counters 1, 4 and 2 give it 5,
    // and with no counters it gets 1.
    if (added.kind == AnnotationKind::counter && added.stepValue == 0) {
        std::optional<std::int64_t> highest;
        for (const Annotation &other : m_annotations) {
            if (other.kind == AnnotationKind::counter)
                highest = std::max(highest.value_or(other.stepValue), other.stepValue);
        }
        added.stepValue = highest ? saturatingIncrement(*highest) : 1;
    }
    // Without a captured image, the counter is laid out against 800×600.
    NumberPin::normalizeCounterIfNeeded(added, imageSizeOr(fallbackImageSize));
    // A curved arrow that comes without a control point gets one bowed from its two ends.
    if (added.kind == AnnotationKind::arrow && added.pathStyle != ArrowPathStyle::straight &&
        !added.control)
        added.control = InkStyle::bowControl(added.start, added.end, added.pathStyle);

    std::vector<Annotation> annotations = m_annotations;
    annotations.push_back(added);
    setAnnotations(std::move(annotations));
    // The new note becomes the only selected one.
    setSelectedAnnotationIDs({added.id});
    growCanvasToFitMarkup();
    rebuildPreview(0);
}

void AppModel::moveSelected(Point delta, bool recordUndo)
{
    // When changeEach reports that nothing changed, neither the canvas nor the preview is touched.
    if (!changeEach(m_selection, recordUndo,
                    [delta](Annotation &note) { note = note.shifted(delta); }))
        return;
    // During a drag the end of the drag grows the canvas, once.
    if (!m_liveEditing)
        growCanvasToFitMarkup();
    rebuildPreview(0);
}

void AppModel::deleteSelected()
{
    if (m_selection.isEmpty())
        return;
    pushUndoSnapshot();
    std::vector<Annotation> annotations = m_annotations;
    std::erase_if(annotations,
                  [&](const Annotation &note) { return m_selection.contains(note.id); });
    setAnnotations(std::move(annotations));
    setSelectedAnnotationIDs({});
    rebuildPreview(0);
}

void AppModel::duplicateSelected()
{
    if (m_selection.isEmpty())
        return;
    pushUndoSnapshot();
    std::vector<Annotation> annotations = m_annotations;
    QSet<QUuid> copies;
    // Walks the original list, not the growing copy, so copies are never copied again; the copies
    // keep the order of the list, not of the selection.
    for (const Annotation &note : m_annotations) {
        if (!m_selection.contains(note.id))
            continue;
        // Each copy sits 12 to the right and 12 above its original and gets a fresh id, and the
        // copies then replace the selection.
        Annotation copy = note.shifted(Point(duplicateOffset, duplicateOffset));
        copy.id = QUuid::createUuid();
        copies.insert(copy.id);
        annotations.push_back(std::move(copy));
    }
    setAnnotations(std::move(annotations));
    setSelectedAnnotationIDs(copies);
    growCanvasToFitMarkup();
    rebuildPreview(0);
}

void AppModel::updateText(const QUuid &id, const QString &text, double fontSize)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    const QString trimmed = text.trimmed();

    // The step goes back to the text as it stood before inline editing began, not to the
    // last live fit.
    EditorSnapshot before = currentSnapshot();
    // The annotation is replaced at the same index, which assumes the snapshot lists the
    // annotations in m_annotations' order. Typing "Hi" live over "Hello" still leaves "Hello" in
    // the undo step.
    if (m_textEditStart && m_textEditStart->before.id == id)
        before.annotations[std::size_t(index)] = m_textEditStart->before;
    m_textEditStart.reset();
    m_edits.pushUndo(std::move(before));
    announce(&AppModel::markupChanged);

    std::vector<Annotation> annotations = m_annotations;
    // Text that is empty once trimmed deletes the note and drops it from the selection.
    if (trimmed.isEmpty()) {
        annotations.erase(annotations.begin() + index);
        setAnnotations(std::move(annotations));
        QSet<QUuid> selection = m_selection;
        selection.remove(id);
        setSelectedAnnotationIDs(std::move(selection));
    } else {
        Annotation &note = annotations[std::size_t(index)];
        note.text = trimmed;
        note.fontSize = fontSize;
        TextCallout::fit(note);
        setAnnotations(std::move(annotations));
        growCanvasToFitMarkup();
    }
    rebuildPreview(0);
}

void AppModel::liveFitText(const QUuid &id, const QString &text)
{
    const int index = indexOf(id);
    if (index < 0 || m_annotations[std::size_t(index)].kind != AnnotationKind::text)
        return;
    // Only the first live change of a note records where it started; it pushes no undo step, and
    // the untrimmed text is fitted.
    if (!m_textEditStart || m_textEditStart->before.id != id)
        m_textEditStart =
            std::make_unique<TextEditStart>(TextEditStart{m_annotations[std::size_t(index)]});
    std::vector<Annotation> annotations = m_annotations;
    Annotation &note = annotations[std::size_t(index)];
    note.text = text;
    TextCallout::fit(note, text);
    setAnnotations(std::move(annotations));
}

void AppModel::reassignCounterSteps()
{
    const auto isCounter = [](const Annotation &note) {
        return note.kind == AnnotationKind::counter;
    };
    // With no counters there is nothing to renumber, and no undo step is pushed.
    if (std::none_of(m_annotations.begin(), m_annotations.end(), isCounter))
        return;
    pushUndoSnapshot();
    std::vector<Annotation> annotations = m_annotations;
    std::int64_t next = 1;
    // Counters are renumbered 1, 2, 3… in list order, so steps 3, 7, 2 become 1, 2, 3.
    for (Annotation &note : annotations) {
        if (!isCounter(note))
            continue;
        note.stepValue = next;
        next = saturatingIncrement(next);
    }
    setAnnotations(std::move(annotations));
    rebuildPreview(0);
}

} // namespace vintrel
