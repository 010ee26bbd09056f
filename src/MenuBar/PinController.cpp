#include "MenuBar/PinController.h"

#include "Foundation/SharedInstance.h"

namespace vintrel {

namespace {

SharedInstance<PinController> &sharedInstance()
{
    static SharedInstance<PinController> slot([] { return std::make_shared<PinController>(); });
    return slot;
}

} // namespace

PinController::PinController() = default;
PinController::~PinController() = default;

PinController &PinController::shared()
{
    return sharedInstance().get();
}

void PinController::setSharedForTesting(std::shared_ptr<PinController> controller)
{
    sharedInstance().replace(std::move(controller));
}

void PinController::pin(const Image &)
{
    // Pin panels are not part of this build yet.
}

} // namespace vintrel
