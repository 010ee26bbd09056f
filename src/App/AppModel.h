#pragma once

#include "App/CaptureRequest.h"
#include "App/CaptureShot.h"
#include "App/EditHistory.h"
#include "App/EditorSnapshot.h"
#include "App/RecordingStatus.h"
#include "App/ThenAction.h"
#include "Capture/CaptureError.h"
#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"
#include "Foundation/SerialQueue.h"
#include "Markup/Annotation.h"
#include "Markup/ImageOverlay.h"
#include "Markup/LastRegion.h"
#include "Markup/MarkupStyles.h"
#include "Markup/ResizeGeometry.h"
#include "Rendering/ExportError.h"
#include "Rendering/FrameStyle.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

class CaptureViews;
class ComposedExport;
class MarkupPreview;
class RecordingError;
class RecordingService;
struct PeltoAIGenerateResponse;

// The program's one model: the capture being worked on (base image, markup, selection,
// marquee, image layers, preview), its undo history, the backdrop frame, the status line, the
// recent captures and the after-capture actions a URL asked for. Every capture road ends in it
// and every editing command changes it; windows observe it.
//
// GUI thread only. Every assignment of a published field, of an equal value too, emits the
// signal of the field's topic and then changed() once the value is stored; plain fields
// (pendingActions, currentShotID, restyleUndoOpen, isLiveEditing) emit nothing. A view
// follows the topics it shows, so an edit does not wake the tray and a status line does not
// redraw the editor. Positions are image points: origin at the capture's bottom-left, y up.
// No operation fails: one that cannot apply changes nothing.
class AppModel : public QObject {
    Q_OBJECT

public:
    using EditorSnapshot = vintrel::EditorSnapshot;

    // One style for restyleSelected(); an absent member leaves that style alone.
    struct StyleChange {
        std::optional<QColor> color{};
        std::optional<double> lineWidth{};
        std::optional<double> fontSize{};
        std::optional<LineDashStyle> dashStyle{};
        std::optional<ArrowCap> startCap{};
        std::optional<ArrowCap> endCap{};
        std::optional<ArrowPathStyle> pathStyle{};
        std::optional<ArrowType> arrowType{};
        std::optional<ConcealType> concealType{};
        std::optional<double> blurStrength{};
        std::optional<ShapeFill> shapeFill{};
        std::optional<MarkupTextStyle> markupTextStyle{};
        std::optional<bool> textBubble{};
        std::optional<bool> shapeCorrection{};
        std::optional<RectangleStyle> rectangleStyle{};
        std::optional<bool> eraseMatchesBackground{};
        // Only selected annotations of this kind take the change; none: every kind. A text
        // size and a counter size both travel as fontSize, so each names its own kind.
        std::optional<AnnotationKind> onlyKind{};
    };

    // What the model is made with; a null member means the program's own.
    struct Setup {
        // The screen recorder; the model installs its callbacks.
        std::unique_ptr<RecordingService> recording{};
        // The windows the model hands its work to, kept alive by the caller; null: the
        // shared views, looked up at each use, since the shell installs them after the model
        // may have been made.
        CaptureViews *views = nullptr;
    };

    // Reads the frame style and the desktop-icons preference once, and starts loading the
    // capture history in the background. The program uses shared(); tests make their own.
    explicit AppModel(QObject *parent = nullptr);
    explicit AppModel(Setup setup, QObject *parent = nullptr);
    ~AppModel() override;

    // Made on first use and never released.
    static AppModel &shared();
    // Replaces the process-wide model; null brings back the default, made again on next use.
    static void setSharedForTesting(std::shared_ptr<AppModel> model);

    // Depth of the undo stack.
    static constexpr int undoLimit = EditHistory::undoLimit;
    // Length of `history`: the history store's keep count.
    static int historyLimit();
    // Seconds without a new capture after which the memory a burst used goes back.
    static constexpr double quietDelay = 5;

