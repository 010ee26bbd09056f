#pragma once

#include "Editor/EditorKeyPress.h"
#include "Editor/Tools/CanvasGesture.h"
#include "Editor/Tools/CanvasGestureState.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Foundation/ScopedConnections.h"
#include "Intelligence/Recognition/OCRService.h"
#include "Markup/Annotation.h"
#include "Markup/EditorTool.h"
#include "Markup/ImageGeometry.h"
#include "Markup/MarkupStyles.h"
#include "Markup/ToolStyle.h"
#include "Rendering/ExportError.h"
#include "Rendering/FrameStyle.h"

#include <QColor>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

class AppModel;
class CanvasPointer;
class CaptureIntelligence;
class EditorCanvasArea;
class EditorPopover;
class EditorToolbar;
class InstrumentsBar;
class PropertiesStrip;
class ToastBanner;

// The annotation editor's screen around one capture: the window toolbar (commands and
// readouts), the instruments bar of tools, the properties strip, the canvas area and the
// toast. It holds the editor's own state: the current tool and the twenty tool styles (one
// ToolStyle), zoom, the canvas's gestures (CanvasPointer), the pointer readings and the
// short-lived feedback. The capture, its markup, the selection and undo live in the model,
// which it changes only through its operations.
//
// Every setter ignores a value equal to the one held; otherwise it stores the value and runs
// that field's observer at once (remembering a tool style in the preferences, restyling the
// selection, asking the window to grow), then redraws what shows the field. Loading the selection's
// style into the tool styles (syncStyleWithSelection) sets a guard for its own writes, so
// those never restyle the selection back; the guard is down again when it returns.
//
// Built anew for each presented capture, from the preferences read once. GUI thread only.
// Delays run through Scheduler::shared().
class EditorView : public QWidget {
    Q_OBJECT

public:
    // Recognises the text of an image; the default is OCRService::recognize.
    using TextRecognizer =
        std::function<void(const Image &, QObject *context, OCRService::TextHandler done)>;
    struct Setup {
        TextRecognizer recognizeText;                // null: OCRService::recognize
        CaptureIntelligence *intelligence = nullptr; // null: CaptureIntelligence::shared()
    };

    // Heights of the two bars, in points.
    static constexpr int instrumentsBarHeight = 34;
    static constexpr int propertiesStripHeight = 34;
    // The screen is never smaller than this, in points.
    static constexpr QSize minimumScreenSize{520, 400};
    // How long a toast and the Save check mark stay (a failure's toast stays
    // failureNotice::seconds), and how long a copied colour stays marked, in seconds.
    static constexpr double toastSeconds = 1.4;
    static constexpr double copiedColorSeconds = 1.6;
    // Stroke widths of the stroke menu and sizes of the counter and text menus, in points.
    static const std::vector<double> &strokeWidths();
    static const std::vector<double> &counterSizes();
    static const std::vector<double> &textSizes();
    // The blur-strength slider's range.
    static constexpr double minimumBlurStrength = 0.15;
    static constexpr double maximumBlurStrength = 1;

    explicit EditorView(AppModel &model, QWidget *parent = nullptr);
    EditorView(AppModel &model, Setup setup, QWidget *parent = nullptr);
    ~EditorView() override;

    AppModel &model() const { return m_model; }

    // ---- Tool and tool styles ----
    EditorTool tool() const { return m_tool; }
    // The twenty styles new notes are drawn with.
    const ToolStyle &toolStyle() const { return m_style; }
    void setTool(EditorTool tool);
    // Chooses a tool as a click on its button does: the highlight slides to it.
    void chooseTool(EditorTool tool);
    QColor ink() const { return m_style.ink; }
    void setInk(const QColor &ink);
    double lineWidth() const { return m_style.lineWidth; }
    void setLineWidth(double width);
    double fontSize() const { return m_style.fontSize; }
    void setFontSize(double size);
    double counterSize() const { return m_style.counterSize; }
    void setCounterSize(double size);
    QString labelText() const { return m_style.labelText; }
    bool handDrawn() const { return m_style.handDrawn; }
    void setHandDrawn(bool on);
    LineDashStyle dashStyle() const { return m_style.dashStyle; }
    void setDashStyle(LineDashStyle style);
    ArrowCap startCap() const { return m_style.startCap; }
    void setStartCap(ArrowCap cap);
    ArrowCap endCap() const { return m_style.endCap; }
    void setEndCap(ArrowCap cap);
    ArrowPathStyle pathStyle() const { return m_style.pathStyle; }
    void setPathStyle(ArrowPathStyle style);
    ArrowType arrowType() const { return m_style.arrowType; }
    void setArrowType(ArrowType type);
    ConcealType concealType() const { return m_style.concealType; }
    void setConcealType(ConcealType type);
    SpotlightShape spotlightShape() const { return m_style.spotlightShape; }
    void setSpotlightShape(SpotlightShape shape);
    double blurStrength() const { return m_style.blurStrength; }
    void setBlurStrength(double strength);
    bool eraseMatchesBackground() const { return m_style.eraseMatchesBackground; }
    void setEraseMatchesBackground(bool on);
    ShapeFill shapeFill() const { return m_style.shapeFill; }
    void setShapeFill(ShapeFill fill);
    MarkupTextStyle markupTextStyle() const { return m_style.markupTextStyle; }
    void setMarkupTextStyle(MarkupTextStyle style);
    bool textBubble() const { return m_style.textBubble; }
    void setTextBubble(bool on);
    bool shapeCorrection() const { return m_style.shapeCorrection; }
    void setShapeCorrection(bool on);
    RectangleStyle rectangleStyle() const { return m_style.rectangleStyle; }
    void setRectangleStyle(RectangleStyle style);

