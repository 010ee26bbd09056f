// Screen recording as the model sees it: the two commands, and what the recorder's reports do
// to the recording state, the status line, click highlighting and the review window.

#include "App/AppModel.h"
#include "App/CapturePickers.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "Foundation/DiagnosticLogger.h"
#include "Recording/ClickHighlightController.h"
#include "Recording/RecordingService.h"

#include <QPointer>

namespace vintrel {

namespace {
const QString kFinishing = QStringLiteral("Finishing recording\u2026");
const QString kRecording = QStringLiteral("Recording");
} // namespace

void AppModel::installRecorderCallbacks()
{
    // The recorder reports on the GUI thread; the hooks hold the model weakly.
    const QPointer<AppModel> self(this);
    m_recording->onStarted = [self] {
        if (self)
            self->recordingStarted();
    };
    m_recording->onFailed = [self](const RecordingError &error) {
        if (self)
            self->recordingFailed(error);
    };
    m_recording->onTick = [self](double seconds) {
        if (self)
            self->m_recordingStatus.setElapsed(seconds);
    };
    m_recording->onStopped = [self](const QString &path) {
        if (self)
            self->recordingStopped(path);
    };
}

void AppModel::toggleRecording()
{
    if (isRecording()) {
        stopRecording();
        return;
    }
    startRecording(std::nullopt, std::nullopt);
}

void AppModel::recordRegion()
{
    if (isRecording()) {
        stopRecording();
        return;
    }
    if (!requireScreenCapture())
        return;
    setStatus(QStringLiteral("Select area to record"));
    const QPointer<AppModel> self(this);
    CapturePickers::shared().pickRegion(
        RegionPickMode::capture, CapturePreferences::captureSettings(),
        [self](PickOutcome<Image> outcome) {
            if (!self)
                return;
            // The picked image itself is not used: the recorder grabs the area afresh.
            const std::optional<LastRegion> area = CapturePickers::shared().lastRegion();
            if (outcome && *outcome && area)
                self->startRecording(area->cocoaRect, area->screenFrame);
            else
                self->pickEnded(outcome ? std::nullopt
                                        : std::optional<CaptureError>(outcome.error()));
        });
}

void AppModel::stopRecording()
{
    m_recording->stop();
    setStatus(kFinishing);
}

void AppModel::startRecording(std::optional<Rect> region, std::optional<Rect> screenFrame)
{
    // Checked again for an area: the pick may have taken a while.
    if (!requireScreenCapture())
        return;
    setStatus(QStringLiteral("Starting recording\u2026"));
    setRecordingRegion(region);
    // Ignored by the recorder while an earlier start is still under way.
    m_recording->start(region, screenFrame);
    ClickHighlightController::shared().start();
}

void AppModel::recordingStarted()
{
    m_recordingStatus.setRecording(true);
    setStatus(kRecording);
}

void AppModel::recordingFailed(const RecordingError &error)
{
    m_recordingStatus.setRecording(false);
    ClickHighlightController::shared().stop();
    setStatus(error.message());
    // A recording that did not start or finish opens no window: the log and a notice say why.
    DiagnosticLogger::log(QStringLiteral("Recording failed: %1").arg(error.message()));
    captureViews().showNotice(QStringLiteral("Recording failed — %1").arg(error.message()));
}

void AppModel::recordingStopped(const QString &path)
{
    m_recordingStatus.setRecording(false);
    ClickHighlightController::shared().stop();
    // The recording is over, whether asked to stop or ended by its length limit or a lost
    // screen; a status written since then stays.
    if (m_status == kFinishing || m_status == kRecording)
        setStatus(QStringLiteral("Ready"));
    captureViews().presentRecording(path);
}

} // namespace vintrel
