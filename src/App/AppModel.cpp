/*
 * Builds the program's one model, gives out its process-wide instance and stores its published
 * state. Every published setter goes through publish(), which stores the value and then announce()
 * emits the field's topic signal followed by changed(). The undo, redo and crop stacks live in
 * m_edits, so their setters store there and announce markupChanged themselves. setCurrentShotID
 * keeps m_storedShot in step with the image the history store was last handed for the current
 * entry.
 */
#include "App/AppModel.h"

#include "App/AppModelParts.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "Foundation/SharedInstance.h"
#include "Recording/RecordingService.h"
#include "Rendering/MarkupPreview.h"

namespace vintrel {

namespace {

// The factory connects the services only after make_shared returns, so the hooks receive a fully
// built model; models made directly, as tests do, get no such hooks.
SharedInstance<AppModel> &appModelSlot()
{
    // Dropped at the program's quit with the other shared objects, after those made later.
    static SharedInstance<AppModel> slot([] {
        auto model = std::make_shared<AppModel>();
        model->connectServices();
        return model;
    });
    return slot;
}

} // namespace

AppModel::AppModel(QObject *parent) : AppModel(Setup{}, parent) {}

// A null setup.recording gets a fresh RecordingService; a null setup.views is kept as null so
// captureViews() falls back to the shared views.
AppModel::AppModel(Setup setup, QObject *parent)
    : QObject(parent), m_frameStyle(CapturePreferences::frameStyle()),
      m_status(QStringLiteral("Ready")), m_hideDesktopIcons(CapturePreferences::hideDesktopIcons()),
      m_markupPreview(std::make_unique<MarkupPreview>()),
      m_recording(setup.recording ? std::move(setup.recording)
                                  : std::make_unique<RecordingService>()),
      m_views(setup.views)
{
    // Recording status changes are forwarded to recordingChanged alone, never to changed(), as the
    // header's signal notes require.
    connect(&m_recordingStatus, &RecordingStatus::changed, this, &AppModel::recordingChanged);
    loadHistory();
    installRecorderCallbacks();
}

// Defined here, where MarkupPreview and StoredShot are complete, so the unique_ptr members can be
// destroyed.
AppModel::~AppModel() = default;

AppModel &AppModel::shared()
{
    return appModelSlot().get();
}

void AppModel::setSharedForTesting(std::shared_ptr<AppModel> model)
{
    appModelSlot().replace(std::move(model));
}

CaptureViews &AppModel::captureViews() const
{
    // Looked up at each call rather than cached, since the shared views may be installed after the
    // model exists.
    return m_views ? *m_views : CaptureViews::shared();
}

int AppModel::historyLimit()
{
    return CaptureHistoryStore::keepCount;
}

void AppModel::announce(Topic topic)
{
    // Calls the topic's signal through the member-function pointer, then always changed(), so
    // topic observers hear first.
    emit(this->*topic)();
    emit changed();
}

template <typename T> void AppModel::publish(T &field, T value, Topic topic)
{
    // There is no equality check: assigning an equal value still emits both signals.
    field = std::move(value);
    announce(topic);
}

void AppModel::setCapturedImage(std::optional<Image> image)
{
    publish(m_capturedImage, std::move(image), &AppModel::captureChanged);
}

void AppModel::setAnnotations(std::vector<Annotation> annotations)
{
    publish(m_annotations, std::move(annotations), &AppModel::markupChanged);
}

void AppModel::setFrameStyle(FrameStyle style)
{
    publish(m_frameStyle, std::move(style), &AppModel::frameStyleChanged);
}

void AppModel::setLastOCR(QString text)
{
    publish(m_lastOCR, std::move(text), &AppModel::captureChanged);
}

void AppModel::setLastQR(QStringList payloads)
{
    publish(m_lastQR, std::move(payloads), &AppModel::captureChanged);
}

void AppModel::setStatus(QString status)
{
    publish(m_status, std::move(status), &AppModel::statusChanged);
}

void AppModel::setCaptureTranslateInFlight(bool inFlight)
{
    // The translate flag shares statusChanged with the status text, since both report on running
    // commands.
    publish(m_captureTranslateInFlight, inFlight, &AppModel::statusChanged);
}

void AppModel::setHistory(std::vector<CaptureShot> history)
{
    publish(m_history, std::move(history), &AppModel::historyChanged);
}

void AppModel::setLastRegion(std::optional<LastRegion> region)
{
    publish(m_lastRegion, std::move(region), &AppModel::captureChanged);
}

void AppModel::setPreviewImage(std::optional<Image> image)
{
    // The preview given here stands; a rebuild still waiting would draw over it.
    m_previewStale = false;
    // Clearing the stale flag first stops a rebuild still waiting from rendering over the preview
    // given here.
    publish(m_previewImage, std::move(image), &AppModel::markupChanged);
}

void AppModel::setCaptureTitle(QString title)
{
    publish(m_captureTitle, std::move(title), &AppModel::captureChanged);
}

void AppModel::setCaptureSummary(QString summary)
{
    publish(m_captureSummary, std::move(summary), &AppModel::captureChanged);
}

void AppModel::setMarqueeRect(std::optional<Rect> rect)
{
    publish(m_marqueeRect, std::move(rect), &AppModel::selectionChanged);
}

void AppModel::setCanvasFitNonce(std::int64_t nonce)
{
    publish(m_canvasFitNonce, nonce, &AppModel::captureChanged);
}

void AppModel::setSelectedAnnotationIDs(QSet<QUuid> ids)
{
    // Compared before the move, which leaves ids empty; an unchanged set keeps the restyle run
    // open.
    const bool differs = ids != m_selection;
    publish(m_selection, std::move(ids), &AppModel::selectionChanged);
    // Another selection ends the run of restyles that share one undo step.
    if (differs)
        m_restyleUndoOpen = false;
}

void AppModel::setImageOverlays(std::vector<ImageOverlay> overlays)
{
    publish(m_overlays, std::move(overlays), &AppModel::markupChanged);
}

void AppModel::setCanvasOffset(Point offset)
{
    publish(m_canvasOffset, offset, &AppModel::captureChanged);
}

void AppModel::setCanvasExtra(Size extra)
{
    publish(m_canvasExtra, extra, &AppModel::captureChanged);
}

void AppModel::setRecordingRegion(std::optional<Rect> region)
{
    publish(m_recordingRegion, std::move(region), &AppModel::recordingChanged);
}

void AppModel::setHideDesktopIcons(bool hide)
{
    publish(m_hideDesktopIcons, hide, &AppModel::captureChanged);
}

void AppModel::setUndoSnapshots(std::vector<EditorSnapshot> snapshots)
{
    // The stacks are stored in m_edits rather than published fields, so the announcement is made
    // here.
    m_edits.setUndoSnapshots(std::move(snapshots));
    announce(&AppModel::markupChanged);
}

void AppModel::setRedoSnapshots(std::vector<EditorSnapshot> snapshots)
{
    m_edits.setRedoSnapshots(std::move(snapshots));
    announce(&AppModel::markupChanged);
}

void AppModel::setCropSnapshots(std::vector<EditorSnapshot> snapshots)
{
    m_edits.setCropSnapshots(std::move(snapshots));
    announce(&AppModel::markupChanged);
}

void AppModel::setCurrentShotID(std::optional<QUuid> id)
{
    m_currentShotID = id;
    // A listed entry holds the image it was stored with; for any other shot the image the
    // store has is unknown, unless it is the one remembered already.
    if (id) {
        // Example: an id whose entry still holds its image replaces m_storedShot with that shot;
        // an entry with only a thumbnail falls through to the check below.
        for (const CaptureShot &shot : m_history) {
            // An entry without its image names no image object the store was handed.
            if (shot.id == *id && !shot.image.isNull()) {
                m_storedShot =
                    std::make_unique<StoredShot>(StoredShot{shot.id, shot.image, shot.createdAt});
                return;
            }
        }
    }
    // A null id, or one other than the remembered shot's, forgets it; the same id keeps what was
    // already remembered.
    if (!id || !m_storedShot || m_storedShot->id != *id)
        m_storedShot.reset();
}

void AppModel::showSettings(const std::optional<QString> &tab)
{
    captureViews().showSettings(tab);
}

AppModel::EditorSnapshot AppModel::currentSnapshot() const
{
    return {m_annotations, m_capturedImage, m_overlays};
}

QSet<QUuid> AppModel::targetedIDs(const std::optional<QUuid> &id) const
{
    // An explicit id targets only that annotation, selected or not; without one the whole
    // selection is targeted.
    return id ? QSet<QUuid>{*id} : m_selection;
}

Size AppModel::imageSizeOr(Size fallback) const
{
    return m_capturedImage ? m_capturedImage->size() : fallback;
}

int AppModel::indexOf(const QUuid &id) const
{
    // A linear scan that returns the first match, or -1 when no annotation has the id.
    for (std::size_t i = 0; i < m_annotations.size(); ++i) {
        if (m_annotations[i].id == id)
            return int(i);
    }
    return -1;
}

} // namespace vintrel