    // ---- Published state ----
    // Base image of the capture; none before the first capture.
    const std::optional<Image> &capturedImage() const { return m_capturedImage; }
    void setCapturedImage(std::optional<Image> image);
    // Markup of the capture, in drawing order.
    const std::vector<Annotation> &annotations() const { return m_annotations; }
    void setAnnotations(std::vector<Annotation> annotations);
    const FrameStyle &frameStyle() const { return m_frameStyle; }
    void setFrameStyle(FrameStyle style);
    const QString &lastOCR() const { return m_lastOCR; }
    void setLastOCR(QString text);
    const QStringList &lastQR() const { return m_lastQR; }
    void setLastQR(QStringList payloads);
    // The one-line status text; "Ready" at start.
    const QString &status() const { return m_status; }
    void setStatus(QString status);
    bool isCaptureTranslateInFlight() const { return m_captureTranslateInFlight; }
    void setCaptureTranslateInFlight(bool inFlight);
    // Recent captures, newest first, at most historyLimit(). Only the current capture's entry
    // holds its image; the others hold their thumbnail, and historyImage() reads theirs back.
    const std::vector<CaptureShot> &history() const { return m_history; }
    void setHistory(std::vector<CaptureShot> history);
    const std::optional<LastRegion> &lastRegion() const { return m_lastRegion; }
    void setLastRegion(std::optional<LastRegion> region);
    // The capture with its markup and image layers drawn on it; the capture itself when there
    // is nothing to draw; none without a capture. Reading it carries out a rebuild still
    // waiting for the event loop, so no reader sees the markup as it was before an edit.
    const std::optional<Image> &previewImage() const;
    // Replaces a rebuild still waiting.
    void setPreviewImage(std::optional<Image> image);
    // A rebuild was asked for and waits for the event loop or the next read of the preview;
    // a view that will repaint anyway can leave the render to its paint.
    bool isPreviewRebuildPending() const { return m_previewStale; }
    const QString &captureTitle() const { return m_captureTitle; }
    void setCaptureTitle(QString title);
    const QString &captureSummary() const { return m_captureSummary; }
    void setCaptureSummary(QString summary);
    // The rectangle a crop cuts to, in image points.
    const std::optional<Rect> &marqueeRect() const { return m_marqueeRect; }
    void setMarqueeRect(std::optional<Rect> rect);
    // Grows by one whenever a crop or a growth changes the image size; the canvas and the editor
    // window refit then.
    std::int64_t canvasFitNonce() const { return m_canvasFitNonce; }
    void setCanvasFitNonce(std::int64_t nonce);
    // Changing it to a different set closes the open restyle step.
    const QSet<QUuid> &selectedAnnotationIDs() const { return m_selection; }
    void setSelectedAnnotationIDs(QSet<QUuid> ids);
    const std::vector<ImageOverlay> &imageOverlays() const { return m_overlays; }
    void setImageOverlays(std::vector<ImageOverlay> overlays);
    Point canvasOffset() const { return m_canvasOffset; }
    void setCanvasOffset(Point offset);
    Size canvasExtra() const { return m_canvasExtra; }
    void setCanvasExtra(Size extra);
    // Global screen coordinates, y up; none for a whole display.
    const std::optional<Rect> &recordingRegion() const { return m_recordingRegion; }
    void setRecordingRegion(std::optional<Rect> region);
    bool hideDesktopIcons() const { return m_hideDesktopIcons; }
    void setHideDesktopIcons(bool hide);
    // Oldest first; at most undoLimit.
    const std::vector<EditorSnapshot> &undoSnapshots() const { return m_edits.undoSnapshots(); }
    void setUndoSnapshots(std::vector<EditorSnapshot> snapshots);
    // Newest last.
    const std::vector<EditorSnapshot> &redoSnapshots() const { return m_edits.redoSnapshots(); }
    void setRedoSnapshots(std::vector<EditorSnapshot> snapshots);
    // States before each crop, newest last. Setting it emits like the stacks above.
    const std::vector<EditorSnapshot> &cropSnapshots() const { return m_edits.cropSnapshots(); }
    void setCropSnapshots(std::vector<EditorSnapshot> snapshots);

