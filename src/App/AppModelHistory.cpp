// The preview, live edits, and how the capture's markup reaches the history on disk.

#include "App/AppModel.h"
#include "App/AppModelParts.h"
#include "App/CaptureHistoryStore.h"
#include "App/ExportPreferences.h"
#include "App/ShotThumbnail.h"
#include "Rendering/FrameRenderer.h"

#include "Rendering/MarkupPreview.h"

#include <QGuiApplication>
#include <QSet>
#include <QSignalBlocker>

#include <utility>

namespace vintrel {

namespace {

// A burst of edits costs one write.
constexpr double persistDelay = 0.4;

} // namespace

void AppModel::rebuildPreview(double debounce)
{
    if (m_liveEditing)
        return;
    m_rebuildWork.cancel();
    if (debounce <= 0) {
        // The edits of one turn (a paste of many notes, a self-test's run) share one render.
        m_previewStale = true;
        m_rebuildWork = Scheduler::shared().after(0, this, [this] { finishPreviewRebuild(); });
        // The edit is due for the history now, not only once the render has happened: a quit
        // or a self-test before the next turn must still find it pending.
        if (m_capturedImage)
            schedulePersist();
        return;
    }
    m_rebuildWork = Scheduler::shared().after(debounce, this, [this] { performPreviewRebuild(); });
}

const std::optional<Image> &AppModel::previewImage() const
{
    // Readers hold the model const to promise they change nothing they can see; the render a
    // request left waiting is no such change, and the model itself is never a const object.
    if (m_previewStale)
        const_cast<AppModel *>(this)->renderPendingPreview();
    return m_previewImage;
}

void AppModel::renderPendingPreview()
{
    const void *before = m_previewImage ? m_previewImage->identity() : nullptr;
    const bool owed = m_previewUnannounced;
    {
        // Painting code reads the preview, so the news goes out on the next turn, not here.
        const QSignalBlocker quiet(this);
        performPreviewRebuild();
    }
    const void *after = m_previewImage ? m_previewImage->identity() : nullptr;
    m_previewUnannounced = owed || before != after;
}

void AppModel::finishPreviewRebuild()
{
    if (m_previewStale) {
        performPreviewRebuild();
        return;
    }
    if (std::exchange(m_previewUnannounced, false))
        announce(&AppModel::markupChanged);
}

void AppModel::performPreviewRebuild()
{
    m_previewStale = false;
    if (!m_capturedImage) {
        m_markupPreview->clear();
        if (m_previewImage)
            setPreviewImage(std::nullopt);
        return;
    }
    std::vector<Annotation> visible;
    visible.reserve(m_annotations.size());
    for (const Annotation &note : m_annotations) {
        if (!m_liveExcludedIDs.contains(note.id))
            visible.push_back(note);
    }
    // With nothing to draw this is the capture itself, no copy; with nothing changed since the
    // last render, that render.
    Image preview = m_markupPreview->render(*m_capturedImage, visible, m_overlays,
                                            exportPreferences::renderSettings(), m_previewImage);
    // Either way the preview as it stands is announced once.
    if (!m_previewImage || !m_previewImage->isSameObject(preview))
        setPreviewImage(std::move(preview));
    else if (m_previewUnannounced)
        announce(&AppModel::markupChanged);
    m_previewUnannounced = false;
    schedulePersist();
}

void AppModel::schedulePersist()
{
    if (!m_currentShotID || m_liveEditing)
        return;
    m_persistWork =
        Scheduler::shared().after(persistDelay, this, [this] { persistHistoryAnnotations(); });
}

void AppModel::persistHistoryAnnotations()
{
    m_persistWork.cancel();
    if (!CaptureHistoryStore::isEnabled() || !m_currentShotID)
        return;
    // The stored annotations must stay in the coordinates of the stored image: once the image
    // is another one (a crop, or an undo across a crop or growth), both are stored together.
    if (m_storedShot && m_storedShot->id == *m_currentShotID && m_capturedImage &&
        !m_capturedImage->isSameObject(m_storedShot->image)) {
        saveCurrentShot(*m_capturedImage);
        return;
    }
    CaptureHistoryStore::shared().updateAnnotations(*m_currentShotID, m_annotations);
}

void AppModel::saveCurrentShot(const Image &image)
{
    CaptureShot shot{.id = m_storedShot->id,
                     .image = image,
                     .createdAt = m_storedShot->createdAt,
                     .annotations = m_annotations,
                     .title = m_captureTitle,
                     .summary = m_captureSummary};
    for (std::size_t i = 0; i < m_history.size(); ++i) {
        if (m_history[i].id != shot.id)
            continue;
        // The listed entry knows the title and summary the store has.
        std::vector<CaptureShot> history = m_history;
        history[i].image = image;
        history[i].annotations = m_annotations;
        shot.title = history[i].title;
        shot.summary = history[i].summary;
        shot.filePath = history[i].filePath;
        setHistory(std::move(history));
        break;
    }
    CaptureHistoryStore::shared().save(shot);
    m_storedShot->image = image;
}

void AppModel::beginLiveEdit(const QSet<QUuid> &ids)
{
    m_liveEditing = true;
    m_liveExcludedIDs = ids;
    performPreviewRebuild();
}

void AppModel::endLiveEdit()
{
    if (!m_liveEditing)
        return;
    m_liveEditing = false;
    m_liveExcludedIDs.clear();
    growCanvasToFitMarkup();
    performPreviewRebuild();
    persistHistoryAnnotations();
}

void AppModel::setHistoryEnabled(bool on)
{
    CaptureHistoryStore::setEnabled(on);
    ++m_historyGeneration;
    if (!on) {
        setHistory({});
        return;
    }
    loadHistory();
}

void AppModel::clearHistory()
{
    ++m_historyGeneration;
    setHistory({});
    // Nothing of the current capture is on disk any more, so no save may bring it back.
    m_storedShot.reset();
    CaptureHistoryStore::shared().clear();
}

void AppModel::loadHistory()
{
    const std::uint64_t generation = m_historyGeneration;
    CaptureHistoryStore::shared().loadAsync(this,
                                            [this, generation](std::vector<CaptureShot> loaded) {
                                                // A switch or a clear since the load began makes
                                                // its result stale.
                                                if (generation != m_historyGeneration)
                                                    return;
                                                if (!CaptureHistoryStore::isEnabled()) {
                                                    setHistory({});
                                                    return;
                                                }
                                                mergeLoadedHistory(std::move(loaded));
                                            });
}

void AppModel::mergeLoadedHistory(std::vector<CaptureShot> loaded)
{
    // Captures taken while the load ran were saved behind it, so they are newer than anything
    // it read; they stay in front.
    std::vector<CaptureShot> merged = m_history;
    QSet<QUuid> listed;
    for (const CaptureShot &shot : merged)
        listed.insert(shot.id);
    for (CaptureShot &shot : loaded) {
        if (!listed.contains(shot.id))
            merged.push_back(std::move(shot));
    }
    if (merged.size() > std::size_t(historyLimit()))
        merged.resize(std::size_t(historyLimit()));
    keepImageOnlyOf(merged, m_currentShotID);
    setHistory(std::move(merged));
    // The current entry may have been read back with the image the store holds.
    if (m_currentShotID && !m_storedShot)
        setCurrentShotID(m_currentShotID);
}

void AppModel::keepImageOnlyOf(std::vector<CaptureShot> &history,
                               const std::optional<QUuid> &current)
{
    // The strip is drawn for the screens as they are now; a thumbnail made for another pixel
    // ratio is only scaled.
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    for (CaptureShot &shot : history) {
        if (shot.image.isNull() || shot.id == current)
            continue;
        shot.thumbnail = shotThumbnail::render(shot.image, ratio);
        shot.image = {};
    }
}

std::optional<Image> AppModel::historyImage(const CaptureShot &shot) const
{
    if (!shot.image.isNull())
        return shot.image;
    return CaptureHistoryStore::shared().image(shot.id);
}

} // namespace vintrel
