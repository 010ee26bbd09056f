/*
 * Gives the model a default set of views and a process-wide slot holding the views in use. The
 * default views open no window: the editor, popover, pin, recording, settings, notice and outcome
 * calls do nothing, while translate and recognizeText pass the work straight to the translation
 * panel controller and the OCR service. The slot builds these defaults on first use, and install
 * swaps in the shell's views.
 */
#include "App/CaptureViews.h"

#include "Foundation/SharedInstance.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/TranslatePanelController.h"

namespace vintrel {

namespace {

// A function-local static, so the slot is built the first time shared() or install() reaches it.
SharedInstance<CaptureViews> &captureViewsSlot()
{
    static SharedInstance<CaptureViews> slot([] { return std::make_shared<CaptureViews>(); });
    return slot;
}

} // namespace

void CaptureViews::presentEditor(const Image &, AppModel &) {}

void CaptureViews::showPopover(const Image &, const Image &, AppModel &) {}

void CaptureViews::pin(const Image &) {}

void CaptureViews::presentRecording(const QString &) {}

void CaptureViews::showSettings(const std::optional<QString> &) {}

void CaptureViews::showNotice(const QString &) {}

void CaptureViews::tellOutcome(const QString &) {}

void CaptureViews::translate(const Image &image, const std::optional<Rect> &captureScreenFrame,
                             std::function<void()> onFinished)
{
    TranslatePanelController::shared().translate(image, captureScreenFrame, std::move(onFinished));
}

void CaptureViews::recognizeText(const Image &image, QObject *context, OCRService::TextHandler done)
{
    OCRService::recognize(image, context, std::move(done));
}

CaptureViews &CaptureViews::shared()
{
    return captureViewsSlot().get();
}

void CaptureViews::install(std::shared_ptr<CaptureViews> views)
{
    captureViewsSlot().replace(std::move(views));
}

void CaptureViews::setSharedForTesting(std::shared_ptr<CaptureViews> views)
{
    // Goes through the same swap as install.
    install(std::move(views));
}

} // namespace vintrel
