// The editor's state: construction from the preferences, the setters, the batches of changes
// that redraw the screen once, and what the view follows of the model.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Tokens/DesignContext.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorPopover.h"
#include "Editor/EditorToolbar.h"
#include "Editor/EditorWindowController.h"
#include "Editor/InstrumentsBar.h"
#include "Editor/PropertiesStrip.h"
#include "Editor/ToastBanner.h"
#include "Editor/Tools/CanvasPointer.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "Markup/HexColor.h"

#include <QKeyEvent>
#include <QPointer>

namespace vintrel {

const std::vector<double> &EditorView::strokeWidths()
{
    static const std::vector<double> widths{2, 3, 4, 6, 8, 12};
    return widths;
}

const std::vector<double> &EditorView::counterSizes()
{
    static const std::vector<double> sizes{10, 12, 14, 16, 18, 22, 28};
    return sizes;
}

const std::vector<double> &EditorView::textSizes()
{
    static const std::vector<double> sizes{14, 18, 24, 32, 48};
    return sizes;
}

namespace {

// The tool styles the last editor left. Each getter reads afresh and never fails: a stored value
// that is missing or unusable gives the default, sizes come clamped, and bad ink text gives
// opaque red. Erase patches match the background in every new editor.
ToolStyle rememberedToolStyle()
{
    return ToolStyle{
        .ink = colorFromPeltoHex(CapturePreferences::lastInkHex()),
        .lineWidth = CapturePreferences::lastLineWidth(),
        .fontSize = CapturePreferences::lastFontSize(),
        .counterSize = CapturePreferences::lastCounterSize(),
        .labelText = CapturePreferences::lastLabelText(),
        .handDrawn = CapturePreferences::lastHandDrawn(),
        .dashStyle = CapturePreferences::lastDashStyle(),
        .startCap = CapturePreferences::lastStartCap(),
        .endCap = CapturePreferences::lastEndCap(),
        .pathStyle = CapturePreferences::lastPathStyle(),
        .arrowType = CapturePreferences::lastArrowType(),
        .concealType = CapturePreferences::lastConcealType(),
        .spotlightShape = CapturePreferences::lastSpotlightShape(),
        .blurStrength = CapturePreferences::lastBlurStrength(),
        .eraseMatchesBackground = true,
        .shapeFill = CapturePreferences::lastShapeFill(),
        .markupTextStyle = CapturePreferences::lastTextStyle(),
        .textBubble = CapturePreferences::lastTextBubble(),
        .shapeCorrection = CapturePreferences::lastShapeCorrection(),
        .rectangleStyle = CapturePreferences::lastRectangleStyle(),
    };
}

} // namespace

EditorView::EditorView(AppModel &model, QWidget *parent) : EditorView(model, Setup{}, parent) {}

EditorView::EditorView(AppModel &model, Setup setup, QWidget *parent)
    : QWidget(parent), m_model(model), m_setup(std::move(setup)), m_style(rememberedToolStyle()),
      m_pointer(std::make_unique<CanvasPointer>(*this)),
      m_previewFrameInEditor(CapturePreferences::previewFrameInEditor())
{
    // Keys reach the screen wherever the pointer is; the bars' controls never take the focus.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(minimumScreenSize);
    m_seenSelection = m_model.selectedAnnotationIDs();
    m_seenFrameStyle = m_model.frameStyle();
    m_seenCanvasFitNonce = m_model.canvasFitNonce();
    buildScreen();
    m_shownContextID = propertiesContextID();
    observeModel();
}

EditorView::~EditorView()
{
    // The screen's parts call back into the view: a popover says it was dismissed when the
    // window closes, the canvas ends its press when hidden, the panels pass on their notices.
    // QWidget's destructor would close the window and take them down only once this class is
    // gone; they go here, while the view is whole, the last made first (a popover before the
    // bar it hangs from). Taken down, not closed, they change nothing the user chose.
    std::vector<QPointer<QWidget>> parts;
    for (QWidget *part : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        parts.emplace_back(part);
    // A part may take a sibling with it (a shadow its surface).
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        delete part->data();
}

CaptureIntelligence &EditorView::intelligence() const
{
    return m_setup.intelligence ? *m_setup.intelligence : CaptureIntelligence::shared();
}

bool EditorView::reduceMotion() const
{
    return designContext::reduceMotion();
}

void EditorView::markDirty(unsigned what)
{
    m_dirty |= what;
    if (m_batchDepth == 0)
        refresh();
}

void EditorView::refresh()
{
    // A redraw can set off a change (the palette reports the ink it now shows); the running
    // loop picks that up rather than redrawing inside itself.
    if (m_refreshing)
        return;
    m_refreshing = true;
    while (m_dirty != 0) {
        const unsigned dirty = std::exchange(m_dirty, 0u);
        ++m_redrawCount;
        if (dirty & dirtyInstruments)
            m_instruments->refresh();
        if (dirty & dirtyStrip) {
            const QString context = propertiesContextID();
            // A new tool or selection replaces the contents; a new value updates them in place.
            const bool replaced = context != m_shownContextID;
            m_shownContextID = context;
            m_strip->refresh(replaced);
        }
        if (dirty & dirtyToolbar)
            m_toolbar->refresh();
        if (dirty & dirtyCanvas)
            m_canvasArea->refresh();
        if (dirty & dirtyToast)
            m_toastBanner->setMessage(m_toast);
        if (dirty & dirtyTitle)
            syncWindowChrome();
    }
    m_refreshing = false;
}

// ---- Setters of the plain fields ----

void EditorView::setTool(EditorTool tool)
{
    if (!store(m_tool, tool))
        return;
    // Choosing a tool stores nothing and restyles nothing.
    markDirty(dirtyInstruments | dirtyStrip);
}

void EditorView::chooseTool(EditorTool tool)
{
    if (tool == m_tool)
        return;
    m_instruments->slidePillTo(tool);
    setTool(tool);
}

void EditorView::setZoom(double zoom)
{
    if (store(m_zoom, zoom))
        markDirty(dirtyToolbar | dirtyCanvas);
}

void EditorView::setFitZoom(bool fit)
{
    if (store(m_fitZoom, fit))
        markDirty(dirtyToolbar | dirtyCanvas);
}

void EditorView::setHover(std::optional<QPointF> point, std::optional<QColor> color)
{
    const bool moved = store(m_hoverPoint, point);
    if (store(m_hoverColor, color) || moved)
        markDirty(dirtyToolbar);
}

void EditorView::setShowBackdrop(bool show)
{
    if (!store(m_showBackdrop, show))
        return;
    Batch batch(*this);
    if (show)
        showBackdropPopover();
    else if (m_backdropPopover)
        m_backdropPopover->dismiss();
    markDirty(dirtyInstruments);
}

void EditorView::setEditorFocused(bool focused)
{
    m_editorFocused = focused;
    if (focused)
        setFocus(Qt::OtherFocusReason);
    else if (hasFocus())
        clearFocus();
}

void EditorView::setEditingText(std::optional<Annotation> note)
{
    const std::optional<QUuid> before =
        m_editingText ? std::optional(m_editingText->id) : std::nullopt;
    m_editingText = std::move(note);
    const std::optional<QUuid> after =
        m_editingText ? std::optional(m_editingText->id) : std::nullopt;
    if (before == after)
        return;
    Batch batch(*this);
    // The inline editor takes the keyboard while it is open; the markup it edits is drawn
    // live, left out of the preview.
    if (!m_editingText) {
        m_model.endLiveEdit();
        setEditorFocused(true);
    } else {
        setInlineTextDraft(m_editingText->text);
        setEditorFocused(false);
        m_model.beginLiveEdit({m_editingText->id});
    }
    markDirty(dirtyCanvas);
}

void EditorView::setInlineTextDraft(const QString &text)
{
    if (!store(m_inlineTextDraft, text))
        return;
    if (m_editingText)
        m_model.liveFitText(m_editingText->id, m_inlineTextDraft);
}

// ---- Following the model ----

void EditorView::observeModel()
{
    // Only what the screen shows: the status line, the history and the recording never
    // redraw the editor.
    m_followed += connect(&m_model, &AppModel::markupChanged, this, &EditorView::followMarkup);
    m_followed +=
        connect(&m_model, &AppModel::selectionChanged, this, &EditorView::followSelection);
    m_followed += connect(&m_model, &AppModel::captureChanged, this, &EditorView::followCapture);
    m_followed +=
        connect(&m_model, &AppModel::frameStyleChanged, this, &EditorView::followFrameStyle);
    auto retitle = [this] { markDirty(dirtyTitle); };
    m_followed += connect(&intelligence(), &CaptureIntelligence::phaseChanged, this, retitle);
    // A change of units redraws the sizes and rulers at once.
    m_followed += capturePreferenceKeys::showLogicalPixels.follow(
        this, [this](bool) { markDirty(dirtyToolbar | dirtyCanvas | dirtyStrip); });
}

void EditorView::followMarkup()
{
    Batch batch(*this);
    // The style of the selection may have changed under it; while the sync writes the tool
    // styles, their restyles are its own.
    if (!m_applyingSelectionStyle)
        syncStyleWithSelection();
    // The markup and the undo steps.
    markDirty(dirtyToolbar | dirtyStrip | dirtyCanvas);
}

void EditorView::followSelection()
{
    Batch batch(*this);
    // Every assignment announces, an equal one too; only another selection takes the focus.
    if (m_model.selectedAnnotationIDs() != m_seenSelection) {
        m_seenSelection = m_model.selectedAnnotationIDs();
        if (!m_editingText)
            setEditorFocused(true);
        syncStyleWithSelection();
    }
    markDirty(dirtyStrip | dirtyCanvas);
}

void EditorView::followCapture()
{
    Batch batch(*this);
    if (m_model.canvasFitNonce() != m_seenCanvasFitNonce) {
        m_seenCanvasFitNonce = m_model.canvasFitNonce();
        setFitZoom(true);
        setZoom(1);
    }
    // The image, its size and its title.
    markDirty(dirtyToolbar | dirtyStrip | dirtyCanvas | dirtyTitle);
}

void EditorView::followFrameStyle()
{
    Batch batch(*this);
    if (m_model.frameStyle() != m_seenFrameStyle) {
        m_seenFrameStyle = m_model.frameStyle();
        // Stored first: the window's growth reads the stored style.
        CapturePreferences::setFrameStyle(m_seenFrameStyle);
        emit windowGrowthWanted();
    }
    markDirty(dirtyCanvas);
}

// ---- Events ----

bool EditorView::event(QEvent *event)
{
    // A release can be lost to another window; the gesture must not wait for it.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)
        cancelGesture();
    // Tab and Shift+Tab copy colours here; they must not move the focus.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return key->isAccepted();
        }
    }
    return QWidget::event(event);
}

void EditorView::keyPressEvent(QKeyEvent *event)
{
    // Holding a key acts once.
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    const KeyResult result = handleKey(EditorKeyPress::from(*event));
    event->setAccepted(result == KeyResult::handled);
}

void EditorView::focusInEvent(QFocusEvent *event)
{
    m_editorFocused = true;
    QWidget::focusInEvent(event);
}

void EditorView::focusOutEvent(QFocusEvent *event)
{
    m_editorFocused = false;
    QWidget::focusOutEvent(event);
}

void EditorView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setEditorFocused(true);
    syncWindowChrome();
}

} // namespace vintrel
