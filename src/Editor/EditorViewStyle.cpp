// The tool styles kept in step three ways: remembered in the preferences for the next
// editor, applied to the selection, and loaded back from the selection.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Editor/EditorWindowController.h"
#include "Markup/HexColor.h"

namespace vintrel {

namespace {

using Change = AppModel::StyleChange;

// Whether every note holds the same value of a field as the first.
template <typename Field> bool shared(const std::vector<const Annotation *> &notes, Field field)
{
    const auto &first = (*notes.front()).*field;
    for (const Annotation *note : notes) {
        if (!(note->*field == first))
            return false;
    }
    return true;
}

} // namespace

// Each style setter stores the value as the last used one, then applies it to the selection
// unless the value was loaded from the selection itself.

void EditorView::setInk(const QColor &ink)
{
    if (!store(m_style.ink, ink))
        return;
    CapturePreferences::setLastInkHex(peltoHex(m_style.ink));
    markDirty(dirtyStrip | dirtyToolbar);
}

void EditorView::setLineWidth(double width)
{
    if (!store(m_style.lineWidth, width))
        return;
    CapturePreferences::setLastLineWidth(m_style.lineWidth);
    // The stroke menu applies a width only while it is shown: not while the counter size
    // takes its place.
    if (!m_applyingSelectionStyle && !selectedIsCounter())
        m_model.restyleSelected(Change{.lineWidth = m_style.lineWidth});
    markDirty(dirtyStrip);
}

void EditorView::setFontSize(double size)
{
    if (!store(m_style.fontSize, size))
        return;
    CapturePreferences::setLastFontSize(m_style.fontSize);
    // Counters keep their size in the same field, so a text size names its kind.
    if (!m_applyingSelectionStyle && selectedIsText())
        m_model.restyleSelected(
            Change{.fontSize = m_style.fontSize, .onlyKind = AnnotationKind::text});
    markDirty(dirtyStrip);
}

void EditorView::setCounterSize(double size)
{
    if (!store(m_style.counterSize, size))
        return;
    CapturePreferences::setLastCounterSize(m_style.counterSize);
    if (!m_applyingSelectionStyle && selectedIsCounter())
        m_model.restyleSelected(
            Change{.fontSize = m_style.counterSize, .onlyKind = AnnotationKind::counter});
    markDirty(dirtyStrip);
}

void EditorView::setHandDrawn(bool on)
{
    // No observer: the hand-drawn chip stores and applies the look itself.
    if (store(m_style.handDrawn, on))
        markDirty(dirtyStrip);
}

void EditorView::setDashStyle(LineDashStyle style)
{
    if (!store(m_style.dashStyle, style))
        return;
    CapturePreferences::setLastDashStyle(style);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.dashStyle = style});
    markDirty(dirtyStrip);
}

void EditorView::setStartCap(ArrowCap cap)
{
    if (!store(m_style.startCap, cap))
        return;
    CapturePreferences::setLastStartCap(cap);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.startCap = cap});
    markDirty(dirtyStrip);
}

void EditorView::setEndCap(ArrowCap cap)
{
    if (!store(m_style.endCap, cap))
        return;
    CapturePreferences::setLastEndCap(cap);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.endCap = cap});
    markDirty(dirtyStrip);
}

void EditorView::setPathStyle(ArrowPathStyle style)
{
    if (!store(m_style.pathStyle, style))
        return;
    // A path loaded from the selection is not remembered either.
    if (!m_applyingSelectionStyle) {
        CapturePreferences::setLastPathStyle(style);
        m_model.restyleSelected(Change{.pathStyle = style});
    }
    markDirty(dirtyStrip);
}

void EditorView::setArrowType(ArrowType type)
{
    if (!store(m_style.arrowType, type))
        return;
    CapturePreferences::setLastArrowType(type);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.arrowType = type});
    markDirty(dirtyStrip);
}

void EditorView::setConcealType(ConcealType type)
{
    if (!store(m_style.concealType, type))
        return;
    CapturePreferences::setLastConcealType(type);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.concealType = type});
    markDirty(dirtyStrip);
}

void EditorView::setBlurStrength(double strength)
{
    if (!store(m_style.blurStrength, strength))
        return;
    CapturePreferences::setLastBlurStrength(strength);
    if (!m_applyingSelectionStyle) {
        m_model.restyleSelected(Change{.blurStrength = strength});
        // Also without a selection: each change of a slider run replaces the pending rebuild,
        // so the run ends in one.
        m_model.rebuildPreview(0.08);
    }
    markDirty(dirtyStrip);
}

void EditorView::setEraseMatchesBackground(bool on)
{
    // Not remembered: every editor starts matching the background.
    if (store(m_style.eraseMatchesBackground, on))
        markDirty(dirtyStrip);
}

void EditorView::setShapeFill(ShapeFill fill)
{
    if (!store(m_style.shapeFill, fill))
        return;
    CapturePreferences::setLastShapeFill(fill);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.shapeFill = fill});
    markDirty(dirtyStrip);
}

void EditorView::setMarkupTextStyle(MarkupTextStyle style)
{
    if (!store(m_style.markupTextStyle, style))
        return;
    CapturePreferences::setLastTextStyle(style);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.markupTextStyle = style});
    markDirty(dirtyStrip);
}

void EditorView::setTextBubble(bool on)
{
    if (!store(m_style.textBubble, on))
        return;
    CapturePreferences::setLastTextBubble(on);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.textBubble = on});
    markDirty(dirtyStrip);
}