    // ---- Plain state ----
    // After-capture actions of the last URL command that made no capture of its own (or
    // whose capture did not come); the next presented capture without a request takes them.
    const std::vector<ThenAction> &pendingActions() const { return m_pendingActions; }
    void setPendingActions(std::vector<ThenAction> actions)
    {
        m_pendingActions = std::move(actions);
        ++m_pendingActionsChanges;
    }
    // The history entry of the capture; annotation edits are saved to it.
    const std::optional<QUuid> &currentShotID() const { return m_currentShotID; }
    void setCurrentShotID(std::optional<QUuid> id);
    // True while restyles of one selection share the undo step the first of them took.
    bool restyleUndoOpen() const { return m_restyleUndoOpen; }
    void setRestyleUndoOpen(bool open) { m_restyleUndoOpen = open; }
    bool isLiveEditing() const { return m_liveEditing; }

    // ---- Owned objects and derived values ----
    RecordingStatus &recordingStatus() { return m_recordingStatus; }
    const RecordingStatus &recordingStatus() const { return m_recordingStatus; }
    RecordingService &recording() { return *m_recording; }
    // Where the model's work opens: the editor, the popover, pins, reviews, the settings.
    CaptureViews &captureViews() const;
    bool isRecording() const { return m_recordingStatus.isRecording(); }
    double recordingElapsed() const { return m_recordingStatus.elapsed(); }
    bool canUndo() const { return m_edits.canUndo(); }
    bool canRedo() const { return m_edits.canRedo(); }
    bool canUncrop() const { return m_edits.canUncrop(); }

    // Opens the settings window, through the views, on the named pane or without naming one.
    void showSettings(const std::optional<QString> &tab);

    // Gives the shared services that report back to the model (AI naming, the translation
    // panel, the window picker's failures) their hooks to this model. shared() calls it once.
    void connectServices();

    // ---- Capture commands of the tray panel, the menu, the hotkeys and the URLs ----
    // Each first checks that the screen can be read (else the status says why and nothing
    // opens), then reports its progress and outcome in the status line. Grabs run on worker
    // threads; their images come back to present() on the GUI thread.
    //
    // A command given a request runs the request's own actions on the capture it makes,
    // whatever is pending meanwhile; without one the capture takes the pending actions. A
    // command that ends without its capture leaves a log line naming the request and why (a
    // failure and a request turned down for another also without one). A cancel or a failure
    // leaves the request's actions pending for the next capture, unless a newer list was set
    // meanwhile; a request turned down for another (a picker still busy with an earlier pick,
    // a newer pick or countdown in its place) drops them.
    void captureRegion(std::optional<CaptureRequest> request = std::nullopt);
    void captureWindow(std::optional<CaptureRequest> request = std::nullopt);
    void captureFrontmostWindow(std::optional<CaptureRequest> request = std::nullopt);
    void captureDisplay(std::optional<CaptureRequest> request = std::nullopt);
    // The last picked area again, on the screen it was picked on (the primary screen when
    // that one is gone); a region pick when there is none.
    void repeatLastRegion(std::optional<CaptureRequest> request = std::nullopt);
    // Counts down whole seconds with the countdown badge, then captures the display under the
    // pointer. `seconds` is rounded half away from zero, at least 1; none, or a value that is
    // not finite, takes the stored delay. A countdown already running is replaced, and its
    // request turned down.
    void delayedCapture(std::optional<double> seconds,
                        std::optional<CaptureRequest> request = std::nullopt);
    // Stops the countdown and hides its badge; "Ready" only while the countdown's text shows.
    void cancelDelayedCapture();
    bool isCountingDown() const { return m_countdownTick.isPending(); }
    // A region pick, then that area page by page while the page scrolls, stitched. A quit
    // while it scrolls ends it as Done does, and keepForQuit() keeps what was stitched.
    void captureScrolling(std::optional<CaptureRequest> request = std::nullopt);
    // Stops the running recording ("Finishing recording…"), or starts recording a whole
    // screen ("Starting recording…", then "Recording" once the recorder has begun). A finished
    // recording opens in a review window; a failed one leaves its reason in the status.
    // Clicks are highlighted from the start request until the recording ends.
    void toggleRecording();
    // Stops the running recording like toggleRecording(), or records an area picked on the
    // region overlay; a cancelled pick leaves "Ready".
    void recordRegion();