    // ---- Zoom ----
    // With fitZoom on the canvas fits the capture and `zoom` is not used for the scale.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    bool fitZoom() const { return m_fitZoom; }
    void setFitZoom(bool fit);

    // ---- Canvas state ----
    CanvasGestureState &gesture();
    const CanvasGestureState &gesture() const;
    // What the gestures in progress show on the canvas.
    GestureDraft gestureDraft() const;
    // The pointer over the capture, in the canvas's view points, and the capture's pixel
    // colour there; none once the pointer has left.
    std::optional<QPointF> hoverPoint() const { return m_hoverPoint; }
    std::optional<QColor> hoverColor() const { return m_hoverColor; }
    void setHover(std::optional<QPointF> point, std::optional<QColor> color);
    // The colour last copied and its text, while the readout shows them.
    std::optional<QColor> copiedColor() const { return m_copiedColor; }
    std::optional<QString> copiedHex() const { return m_copiedHex; }

    // ---- Backdrop, inline text, feedback ----
    bool showBackdrop() const { return m_showBackdrop; }
    void setShowBackdrop(bool show);
    bool previewFrameInEditor() const { return m_previewFrameInEditor; }
    void setPreviewFrameInEditor(bool on);
    // The text note open in the inline editor.
    const std::optional<Annotation> &editingText() const { return m_editingText; }
    void setEditingText(std::optional<Annotation> note);
    QString inlineTextDraft() const { return m_inlineTextDraft; }
    void setInlineTextDraft(const QString &text);
    std::optional<QString> toast() const { return m_toast; }
    bool saveConfirmed() const { return m_saveConfirmed; }
    bool ocrBusy() const { return m_ocrBusy; }
    bool applyingSelectionStyle() const { return m_applyingSelectionStyle; }
    // Whether the editor screen holds the keyboard focus; true moves the focus to it.
    bool editorFocused() const { return m_editorFocused; }
    void setEditorFocused(bool focused);
    // The desktop's reduce-motion setting.
    bool reduceMotion() const;

    // ---- Window title ----
    // The capture title, else the product's display name; used verbatim.
    QString editorWindowTitle() const;
    // "Naming…" while the current capture is being named and has no title yet, else the
    // capture summary.
    QString editorWindowSubtitle() const;
    bool namingThisShot() const;

    // ---- Keyboard ----
    KeyResult handleKey(const EditorKeyPress &press);
    // Deletes the selection, as one undo step; nothing without one.
    void deleteMarkup();
    // The Ctrl shortcuts: undo, redo, copy, save, select all, duplicate, new wobble, zoom.
    KeyResult handleCommandKey(const EditorKeyPress &press);
    // Moves the selection by an arrow key: 1 point, 10 with Shift, y up. Ignored without a
    // selection or for any other key.
    KeyResult nudge(const EditorKeyPress &press);
    // The Escape action of the preferences, once there is nothing left to peel back.
    void performEscapeAction();

    // ---- Tool styles and the selection ----
    // Loads the style the selected notes share into the tool styles, without restyling them.
    void syncStyleWithSelection();
    // The colour well's pick: the ink, remembered and applied to the selection.
    void applyInk(const QColor &color);
    // The hand-drawn chip: flips the look, remembers it and applies it to the selection.
    void toggleHandDrawn();
    // The match chip: erase patches take the surrounding colour again, selection included.
    void matchEraseBackground();
    // The Backdrop button and the K key: frame preview on, popover open, window grown.
    void openBackdrop();

