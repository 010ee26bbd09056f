// The four direct capture commands: an area, a window, the front window and a display.

#include "App/AppModel.h"
#include "App/CapturePickers.h"
#include "App/CapturePreferences.h"
#include "Capture/CaptureService.h"
#include "Foundation/Background.h"

#include <QPointer>

namespace vintrel {

void AppModel::pickEnded(const std::optional<QString> &error)
{
    setStatus(error ? *error : QStringLiteral("Ready"));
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
    const QPointer<AppModel> self(this);
    CapturePickers::shared().pickWindow(CapturePreferences::captureSettings(),
                                        [self, picking](std::optional<Image> image) {
                                            if (!self)
                                                return;
                                            if (image) {
                                                self->present(*image);
                                                return;
                                            }
                                            // The picker writes why a pick failed just before it
                                            // answers; that stays.
                                            if (self->status() == picking)
                                                self->pickEnded(std::nullopt);
                                        });
}

void AppModel::captureFrontmostWindow()
{
    if (!requireScreenCapture())
        return;
    setStatus(QStringLiteral("Capturing front window…"));
    // The grab waits on the X server and hides our windows through the GUI thread, so it runs
    // on a worker.
    background::run(
        this, [] { return CaptureService::captureFrontWindow(); },
        [this](CaptureService::ImageResult image) {
            if (image)
                present(*image);
            else
                setStatus(image.error().message());
        });
}

void AppModel::captureDisplay()
{
    if (!requireScreenCapture())
        return;
    const QPointer<AppModel> self(this);
    const CaptureSettings settings = CapturePreferences::captureSettings();
    CapturePickers::shared().pickDisplay(settings, [self](PickOutcome<CaptureScreen> outcome) {
        if (!self)
            return;
        if (!outcome || !*outcome) {
            self->pickEnded(outcome ? std::nullopt
                                    : std::optional<QString>(outcome.error().message()));
            return;
        }
        self->setStatus(QStringLiteral("Capturing display…"));
        const CaptureScreen display = **outcome;
        const bool showsCursor = CapturePreferences::includeCursor();
        background::run(
            self.data(),
            [display, showsCursor] { return CaptureService::captureDisplay(display, showsCursor); },
            [model = self.data()](CaptureService::ImageResult image) {
                if (image)
                    model->present(*image);
                else
                    model->setStatus(image.error().message());
            });
    });
}

} // namespace vintrel