    // The after-capture hub: the image becomes the current capture and enters the history;
    // it is copied and saved when the preferences say so, its QR codes are read, AI naming
    // starts; then the pending URL actions run, or the popover or the editor opens.
    void present(const Image &image);
    // The same hub for a capture that brought its own after-capture actions: they run in place
    // of the pending ones, which stay for the next capture; an empty list takes the
    // after-capture preference.
    void present(const Image &image, std::vector<ThenAction> actions);

    // ---- Loaders and quick commands ----
    // The clipboard's image, or the picture in a file, as a new capture; nothing at all when
    // there is none (decoded off the GUI thread, within size limits).
    void loadFromClipboard(std::optional<CaptureRequest> request = std::nullopt);
    // The file's picture is presented with `then` as its after-capture actions, so loads
    // asked for together each keep their own list however their reads end. A file without a
    // picture leaves `then` pending for the next capture, unless a newer list was set
    // meanwhile, and says why in the log and in a notice of the views.
    void loadFromFile(const QString &path, std::vector<ThenAction> then);
    // The editor on the current capture, else on the newest history image (without markup).
    void reopenEditor();
    // Copies the text of a picked area to the clipboard.
    void captureInstantOCR();
    // Translates the text of a picked area in the translation panel; one at a time.
    void captureTranslate();

    // ---- The history ----
    // Makes a history entry the current capture again, with its markup, title and summary.
    // An entry whose image can no longer be read changes nothing but the status, which says so.
    // Taken by value: the caller may pass one of the history's own entries, which this replaces.
    void restore(CaptureShot shot);
    // The image of a history entry: the one it holds, else the one the history store has
    // (read synchronously); none when neither has it.
    std::optional<Image> historyImage(const CaptureShot &shot) const;
    // Stores the title and summary that naming produced: in the model while that capture is
    // current, and in its history entry (memory and disk) while it is listed. The identifier is
    // taken by value for the same reason as restore's entry.
    void applyAIMetadata(QUuid shotID, const PeltoAIGenerateResponse &response);

    // ---- Saving and the after-capture actions ----
    // Writes the image into the screenshots folder in the preferred format, named from the
    // capture title. With `announce` the status becomes "Saved <file name>"; a failure always
    // sets "Save failed — <reason>". Returns the written file's name. Encodes on the calling
    // thread: the editor and the popover wait for the outcome.
    Result<QString, ExportError> save(const Image &image, bool announce = true);
    // The same save on the export queue: the status changes, and `done` runs, on the GUI
    // thread when the write has ended, in request order with the other exports.
    void saveInBackground(const Image &image, bool announce,
                          std::function<void(const Result<QString, ExportError> &)> done = {});
    // Puts the image on the clipboard as PNG, encoded on the export queue; the clipboard is
    // written on the GUI thread in request order, so a later copy always wins. A failure is
    // told (tellExportFailure).
    void copyInBackground(const Image &image);
    // Asks where to save through the save dialog and writes the image there: "Saved <file
    // name>" on success; a dismissed dialog (ExportError::Kind::cancelled) leaves the status
    // as it was. Returns when the dialog has been answered.
    Result<QString, ExportError> saveAs(const Image &image);
    // The capture composed for output (markup, layers, and the frame when the preferences ask
    // for it); none without a capture; the error when a concealed area could not be hidden.
    std::optional<Result<Image, ExportError>> exportImage() const;
    // A copy, save or pin of the capture `shot` (null: of no capture) failed with no window of
    // its own to say so: the automatic copy and save, the actions a URL queued, Copy Text, a
    // Save As whose popover has closed. `command` ("Save", "Copy", "Pin") names it to the user;
    // the log line says "<what> failed: <reason>", `what` naming it with its place ("Save into
    // /home/…/Screenshots"); exportFailed tells the windows.
    void tellExportFailure(const QUuid &shot, const char *command, const QString &what,
                           const QString &reason);
    // Runs one after-capture action; nothing without a capture. Copy, save and pin compose the
    // export image off the GUI thread from the capture, markup and preferences as they stand
    // now, and reach the clipboard, the folder, the pin or the status in request order.
    void performThenAction(ThenAction action);
    // The same, where `composition` is the export composed for the copy, save and pin of one
    // drain: the first of them makes it and the others take the same picture, so it is
    // composed and encoded once.
    void performThenAction(ThenAction action, std::shared_ptr<ComposedExport> &composition);
    // Empties pendingActions, then runs each action in order; stops when another capture has
    // become current meanwhile (during a modal Save As).
    void drainPendingActions();
    // Runs each action in order, with the same stop as drainPendingActions().
    void runThenActions(const std::vector<ThenAction> &actions);

