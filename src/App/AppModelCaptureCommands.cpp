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

AppModel::AskedCapture AppModel::asked(std::optional<CaptureRequest> request) const
{
    return {std::move(request), m_pendingActionsChanges};
}

void AppModel::deliver(const Image &image, const AskedCapture &asked)
{
    if (asked.request)
        present(image, asked.request->then);
    else
        present(image);
}

void AppModel::endWithoutCapture(const AskedCapture &asked, NoCapture how, const QString &why)
{
    const std::optional<CaptureRequest> &request = asked.request;
    if (!request) {
        // A cancel of the user's own is no news; the rest is worth a line.
        if (how != NoCapture::cancelled)
            DiagnosticLogger::log(QStringLiteral("No capture: %1").arg(why));
        return;
    }
    QString line = QStringLiteral("No capture for %1: %2").arg(request->origin, why);
    // Cancelled or failed, the actions wait for the next capture as if they had been set
    // before the command, unless a newer request has set its own since; a request turned down
    // for another takes its actions with it.
    if (how != NoCapture::turnedDown && !request->then.empty() &&
        m_pendingActionsChanges == asked.listAtStart) {
        setPendingActions(request->then);
        if (line.endsWith(QLatin1Char('.')))
            line.chop(1);
        line += QStringLiteral("; its actions wait for the next capture");
    }
    DiagnosticLogger::log(line);
}

void AppModel::pickGaveNothing(const AskedCapture &asked, const std::optional<CaptureError> &error)
{
    if (!error) {
        setStatus(QStringLiteral("Ready"));
        endWithoutCapture(asked, NoCapture::cancelled, QStringLiteral("the pick was cancelled"));
    } else if (error->isTurnedDown()) {
        // The pick that took its place shows its own status.
        endWithoutCapture(asked, NoCapture::turnedDown, error->message());
    } else {
        captureFailed(error->message(), asked);
    }
}

void AppModel::pickEnded(const std::optional<CaptureError> &error)
{
    // A request turned down for another ends as a cancel here, as it always did.
    if (error && !error->isTurnedDown())
        captureFailed(error->message());
    else
        setStatus(QStringLiteral("Ready"));
}

void AppModel::captureFailed(const QString &reason, const AskedCapture &asked)
{
    setStatus(reason);
    // Nothing else on screen would tell of it: the command ends without a window.
    endWithoutCapture(asked, NoCapture::failed, reason);
    captureViews().showNotice(reason);
}

void AppModel::captureRegion(std::optional<CaptureRequest> request)
{
    AskedCapture a = asked(std::move(request));
    if (!requireScreenCapture()) {
        endWithoutCapture(a, NoCapture::failed, m_status);
        return;
    }
    setStatus(QStringLiteral("Select a region"));
    const QPointer<AppModel> self(this);
    CapturePickers::shared().pickRegion(
        RegionPickMode::capture, CapturePreferences::captureSettings(),
        [self, a = std::move(a)](PickOutcome<Image> outcome) {
            if (!self)
                return;
            if (outcome && *outcome)
                self->deliver(**outcome, a);
            else
                self->pickGaveNothing(a, outcome ? std::nullopt
                                                 : std::optional<CaptureError>(outcome.error()));
        });
}

void AppModel::captureWindow(std::optional<CaptureRequest> request)
{
    AskedCapture a = asked(std::move(request));
    if (!requireScreenCapture()) {
        endWithoutCapture(a, NoCapture::failed, m_status);
        return;
    }
    const QString picking = QStringLiteral("Select a window");
    setStatus(picking);
    m_windowPickFailure.reset();
    const QPointer<AppModel> self(this);
    CapturePickers::shared().pickWindow(
        CapturePreferences::captureSettings(),
        [self, picking, a = std::move(a)](PickOutcome<Image> outcome) {
            if (!self)
                return;
            // The picker writes why a pick failed just before it answers; that stays, and is
            // told.
            const std::optional<QString> failure = self->m_windowPickFailure;
            self->m_windowPickFailure.reset();
            if (outcome && *outcome) {
                self->deliver(**outcome, a);
            } else if (!outcome) {
                self->pickGaveNothing(a, outcome.error());
            } else if (failure) {
                self->captureFailed(*failure, a);
            } else {
                // Another command may have written the status meanwhile; that stays.
                if (self->status() == picking)
                    self->setStatus(QStringLiteral("Ready"));
                self->endWithoutCapture(a, NoCapture::cancelled,
                                        QStringLiteral("the pick was cancelled"));
            }
        });
}

void AppModel::captureFrontmostWindow(std::optional<CaptureRequest> request)
{
    AskedCapture a = asked(std::move(request));
    if (!requireScreenCapture()) {
        endWithoutCapture(a, NoCapture::failed, m_status);
        return;
    }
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
        [this, a = std::move(a)](CaptureService::ImageResult image) {
            if (image)
                deliver(*image, a);
            else
                captureFailed(image.error().message(), a);
        });
}

void AppModel::captureDisplay(std::optional<CaptureRequest> request)
{
    AskedCapture a = asked(std::move(request));
    if (!requireScreenCapture()) {
        endWithoutCapture(a, NoCapture::failed, m_status);
        return;
    }
    const QPointer<AppModel> self(this);
    const CaptureSettings settings = CapturePreferences::captureSettings();
    CapturePickers::shared().pickDisplay(
        settings, [self, settings, a = std::move(a)](PickOutcome<CaptureScreen> outcome) {
            if (!self)
                return;
            if (!outcome || !*outcome) {
                self->pickGaveNothing(a, outcome ? std::nullopt
                                                 : std::optional<CaptureError>(outcome.error()));
                return;
            }
            self->setStatus(QStringLiteral("Capturing display…"));
            const CaptureScreen display = **outcome;
            background::run(
                self.data(),
                [display, settings] { return CaptureService::captureDisplay(display, settings); },
                [model = self.data(), a](CaptureService::ImageResult image) {
                    if (image)
                        model->deliver(*image, a);
                    else
                        model->captureFailed(image.error().message(), a);
                });
        });
}

} // namespace vintrel
