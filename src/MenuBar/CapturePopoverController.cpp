#include "MenuBar/CapturePopoverController.h"

#include "Foundation/SharedInstance.h"

namespace vintrel {

namespace {

SharedInstance<CapturePopoverController> &sharedInstance()
{
    static SharedInstance<CapturePopoverController> slot(
        [] { return std::make_shared<CapturePopoverController>(); });
    return slot;
}

} // namespace

CapturePopoverController::CapturePopoverController() = default;
CapturePopoverController::~CapturePopoverController() = default;

CapturePopoverController &CapturePopoverController::shared()
{
    return sharedInstance().get();
}

void CapturePopoverController::setSharedForTesting(
    std::shared_ptr<CapturePopoverController> controller)
{
    sharedInstance().replace(std::move(controller));
}

void CapturePopoverController::show(const Image &, const Image &, AppModel &)
{
    // The popover window is not part of this build yet; the capture stays in the model and
    // the history.
}

} // namespace vintrel
