// What the controls ask about the tool and the selection, and the strip's identity and hint.

#include "Editor/EditorView.h"

#include "App/AppModel.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vintrel {

namespace {
using K = AnnotationKind;
} // namespace

// Pointers come back in the model's annotation order, not in selection order; an empty selection
// returns before the list is scanned.
std::vector<const Annotation *> EditorView::selectedNotes() const
{
    std::vector<const Annotation *> notes;
    const QSet<QUuid> &selection = m_model.selectedAnnotationIDs();
    if (selection.isEmpty())
        return notes;
    for (const Annotation &note : m_model.annotations()) {
        if (selection.contains(note.id))
            notes.push_back(&note);
    }
    return notes;
}

// False at once on an empty selection; otherwise true as soon as one selected note passes the
// test.
bool EditorView::anySelected(const std::function<bool(const Annotation &)> &test) const
{
    const QSet<QUuid> &selection = m_model.selectedAnnotationIDs();
    if (selection.isEmpty())
        return false;
    const auto &notes = m_model.annotations();
    return std::any_of(notes.begin(), notes.end(), [&](const Annotation &note) {
        return selection.contains(note.id) && test(note);
    });
}

// True when the arrow tool is active even with nothing selected, or when any selected note is an
// arrow, so a mixed selection answers true for several kinds at once.
bool EditorView::selectedIsArrow() const
{
    return m_tool == EditorTool::arrow ||
           anySelected([](const Annotation &n) { return n.kind == K::arrow; });
}

bool EditorView::selectedIsText() const
{
    return m_tool == EditorTool::text ||
           anySelected([](const Annotation &n) { return n.kind == K::text; });
}

bool EditorView::selectedIsCounter() const
{
    return m_tool == EditorTool::counter ||
           anySelected([](const Annotation &n) { return n.kind == K::counter; });
}

bool EditorView::selectedIsRuler() const
{
    return m_tool == EditorTool::ruler ||
           anySelected([](const Annotation &n) { return n.kind == K::ruler; });
}

bool EditorView::selectedIsConceal() const
{
    return m_tool == EditorTool::conceal ||
           anySelected([](const Annotation &n) { return n.kind == K::conceal; });
}

bool EditorView::selectedIsSpotlight() const
{
    return m_tool == EditorTool::spotlight ||
           anySelected([](const Annotation &n) { return n.kind == K::spotlight; });
}

bool EditorView::selectedIsShape() const
{
    // Rectangles and ovals count as one shape family here.
    return m_tool == EditorTool::rectangle || m_tool == EditorTool::oval ||
           anySelected(
               [](const Annotation &n) { return n.kind == K::rectangle || n.kind == K::oval; });
}

// Only the first arrow in annotation order is checked; with no arrow selected, the answer falls
// back to the tool and the stored arrow type.
bool EditorView::selectedArrowIsClassic() const
{
    // The first selected arrow decides, whatever the tool and the arrow-type field hold.
    const QSet<QUuid> &selection = m_model.selectedAnnotationIDs();
    if (!selection.isEmpty()) {
        for (const Annotation &note : m_model.annotations()) {
            if (note.kind == K::arrow && selection.contains(note.id))
                return note.arrowType == ArrowType::classic;
        }
    }
    return m_tool == EditorTool::arrow && m_style.arrowType == ArrowType::classic;
}

bool EditorView::selectedHasDashableNonArrow() const
{
    // Arrows are left out even when they support dashes.
    return anySelected([](const Annotation &n) { return n.kind != K::arrow && n.supportsDash(); });
}

// Counts every counter in the capture, not just the selected ones: with none the label is "1",
// with a highest step of 3 it is "4".
QString EditorView::nextCounterLabel() const
{
    std::int64_t highest = 0;
    for (const Annotation &note : m_model.annotations()) {
        if (note.kind == K::counter)
            highest = std::max(highest, note.stepValue);
    }
    // Stored steps have no limit; the next one never wraps round.
    const std::int64_t next =
        highest == std::numeric_limits<std::int64_t>::max() ? highest : highest + 1;
    // At the int64 maximum the label repeats that highest value.
    return QString::number(next);
}

// Two selected text notes show the hint of the first tool whose kind is text; mixed kinds, arrows,
// or a kind that no tool draws get the arrow hint below.
QString EditorView::activeHint() const
{
    const std::vector<const Annotation *> notes = selectedNotes();
    if (notes.empty())
        return hint(m_tool);
    // The selection hint speaks of an arrow's ends and bend; a selection of one other kind
    // shows the hint of the tool that draws that kind.
    const K first = notes.front()->kind;
    const bool oneKind = std::all_of(notes.begin(), notes.end(), [first](const Annotation *note) {
        return note->kind == first;
    });
    if (oneKind && first != K::arrow) {
        for (const auto &tool : EnumTable<EditorTool>::cases) {
            if (kind(tool.value) == first)
                return hint(tool.value);
        }
    }
    return QStringLiteral(u"Drag ends · bend · Backspace deletes");
}

QString EditorView::propertiesContextID() const
{
    QStringList ids;
    ids.reserve(m_model.selectedAnnotationIDs().size());
    for (const QUuid &id : m_model.selectedAnnotationIDs())
        ids.append(id.toString(QUuid::WithoutBraces).toUpper());
    // Sorting makes the ID independent of the set's iteration order; with nothing selected the ID
    // ends right after the bar.
    ids.sort();
    return rawText(m_tool) + QLatin1Char('|') + ids.join(QLatin1Char(','));
}

QString EditorView::counterSizeLabel(double size)
{
    // Fractions are dropped, so 12.9 reads "S"; any size off the list, such as 11 or 20, reads
    // "3XL".
    const double whole = std::trunc(size);
    if (whole == 10)
        return QStringLiteral("XS");
    if (whole == 12)
        return QStringLiteral("S");
    if (whole == 14)
        return QStringLiteral("M");
    if (whole == 16)
        return QStringLiteral("L");
    if (whole == 18)
        return QStringLiteral("XL");
    if (whole == 22)
        return QStringLiteral("2XL");
    return QStringLiteral("3XL");
}

} // namespace vintrel
