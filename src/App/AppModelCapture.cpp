// The model's side of a new capture: the reset of the editor state, the history entry, the
// after-capture hub and the QR codes of the capture.

#include "App/AppModel.h"
#include "App/AppModelParts.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePickers.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "Foundation/Background.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/MemoryPolicy.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "Intelligence/Recognition/OCRService.h"
#include "Platform/DisplayServer.h"
#include "Platform/Permissions.h"
#include "Rendering/ExportService.h"

#include <algorithm>
#include <future>

namespace vintrel {

void AppModel::resetEditorState(const Image &image)
{
    ++m_captureGeneration;
    // A drag of the previous capture's markup ends here, without growth or save: its
    // annotations are gone, and the new capture's preview must not wait for the drag's end.
    m_liveEditing = false;
    m_liveExcludedIDs.clear();
    setCapturedImage(image);
    setAnnotations({});
    setImageOverlays({});
    setSelectedAnnotationIDs({});
    // The crop stack goes too, so an uncrop can never bring back an earlier capture.
    m_edits.clear();
    announce(&AppModel::markupChanged);
    setMarqueeRect(std::nullopt);
    setCanvasOffset({});
    setCanvasExtra({});
    setLastOCR({});
    setCaptureTitle({});
    setCaptureSummary({});
    setLastQR({});
    m_restyleUndoOpen = false;
    m_textEditStart.reset();
}

CaptureShot AppModel::beginShot(const Image &image, std::shared_future<void> exportsFirst)
{
    CaptureShot shot{.image = image, .createdAt = QDateTime::currentDateTimeUtc()};
    // The edits of this capture are tied to its entry whether or not the history is on.
    setCurrentShotID(shot.id);
    if (CaptureHistoryStore::isEnabled()) {
        std::vector<CaptureShot> history = m_history;
        history.insert(history.begin(), shot);
        if (history.size() > std::size_t(historyLimit()))
            history.resize(std::size_t(historyLimit()));
        keepImageOnlyOf(history, shot.id);
        setHistory(std::move(history));
        if (exportsFirst.valid())
            CaptureHistoryStore::shared().holdUntil(std::move(exportsFirst));
        CaptureHistoryStore::shared().save(shot);
        m_storedShot = std::make_unique<StoredShot>(StoredShot{shot.id, image, shot.createdAt});
    }
    return shot;
}

void AppModel::present(const Image &image)
{
    present(image, std::exchange(m_pendingActions, {}));
}

void AppModel::present(const Image &image, std::vector<ThenAction> actions)
{
    resetEditorState(image);
    // Every kind of capture takes the area last picked on the region overlay, so a repeat
    // after a window or display capture still repeats that area.
    setLastRegion(CapturePickers::shared().lastRegion());
    // A copy, save or pin that the capture asks for is what the user waits for: the history's
    // copy of the plain picture is encoded once those are done on the export queue, so that
    // it does not take processors from them. Nothing is dropped on either queue, so the hold
    // always ends; a Save As dialog among the actions would keep it open, so then none is set.
    const auto contains = [&actions](ThenAction action) {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    };
    const bool exportsAsked =
        contains(ThenAction::copy) || contains(ThenAction::save) || contains(ThenAction::pin);
    std::shared_ptr<std::promise<void>> exportsDone;
    if (exportsAsked && !contains(ThenAction::saveAs))
        exportsDone = std::make_shared<std::promise<void>>();
    const CaptureShot shot = beginShot(image, exportsDone ? exportsDone->get_future().share()
                                                          : std::shared_future<void>{});
    setStatus(QStringLiteral("Ready"));
    rebuildPreview(0);
    // The plain capture, not the composed export: no frame. It waits behind the exports asked
    // for, unless one of them is a copy: the framed copy must be the one left on the clipboard.
    const bool copyAfterExports =
        CapturePreferences::autoCopy() && exportsDone && !contains(ThenAction::copy);
    if (CapturePreferences::autoCopy() && !copyAfterExports)
        copyAutomatically(image, shot.id);
    if (CapturePreferences::autoSave())
        saveAutomatically(image, shot.id);
    detectCodes(image);
    CaptureIntelligence::shared().enqueue(shot.id, image);
    if (!actions.empty()) {
        runThenActions(actions);
    } else if (CapturePreferences::afterCapture() == AfterCaptureAction::editor) {
        captureViews().presentEditor(image, *this);
    } else {
        captureViews().showPopover(image, image, *this);
    }
    if (exportsDone)
        m_exportQueue->async([exportsDone] { exportsDone->set_value(); });
    if (copyAfterExports)
        copyAutomatically(image, shot.id);
    const Size size = image.size();
    DiagnosticLogger::log(
        QStringLiteral("Captured %1×%2").arg(qint64(size.width)).arg(qint64(size.height)));
    giveBackMemoryWhenQuiet();
}

void AppModel::giveBackMemoryWhenQuiet()
{
    m_quietWork = Scheduler::shared().after(quietDelay, this, [this] {
        // On the export queue: what the exports hold is theirs until they are done, and the
        // heaps are walked off the GUI thread.
        background::run(
            *m_exportQueue, this,
            [] {
                ExportService::forgetEncodings();
                DisplayServer::shared().releaseGrabBuffers();
                memoryPolicy::giveBackFreeMemory();
            },
            [] {});
    });
}

void AppModel::detectCodes(const Image &image)
{
    if (image.isNull())
        return;
    const auto find = [this, image] {
        // Another capture has replaced this one meanwhile: its codes would be dropped anyway.
        if (!m_capturedImage || !m_capturedImage->isSameObject(image))
            return;
        background::run(
            this, [image] { return OCRService::qrCodes(image); },
            [this, image](std::vector<QString> codes) {
                if (codes.empty())
                    return;
                // Another capture, a restore, a crop or a growth has replaced the image meanwhile:
                // these codes are not the capture's any more.
                if (!m_capturedImage || !m_capturedImage->isSameObject(image))
                    return;
                setLastQR(QStringList(codes.begin(), codes.end()));
                // A save asked for before the codes were found reports first, so the codes are
                // what the status ends on: the status waits for the exports queued so far.
                background::run(
                    *m_exportQueue, this, [] {},
                    [this, image, status = QStringLiteral("QR: ") + codes.front()] {
                        if (m_capturedImage && m_capturedImage->isSameObject(image))
                            setStatus(status);
                    });
            });
    };
    // The copy, save and pin that this capture asks for are what the user waits for, so the
    // search for codes starts once they are done instead of taking processors from their
    // encodes. Queued on the next turn, so that the after-capture actions the hub queues after
    // this call are ahead of it too.
    QMetaObject::invokeMethod(
        this,
        [this, find] {
            background::run(
                *m_exportQueue, this, [] {}, find);
        },
        Qt::QueuedConnection);
}

bool AppModel::requireScreenCapture()
{
    if (Permissions::hasScreenCapture() || Permissions::requestScreenCaptureIfNeeded())
        return true;
    // No prompt and no settings pane can grant access here, so the status says what stands in
    // the way instead.
    setStatus(Permissions::screenCaptureDenialReason());
    Permissions::openScreenRecordingSettings();
    return false;
}

} // namespace vintrel
