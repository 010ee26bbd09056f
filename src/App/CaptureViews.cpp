#include "App/CaptureViews.h"

#include "App/AppModel.h"
#include "Editor/EditorWindowController.h"
#include "Foundation/SharedInstance.h"
#include "Intelligence/Translation/TranslateHUDPanel.h"
#include "Intelligence/Translation/TranslatePanelController.h"
#include "MenuBar/CapturePopoverController.h"
#include "MenuBar/PinController.h"

namespace vintrel {

namespace {

SharedInstance<CaptureViews> &captureViewsSlot()
{
    static SharedInstance<CaptureViews> slot([] { return std::make_shared<CaptureViews>(); });
    return slot;
}

} // namespace

void CaptureViews::presentEditor(const Image &image, AppModel &model)
{
    model.editor().present(image, model);
}

void CaptureViews::showPopover(const Image &previewImage, const Image &baseImage, AppModel &model)
{
    CapturePopoverController::shared().show(previewImage, baseImage, model);
}

void CaptureViews::pin(const Image &image)
{
    PinController::shared().pin(image);
}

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

void CaptureViews::setSharedForTesting(std::shared_ptr<CaptureViews> views)
{
    captureViewsSlot().replace(std::move(views));
}

} // namespace vintrel
