// The model's side of a new capture: the reset of the editor state and the history entry.

#include "App/AppModel.h"
#include "App/AppModelParts.h"
#include "MenuBar/CaptureHistoryStore.h"

namespace vintrel {

void AppModel::resetEditorState(const Image &image)
{
    setCapturedImage(image);
    setAnnotations({});
    setImageOverlays({});
    setSelectedAnnotationIDs({});
    // The crop stack goes too, so an uncrop can never bring back an earlier capture.
    m_edits.clear();
    emit changed();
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

CaptureShot AppModel::beginShot(const Image &image)
{
    CaptureShot shot{.image = image, .createdAt = QDateTime::currentDateTimeUtc()};
    // The edits of this capture are tied to its entry whether or not the history is on.
    setCurrentShotID(shot.id);
    if (CaptureHistoryStore::isEnabled()) {
        std::vector<CaptureShot> history = m_history;
        history.insert(history.begin(), shot);
        if (history.size() > std::size_t(historyLimit()))
            history.resize(std::size_t(historyLimit()));
        setHistory(std::move(history));
        CaptureHistoryStore::shared().save(shot);
        m_storedShot = std::make_unique<StoredShot>(StoredShot{shot.id, image, shot.createdAt});
    }
    return shot;
}

} // namespace vintrel
