// The self-test's scratch canvas, and the model's part of quitting.

#include "App/AppModel.h"
#include "App/AppModelParts.h"
#include "App/CaptureHistoryStore.h"

namespace vintrel {

namespace {

// The user's editor state while a self-test works on the model.
struct SavedCanvas {
    std::optional<QUuid> currentShotID;
    std::optional<Image> capturedImage;
    std::vector<Annotation> annotations;
    std::vector<ImageOverlay> imageOverlays;
    QSet<QUuid> selectedAnnotationIDs;
    std::vector<EditorSnapshot> undoSnapshots;
    std::vector<EditorSnapshot> redoSnapshots;
    std::vector<EditorSnapshot> cropSnapshots;
    std::optional<Rect> marqueeRect;
    std::optional<Image> previewImage;
    Point canvasOffset;
    Size canvasExtra;
    FrameStyle frameStyle;
    QString captureTitle;
    QString captureSummary;
    QString lastOCR;
    QStringList lastQR;
};

} // namespace

void AppModel::withSelftestCanvas(const Image &image, const std::function<void()> &body)
{
    // The user's last edits reach their history entry before the canvas is set aside.
    if (m_persistWork.isPending())
        persistHistoryAnnotations();

    const SavedCanvas saved{m_currentShotID, m_capturedImage, m_annotations,    m_overlays,
                            m_selection,     undoSnapshots(), redoSnapshots(),  cropSnapshots(),
                            m_marqueeRect,   previewImage(),  m_canvasOffset,   m_canvasExtra,
                            m_frameStyle,    m_captureTitle,  m_captureSummary, m_lastOCR,
                            m_lastQR};

    // Without a current entry no edit of the scratch canvas reaches the history.
    setCurrentShotID(std::nullopt);
    resetEditorState(image);
    rebuildPreview(0);

    std::exception_ptr failure;
    try {
        body();
    } catch (...) {
        failure = std::current_exception();
    }

    const bool hadScratch = m_capturedImage.has_value();
    const Size scratchSize = hadScratch ? m_capturedImage->size() : Size{};
    setCurrentShotID(saved.currentShotID);
    setCapturedImage(saved.capturedImage);
    setAnnotations(saved.annotations);
    setImageOverlays(saved.imageOverlays);
    setSelectedAnnotationIDs(saved.selectedAnnotationIDs);
    setUndoSnapshots(saved.undoSnapshots);
    setRedoSnapshots(saved.redoSnapshots);
    setCropSnapshots(saved.cropSnapshots);
    setMarqueeRect(saved.marqueeRect);
    setPreviewImage(saved.previewImage);
    setCanvasOffset(saved.canvasOffset);
    setCanvasExtra(saved.canvasExtra);
    setFrameStyle(saved.frameStyle);
    setCaptureTitle(saved.captureTitle);
    setCaptureSummary(saved.captureSummary);
    setLastOCR(saved.lastOCR);
    setLastQR(saved.lastQR);
    m_restyleUndoOpen = false;
    // The editor fitted itself to the scratch image; it fits the user's again.
    const bool hasRestored = saved.capturedImage.has_value();
    const Size restoredSize = hasRestored ? saved.capturedImage->size() : Size{};
    if (hasRestored != hadScratch || restoredSize != scratchSize)
        setCanvasFitNonce(m_canvasFitNonce + 1);

    if (failure)
        std::rethrow_exception(failure);
}

void AppModel::flushForQuit()
{
    if (m_liveEditing)
        endLiveEdit();
    persistHistoryAnnotations();
    CaptureHistoryStore::shared().flush();
    // Automatic saves still being written reach their files.
    m_exportQueue->drain();
}

void AppModel::stopForQuit()
{
    m_countdownTick.cancel();
    if (std::optional<AskedCapture> ended = std::exchange(m_countdownAsked, std::nullopt))
        endWithoutCapture(*ended, NoCapture::turnedDown,
                          QStringLiteral("the program quit before the countdown ended"));
    m_recording->finishForQuit();
}

} // namespace vintrel