void EditorView::setShapeCorrection(bool on)
{
    if (!store(m_style.shapeCorrection, on))
        return;
    CapturePreferences::setLastShapeCorrection(on);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.shapeCorrection = on});
    markDirty(dirtyStrip);
}

void EditorView::setRectangleStyle(RectangleStyle style)
{
    if (!store(m_style.rectangleStyle, style))
        return;
    CapturePreferences::setLastRectangleStyle(style);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.rectangleStyle = style});
    markDirty(dirtyStrip);
}

void EditorView::setSpotlightShape(SpotlightShape shape)
{
    if (!store(m_style.spotlightShape, shape))
        return;
    CapturePreferences::setLastSpotlightShape(shape);
    if (!m_applyingSelectionStyle)
        m_model.restyleSelectedSpotlight(shape);
    markDirty(dirtyStrip);
}

void EditorView::setPreviewFrameInEditor(bool on)
{
    if (!store(m_previewFrameInEditor, on))
        return;
    // Stored before the window grows: its sizing reads the stored setting.
    CapturePreferences::setPreviewFrameInEditor(on);
    if (on && m_model.frameStyle().hasVisibleBackdrop())
        CapturePreferences::setApplyFrameOnExport(true);
    emit windowGrowthWanted();
    markDirty(dirtyCanvas);
}

// ---- Loading the selection's style ----

void EditorView::syncStyleWithSelection()
{
    const std::vector<const Annotation *> selected = selectedNotes();
    if (selected.empty())
        return;
    const Annotation &first = *selected.front();
    Batch batch(*this);
    // The guard covers exactly the observers of the writes below, which run inside them.
    const bool outer = std::exchange(m_applyingSelectionStyle, true);
    using K = AnnotationKind;
    const bool isArrow = first.kind == K::arrow;
    const bool isConceal = first.kind == K::conceal;
    const bool isText = first.kind == K::text;

    if (shared(selected, &Annotation::handDrawn))
        setHandDrawn(first.handDrawn);
    if (first.supportsLineWidth() && shared(selected, &Annotation::lineWidth))
        setLineWidth(first.lineWidth);
    if (first.supportsColor() && shared(selected, &Annotation::color))
        setInk(first.color);
    if (first.supportsFontSize() && shared(selected, &Annotation::fontSize)) {
        if (first.kind == K::counter)
            setCounterSize(first.fontSize);
        else
            setFontSize(first.fontSize);
    }
    if (first.supportsDash() && shared(selected, &Annotation::dashStyle))
        setDashStyle(first.dashStyle);
    if (isArrow && shared(selected, &Annotation::startCap))
        setStartCap(first.startCap);
    if (isArrow && shared(selected, &Annotation::endCap))
        setEndCap(first.endCap);
    if (isArrow && shared(selected, &Annotation::arrowType))
        setArrowType(first.arrowType);
    if (isArrow && shared(selected, &Annotation::pathStyle))
        setPathStyle(first.pathStyle);
    // Every kind carries a conceal type, so any selection can load one.
    if (shared(selected, &Annotation::concealType))
        setConcealType(first.concealType);
    if (isConceal && shared(selected, &Annotation::blurStrength))
        setBlurStrength(first.blurStrength);
    if (isConceal && first.concealType == ConcealType::erase &&
        shared(selected, &Annotation::eraseMatchesBackground))
        setEraseMatchesBackground(first.eraseMatchesBackground);
    if (first.kind == K::spotlight && shared(selected, &Annotation::spotlightShape))
        setSpotlightShape(first.spotlightShape);
    if (first.supportsShapeFill() && shared(selected, &Annotation::shapeFill))
        setShapeFill(first.shapeFill);
    if (isText && shared(selected, &Annotation::textStyle))
        setMarkupTextStyle(first.textStyle);
    if (isText && shared(selected, &Annotation::textBubble))
        setTextBubble(first.textBubble);
    if (first.supportsShapeFill() && shared(selected, &Annotation::shapeCorrection))
        setShapeCorrection(first.shapeCorrection);
    if (first.kind == K::rectangle && shared(selected, &Annotation::rectangleStyle))
        setRectangleStyle(first.rectangleStyle);

    m_applyingSelectionStyle = outer;
}

// ---- Actions of the strip's controls ----

void EditorView::applyInk(const QColor &color)
{
    Batch batch(*this);
    setInk(color);
    CapturePreferences::setLastInkHex(peltoHex(color));
    // A picked colour replaces the surrounding colour of new erase patches.
    if (m_tool == EditorTool::conceal && m_style.concealType == ConcealType::erase)
        setEraseMatchesBackground(false);
    m_model.restyleSelected(Change{.color = color});
}

void EditorView::toggleHandDrawn()
{
    Batch batch(*this);
    setHandDrawn(!m_style.handDrawn);
    CapturePreferences::setLastHandDrawn(m_style.handDrawn);
    if (!m_applyingSelectionStyle && !m_model.selectedAnnotationIDs().isEmpty())
        m_model.setHandDrawn(m_style.handDrawn);
}

void EditorView::matchEraseBackground()
{
    Batch batch(*this);
    setEraseMatchesBackground(true);
    // Also when the field held true already: a mixed selection still has notes to switch.
    if (!m_applyingSelectionStyle)
        m_model.restyleSelected(Change{.eraseMatchesBackground = true});
}

void EditorView::openBackdrop()
{
    Batch batch(*this);
    setPreviewFrameInEditor(true);
    CapturePreferences::setPreviewFrameInEditor(true);
    setShowBackdrop(true);
    emit windowGrowthWanted();
}

} // namespace vintrel