    // ---- Selection predicates: the tool is of that kind, or a selected note is ----
    bool selectedIsArrow() const;
    bool selectedIsText() const;
    bool selectedIsCounter() const;
    bool selectedIsRuler() const;
    bool selectedIsConceal() const;
    bool selectedIsSpotlight() const;
    bool selectedIsShape() const;
    // The first selected arrow is classic; with none selected, the arrow tool draws classic.
    bool selectedArrowIsClassic() const;
    bool selectedHasDashableNonArrow() const;
    // The number the next counter takes: one past the highest step, "1" without counters.
    QString nextCounterLabel() const;

    // ---- Properties strip ----
    // The hint at the end of the strip.
    QString activeHint() const;
    // Names the strip's contents: the tool and the selected ids, sorted. A new value replaces
    // the contents with a transition.
    QString propertiesContextID() const;
    // "XS" … "3XL" for the counter menu's sizes.
    static QString counterSizeLabel(double size);

    // ---- Commands ----
    // Puts the finished image on the clipboard as PNG; then closes the window or says "Copied".
    void copyImage(bool closeAfter = false);
    // Saves the finished image into the screenshots folder and shows the outcome.
    void saveImage();
    // Asks where to save the finished image and saves it there. Only a save this call made
    // is confirmed ("Saved …" and the check mark); a failure says so; a dismissal shows
    // nothing.
    void saveImageAs();
    // Pins the finished image on screen.
    void pinShot();
    // Recognises the capture's text and copies it, else the capture's QR codes.
    void runOCR();
    void revealScreenshotsFolder();

    // ---- Readouts ----
    // "W × H pt", or "W × H px" when sizes are shown in bitmap pixels.
    static QString dimensionLabel(const Image &image);
    // "Fit", or the zoom in whole percent.
    QString zoomLabel() const;
    // The copied colour, else the colour under the pointer, else the ink; and its text.
    QColor displayedColor() const;
    QString displayedColorText() const;
    // Copies a colour's text in the preferred format, marks it in the readout for 1.6 s.
    void copyColor(const QColor &color);
    void copyDisplayedColor();
    void copyHoverColor();
    // Copies the darkest colour within 10 points of the pointer: text on a light ground.
    // Nothing without a capture or with the pointer off the canvas.
    void copyTextColor();

    // ---- What the canvas and the commands share ----
    // Shows a toast message for 1.4 s (a failure for failureNotice::seconds), unless a newer
    // one replaces it.
    void flash(const QString &message);
    // Closes the window the view is shown in, as its close button would; nothing for a view
    // that is its own window or not on screen.
    void closeWindow();
    // The Save button's check mark for 1.4 s.
    void pulseSaveConfirmed();
    // The capture with its markup and layers, inside the frame when exports carry it. An
    // error without a capture, or when a concealed area could not be hidden.
    Result<Image, ExportError> composed() const;
    // Drops the drawing in progress.
    void resetDraft();
    // Stores the inline editor's text in its note (one undo step) and closes the editor.
    void commitEditingText();

    // ---- Pointer road of the canvas ----
    // The canvas's left-button gestures, as its mouse catcher reports them. `at` is in the
    // canvas's view points (origin top-left, y down, zoom applied, not clamped); `layout` is
    // where the capture sat in the render the pointer saw; `imageSize` is the capture's size in
    // image points (zero without one). Ctrl counts as Command and Alt as Option. Each is handed
    // to the gesture objects of CanvasPointer. The gesture lives in gesture(): its draft and
    // marquee points are stored in image points, so a zoom or scroll mid-drag never moves them.
    // Every model change goes through the model's editing operations.
    //
    // A press: picks a handle of the selection, selects or toggles the note under the pointer
    // and arms a move, a bend or a text edit, or, on empty canvas, arms a draft or a marquee.
    void mousePressed(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                      Qt::KeyboardModifiers modifiers);
    // The second (or later) press of a multi-click: selects the note under the pointer, opens
    // a text note for typing, straightens an arrow.
    void doubleClick(QPointF at, const ImageGeometry::Layout &layout);
    // A move with the button held: nothing until 3 view points from the press, then a
    // selection drag (move, handle, bend; one undo step), a draft, or a marquee.
    void mouseDragged(QPointF at, const ImageGeometry::Layout &layout,
                      Qt::KeyboardModifiers modifiers);
    // The release: ends the selection drag, commits the draft, opens a clicked text note,
    // places a text box or counter on a click, marks a flood-filled region (Alt-click with the
    // select tool) or sets the marquee; then clears the gesture.
    void mouseReleased(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                       Qt::KeyboardModifiers modifiers);
    // Ends a gesture whose release will not come (grab lost, window deactivated or hidden, a
    // new capture): a selection drag ends as at a release, a draft or marquee is dropped.
    void cancelGesture();
    // The keyboard's modifiers now, for the Shift constraint of a draft, which follows the key
    // rather than the event. Tests replace the source; null restores the keyboard.
    static void setKeyboardModifiersForTesting(std::function<Qt::KeyboardModifiers()> source);