    // The countdown length for `seconds` (see delayedCapture) with `stored` as the fallback:
    // rounded half away from zero, at least 1, clamped to the largest 64-bit whole number.
    static std::int64_t countdownLength(std::optional<double> seconds, std::int64_t stored);

    // Runs `body` on a scratch canvas of `image`: the user's capture, markup, selection,
    // stacks, marquee, preview, canvas offset and extra and frame style are set aside, no edit
    // reaches the capture history, and all of it is put back afterwards, also when `body`
    // throws (the exception then goes on to the caller). A pending history save is carried
    // out first, so no edit of the user's is lost; the title, summary, recognised text and
    // codes are put back too, and the editor refits when the restored image differs in size.
    void withSelftestCanvas(const Image &image, const std::function<void()> &body);

    // Carries out the pending history save at once and waits until the history store has
    // written everything handed to it. Called on the way out.
    void flushForQuit();
    // The program's quit, after flushForQuit(): a recording still running is finished into its
    // file in the recordings folder (no review window opens; the log names the file) and the
    // grabbing and writing threads are done when this returns; a delayed capture's countdown
    // ends.
    void stopForQuit();
    // The program's quit, once the worker threads have stopped (which ends a scrolling capture
    // as its Done button does): what a scrolling capture had stitched is kept in the history,
    // and saved when its request or the automatic save asks, before this returns; the log
    // names it. The other actions of its request need the running program and are not run.
    void keepForQuit();

    // ---- A new capture (the after-capture hub builds on these) ----
    // Makes the image the new, unedited capture: markup, layers, selection, stacks, marquee,
    // canvas offset and extra, recognised text and codes, title and summary all cleared, and
    // a live edit still running ended without growth or save. The preview, the history,
    // currentShotID and the status are left to the caller.
    void resetEditorState(const Image &image);
    // Makes a new history entry for the image the current one: a fresh id in currentShotID
    // and, while the history is on, the shot first in `history` (cut to historyLimit()) and
    // handed to the history store, which holds its write until `exportsFirst` is ready when
    // that is valid. Returns the shot.
    CaptureShot beginShot(const Image &image, std::shared_future<void> exportsFirst = {});

    // ---- Undo, redo and adding ----
    // Saves the present state as an undo step (the oldest beyond undoLimit dropped) and
    // empties the redo stack.
    void pushUndoSnapshot();
    void undo();
    void redo();
    // Puts the present state on the crop stack; the crop calls it before its undo step.
    void rememberCropState();
    // Brings back the newest state before a crop, as a new undo step.
    void uncrop();
    // Adds a finished annotation as one undo step: a counter with step 0 is numbered after the
    // highest, an old circle counter becomes a pin, a curved arrow without a bend gets its bow.
    // The new annotation alone is selected and the canvas grows to fit it.
    void addAnnotation(const Annotation &note);

    // ---- Preview, live edits and history persistence ----
    // Renders the preview before the event loop's next turn, or earlier when it is read
    // (debounce ≤ 0), or that many seconds after the last request; nothing during a live
    // edit. Requests within one turn cost one render, which draws only what changed since the
    // last. Each render schedules the save of the annotations 0.4 s on.
    void rebuildPreview(double debounce = 0);
    // Writes the annotations to the current history entry now, and cancels the pending save.
    // When the image is no longer the one the entry was stored with (after a crop, or an undo
    // across a crop or growth), image and annotations are stored together.
    void persistHistoryAnnotations();
    // A drag of markup starts: the preview leaves out `ids` (the canvas draws them live), and
    // neither rebuilds nor saves happen until endLiveEdit().
    void beginLiveEdit(const QSet<QUuid> &ids);
    // The drag ends: the canvas grows, the preview is rebuilt and the annotations saved.
    void endLiveEdit();
    // Switches the history on (reloading it from disk) or off (emptying the list, keeping the
    // disk as it is).
    void setHistoryEnabled(bool on);
    // Forgets every stored capture.
    void clearHistory();

