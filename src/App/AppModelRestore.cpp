// A history entry made current again, the AI naming results, and the hooks through which the
// shared services report back to the model.

#include "AIContract/PeltoAIRecords.h"
#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "Capture/WindowPickerController.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/TranslatePanelController.h"
#include "Markup/NumberPin.h"
#include "Platform/AppActivationCoordinator.h"

namespace vintrel {

void AppModel::restore(CaptureShot shot)
{
    // Edits of the last 0.4 s reach the store before it is read below: the store's queue
    // runs this write first.
    persistHistoryAnnotations();
    const std::optional<Image> image = historyImage(shot);
    if (!image) {
        // The file went missing behind our back; the capture at hand stays as it is.
        setStatus(QStringLiteral("This capture could not be read back from the history"));
        return;
    }
    std::vector<Annotation> markup = m_currentShotID == shot.id
                                         ? m_annotations
                                         : CaptureHistoryStore::shared().annotations(shot.id);
    resetEditorState(*image);
    // The restored entry holds its image again, as the current one; the others let go.
    std::vector<CaptureShot> history = m_history;
    bool changed = false;
    for (CaptureShot &entry : history) {
        if (entry.id == shot.id && entry.image.isNull()) {
            entry.image = *image;
            entry.thumbnail = {};
            changed = true;
        } else if (entry.id != shot.id && !entry.image.isNull()) {
            changed = true;
        }
    }
    if (changed) {
        keepImageOnlyOf(history, shot.id);
        setHistory(std::move(history));
    }
    setCurrentShotID(shot.id);
    for (Annotation &note : markup)
        NumberPin::normalizeCounterIfNeeded(note, image->size());
    setAnnotations(std::move(markup));
    setCaptureTitle(shot.title);
    setCaptureSummary(shot.summary);
    setStatus(shot.title.isEmpty() ? QStringLiteral("Ready") : shot.title);
    rebuildPreview(0);
    if (CapturePreferences::recentClickAction() == AfterCaptureAction::thumbnail)
        captureViews().showPopover(previewImage().value_or(*image), *image, *this);
    else
        captureViews().presentEditor(*image, *this);
    detectCodes(*image);
}

void AppModel::applyAIMetadata(QUuid shotID, const PeltoAIGenerateResponse &response)
{
    if (response.isEmpty())
        return;
    if (m_currentShotID == shotID) {
        setCaptureTitle(response.title);
        setCaptureSummary(response.summary);
        if (!response.title.isEmpty())
            setStatus(response.title);
    }
    // An earlier capture's entry takes its own result, while the current capture keeps its
    // title.
    for (std::size_t i = 0; i < m_history.size(); ++i) {
        if (m_history[i].id != shotID)
            continue;
        std::vector<CaptureShot> history = m_history;
        history[i].title = response.title;
        history[i].summary = response.summary;
        setHistory(std::move(history));
        CaptureHistoryStore::shared().updateMetadata(shotID, response.title, response.summary);
        return;
    }
}

void AppModel::connectServices()
{
    // Asked once at start, so that the first capture finds the model server's answer.
    if (IntelligencePreferences::generateMetadata() && IntelligencePreferences::useInstalledModel())
        LocalModelServerStatus::shared().refresh();
    CaptureIntelligence::shared().setAppHooks({
        .isRecording = [this] { return isRecording(); },
        .applyAIMetadata =
            [this](const QUuid &shotID, const PeltoAIGenerateResponse &response) {
                applyAIMetadata(shotID, response);
            },
    });
    using Owner = AppActivationCoordinator::Owner;
    TranslatePanelController::shared().setAppHooks({
        .setStatus = [this](const QString &text) { setStatus(text); },
        .retainRegularWindow =
            [] { AppActivationCoordinator::shared().retainRegularWindow(Owner::translation); },
        .releaseRegularWindow =
            [] { AppActivationCoordinator::shared().releaseRegularWindow(Owner::translation); },
        .showSettings = [this](const QString &tab) { showSettings(tab); },
    });
    WindowPickerController::shared().setStatusHandler([this](const QString &text) {
        m_windowPickFailure = text;
        setStatus(text);
    });
}

} // namespace vintrel