    // Turns a finished drawing gesture into one new note of the current tool, as one undo
    // step: `from` and `to` are its first and last points in image points (equal for a click);
    // the path, bend and seed come from the draft in gesture(). A text box opens for typing.
    // Nothing without a capture or with a tool that draws nothing.
    void commit(Point from, Point to);

    // The widgets of the screen, for the window and for tests.
    EditorToolbar *toolbar() const { return m_toolbar; }
    InstrumentsBar *instrumentsBar() const { return m_instruments; }
    PropertiesStrip *propertiesStrip() const { return m_strip; }
    EditorCanvasArea *canvasArea() const { return m_canvasArea; }
    ToastBanner *toastBanner() const { return m_toastBanner; }
    // The Backdrop popover while it exists.
    EditorPopover *backdropPopover() const { return m_backdropPopover; }
    // How many times parts of the screen were redrawn to follow a change; tests read it to
    // see that a change the screen does not show costs nothing.
    int redrawCountForTesting() const { return m_redrawCount; }

signals:
    // The frame or its preview changed so that the window may need to grow (never shrink) to
    // show the capture at its own size; emitted once the stored setting is written.
    void windowGrowthWanted();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What a change asks to redraw; collected while a batch of changes runs.
    enum Dirty : unsigned {
        dirtyInstruments = 1u << 0,
        dirtyStrip = 1u << 1,
        dirtyToolbar = 1u << 2,
        dirtyCanvas = 1u << 3,
        dirtyToast = 1u << 4,
        dirtyTitle = 1u << 5,
    };
    // Collects the redraws of the changes made while it lives, and runs them once at the end
    // of the outermost batch.
    class Batch {
    public:
        explicit Batch(EditorView &view) : m_view(view) { ++m_view.m_batchDepth; }
        ~Batch()
        {
            if (--m_view.m_batchDepth == 0 && m_view.m_dirty != 0)
                m_view.refresh();
        }
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        EditorView &m_view;
    };

    void buildScreen();
    void observeModel();
    void followMarkup();
    void followSelection();
    void followCapture();
    void followFrameStyle();
    void markDirty(unsigned what);
    void refresh();
    void syncWindowChrome();
    void showBackdropPopover();
    void scheduleToastClear(const QString &message);
    void ocrFinished(const std::optional<QUuid> &shot, const QStringList &qrAtStart,
                     Result<QString, OCRError> recognized);
    // Stores a value unless it equals the one held; true when it stored.
    template <typename T> static bool store(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }
    std::vector<const Annotation *> selectedNotes() const;
    bool anySelected(const std::function<bool(const Annotation &)> &test) const;
    CaptureIntelligence &intelligence() const;

    AppModel &m_model;
    const Setup m_setup;

    EditorTool m_tool = EditorTool::select;
    ToolStyle m_style;
    double m_zoom = 1;
    bool m_fitZoom = true;
    const std::unique_ptr<CanvasPointer> m_pointer;
    std::optional<QPointF> m_hoverPoint;
    std::optional<QColor> m_hoverColor;
    std::optional<QColor> m_copiedColor;
    std::optional<QString> m_copiedHex;
    bool m_showBackdrop = false;
    std::optional<Annotation> m_editingText;
    std::optional<QString> m_toast;
    bool m_saveConfirmed = false;
    bool m_ocrBusy = false;
    int m_ocrRuns = 0;
    bool m_applyingSelectionStyle = false;
    QString m_inlineTextDraft;
    bool m_previewFrameInEditor;
    bool m_editorFocused = false;

    // What the view last saw of the model's values that set off more than a redraw.
    QSet<QUuid> m_seenSelection;
    FrameStyle m_seenFrameStyle;
    std::int64_t m_seenCanvasFitNonce = 0;
    int m_batchDepth = 0;
    unsigned m_dirty = 0;
    bool m_refreshing = false;
    int m_redrawCount = 0;
    QString m_shownContextID;

    EditorToolbar *m_toolbar = nullptr;
    InstrumentsBar *m_instruments = nullptr;
    PropertiesStrip *m_strip = nullptr;
    EditorCanvasArea *m_canvasArea = nullptr;
    ToastBanner *m_toastBanner = nullptr;
    EditorPopover *m_backdropPopover = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