    // ---- Editing operations; each is one undo step unless noted ----
    // Cuts the image to the marquee (clipped to the image, both sides over 2 points); markup
    // and layers move into the new coordinates, those outside are dropped.
    void cropToMarquee();
    // `delta` in image points. With recordUndo false the move joins the step before it.
    void moveSelected(Point delta, bool recordUndo = true);
    void deleteSelected();
    // Copies of the selection 12 points right and up, appended and selected.
    void duplicateSelected();
    // Commits inline text editing: the text trimmed, the box refitted; an empty text removes
    // the annotation. Undo returns to the text as it was before editing began.
    void updateText(const QUuid &id, const QString &text, double fontSize);
    // Keeps a text box the size of the text being typed; no undo step, no preview rebuild.
    void liveFitText(const QUuid &id, const QString &text);
    // Numbers the counters 1, 2, 3 … in drawing order.
    void reassignCounterSteps();
    // Applies one style to the selected annotations it means something for. A run of restyles
    // of one selection is a single undo step.
    void restyleSelected(const StyleChange &change);
    void restyleSelectedSpotlight(SpotlightShape shape);
    // Hand-drawn look of the selection: on with a fresh wobble for each, or on/off keeping the
    // wobble it had.
    void randomizeHandDrawn();
    void setHandDrawn(bool on);
    void straightenSelectedArrows();
    // Handle drags, applied to the annotation `id` (selected or not) or else to the selection.
    // With recordUndo false the call joins the step before it.
    void updateSelectedControl(Point point, bool recordUndo = true,
                               const std::optional<QUuid> &id = std::nullopt);
    void bendSelected(Point through, bool recordUndo = true,
                      const std::optional<QUuid> &id = std::nullopt);
    void updateSelectedEndpoint(bool isStart, Point point, bool recordUndo = true,
                                const std::optional<QUuid> &id = std::nullopt);
    void updateSelectedResize(ResizeAnchor anchor, Point point, bool lockSquare,
                              bool recordUndo = true,
                              const std::optional<QUuid> &id = std::nullopt);

    // ---- Canvas growth ----
    // Pads the image where counting markup passes its edge (overhang plus 16 points); markup,
    // layers and marquee move with it. No undo step of its own, no preview rebuild. True when
    // the image grew.
    bool growCanvasToFitMarkup();
    // Stores the image and the present annotations in the current history entry, while the
    // history is on and the entry is listed.
    void persistGrownShot(const Image &image);

signals:
    // Any published field; for an observer that shows all of them.
    void changed();
    // What editing changes: annotations, imageOverlays, previewImage and the undo, redo and
    // crop steps.
    void markupChanged();
    // selectedAnnotationIDs, marqueeRect.
    void selectionChanged();
    // The capture itself and what is known about it: capturedImage, canvasOffset,
    // canvasExtra, canvasFitNonce, captureTitle, captureSummary, lastOCR, lastQR, lastRegion,
    // hideDesktopIcons.
    void captureChanged();
    void frameStyleChanged();
    // status, isCaptureTranslateInFlight: what the running commands report.
    void statusChanged();
    void historyChanged();
    // recordingRegion, and every change of recordingStatus(); the status alone, which ticks
    // while recording, does not emit changed().
    void recordingChanged();
    // A copy, save or pin of the capture `shot` (null: of no capture) failed where no window of
    // its own says so (see tellExportFailure); `notice` ("Save failed — <reason>") is for a
    // window of that capture to show as after its own command, else for a notice of its own.
    void exportFailed(const QUuid &shot, const QString &notice);

private:
    struct StoredShot;

