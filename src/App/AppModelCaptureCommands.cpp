// The four direct capture commands: an area, a window, the front window and a display.

#include "App/AppModel.h"
#include "App/CapturePickers.h"
#include "App/CapturePreferences.h"
#include "App/FrontmostTracker.h"
#include "Capture/CaptureService.h"
#include "Foundation/Background.h"
#include "Foundation/DiagnosticLogger.h"

#include <QPointer>

namespace vintrel {

void AppModel::pickEnded(const std::optional<QString> &error)
{
    if (error)
        captureFailed(*error);
    else
        setStatus(QStringLiteral("Ready"));
}

void AppModel::captureFailed(const QString &reason)
{
    setStatus(reason);
    // Nothing else on screen would tell of it: the command ends without a window.
    DiagnosticLogger::log(QStringLiteral("No capture: %1").arg(reason));
    captureViews().showNotice(reason);
}

void AppModel::captureRegion()
{
    if (!requireScreenCapture())
        return;
    setStatus(QStringLiteral("Select a region"));
    const QPointer<AppModel> self(this);
    CapturePickers::shared().pickRegion(RegionPickMode::capture,
                                        CapturePreferences::captureSettings(),
                                        [self](PickOutcome<Image> outcome) {
                                            if (!self)
                                                return;
                                            if (!outcome)
                                                self->pickEnded(outcome.error().message());
                                            else if (!*outcome)
                                                self->pickEnded(std::nullopt);
                                            else
                                                self->present(**outcome);
                                        });
}

void AppModel::captureWindow()
{
    if (!requireScreenCapture())
        return;
    const QString picking = QStringLiteral("Select a window");
    setStatus(picking);
    m_windowPickFailure.reset();
    const QPointer<AppModel> self(this);
    CapturePickers::shared().pickWindow(
        CapturePreferences::captureSettings(), [self, picking](std::optional<Image> image) {
            if (!self)
                return;
            // The picker writes why a pick failed just before it answers; that stays, and is
            // told.
            const std::optional<QString> failure = self->m_windowPickFailure;
            self->m_windowPickFailure.reset();
            if (image)
                self->present(*image);
            else if (failure)
                self->captureFailed(*failure);
            else if (self->status() == picking)
                self->pickEnded(std::nullopt);
        });
}

void AppModel::captureFrontmostWindow()
{
    if (!requireScreenCapture())
        return;
    setStatus(QStringLiteral("Capturing front window…"));
    // Read here: the tracker lives on the GUI thread. The panel or menu that ran this command
    // may have put this program in front, so the remembered application is the target.
    const std::optional<QString> target = FrontmostTracker::shared().lastOtherApplicationId();
    // The grab waits on the X server and hides our windows through the GUI thread, so it runs
    // on a worker.
    background::run(
        this,
        [target, settings = CapturePreferences::captureSettings()] {
            return CaptureService::captureFrontWindow(target, settings);
        },
        [this](CaptureService::ImageResult image) {
            if (image)
                present(*image);
            else
                captureFailed(image.error().message());
        });
}

void AppModel::captureDisplay()
{
    if (!requireScreenCapture())
        return;
    const QPointer<AppModel> self(this);
    const CaptureSettings settings = CapturePreferences::captureSettings();
    CapturePickers::shared().pickDisplay(
        settings, [self, settings](PickOutcome<CaptureScreen> outcome) {
            if (!self)
                return;
            if (!outcome || !*outcome) {
                self->pickEnded(outcome ? std::nullopt
                                        : std::optional<QString>(outcome.error().message()));
                return;
            }
            self->setStatus(QStringLiteral("Capturing display…"));
            const CaptureScreen display = **outcome;
            background::run(
                self.data(),
                [display, settings] { return CaptureService::captureDisplay(display, settings); },
                [model = self.data()](CaptureService::ImageResult image) {
                    if (image)
                        model->present(*image);
                    else
                        model->captureFailed(image.error().message());
                });
        });
}

} // namespace vintrel