    // True when the screen can be read; else the status says why.
    bool requireScreenCapture();
    // Reads QR codes off the GUI thread once the exports the capture asked for are done;
    // applied only while `image` is still the capture.
    void detectCodes(const Image &image);
    // Once the captures have paused for `quietDelay`, and behind the exports still queued, the
    // memory kept to make the next capture quick goes back: the shared encodings, the grab
    // buffers and the heaps' free pages. Each capture starts the wait again.
    void giveBackMemoryWhenQuiet();
    // Ends a pick of the translate or record commands that produced nothing or failed; one
    // turned down for another request ends as a cancel does ("Ready").
    void pickEnded(const std::optional<CaptureError> &error);
    // A capture command under way: what it was asked with, and the count of pending-list
    // changes when it began, which tells whether a newer list was set since.
    struct AskedCapture {
        std::optional<CaptureRequest> request;
        std::uint64_t listAtStart = 0;
    };
    AskedCapture asked(std::optional<CaptureRequest> request) const;
    // The command's capture goes to the hub with the request's own actions, or with the
    // pending ones when it came without a request.
    void deliver(const Image &image, const AskedCapture &asked);
    // How a capture command ended without its capture: the user (or the source) gave nothing;
    // it failed; or it was turned down for another request.
    enum class NoCapture { cancelled, failed, turnedDown };
    // The log line (for a cancel, only when there is a request) and what becomes of the
    // request's actions (see the capture commands). The status is the caller's.
    void endWithoutCapture(const AskedCapture &asked, NoCapture how, const QString &why);
    // A capture pick answered with nothing or an error: "Ready" for a cancel; the log alone
    // for a request turned down; the failure told as captureFailed() tells it.
    void pickGaveNothing(const AskedCapture &asked, const std::optional<CaptureError> &error);
    // A capture command ended without a capture for `reason`: the status line, the log and
    // a notice of the views say so.
    void captureFailed(const QString &reason, const AskedCapture &asked);
    void captureFailed(const QString &reason) { captureFailed(reason, AskedCapture{}); }
    void countdownStep(std::int64_t remaining);
    // A scrolling capture under way, whose result the quit may have to take from its worker.
    struct ScrollingRun;
    void keepStitchedForQuit(const Image &image, const AskedCapture &asked);
    void reportSave(const Result<QString, ExportError> &saved, bool announce);
    // An action of the capture `shot` that failed for `reason`: the status says so as the
    // action would ("Save failed — <reason>" for the saves, the reason alone for the copy and
    // the pin), and it is told (tellExportFailure) under `what`.
    void actionFailed(ThenAction action, const QUuid &shot, const QString &what,
                      const QString &reason);
    using SaveDone = std::function<void(const Result<QString, ExportError> &)>;
    // The `done` of a save that no window waits for: its failure is told under `what`.
    SaveDone tellingFailure(const QUuid &shot, const QString &what);
    // What an export on the queue is made of, called on the queue: the image itself, or the
    // composition that makes it.
    using ExportSource = std::function<Result<Image, ExportError>()>;
    // The background save and copy of an image the source makes; a source that fails reports
    // as the action would ("Save failed — <reason>" for the save). A copy that fails, the
    // clipboard refusing it included, is told under `what` as of the capture `shot`.
    void queueSave(ExportSource source, bool announce, SaveDone done = {});
    void queueCopy(ExportSource source, const QUuid &shot, const QString &what);
    // The copy and the save that "Copy to clipboard" and "Save to folder" ask for at each
    // capture: a failure is logged, with the folder for the save, and told.
    void copyAutomatically(const Image &image, const QUuid &shot);
    void saveAutomatically(const Image &image, const QUuid &shot);
    // Region in Cocoa global points on the screen whose frame is `screenFrame`; none for a
    // whole screen.
    void startRecording(std::optional<Rect> region, std::optional<Rect> screenFrame);
    void stopRecording();
    void installRecorderCallbacks();
    void recordingStarted();
    void recordingFailed(const RecordingError &error);
    void recordingStopped(const QString &path);
    struct TextEditStart;

    using Topic = void (AppModel::*)();
    template <typename T> void publish(T &field, T value, Topic topic);
    // Emits the topic's signal, then changed().
    void announce(Topic topic);
    EditorSnapshot currentSnapshot() const;
    void apply(EditorSnapshot snapshot);
    void performPreviewRebuild();
    // Renders the preview a rebuild request is waiting for, without announcing it.
    void renderPendingPreview();
    // The turn after a rebuild request: the render, if no reader did it, and its announcement.
    void finishPreviewRebuild();
    void schedulePersist();
    void loadHistory();
    void mergeLoadedHistory(std::vector<CaptureShot> loaded);
    void saveCurrentShot(const Image &image);
    // Applies `change` to each annotation named in `targets`, after one undo step when
    // `takeStep`; false, changing nothing, when there is no target.
    bool changeEach(const QSet<QUuid> &targets, bool takeStep,
                    const std::function<void(Annotation &)> &change);
    // One restyle pass over the selection: taken as a step of the open restyle run, with the
    // preview rebuilt, when `rule` changed any annotation.
    void restyleEach(const std::function<bool(Annotation &)> &rule);
    QSet<QUuid> targetedIDs(const std::optional<QUuid> &id) const;
    // The entries other than `current` give up their images for thumbnails.
    static void keepImageOnlyOf(std::vector<CaptureShot> &history,
                                const std::optional<QUuid> &current);
    Size imageSizeOr(Size fallback) const;
    int indexOf(const QUuid &id) const;

    // Published.
    std::optional<Image> m_capturedImage;
    std::vector<Annotation> m_annotations;
    FrameStyle m_frameStyle;
    RecordingStatus m_recordingStatus;
    QString m_lastOCR;
    QStringList m_lastQR;
    QString m_status;
    bool m_captureTranslateInFlight = false;
    // Why the window picker ended its pick without a window, written just before it answers.
    std::optional<QString> m_windowPickFailure;
    std::vector<CaptureShot> m_history;
    std::optional<LastRegion> m_lastRegion;
    std::optional<Image> m_previewImage;
    QString m_captureTitle;
    QString m_captureSummary;
    std::optional<Rect> m_marqueeRect;
    std::int64_t m_canvasFitNonce = 0;
    QSet<QUuid> m_selection;
    std::vector<ImageOverlay> m_overlays;
    Point m_canvasOffset;
    Size m_canvasExtra;
    std::optional<Rect> m_recordingRegion;
    bool m_hideDesktopIcons = false;
    EditHistory m_edits;

    // Plain.
    std::vector<ThenAction> m_pendingActions;
    std::uint64_t m_pendingActionsChanges = 0; // each setPendingActions() counts
    std::optional<QUuid> m_currentShotID;
    bool m_restyleUndoOpen = false;
    bool m_liveEditing = false;
    QSet<QUuid> m_liveExcludedIDs;
    ScopedTask m_persistWork;
    ScopedTask m_rebuildWork;
    // A rebuild was asked for and not yet rendered.
    bool m_previewStale = false;
    // A read rendered the preview; changed() has not said so yet.
    bool m_previewUnannounced = false;
    const std::unique_ptr<MarkupPreview> m_markupPreview;
    // Which image object the current entry was last handed to the store with.
    std::unique_ptr<StoredShot> m_storedShot;
    // The text annotation as it was before its first live fit, for the commit's undo step.
    std::unique_ptr<TextEditStart> m_textEditStart;
    // Counts history switches and clears, so a load started before one is not applied after.
    std::uint64_t m_historyGeneration = 0;
    // Counts the captures made current (new, restored), so work of one capture can tell.
    std::uint64_t m_captureGeneration = 0;
    // The next second of the delayed capture's countdown, while it runs, and what it was
    // asked with.
    ScopedTask m_countdownTick;
    std::optional<AskedCapture> m_countdownAsked;
    // The scrolling captures under way.
    std::vector<std::shared_ptr<ScrollingRun>> m_scrollingRuns;
    ScopedTask m_quietWork;
    // Encodes and writes copies and saves one at a time, in request order.
    const std::unique_ptr<SerialQueue> m_exportQueue =
        std::make_unique<SerialQueue>(QStringLiteral("app.pelto.capture.export"));

    const std::unique_ptr<RecordingService> m_recording;
    CaptureViews *const m_views;
};

} // namespace vintrel
